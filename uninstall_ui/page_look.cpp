/*
 * Paints the tick and the notice line shared by the uninstall pages onto the common canvas.
 */
#include "uninstall_ui/page_look.h"

#include "app/config.h"
#include "app/notices.h"
#include "render/canvas.h"

// Leaves SharedBrush white, so a caller sets its own colour before using it again.
void DrawTick(D2D1_POINT_2F a, D2D1_POINT_2F b, D2D1_POINT_2F c, float width) {
  SharedBrush->SetColor(D2D1::ColorF(1, 1, 1, 1));
  Canvas->DrawLine(a, b, SharedBrush, width);
  Canvas->DrawLine(b, c, SharedBrush, width);
}

void DrawUninstallNoticeAt(float top) {
  if (!NoticeVisible(UninstallNotice, FrameTick)) return;
  DrawTextColored(UninstallNotice.text, Text12Centered, D2D1::RectF(0, top, WindowWidth, top + 18),
                  NoticeRedColour());
}
