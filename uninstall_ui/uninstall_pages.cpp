#include "uninstall_ui/uninstall_pages.h"

#include "app/hit_rects.h"
#include "app/ui_state.h"
#include "uninstall_ui/feedback_page.h"

void DrawUninstallPage() {
  switch (UninstallPage) {
    case 0:
      // The later pages' rectangles are tested only where they show; zero them here anyway.
      KeepUsingRect = ContinueUninstallRect = DoneCloseRect = HitRect{};
      DrawFeedbackPage();
      break;
    case 1: DrawRetentionPage(); break;
    case 3: DrawUninstallProgressPage(); break;
    case 4: DrawUninstallDonePage(); break;
    default: break;
  }
}
