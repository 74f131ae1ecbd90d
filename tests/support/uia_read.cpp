/*
 * Reads a window's accessibility node and its direct children through functions looked up in
 * uiautomationcore.dll. ReadUiaTree fills the shared function pointers, then walks from the first
 * child through its siblings with Step, turning each node into text with Line. Deeper descendants
 * are not visited.
 */
#include "tests/support/uia_read.h"

#include <windows.h>
#include <oleauto.h>

#include <cstdio>
#include <cwchar>
#include <string>

namespace {

using HUIANODE = void*;

// This struct and the next are handed to the core by address, so the order and types of their
// fields must match what it expects.
struct UiaCondition {
  int conditionType;  // ConditionType_True = 0
};
struct UiaCacheRequest {
  UiaCondition* viewCondition;
  int scope;  // TreeScope_Element = 1
  int* properties;
  int propertyCount;
  int* patterns;
  int patternCount;
  int mode;  // AutomationElementMode_Full = 1
};

using NodeFromHandleFn = HRESULT(WINAPI*)(HWND, HUIANODE*);
using GetPropertyValueFn = HRESULT(WINAPI*)(HUIANODE, int, VARIANT*);
using NavigateFn = HRESULT(WINAPI*)(HUIANODE, int, UiaCondition*, UiaCacheRequest*, SAFEARRAY**, BSTR*);
using NodeFromVariantFn = HRESULT(WINAPI*)(VARIANT*, HUIANODE*);
using NodeReleaseFn = BOOL(WINAPI*)(HUIANODE);

// Set by ReadUiaTree on each call; Line and Step call through them unchecked and so must not run
// earlier.
NodeFromHandleFn NodeFromHandle;
GetPropertyValueFn GetPropertyValue;
NavigateFn Navigate;
NodeFromVariantFn NodeFromVariant;
NodeReleaseFn NodeRelease;

std::string Utf8(const std::wstring& text) {
  const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
  return out;
}

// Builds three fields separated by tabs, for example 50000, OK and 10,20,80,24. A property that
// fails or has an unexpected type leaves its field empty, but the tabs stay, so the columns keep
// their places.
std::wstring Line(HUIANODE node) {
  VARIANT v;
  VariantInit(&v);
  std::wstring line;
  if (SUCCEEDED(GetPropertyValue(node, 30003, &v)) && v.vt == VT_I4) line += std::to_wstring(v.lVal);
  // Frees what the variant holds and empties it, so the same one can take the next property.
  VariantClear(&v);
  line += L"\t";
  if (SUCCEEDED(GetPropertyValue(node, 30005, &v)) && v.vt == VT_BSTR) line += v.bstrVal;
  VariantClear(&v);
  line += L"\t";
  // Wine 8 answers E_NOTIMPL here; the line then ends without a rectangle.
  if (SUCCEEDED(GetPropertyValue(node, 30001, &v)) && v.vt == (VT_ARRAY | VT_R8)) {
    for (LONG i = 0; i < 4; ++i) {
      double d = 0;
      SafeArrayGetElement(v.parray, &i, &d);
      line += (i ? L"," : L"") + std::to_wstring(static_cast<long>(d));
    }
  }
  VariantClear(&v);
  return line;
}

// The node `direction` (3 first child, 1 next sibling) from `node`, or null.
HUIANODE Step(HUIANODE node, int direction) {
  UiaCondition all = {0};
  // Asks for the element alone, with no properties or patterns fetched ahead, since Line queries
  // them one by one.
  UiaCacheRequest request = {&all, 1, nullptr, 0, nullptr, 0, 1};
  SAFEARRAY* data = nullptr;
  BSTR structure = nullptr;
  HUIANODE next = nullptr;
  if (SUCCEEDED(Navigate(node, direction, &all, &request, &data, &structure)) && data) {
    // The result is a two-dimensional array, and the node reached sits at its first position.
    LONG at[2] = {0, 0};
    VARIANT v;
    VariantInit(&v);
    if (SUCCEEDED(SafeArrayGetElement(data, at, &v))) NodeFromVariant(&v, &next);
    SafeArrayDestroy(data);
  }
  SysFreeString(structure);
  return next;
}

}  // namespace

std::string ReadUiaTree(HWND window, HRESULT* found) {
  *found = E_FAIL;
  // Searches only the system directory, so a library of the same name beside the test program is
  // not picked up.
  HMODULE core = LoadLibraryExW(L"uiautomationcore.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (!core) return {};
  NodeFromHandle = reinterpret_cast<NodeFromHandleFn>(reinterpret_cast<void*>(GetProcAddress(core, "UiaNodeFromHandle")));
  GetPropertyValue = reinterpret_cast<GetPropertyValueFn>(reinterpret_cast<void*>(GetProcAddress(core, "UiaGetPropertyValue")));
  Navigate = reinterpret_cast<NavigateFn>(reinterpret_cast<void*>(GetProcAddress(core, "UiaNavigate")));
  NodeFromVariant = reinterpret_cast<NodeFromVariantFn>(reinterpret_cast<void*>(GetProcAddress(core, "UiaHUiaNodeFromVariant")));
  NodeRelease = reinterpret_cast<NodeReleaseFn>(reinterpret_cast<void*>(GetProcAddress(core, "UiaNodeRelease")));
  // Here *found is still E_FAIL, so the caller can tell a missing function from a window that was
  // read.
  if (!NodeFromHandle || !GetPropertyValue || !Navigate || !NodeFromVariant || !NodeRelease) return {};
  HUIANODE root = nullptr;
  *found = NodeFromHandle(window, &root);
  if (FAILED(*found) || !root) return {};
  std::string out = Utf8(Line(root)) + "\n";
  for (HUIANODE child = Step(root, 3); child;) {
    out += Utf8(Line(child)) + "\n";
    // The sibling is fetched before the release because the step starts from child.
    HUIANODE next = Step(child, 1);
    NodeRelease(child);
    child = next;
  }
  NodeRelease(root);
  return out;
}
