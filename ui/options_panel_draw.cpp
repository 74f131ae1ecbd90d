/*
 * Draws the options panel below the welcome page and records where its clickable parts landed.
 * DrawOptionsPanel paints the background, the directory field, the browse button and the options
 * row in that order, so the button lies on top of the field. Positions are content units measured
 * from h, the panel's top edge, and the parts after the background store hit rectangles that the
 * input code tests on later presses. SharedBrush serves all of them, so a colour must be set
 * before painting and does not last beyond the next element.
 */
#include "ui/options_panel_draw.h"

#include <d2d1.h>

#include "app/config.h"
#include "app/factories.h"
#include "app/hit_rects.h"
#include "app/install_state.h"
#include "app/system_settings.h"
#include "app/ui_state.h"
#include "install/install_options.h"
#include "render/canvas.h"
#include "render/com_ref.h"
#include "render/drawing.h"
#include "ui/dir_field.h"

namespace {

const D2D1_COLOR_F kDark = {0.192f, 0.180f, 0.227f, 1};
const D2D1_COLOR_F kMuted = {0.541f, 0.522f, 0.627f, 1};
// Must equal the constant of the same name in options_panel.cpp, which adds that height to the
// content while the panel is open.
constexpr float kPanelHeight = 130;

int Trunc(float v) { return static_cast<int>(v); }

HitRect Truncated(D2D1_RECT_F r) {
  return {Trunc(r.left), Trunc(r.top), Trunc(r.right), Trunc(r.bottom)};
}

// The folder glyph in a 1024-unit box; built on first use and kept for the run.
ID2D1PathGeometry* FolderGlyph = nullptr;

// The first point starts the figure and the other count - 1 points are joined to it by lines, so
// count must be at least 1. Closing draws the last edge back to the start.
void AddFigure(ID2D1GeometrySink* sink, const D2D1_POINT_2F* points, UINT32 count) {
  sink->BeginFigure(points[0], D2D1_FIGURE_BEGIN_FILLED);
  sink->AddLines(points + 1, count - 1);
  sink->EndFigure(D2D1_FIGURE_END_CLOSED);
}

ID2D1PathGeometry* Glyph() {
  // The cached geometry belongs to the Direct2D factory and not to a render target, so it stays
  // usable when the target is recreated for another scale.
  if (FolderGlyph || !D2DFactory) return FolderGlyph;
  static const D2D1_POINT_2F outer[] = {
      {911.7f, 241.6f}, {505.9f, 241.6f}, {454.6f, 157.7f}, {414.4f, 135.8f},
      {112.3f, 135.8f}, {65.3f, 182.8f},  {65.3f, 841.1f},  {112.3f, 888.2f},
      {911.7f, 888.2f}, {958.7f, 841.2f}, {958.7f, 290.2f}};
  static const D2D1_POINT_2F inner[] = {{864.7f, 794.1f}, {159.3f, 794.1f}, {159.3f, 229.9f},
                                        {387.9f, 229.9f}, {439.2f, 313.8f}, {479.4f, 335.7f},
                                        {864.7f, 335.7f}};
  ID2D1PathGeometry* geometry = nullptr;
  if (FAILED(D2DFactory->CreatePathGeometry(&geometry))) return nullptr;
  ComRef<ID2D1GeometrySink> sink;
  bool ok = SUCCEEDED(geometry->Open(sink.out()));
  if (ok) {
    // Alternate filling leaves points enclosed by both outlines empty, so the inner figure cuts a
    // hole and the folder appears as a frame.
    sink->SetFillMode(D2D1_FILL_MODE_ALTERNATE);
    AddFigure(sink.get(), outer, ARRAYSIZE(outer));
    AddFigure(sink.get(), inner, ARRAYSIZE(inner));
    ok = SUCCEEDED(sink->Close());
  }
  if (!ok) {
    // A geometry whose sink failed is released and not cached, so FolderGlyph holds nothing but a
    // completed one.
    geometry->Release();
    return nullptr;  // tried again on the next frame
  }
  FolderGlyph = geometry;
  return FolderGlyph;
}

void DrawBackground(float w, float h) {
  // High contrast replaces the gradient and the tinted line with the system's window and text
  // colours.
  if (HighContrast) {
    SharedBrush->SetColor(SystemDrawColour(COLOR_WINDOW));
    Canvas->FillRectangle(D2D1::RectF(0, h, w, h + kPanelHeight), SharedBrush);
    SharedBrush->SetColor(SystemDrawColour(COLOR_WINDOWTEXT));
    Canvas->DrawLine(D2D1::Point2F(0, h), D2D1::Point2F(w, h), SharedBrush, 2);
    return;
  }
  const D2D1_GRADIENT_STOP stops[2] = {{0.0f, Rgb(255, 255, 255)}, {1.0f, Rgb(255, 248, 246)}};
  ComRef<ID2D1LinearGradientBrush> brush(
      CreateLinearGradient(stops, 2, D2D1::Point2F(0, h), D2D1::Point2F(0, h + kPanelHeight)));
  // A missing gradient brush leaves out the fill alone; the dividing line below is still drawn.
  if (brush) Canvas->FillRectangle(D2D1::RectF(0, h, w, h + kPanelHeight), brush.get());
  SharedBrush->SetColor(WithAlpha(PrimaryColor, 0.16f));
  Canvas->DrawLine(D2D1::Point2F(0, h), D2D1::Point2F(w, h), SharedBrush, 2);
}

// Where the text position `index` of InstallDir's `line` lies from the text's left; its end is
// `width`, the measured width, so that a caret at the end stands where it always has.
float TextPositionX(IDWriteTextLayout* line, int index, float width) {
  if (!line) return 0;
  // An index at or past the end needs no hit test: in a path of 3 characters, index 3 gives the
  // measured width.
  if (static_cast<size_t>(index) >= InstallDir.size()) return width;
  FLOAT px = 0, py = 0;
  DWRITE_HIT_TEST_METRICS hit = {};
  if (FAILED(line->HitTestTextPosition(static_cast<UINT32>(index), FALSE, &px, &py, &hit))) return width;
  return px;
}

void DrawDirField(float w, float h) {
  const D2D1_RECT_F field = D2D1::RectF(30, h + 31, w - 30, h + 71);
  DirFieldRect = Truncated(field);
  SharedBrush->SetColor(D2D1::ColorF(1, 1, 1, 1));
  Canvas->FillRectangle(field, SharedBrush);
  SharedBrush->SetColor(
      DirFieldBorderStrong(FrameTick, DirFieldAttentionUntil, DirFieldFocused)
          ? PrimaryColor
          : WithAlpha(PrimaryColor, 0.22f));
  Canvas->DrawRectangle(field, SharedBrush, 1);

  // Measured and drawn on one line: a wrapped path would show the end of its first line, not
  // its own end, and its further lines would fall below the field.
  ComRef<IDWriteTextLayout> line(CreateSingleLineLayout(Text13, InstallDir));
  const float tw = TextLayoutWidth(line.get());
  const float x = DirFieldTextLeft(w, tw);
  const TextEdit edit = DirFieldEdit();
  const float caret = x + TextPositionX(line.get(), edit.caret, tw) + 1;
  // Recorded on every draw of the field, even when it has no focus or the caret is in the dark
  // half of its blink.
  DirFieldCaretPlace = {caret, h + 40, h + 62, true};
  // The selection is painted before the text so that the letters lie over the tint. An equal caret
  // and anchor mean that nothing is selected.
  if (DirFieldFocused && edit.caret != edit.anchor) {
    SharedBrush->SetColor(WithAlpha(PrimaryColor, 0.22f));
    Canvas->FillRectangle(D2D1::RectF(x + TextPositionX(line.get(), SelectionStart(edit), tw), h + 41,
                                      x + TextPositionX(line.get(), SelectionEnd(edit), tw), h + 61),
                          SharedBrush);
  }
  if (line) {
    SharedBrush->SetColor(kDark);
    Canvas->DrawTextLayout(D2D1::Point2F(x, h + 41), line.get(), SharedBrush);
  }
  if (DirFieldFocused && DirFieldCaretOn(FrameTick)) {
    SharedBrush->SetColor(PrimaryColor);
    Canvas->FillRectangle(D2D1::RectF(caret, h + 40, caret + 1.5f, h + 62), SharedBrush);
  }
}

void DrawBrowseButton(float w, float h) {
  // A square of 32 units inside the field's right end: the field stops at w - 30, the button at w
  // - 40, with 4 units of field above and below it.
  const D2D1_RECT_F button = D2D1::RectF(w - 72, h + 35, w - 40, h + 67);
  // Stored before the glyph is fetched, so the button can be pressed even when its picture could
  // not be built.
  BrowseButtonRect = Truncated(button);
  if (Hover.browse) {
    SharedBrush->SetColor(WithAlpha(PrimaryColor, 0.18f));
    Canvas->FillRoundedRectangle(D2D1::RoundedRect(button, 4, 4), SharedBrush);
  }
  ID2D1PathGeometry* glyph = Glyph();
  if (!glyph) return;
  D2D1_MATRIX_3X2_F frame;
  Canvas->GetTransform(&frame);
  // Scales the 1024-unit box to 21 units and centres it in the button: (32 - 21) / 2 = 5.5 from
  // the left and the top.
  const D2D1_MATRIX_3X2_F place =
      MultiplyTransforms(D2D1::Matrix3x2F::Scale(21.0f / 1024, 21.0f / 1024),
                         D2D1::Matrix3x2F::Translation(button.left + 5.5f, h + 40.5f));
  // The placement is applied first and the transform already on the canvas after it, so the glyph
  // follows the same scaling as everything else. That transform is restored after the fill.
  Canvas->SetTransform(MultiplyTransforms(place, frame));
  SharedBrush->SetColor(Hover.browse ? PrimaryColor : kMuted);
  Canvas->FillGeometry(glyph, SharedBrush);
  Canvas->SetTransform(frame);
}

void DrawOptionsRow(float w, float h) {
  const float r = h + 85;
  DrawCheckBox(30, r + 2, CreateDesktopShortcut);
  const std::wstring desktop = L"创建桌面快捷方式";
  const float l = MeasureTextWidth(Text13, desktop);
  DrawTextColored(desktop, Text13, D2D1::RectF(51, r, 51 + l, r + 20),
                  Hover.desktopOption ? kDark : kMuted);
  // The press area covers the box and its label plus 4 units: a label 100 wide ends at 151 and the
  // area at 155. The second option then starts at 175.
  DesktopOptionRect = {30, Trunc(r - 3), Trunc(l + 55), Trunc(r + 18)};

  const float x2 = l + 75;
  DrawCheckBox(x2, r + 2, InstallVst3);
  const std::wstring vst3 = L"安装 VST3 版本";
  const float q = MeasureTextWidth(Text13, vst3);
  DrawTextColored(vst3, Text13, D2D1::RectF(x2 + 21, r, x2 + 21 + q, r + 20),
                  Hover.vst3Option ? kDark : kMuted);
  Vst3OptionRect = {Trunc(x2), Trunc(r - 3), Trunc(x2 + 21 + q + 4), Trunc(r + 18)};

  const std::wstring support = ConfigGet(L"文案", L"support_text", L"在线客服");
  const float b = MeasureTextWidth(Text13, support);
  // Aligned to the right so that the text ends at w - 30, in line with the field's right edge,
  // whatever the length of the configured text.
  const float a = w - 30 - b;
  DrawTextColored(support, Text13, D2D1::RectF(a, r, a + b, r + 20),
                  Hover.supportLink ? WithAlpha(PrimaryColor, 0.78f) : PrimaryColor);
  SupportLinkRect = {Trunc(a), Trunc(r - 3), Trunc(a + b + 4), Trunc(r + 20)};
}

}  // namespace

