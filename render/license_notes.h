// The install notes parsed and laid out once, kept between frames: the overlay draws every frame
// from these text layouts until the body, the content width or the scale changes.
#pragma once

#include <dwrite.h>

#include <string>
#include <vector>

#include "render/com_ref.h"
#include "render/license_markup.h"

struct LicenseNotes {
  std::wstring body;
  float width = -1, scale = -1;
  float yEnd = 0;                   // the y below the last item
  std::vector<LicenseLink> links;   // unscrolled page coordinates
  // Per item of LicenseItems: its number's text layout (none without a number) and one text
  // layout per box, in box order; a layout that could not be made is left out of the drawing.
  std::vector<ComRef<IDWriteTextLayout>> numbers;
  std::vector<std::vector<ComRef<IDWriteTextLayout>>> texts;
};

// The notes of the configured license_body for this content width and scale. Parses (into
// LicenseItems) and lays out again only when one of the three differs from the last call.
const LicenseNotes& LicenseNotesFor(float width, float scale);
