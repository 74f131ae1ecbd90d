// The elevated plug-in step run inside the test program: Wine starts every process elevated, so
// the tests reach the step's rules through the same seam the consent prompt goes through.
#pragma once

#include <windows.h>

#include <string>

// Stands in for the prompt and the elevated process: runs the helper on `parameters` here, or
// answers `*InProcessHelperAnswer` without running it when that is not the success code. Each
// command line is kept in InProcessHelperAsked.
bool InProcessHelperStart(HWND owner, const std::wstring& parameters, DWORD* exitCode);
extern DWORD InProcessHelperAnswer;
extern std::wstring InProcessHelperAsked;  // the last command line, "" when none came

// Writes the registration's installation location, which the step checks.
void RegisterInstallLocation(const std::wstring& dir);
