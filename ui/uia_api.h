// The parts of the UI Automation interface that the toolchain's headers leave out: the control
// pattern interfaces a provider serves, their IIDs, and the identifiers of control types, events
// and properties (values as Microsoft documents them).
#pragma once

#include <windows.h>
#include <ole2.h>
#include <uiautomationcore.h>

// COM objects end in their own Release, never by delete through an interface.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"

struct IInvokeProvider : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Invoke() = 0;
};

enum UiaToggleState { kToggleOff = 0, kToggleOn = 1 };

struct IToggleProvider : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Toggle() = 0;
  virtual HRESULT STDMETHODCALLTYPE get_ToggleState(int* state) = 0;
};

struct IValueProvider : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE SetValue(LPCWSTR value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Value(BSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_IsReadOnly(BOOL* readOnly) = 0;
};

struct IRangeValueProvider : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE SetValue(double value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Value(double* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_IsReadOnly(BOOL* readOnly) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Maximum(double* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Minimum(double* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_LargeChange(double* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_SmallChange(double* value) = 0;
};

#pragma GCC diagnostic pop

// Defined here rather than taken from a library: the toolchain has no import library for
// uiautomationcore, and its GUID libraries are not to be trusted for accessibility IIDs.
constexpr GUID kIidRawElementProviderSimple = {0xd6dd68d1, 0x86fd, 0x4332, {0x86, 0x66, 0x9a, 0xbe, 0xde, 0xa2, 0xd2, 0x4c}};
constexpr GUID kIidRawElementProviderFragment = {0xf7063da8, 0x8359, 0x439c, {0x92, 0x97, 0xbb, 0xc5, 0x29, 0x9a, 0x7d, 0x87}};
constexpr GUID kIidRawElementProviderFragmentRoot = {0x620ce2a5, 0xab8f, 0x40a9, {0x86, 0xcb, 0xde, 0x3c, 0x75, 0x59, 0x9b, 0x58}};
constexpr GUID kIidInvokeProvider = {0x54fcb24b, 0xe18e, 0x47a2, {0xb4, 0xd3, 0xec, 0xcb, 0xe7, 0x75, 0x99, 0xa2}};
constexpr GUID kIidToggleProvider = {0x56d00bd0, 0xc4f4, 0x433c, {0xa8, 0x36, 0x1a, 0x52, 0xa5, 0x7e, 0x08, 0x92}};
constexpr GUID kIidValueProvider = {0xc7935180, 0x6fb3, 0x4201, {0xb1, 0x74, 0x7d, 0xf7, 0x3a, 0xdb, 0xf6, 0x4a}};
constexpr GUID kIidRangeValueProvider = {0x36dc7aef, 0x33e6, 0x4691, {0xaf, 0xe1, 0x2b, 0xe7, 0x27, 0x4b, 0x3d, 0x33}};

namespace uia {

// WM_GETOBJECT's object id for UI Automation, and the first entry of a runtime id that the core
// completes with the window's.
constexpr LONG kRootObjectId = -25;
constexpr int kAppendRuntimeId = 3;

// Control patterns.
constexpr int kInvokePattern = 10000, kValuePattern = 10002, kRangeValuePattern = 10003,
              kTogglePattern = 10015;
// Events.
constexpr int kStructureChangedEvent = 20002, kFocusChangedEvent = 20005,
              kLiveRegionChangedEvent = 20024;
// Properties.
constexpr int kBoundingRectangleProperty = 30001, kControlTypeProperty = 30003,
              kNameProperty = 30005, kHasKeyboardFocusProperty = 30008,
              kIsKeyboardFocusableProperty = 30009, kIsEnabledProperty = 30010,
              kAutomationIdProperty = 30011, kValueValueProperty = 30045,
              kRangeValueValueProperty = 30047, kToggleStateProperty = 30086,
              kLiveSettingProperty = 30135;
// Control types.
constexpr int kButtonType = 50000, kCheckBoxType = 50002, kEditType = 50004,
              kHyperlinkType = 50005, kProgressBarType = 50012, kSliderType = 50015,
              kTextType = 50020, kWindowType = 50032;
// StructureChangeType values.
constexpr int kChildrenInvalidated = 2;

}  // namespace uia

// The functions of uiautomationcore.dll used here; loaded from the system folder when first needed.
using UiaReturnRawElementProviderFn = LRESULT(WINAPI*)(HWND, WPARAM, LPARAM, IRawElementProviderSimple*);
using UiaHostProviderFromHwndFn = HRESULT(WINAPI*)(HWND, IRawElementProviderSimple**);
using UiaClientsAreListeningFn = BOOL(WINAPI*)();
using UiaRaiseAutomationEventFn = HRESULT(WINAPI*)(IRawElementProviderSimple*, int);
using UiaRaisePropertyChangedFn = HRESULT(WINAPI*)(IRawElementProviderSimple*, int, VARIANT, VARIANT);
using UiaRaiseStructureChangedFn = HRESULT(WINAPI*)(IRawElementProviderSimple*, int, int*, int);
