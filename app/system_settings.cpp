/*
 * Reads the animation and high-contrast settings through replaceable function pointers into two
 * global flags. ReadSystemSettings recomputes both on each call, so a repeated call picks up
 * changes.
 */
#include "app/system_settings.h"

bool ReducedMotion = false;
bool HighContrast = false;

namespace {

BOOL AskClientAreaAnimation(BOOL* enabled) {
  return SystemParametersInfoW(SPI_GETCLIENTAREAANIMATION, 0, enabled, 0);
}

BOOL AskHighContrast(HIGHCONTRASTW* settings) {
  return SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof(*settings), settings, 0);
}

}  // namespace

BOOL (*ClientAreaAnimationQuery)(BOOL* enabled) = AskClientAreaAnimation;
BOOL (*HighContrastQuery)(HIGHCONTRASTW* settings) = AskHighContrast;

SystemRgb SystemColour(int index) {
  const COLORREF c = GetSysColor(index);
  // Scales each 0 to 255 channel to 0 to 1: 51 becomes 0.2.
  return {GetRValue(c) / 255.0f, GetGValue(c) / 255.0f, GetBValue(c) / 255.0f};
}

void ReadSystemSettings() {
  BOOL animation = TRUE;
  // A system that cannot answer keeps the animations.
  ReducedMotion = ClientAreaAnimationQuery(&animation) && !animation;
  HIGHCONTRASTW contrast = {};
  // The system call requires the structure's size to be set beforehand.
  contrast.cbSize = sizeof(contrast);
  HighContrast = HighContrastQuery(&contrast) && (contrast.dwFlags & HCF_HIGHCONTRASTON) != 0;
}
