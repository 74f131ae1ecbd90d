// The shared drawing vocabulary of every screen: brush, layers, text formats, pictures and the
// small primitives. Everything draws into Canvas in content DIPs, under the frame's transform.
#pragma once

#include <d2d1.h>
#include <dwrite.h>
#include <windows.h>

#include <string>

// Device objects of Canvas (re-created by CreateDrawingObjects for each new target).
extern ID2D1SolidColorBrush* SharedBrush;
extern ID2D1Layer* FrameClipLayer;
extern ID2D1Layer* EffectLayer;
extern ID2D1Bitmap* WelcomeImage;
// The progress page's two slides; either may be the same object as WelcomeImage or the other.
extern ID2D1Bitmap* SlideImages[2];

// Text formats ("Microsoft YaHei", zh-cn), named by size, weight and alignment.
extern IDWriteTextFormat* Text30BoldCentered;
extern IDWriteTextFormat* Text24BoldCentered;
extern IDWriteTextFormat* Text22Centered;
extern IDWriteTextFormat* Text20SemiboldCentered;
extern IDWriteTextFormat* Text17SemiboldCentered;
extern IDWriteTextFormat* Text16Semibold;
extern IDWriteTextFormat* Text16MediumCentered;
extern IDWriteTextFormat* Text15BoldCentered;
extern IDWriteTextFormat* Text14MediumCentered;
extern IDWriteTextFormat* Text13;
extern IDWriteTextFormat* Text13Centered;
extern IDWriteTextFormat* Text13Bold;
extern IDWriteTextFormat* Text13Spaced;
extern IDWriteTextFormat* Text13BoldSpaced;
extern IDWriteTextFormat* Text12;
extern IDWriteTextFormat* Text12Centered;
extern IDWriteTextFormat* Text11BoldCentered;

// Makes `target` the Canvas and creates its brush, layers and pictures (releasing those of the
// previous target and the button shadow cache), plus the text formats on first use. False when
// there is no target; failures of single objects are ignored.
bool CreateDrawingObjects(ID2D1RenderTarget* target);

// RCDATA `id` of the executable decoded as PNG into a bitmap of Canvas, or null.
ID2D1Bitmap* LoadPngResource(WORD id);

// Colour from 8-bit red, green, blue (alpha 1 unless given).
D2D1_COLOR_F Rgb(int r, int g, int b, float a = 1.0f);
// The same red, green, blue with another alpha.
D2D1_COLOR_F WithAlpha(D2D1_COLOR_F colour, float alpha);
// The system colour `index` (COLOR_WINDOW, ...), for high-contrast drawing.
D2D1_COLOR_F SystemDrawColour(int index);

// A linear gradient brush of Canvas over the stops (gamma 2.2, clamp), or null; the caller
// releases it.
ID2D1LinearGradientBrush* CreateLinearGradient(const D2D1_GRADIENT_STOP* stops, UINT count,
                                               D2D1_POINT_2F start, D2D1_POINT_2F end);

void FillRadialGlow(float cx, float cy, float radius, D2D1_COLOR_F colour, float fade);
void FillGradientDisc(float cx, float cy, float r);
void DrawIconLine(const float& ox, const float& oy, float x1, float y1, float x2, float y2);
void DrawImageFit(ID2D1Bitmap* bitmap, D2D1_RECT_F rect);
void DrawImageFitFaded(ID2D1Bitmap* bitmap, D2D1_RECT_F rect, float opacity);
void DrawRadioMark(float cx, float cy, bool checked, float radius);
void DrawCheckBox(float x, float y, bool checked);
// The close cross at the top right; writes CloseButtonRect and reads Hover.close.
void DrawCloseButton();
void DrawTextColored(const std::wstring& text, IDWriteTextFormat* format, D2D1_RECT_F rect,
                     D2D1_COLOR_F colour);
// Width including trailing white space, laid out at most ContentWidth + 200 wide; 0 for an
// empty text or a failed layout.
float MeasureTextWidth(IDWriteTextFormat* format, const std::wstring& text);
// A layout of `text` held on one line however wide it is (no wrapping), for texts that must show
// their real end; null for an empty text or a failed layout. The caller releases it.
IDWriteTextLayout* CreateSingleLineLayout(IDWriteTextFormat* format, const std::wstring& text);
// A layout's width including trailing white space; 0 without a layout or on failure.
float TextLayoutWidth(IDWriteTextLayout* layout);
// a applied first, then b.
D2D1_MATRIX_3X2_F MultiplyTransforms(const D2D1_MATRIX_3X2_F& a, const D2D1_MATRIX_3X2_F& b);
// A turn by `degrees` clockwise about `centre`, as D2D1::Matrix3x2F::Rotation makes it, without
// that helper's call into d2d1.dll.
D2D1_MATRIX_3X2_F RotationAbout(float degrees, D2D1_POINT_2F centre);

// Where DrawImageFit puts a w x h bitmap inside rect.
D2D1_RECT_F ImageFitRect(float w, float h, D2D1_RECT_F rect);
