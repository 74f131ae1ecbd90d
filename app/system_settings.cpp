#include "app/system_settings.h"

bool ReducedMotion = false;

namespace {

BOOL AskClientAreaAnimation(BOOL* enabled) {
  return SystemParametersInfoW(SPI_GETCLIENTAREAANIMATION, 0, enabled, 0);
}

}  // namespace

BOOL (*ClientAreaAnimationQuery)(BOOL* enabled) = AskClientAreaAnimation;

void ReadSystemSettings() {
  BOOL animation = TRUE;
  // A system that cannot answer keeps the animations.
  ReducedMotion = ClientAreaAnimationQuery(&animation) && !animation;
}
