// The install job: after the payload is unpacked, verifies the release files, writes the
// uninstaller, registers the product, makes the shortcuts and deploys the plug-in.
#pragma once

#include <windows.h>

// Thread entry; ends with InstallDone or with InstallFailed and InstallError. Returns 0.
DWORD WINAPI InstallJob(LPVOID);

// Checks every ReleaseManifest record again (existence, size); false with InstallError set.
bool VerifyReleaseFiles();

// The job's steps on the calling thread (COM must be initialised); false with InstallError set
// when the installation failed.
bool RunInstallSteps();
