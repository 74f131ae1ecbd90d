// Build settings for test programs; installers get theirs from the packaging tool. The key is
// the one in test-payload-key.txt, with which the tests package the sample release for
// programs that install it in their own process.
#include "app/build_settings.h"

extern const unsigned char PayloadKey[32] = {'z', 'v', '-', 't', 'e', 's', 't', '-', 'k', 'e', 'y',
                                             '-', '0', '1', '2', '3', '4', '5', '6', '7', '8', '9',
                                             'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j'};
extern const unsigned ReleaseFileCount = 18;
#ifndef ZV_TEST_API_HOST
#define ZV_TEST_API_HOST L""  // no feedback request leaves a test program
#endif
extern const wchar_t ApiHost[] = ZV_TEST_API_HOST;

// Test programs drive the window with both roles, as the installer has them.
#include "ui/installer_screens.h"
static const bool kInstallerScreensPlugged = (UseInstallerScreens(), true);
