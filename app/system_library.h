// DLLs that are not KnownDLLs are never imported: a program started from Downloads or from its
// installation folder would otherwise run any file of the same name lying beside it. They are
// loaded on first use from the system folder alone.
#pragma once

#include <windows.h>

#include <string>

// Restricts every later DLL search of the process, those that system DLLs make for themselves
// included, to the system folder. The entry point's first step.
void RestrictDllSearchToSystem();

// The system DLL `name` (e.g. L"bcrypt.dll") from the system folder only, or null. Each call
// takes a reference that FreeLibrary gives back.
HMODULE LoadSystemLibrary(const wchar_t* name);

// `function` of the system DLL `library`, or null when either is missing. The DLL stays loaded
// for the life of the process.
FARPROC SystemProc(const wchar_t* library, const char* function);

template <typename Function>
Function SystemFunction(const wchar_t* library, const char* function) {
  return reinterpret_cast<Function>(reinterpret_cast<void*>(SystemProc(library, function)));
}

// The function of the same name and type as the declaration `function` of the system headers.
#define ZV_SYSTEM_FUNCTION(library, function) \
  SystemFunction<decltype(&function)>(library, #function)

// Where a DLL is looked for when the system lacks the search flags (Windows 7 without update
// KB2533623): its full path in the system folder.
std::wstring SystemLibraryPath(const std::wstring& systemFolder, const wchar_t* name);
