// Path texts compared the way the file system compares names: ordinal, ignoring case.
#pragma once

#include <string>

bool SameIgnoringCase(const std::wstring& a, const std::wstring& b);
