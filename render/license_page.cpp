#include "render/license_page.h"

// The install notes come with their markup renderer; until then the overlay draws nothing and
// its hit rectangles stay zero.
void DrawLicensePage() {}