bool DirFieldBorderStrong(DWORD tick, DWORD attentionUntil, bool focused) {
  // Until the deadline the border switches every 280 ms whether or not the field is focused: tick
  // 5600 gives 20 and is strong, tick 5880 gives 21 and is weak. Afterwards the focus alone
  // decides.
  if (tick < attentionUntil) return (tick / 280) % 2 == 0;
  return focused;
}

float DirFieldTextLeft(float width, float textWidth) {
  const float avail = width - 118;
  // At width 600 there are 482 units available. Text 400 wide starts at 44; text 490 wide starts
  // at 482 - 490 + 44 = 36, so its end stays at 526, just left of the browse button at 528, and
  // the end of a long path remains visible.
  return textWidth <= avail ? 44 : avail - textWidth + 44;
}

// The caret shows for 530 ms and is hidden for the next 530 ms, counted from the tick itself and
// not from the last key.
bool DirFieldCaretOn(DWORD tick) { return (tick / 530) % 2 == 0; }

void DrawOptionsPanel() {
  if (!OptionsPanelOpen) return;
  // The panel hangs below the welcome page, whose height is the window's.
  const float w = ContentWidth, h = WindowHeight;
  DrawBackground(w, h);
  DrawDirField(w, h);
  DrawBrowseButton(w, h);
  DrawOptionsRow(w, h);
}
