// Where the last frame put a text field's caret, in content DIPs. Published whether or not the
// caret was in its visible blink phase: the input method's windows follow it.
#pragma once

struct CaretPlace {
  float x = 0, top = 0, bottom = 0;  // the caret's left edge and vertical extent
  bool placed = false;               // false until the field is first drawn
};
