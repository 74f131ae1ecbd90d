// The main window's UI Automation provider: the window is a fragment root and every element of
// UiTree a fragment below it, read and acted on by screen readers. The COM objects only carry an
// element's id; every call builds the tree anew on the window's thread, so an element whose
// screen went away answers "not available".
#pragma once

#include <windows.h>

#include "app/keyboard_focus.h"
#include "ui/uia_api.h"

// Applies what a reader set from another thread (a value, the rating, the focus).
constexpr UINT WM_UIA_CALL = WM_APP + 20;
// Presses an element as a click would; posted by Invoke and Toggle, which must not wait.
constexpr UINT WM_UIA_PRESS = WM_APP + 21;

// The answer to WM_GETOBJECT: the root provider for UiaRootObjectId, else DefWindowProc's.
LRESULT AnswerGetObject(HWND window, WPARAM wParam, LPARAM lParam);

// A new reference to the window's root provider (the tests call its methods directly).
IRawElementProviderSimple* NewUiaRoot(HWND window);

// WM_UIA_CALL: applies the setting it carries.
void RunUiaCall(LPARAM edit);

// The core's event functions, loaded when a reader first asked for the window; replaceable.
struct UiaEventCalls {
  UiaClientsAreListeningFn listening;
  UiaRaiseAutomationEventFn raise;
  UiaRaisePropertyChangedFn propertyChanged;
  UiaRaiseStructureChangedFn structureChanged;
};
extern UiaEventCalls UiaEvents;

// After a frame: tells listening screen readers what changed since the last one (the focus, the
// page, a toggle, the progress, a notice). Nothing before a reader asked for the window.
void RaiseUiaChanges(HWND window);

// The percentage the page of the current state shows; the installer plugs in its own.
extern int (*ShownInstallPercent)();
