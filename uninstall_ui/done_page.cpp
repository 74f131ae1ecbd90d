/*
 * Draws the last page of the uninstaller: a disc with a tick that pops in, the closing texts, an
 * optional line about a plugin copy that was kept, and the close button. DoneSince holds the tick
 * at which the entry began, and zero means it is over. While it runs, the scale follows from the
 * frame's tick, so the speed does not depend on the frame rate.
 */
#include "app/config.h"
#include "app/hit_rects.h"
#include "render/canvas.h"
#include "render/gradient_button.h"
#include "uninstall/plugin_removal.h"
#include "uninstall/removal.h"
#include "uninstall_ui/page_look.h"
#include "uninstall_ui/uninstall_pages.h"

namespace {

float Smoothstep(float v) { return v * v * (3 - 2 * v); }

}  // namespace

const wchar_t* PluginKeptLine(PluginKept kept) {
  switch (kept) {
    case PluginKept::kNeedsRights:
      return L"VST3 插件需要管理员权限才能删除，已保留";
    case PluginKept::kInUse:
      return L"VST3 插件有文件正在使用，无法删除，已保留";
    case PluginKept::kNo:
      break;
  }
  return L"";
}

// Grows past full size and settles back: 0.575 at 150 ms, the peak of 1.15 at 300 ms, 1.075 at 400
// ms and 1 from 500 ms on. Both curves give 1.15 at u = 0.6, so there is no jump.
float DoneEntryScale(DWORD elapsedMs) {
  const float u = static_cast<float>(elapsedMs) / 500;
  if (u >= 1) return 1.0f;
  if (u >= 0.6f) return 1.15f - 0.15f * Smoothstep((u - 0.6f) / 0.4f);
  return 1.15f * Smoothstep(u / 0.6f);
}

void DrawUninstallDonePage() {
  const float w = WindowWidth, h = WindowHeight, cx = w / 2, cy = 0.31f * h;
  float s = 1.0f;
  if (DoneSince != 0) {
    const DWORD elapsed = FrameTick - DoneSince;
    s = DoneEntryScale(elapsed);
    if (elapsed >= 500) DoneSince = 0;  // the entry is over
  }
  D2D1_MATRIX_3X2_F frame;
  Canvas->GetTransform(&frame);
  // The scaling about the disc's centre is applied first, then the transform already in force.
  // Only the disc and tick are scaled; the old transform is set back before the texts.
  Canvas->SetTransform(
      MultiplyTransforms(D2D1::Matrix3x2F::Scale(s, s, D2D1::Point2F(cx, cy)), frame));
  FillGradientDisc(cx, cy, 39);
  DrawTick({cx - 14, cy + 1}, {cx - 4, cy + 11}, {cx + 15, cy - 10}, 3.5f);
  Canvas->SetTransform(frame);

  DrawTextColored(L"卸载完成", Text24BoldCentered, D2D1::RectF(0, cy + 46, w, cy + 82),
                  InkColour());
  DrawTextColored(ConfigGet(L"基本信息", L"name", L"Lirvox") + L" 已从您的计算机中完全移除",
                  Text13Centered, D2D1::RectF(0, cy + 88, w, cy + 108), GreyTextColour());
  if (PluginCopyKept != PluginKept::kNo)
    DrawTextColored(PluginKeptLine(PluginCopyKept), Text12Centered,
                    D2D1::RectF(0, cy + 110, w, cy + 128), GreyTextColour());
  const D2D1_RECT_F close = D2D1::RectF(cx - 75, cy + 132, cx + 75, cy + 176);
  DoneCloseRect = HitOf(close);
  DrawGradientButton(close, L"关闭", Hover.doneClose, true, -1, Text15BoldCentered, nullptr,
                     false);
}
