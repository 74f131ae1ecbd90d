// Values shared by the window and the two install jobs. The integers are written with atomic
// exchanges and read with atomic loads; InstallError is complete before InstallFailed is set.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <string>

// Payload job: 0 not started, 3 running, 1 succeeded, 2 failed.
extern std::atomic<int32_t> PayloadState;
extern std::atomic<int32_t> PayloadProgress;  // 0..100
extern bool PayloadPresent;
extern std::atomic<int32_t> InstallRequested;
extern std::atomic<int32_t> InstallStarted;
extern std::atomic<int32_t> InstallFailed;
extern std::wstring InstallError;
extern std::atomic<bool> InstallDone;

// The installation directory. The jobs read it and never change it.
extern std::wstring InstallDir;
