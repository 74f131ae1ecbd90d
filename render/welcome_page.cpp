/*
 * Paints the first screen in one pass and records where its clickable parts ended up.
 * DrawWelcomePage derives the layout from ContentWidth and WindowHeight and hands shared
 * coordinates to the helpers, so the licence link and the settings toggle sit on one line. Hover
 * flags, LicenseAgreed and the tick values are only read here. The helpers recolour one
 * SharedBrush, so a colour must be set before each group of strokes.
 */
#include "render/welcome_page.h"

#include <cmath>

#include "app/config.h"
#include "app/hit_rects.h"
#include "app/notices.h"
#include "app/system_settings.h"
#include "app/ui_state.h"
#include "render/canvas.h"
#include "render/com_ref.h"
#include "render/drawing.h"

ButtonShine InstallShine;

namespace {

const D2D1_COLOR_F kTitle = {0.192f, 0.18f, 0.227f, 1};
const D2D1_COLOR_F kMuted = {0.541f, 0.522f, 0.627f, 1};
const D2D1_COLOR_F kNoticeRed = {0.863f, 0.149f, 0.149f, 1};

int Trunc(float v) { return static_cast<int>(v); }

void DrawPicture(float cx) {
  const DWORD e = ReducedMotion ? 0 : FrameTick - WindowCreatedTick;
  // Half the picture's side, swinging between 62.08 and 65.92 over 3000 ticks: at e = 750 the sine
  // is 1 and 64 * 1.03 = 65.92. With e = 0, as under ReducedMotion, it is 64.
  const float h =
      64 * (0.97f + 0.03f * (1 + std::sin(2 * 3.14159265f * static_cast<float>(e) / 3000)));
  DrawImageFit(WelcomeImage, D2D1::RectF(cx - h, 112 - h, cx + h, 112 + h));
}

void DrawSloganBadge(const std::wstring& slogan, float cx, float nameWidth) {
  const float tw = MeasureTextWidth(Text11BoldCentered, slogan);
  // The name is centred on cx, so its right end is cx + nameWidth / 2, and the badge overlaps that
  // by 4: cx 210 and nameWidth 100 give 256.
  const float left = cx + nameWidth / 2 - 4;
  // The 19 leaves 9 on either side of a text box one wider than the text. Radius 10 is half the
  // height, which makes the ends round.
  const D2D1_ROUNDED_RECT badge =
      D2D1::RoundedRect(D2D1::RectF(left, 174, left + tw + 19, 194), 10, 10);
  const D2D1_GRADIENT_STOP stops[2] = {{0.0f, D2D1::ColorF(1, 1, 1, 1)},
                                       {1.0f, Rgb(241, 243, 246)}};
  ComRef<ID2D1LinearGradientBrush> fill(
      CreateLinearGradient(stops, 2, D2D1::Point2F(left, 174), D2D1::Point2F(left, 194)));
  if (fill) Canvas->FillRoundedRectangle(badge, fill.get());
  SharedBrush->SetColor(Rgb(223, 227, 234));
  Canvas->DrawRoundedRectangle(badge, SharedBrush, 1);
  DrawTextColored(slogan, Text11BoldCentered, D2D1::RectF(left + 9, 176, left + tw + 10, 194),
                  Rgb(89, 98, 115));
}

void DrawLicenseLink(float cy) {
  const std::wstring text = ConfigGet(L"文案", L"license_link", L"安装说明必看");
  const float w = MeasureTextWidth(Text12, text);
  const bool hovered = Hover.licenseLink;
  DrawTextColored(text, Text12, D2D1::RectF(62, cy - 9, 62 + w + 4, cy + 9),
                  hovered ? PrimaryColor : WithAlpha(PrimaryColor, 0.85f));
  if (hovered) {
    SharedBrush->SetColor(WithAlpha(PrimaryColor, 0.6f));
    Canvas->DrawLine(D2D1::Point2F(62, cy + 8), D2D1::Point2F(62 + w, cy + 8), SharedBrush, 1);
  }
  // The extra height takes in the underline at cy + 8. The right side follows the configured text,
  // so it is set on every pass.
  LicenseLinkRect = {62, Trunc(cy - 9) - 2, Trunc(62 + w + 4), Trunc(cy + 11)};
}

void DrawCustomToggle(float width, float cy) {
  const std::wstring text = L"自定义设置";
  const float w2 = MeasureTextWidth(Text12, text);
  // Measured back from the right edge: the arrow starts 6 after the text, at width - 49, and ends
  // at width - 40, the right side of CustomToggleRect.
  const float x = width - 55 - w2;
  const D2D1_COLOR_F colour = Hover.customToggle ? kTitle : kMuted;
  DrawTextColored(text, Text12, D2D1::RectF(x, cy - 9, x + w2 + 2, cy + 9), colour);
  // Points down whether the panel is open or not.
  const float a = x + w2 + 6;
  SharedBrush->SetColor(colour);
  Canvas->DrawLine(D2D1::Point2F(a, cy - 2.5f), D2D1::Point2F(a + 4.5f, cy + 1.5f), SharedBrush,
                   1.6f);
  Canvas->DrawLine(D2D1::Point2F(a + 4.5f, cy + 1.5f), D2D1::Point2F(a + 9, cy - 2.5f), SharedBrush,
                   1.6f);
  CustomToggleRect = {Trunc(x), Trunc(cy - 9) - 2, Trunc(width - 40), Trunc(cy + 11)};
}

}  // namespace

