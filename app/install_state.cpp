/*
 * Starting values of the state shared with the install jobs: nothing requested, started, failed or
 * done.
 */
#include "app/install_state.h"

std::atomic<int32_t> PayloadState{0};
std::atomic<int32_t> PayloadProgress{0};
bool PayloadPresent = false;
std::atomic<int32_t> InstallRequested{0};
std::atomic<int32_t> InstallStarted{0};
std::atomic<int32_t> InstallFailed{0};
std::wstring InstallError;
std::atomic<bool> InstallDone{false};

std::wstring InstallDir;
