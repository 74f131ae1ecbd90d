// Reads a window's UI Automation tree as a screen reader does, through the core's client
// functions: the window's node, then its children one after the other. One line per element,
// UTF-8: control type, name, and the bounding rectangle in screen pixels where the core gives it.
#pragma once

#include <windows.h>

#include <string>

// Call on a thread of its own in COM's multithreaded apartment, never on the window's.
std::string ReadUiaTree(HWND window, HRESULT* found);
