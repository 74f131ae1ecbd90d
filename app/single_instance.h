// One setup of a product at a time: a named mutex in the session's namespace.
#pragma once

#include <string>

// "Local\ZvSetup-" + the product name, backslashes (not allowed after the namespace) replaced.
std::wstring SetupLockName(const std::wstring& productName);

// Creates and keeps (until the process ends) the mutex of the configured product; false when
// another process already holds it.
bool TakeSetupLock();

// Brings the window of the setup that holds the lock to the front, when it has one.
void ShowRunningSetup();
