// Redirection of HKEY_CURRENT_USER to a scratch key of the running test case, so parallel test
// programs never see each other's values under the product's registry key.
#pragma once

#include <windows.h>

// Redirects HKEY_CURRENT_USER of this process to a fresh HKCU\Software\ZvTest\<suite>.<case>.
// Returns the redirected key (null on failure).
HKEY RedirectCurrentUser();

// Ends the redirection and deletes the scratch key.
void RestoreCurrentUser(HKEY redirected);
