// Whether this DirectWrite hit-tests text layouts (Wine 8 answers E_NOTIMPL to HitTestPoint,
// HitTestTextPosition and HitTestTextRange).
#pragma once

#include <dwrite.h>

#include "app/factories.h"
#include "render/drawing.h"

inline bool LayoutsHitTest() {
  IDWriteTextLayout* layout = nullptr;
  if (!DWriteFactory || !Text13 ||
      FAILED(DWriteFactory->CreateTextLayout(L"ab", 2, Text13, 100, 100, &layout)))
    return false;
  float x = 0, y = 0;
  DWRITE_HIT_TEST_METRICS metrics = {};
  const bool works = SUCCEEDED(layout->HitTestTextPosition(1, FALSE, &x, &y, &metrics));
  layout->Release();
  return works;
}
