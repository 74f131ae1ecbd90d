// Names that Windows opens as devices instead of files: CON, PRN, AUX, NUL, CONIN$, CONOUT$,
// COM0-COM9 and LPT0-LPT9 with the superscript digits ¹ ² ³ as well, in any case, with or without
// an extension. The packaging tool keeps the same table, so a release it accepts is never cut
// short here.
#pragma once

#include <string>

// True for one path component that names a device: its part before the first "." with trailing
// blanks removed is a device name, compared with the ASCII letters (and the dotless i) upper-cased.
bool IsDeviceName(const std::wstring& component);
