/*
 * Defines the window handle that other code shares through the header.
 */
#include "app/window_messages.h"

HWND MainWindow = nullptr;
