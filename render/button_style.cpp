// The button's pure rules: colours per state, the sweep's timing and its easing.
#include <algorithm>

#include "render/drawing.h"
#include "render/gradient_button.h"

// The cubic Bezier curve that CSS calls "ease", with control points (0.25, 0.1) and (0.25, 1).
// Time is the curve's x, so u is first solved from x(u) = t and then y(u) is returned.
float EaseCurve(float t) {
  auto x = [](float u) {
    return 3 * u * (1 - u) * (1 - u) * 0.25f + 3 * u * u * (1 - u) * 0.25f + u * u * u;
  };
  auto y = [](float u) {
    return 3 * u * (1 - u) * (1 - u) * 0.1f + 3 * u * u * (1 - u) * 1.0f + u * u * u;
  };
  // Bisection works because x rises steadily with u; 20 halvings narrow the interval to about a
  // millionth.
  float lo = 0, hi = 1, u = t;
  for (int i = 0; i < 20; ++i) {
    if (x(u) < t)
      lo = u;
    else
      hi = u;
    u = (lo + hi) / 2;
  }
  return y(u);
}

float AdvanceShine(ButtonShine* shine, bool hovered, DWORD tick) {
  const float target = hovered ? 1.2f : -1.2f;
  if (!shine->started || shine->to != target) {
    // A change of hover starts from the present position, so a sweep reversed midway turns back
    // without a jump.
    shine->from = shine->current;
    shine->to = target;
    shine->start = tick;
    shine->started = true;
  }
  // The unsigned difference stays right when the tick count wraps. After 600 ms t is held at 1 and
  // the sweep rests at its target.
  const float t = std::min(1.0f, static_cast<float>(tick - shine->start) / 600.0f);
  shine->current = shine->from + (shine->to - shine->from) * EaseCurve(t);
  return shine->current;
}

namespace {

// Moves each channel the fraction k of its way to white: 0.5 with k = 0.12 gives 0.56. Alpha is
// kept.
D2D1_COLOR_F Lighten(D2D1_COLOR_F c, float k) {
  return D2D1::ColorF(c.r + (1 - c.r) * k, c.g + (1 - c.g) * k, c.b + (1 - c.b) * k, c.a);
}

}  // namespace

// Disabled wins over everything, and the uninstaller's reds ignore the two theme colours. A flat
// button under the pointer keeps its resting theme colours and changes only in alpha.
ButtonColours ButtonStopColours(bool enabled, bool uninstaller, bool hovered, bool flat,
                                D2D1_COLOR_F primary, D2D1_COLOR_F secondary) {
  ButtonColours c;
  if (!enabled) {
    c = {{Rgb(210, 212, 219), Rgb(231, 233, 238), Rgb(198, 201, 210)}};
    return c;  // grey stays opaque, even flat and hovered
  }
  if (uninstaller && !hovered) {
    c = {{Rgb(230, 25, 96), Rgb(216, 17, 87), Rgb(184, 14, 74)}};
  } else if (uninstaller) {
    c = {{Rgb(255, 78, 134), Rgb(240, 68, 126), Rgb(224, 31, 96)}};
  } else if (hovered && !flat) {
    c = {{Lighten(primary, 0.12f), Lighten(primary, 0.38f), Lighten(secondary, 0.07f)}};
  } else {
    c = {{primary, Lighten(primary, 0.33f), secondary}};
  }
  if (flat && hovered)
    for (D2D1_COLOR_F& stop : c.stops) stop.a = 0.9f;
  return c;
}
