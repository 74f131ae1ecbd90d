#include "ui/dir_field.h"

// The field's editing comes with the options panel.
void DirFieldChar(HWND, wchar_t) {}