std::wstring VersionLabelText(const std::wstring& version) {
  std::wstring label = L"V" + version;
  size_t dot = std::wstring::npos;
  for (int seen = 0; seen < 3; ++seen) {
    dot = label.find(L'.', dot == std::wstring::npos ? 0 : dot + 1);
    if (dot == std::wstring::npos) return label;
  }
  return label.substr(0, dot);
}

void DrawVersionLabel() {
  DrawTextColored(VersionLabelText(ConfigGet(L"基本信息", L"version", L"1.0.0.0")), Text12,
                  D2D1::RectF(16, 12, 120, 32), kMuted);
}

void DrawWelcomePage() {
  // The window height, not the content height: the page stays put while the panel is open.
  const float w = ContentWidth, h = WindowHeight, cx = w / 2, cy = h - 34;

  DrawPicture(cx);

  const std::wstring name = ConfigGet(L"基本信息", L"name", L"Lirvox");
  const float nameWidth = MeasureTextWidth(Text30BoldCentered, name);
  DrawTextColored(name, Text30BoldCentered, D2D1::RectF(0, 186, w, 230), kTitle);
  const std::wstring slogan = ConfigGet(L"文案", L"slogan", L"");
  if (!slogan.empty()) DrawSloganBadge(slogan, cx, nameWidth);

  // The button is drawn from these truncated integers, not from the floats, so the painted and the
  // recorded area are the same.
  InstallButtonRect = {Trunc(cx - 120), Trunc(h - 134), Trunc(cx + 120), Trunc(h - 90)};
  const HitRect& b = InstallButtonRect;
  DrawGradientButton(D2D1::RectF(static_cast<float>(b.left), static_cast<float>(b.top),
                                 static_cast<float>(b.right), static_cast<float>(b.bottom)),
                     L"立即安装", Hover.install, LicenseAgreed, -1, nullptr, &InstallShine, false);

  if (!InstallNotice.text.empty() && NoticeVisible(InstallNotice, FrameTick))
    DrawTextColored(InstallNotice.text, Text14MediumCentered, D2D1::RectF(0, h - 164, w, h - 142),
                    kNoticeRed);

  DrawRadioMark(48, cy, LicenseAgreed, 8);
  AgreeCheckRect = {40, Trunc(cy - 9), 56, Trunc(cy + 9)};
  DrawLicenseLink(cy);
  DrawCustomToggle(w, cy);
  DrawVersionLabel();
  DrawCloseButton();
}
