// The page shown when the installation is complete: the growing badge and "立即使用".
#pragma once

#include "render/gradient_button.h"

extern ButtonShine UseNowShine;

void DrawFinishPage();

// The badge `seconds` after the page was entered.
struct FinishBadge {
  float radius;
  float fade;       // alpha of the tick, multiplies the halo's
  float haloAlpha;  // alpha of the halo colour
  float stroke1;    // growth of the tick's first stroke, 0..1
  float stroke2;    // growth of the second
};
FinishBadge FinishBadgeAt(float seconds);
