/*
 * Serves the window to screen readers as a two-level UI Automation tree: the window is the root,
 * the elements of UiTree its children. A Node holds only a window and an id, so queries look the
 * element up in a Snapshot, built fresh on the window's thread and copied from Shared on others.
 * RaiseUiaChanges renews Shared, compares the tree with Last and raises events for the
 * differences. In the other direction, a reader's edits go through Apply and its presses are
 * posted, so both take effect on the window's thread.
 */
#include "ui/uia_provider.h"

#include <oleauto.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/decimal_text.h"
#include "app/install_state.h"
#include "app/setup_mode.h"
#include "app/system_library.h"
#include "app/ui_state.h"
#include "render/canvas.h"
#include "ui/dir_field.h"
#include "ui/keyboard.h"
#include "ui/ui_tree.h"
#include "uninstall/removal.h"
#include "uninstall_ui/feedback_edit.h"
#include "uninstall_ui/feedback_page.h"
#include "uninstall_ui/feedback_text.h"
#include "uninstall_ui/uninstall_pages.h"

// While this is null, the percentage outside the uninstall state is reported as 0.
int (*ShownInstallPercent)() = nullptr;
// RaiseUiaChanges fills this table when `listening` is null, so a table set beforehand is kept.
// The other entries may be null and are tested before each call.
UiaEventCalls UiaEvents;

namespace {

constexpr HRESULT kNotAvailable = static_cast<HRESULT>(0x80040201);  // UIA_E_ELEMENTNOTAVAILABLE
// No element may use this id, since Find treats it as the window.
constexpr int kRootId = 0;

template <typename Function>
Function Core(const char* name) {
  return SystemFunction<Function>(L"uiautomationcore.dll", name);
}

// Set by NewUiaRoot and never cleared. Until then RaiseUiaChanges returns at once, so frames cost
// nothing when no reader is present.
bool Served = false;  // a reader has asked for the window

int PercentShown() {
  if (UiState == 3) return RemovalPercent(RemovalProgress);
  return ShownInstallPercent ? ShownInstallPercent() : 0;
}

// What one provider call needs of the window, taken on its thread.
struct Snapshot {
  HWND window = nullptr;
  std::vector<UiElement> tree;
  FocusItem focused = FocusItem::kNone;
  bool windowFocused = false;
  POINT origin = {};  // the client area's top-left pixel on the screen
  float scale = 1;
};

// Must run on the window's thread: it reads live UI state, and GetFocus sees only the calling
// thread's windows. The window must already be set and origin still zero, because ClientToScreen
// converts that point in place.
void Fill(Snapshot* s) {
  FollowFocusScene();
  s->tree = UiTree(CurrentFocusScene(), PercentShown());
  s->focused = FocusedItem;
  s->windowFocused = GetFocus() == s->window;
  ClientToScreen(s->window, &s->origin);
  s->scale = DpiScale;
}

bool OnWindowThread(HWND window) { return GetWindowThreadProcessId(window, nullptr) == GetCurrentThreadId(); }

// The state as of the window's last frame, for calls on other threads: they read it and never
// wait for the window's thread, which may itself be waiting in a call of the core.
SRWLOCK SharedLock = SRWLOCK_INIT;
// Guarded by SharedLock. Its window is null until the first Share, which makes Take fail on other
// threads.
Snapshot Shared;

// Shares the state of this frame; returns its tree for the events.
std::vector<UiElement> Share(HWND window) {
  Snapshot s;
  s.window = window;
  Fill(&s);
  // Copied before the swap, after which `s` holds the previous frame's state.
  std::vector<UiElement> tree = s.tree;
  AcquireSRWLockExclusive(&SharedLock);
  // Swapping keeps the lock short: the old snapshot is freed when `s` goes out of scope, after the
  // lock is released.
  std::swap(Shared, s);
  ReleaseSRWLockExclusive(&SharedLock);
  return tree;
}

// Gives the caller its own copy, so element pointers into it stay valid while other frames are
// shared. False means that the window is gone or, on another thread, that the shared state belongs
// to a different window or none yet.
bool Take(HWND window, Snapshot* shot) {
  if (!IsWindow(window)) return false;
  if (OnWindowThread(window)) {
    shot->window = window;
    Fill(shot);
    return true;
  }
  AcquireSRWLockShared(&SharedLock);
  *shot = Shared;
  ReleaseSRWLockShared(&SharedLock);
  return shot->window == window;
}

// For example, with origin.x 100, scale 1.5, left 20 and right 119, the result starts at 100 + 10
// + 30 = 140 and is (119 + 1 - 20) * 1.5 = 150 wide.
UiaRect ScreenRect(const Snapshot& s, const HitRect& r) {
  // Inclusive content DIPs to surface pixels, 10 of them the shadow's margin.
  const double left = s.origin.x + 10 + r.left * s.scale, top = s.origin.y + 10 + r.top * s.scale;
  return {left, top, (r.right + 1 - r.left) * s.scale, (r.bottom + 1 - r.top) * s.scale};
}

// An all-zero rectangle marks an element that published no position; converting it would yield a
// small box at the window's corner.
bool Drawn(const HitRect& r) { return r.left || r.top || r.right || r.bottom; }

// The star rating is presented as a slider, which fits its range value pattern.
long ControlType(UiRole role) {
  switch (role) {
    case UiRole::kButton: return uia::kButtonType;
    case UiRole::kCheckBox: return uia::kCheckBoxType;
    case UiRole::kEdit: return uia::kEditType;
    case UiRole::kLink: return uia::kHyperlinkType;
    case UiRole::kStars: return uia::kSliderType;
    case UiRole::kProgress: return uia::kProgressBarType;
    default: return uia::kTextType;
  }
}

// Each role has at most one pattern, and plain text has none. QueryInterface does not consult this
// table, so the methods that change something test the role again.
bool HasPattern(UiRole role, int pattern) {
  switch (pattern) {
    case uia::kInvokePattern: return role == UiRole::kButton || role == UiRole::kLink;
    case uia::kTogglePattern: return role == UiRole::kCheckBox;
    case uia::kValuePattern: return role == UiRole::kEdit;
    case uia::kRangeValuePattern: return role == UiRole::kStars || role == UiRole::kProgress;
    default: return false;
  }
}

void SetBool(VARIANT* v, bool b) {
  // VARIANT_TRUE is -1, so a C++ bool must not be stored directly.
  v->vt = VT_BOOL;
  v->boolVal = b ? VARIANT_TRUE : VARIANT_FALSE;
}
void SetInt(VARIANT* v, long i) {
  v->vt = VT_I4;
  v->lVal = i;
}
void SetText(VARIANT* v, const std::wstring& text) {
  v->vt = VT_BSTR;
  // Allocates a BSTR that the receiver of the VARIANT frees.
  v->bstrVal = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
}

struct Node;
Node* NewNode(HWND window, int id);

// What a reader sets, applied on the window's thread.
enum class Setting { kFocus, kText, kNumber };
// Allocated by Apply and deleted exactly once: by Apply when it runs the edit itself or posting
// fails, otherwise by RunUiaCall. `text` matters only for kText and `number` only for kNumber.
struct ReaderEdit {
  HWND window;
  int id;
  Setting setting;
  std::wstring text;
  double number;
};

// Apart from focus, the id selects what is changed. An id without an editable value only causes a
// repaint.
void ApplyEdit(ReaderEdit* e) {
  if (e->setting == Setting::kFocus) {
    FocusElement(e->window, static_cast<FocusItem>(e->id));
  } else if (e->id == static_cast<int>(FocusItem::kDirField)) {
    InstallDir = DirFieldAfterPaste(InstallDir, e->text);  // a set text is a paste
  } else if (e->id == static_cast<int>(FocusItem::kFeedbackBox)) {
    // The selection spans the whole text, so the paste replaces the old text instead of adding to
    // it.
    TextEdit edit = {FeedbackText, 0, static_cast<int>(FeedbackText.size())};
    PasteIntoFeedback(&edit, e->text);
    FeedbackText = edit.text;
    // Caret and anchor are set to the same place, leaving nothing selected.
    FeedbackCaret = FeedbackAnchor = edit.caret;
  } else if (e->id == static_cast<int>(FocusItem::kStars)) {
    // Rounds to whole stars before limiting: 3.4 becomes 3 and 3.5 becomes 4.
    StarRating = std::clamp(static_cast<int>(e->number + 0.5), 0, 5);
  }
  InvalidateRect(e->window, nullptr, FALSE);
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"  // deleted by its own Release only
// One class serves both the root and its children, told apart by id. It stores no element data, so
// a reader may keep a Node after its screen has gone; its lookups then answer kNotAvailable.
struct Node final : IRawElementProviderSimple,
              IRawElementProviderFragment,
              IRawElementProviderFragmentRoot,
              IInvokeProvider,
              IToggleProvider,
              IValueProvider,
              IRangeValueProvider {
  Node(HWND w, int i) : window(w), id(i) {}

  HWND window;
  int id;  // kRootId or a UiElement id
  // This first reference belongs to whoever calls NewNode: it is passed on through an out
  // parameter or return value, or released after use.
  LONG references = 1;

  // This element in a fresh snapshot; null (and `gone`) when its screen is no longer shown.
  const UiElement* Find(Snapshot* s, HRESULT* gone) {
    *gone = kNotAvailable;
    if (!Take(window, s)) return nullptr;
    *gone = S_OK;
    // Null with S_OK means the window itself, so callers must test `gone` to tell it from a
    // vanished element. A returned element points into the snapshot's tree and must not outlive
    // it.
    if (id == kRootId) return nullptr;
    const UiElement* e = FindUiElement(s->tree, id);
    if (!e) *gone = kNotAvailable;
    return e;
  }

  // At once on the window's thread; from another, posted there (never waited for).
  bool Apply(Setting setting, const std::wstring& text, double number) {
    auto* e = new ReaderEdit{window, id, setting, text, number};
    if (OnWindowThread(window)) {
      ApplyEdit(e);
      delete e;
      return true;
    }
    // Once posted, the edit belongs to the message and may already be deleted, so it must not be
    // touched here again.
    if (PostMessageW(window, WM_UIA_CALL, 0, reinterpret_cast<LPARAM>(e))) return true;
    delete e;
    return false;
  }

  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    // IUnknown is answered through the same base each time, as COM's identity rule requires. The
    // explicit casts matter because each interface has its own place in the object. Only the root
    // offers the fragment root interface.
    if (iid == IID_IUnknown || iid == kIidRawElementProviderSimple)
      *out = static_cast<IRawElementProviderSimple*>(this);
    else if (iid == kIidRawElementProviderFragment)
      *out = static_cast<IRawElementProviderFragment*>(this);
    else if (iid == kIidRawElementProviderFragmentRoot && id == kRootId)
      *out = static_cast<IRawElementProviderFragmentRoot*>(this);
    else if (iid == kIidInvokeProvider)
      *out = static_cast<IInvokeProvider*>(this);
    else if (iid == kIidToggleProvider)
      *out = static_cast<IToggleProvider*>(this);
    else if (iid == kIidValueProvider)
      *out = static_cast<IValueProvider*>(this);
    else if (iid == kIidRangeValueProvider)
      *out = static_cast<IRangeValueProvider*>(this);
    else
      return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  // Counted with interlocked operations because readers may hold and release nodes on different
  // threads.
  ULONG STDMETHODCALLTYPE AddRef() override { return InterlockedIncrement(&references); }
  ULONG STDMETHODCALLTYPE Release() override {
    // The count is kept in a local because the member is gone after the delete.
    const LONG left = InterlockedDecrement(&references);
    if (left == 0) delete this;
    return left;
  }

  // IRawElementProviderSimple
  HRESULT STDMETHODCALLTYPE get_ProviderOptions(ProviderOptions* options) override {
    // Called on any thread: every call goes to the window's thread by itself.
    *options = ProviderOptions_ServerSideProvider;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetPatternProvider(PATTERNID pattern, IUnknown** out) override {
    *out = nullptr;
    Snapshot s;
    HRESULT gone;
    const UiElement* e = Find(&s, &gone);
    // An unsupported pattern leaves null with S_OK, and so does the root. The node is returned as
    // IUnknown, from which the caller queries the pattern's interface.
    if (e && HasPattern(e->role, pattern)) {
      *out = static_cast<IRawElementProviderSimple*>(this);
      AddRef();
    }
    return gone;
  }
  HRESULT STDMETHODCALLTYPE GetPropertyValue(PROPERTYID property, VARIANT* v) override {
    // An empty VARIANT with S_OK tells the core that this provider supplies no value for the
    // property.
    v->vt = VT_EMPTY;
    Snapshot s;
    HRESULT gone;
    const UiElement* e = Find(&s, &gone);
    if (FAILED(gone)) return gone;
    if (!e) {  // the window
      if (property == uia::kNameProperty) SetText(v, UiRootName(SetupMode));
      if (property == uia::kControlTypeProperty) SetInt(v, uia::kWindowType);
      return S_OK;
    }
    switch (property) {
      case uia::kNameProperty: SetText(v, e->name); break;
      case uia::kControlTypeProperty: SetInt(v, ControlType(e->role)); break;
      case uia::kAutomationIdProperty: SetText(v, DecimalText(e->id)); break;
      case uia::kIsEnabledProperty: SetBool(v, true); break;
      // The title, the progress bar and notices carry kNone, so they can be read but not focused.
      case uia::kIsKeyboardFocusableProperty: SetBool(v, e->item != FocusItem::kNone); break;
      case uia::kHasKeyboardFocusProperty:
        // FocusedItem is the window's own record, so the system's focus must be on the window as
        // well.
        SetBool(v, s.windowFocused && e->item != FocusItem::kNone && e->item == s.focused);
        break;
      case uia::kLiveSettingProperty:
        SetInt(v, static_cast<int>(e->live));
        break;
      default: break;
    }
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_HostRawElementProvider(IRawElementProviderSimple** out) override {
    *out = nullptr;
    // Only the root is tied to a window handle; children have no host provider.
    if (id != kRootId) return S_OK;
    auto host = Core<UiaHostProviderFromHwndFn>("UiaHostProviderFromHwnd");
    return host ? host(window, out) : S_OK;
  }

  // IRawElementProviderFragment
  HRESULT STDMETHODCALLTYPE Navigate(NavigateDirection direction,
                                     IRawElementProviderFragment** out) override {
    *out = nullptr;
    Snapshot s;
    HRESULT gone;
    Find(&s, &gone);
    if (FAILED(gone)) return gone;
    const auto& tree = s.tree;
    // -1 means no neighbour, which is answered with null and S_OK. Zero cannot serve for that
    // because it is the root's id.
    int target = -1;
    if (id == kRootId) {
      if (direction == NavigateDirection_FirstChild && !tree.empty()) target = tree.front().id;
      if (direction == NavigateDirection_LastChild && !tree.empty()) target = tree.back().id;
    } else {
      // Find has just located this id in the same snapshot, so `at` is never end() here.
      const auto at = std::find_if(tree.begin(), tree.end(), [&](const UiElement& e) { return e.id == id; });
      if (direction == NavigateDirection_Parent) target = kRootId;
      if (direction == NavigateDirection_NextSibling && at + 1 < tree.end()) target = (at + 1)->id;
      if (direction == NavigateDirection_PreviousSibling && at > tree.begin()) target = (at - 1)->id;
    }
    if (target >= 0) *out = static_cast<IRawElementProviderFragment*>(NewNode(window, target));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetRuntimeId(SAFEARRAY** out) override {
    *out = nullptr;
    if (id == kRootId) return S_OK;  // the core takes the window's
    *out = SafeArrayCreateVector(VT_I4, 0, 2);
    if (!*out) return E_OUTOFMEMORY;
    const int parts[2] = {uia::kAppendRuntimeId, id};
    // SafeArrayPutElement copies the value, so the local array need not outlive the call.
    for (LONG i = 0; i < 2; ++i) SafeArrayPutElement(*out, &i, const_cast<int*>(&parts[i]));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_BoundingRectangle(UiaRect* out) override {
    *out = {};
    Snapshot s;
    HRESULT gone;
    const UiElement* e = Find(&s, &gone);
    if (FAILED(gone)) return gone;
    if (e) {
      // An element without a published position keeps the empty rectangle, still with S_OK.
      if (Drawn(e->rect)) *out = ScreenRect(s, e->rect);
      return S_OK;
    }
    RECT r = {};
    GetWindowRect(window, &r);
    *out = {double(r.left), double(r.top), double(r.right - r.left), double(r.bottom - r.top)};
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetEmbeddedFragmentRoots(SAFEARRAY** out) override {
    *out = nullptr;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetFocus() override {
    Snapshot s;
    HRESULT gone;
    const UiElement* e = Find(&s, &gone);
    if (e && e->item != FocusItem::kNone) Apply(Setting::kFocus, L"", 0);
    return gone;
  }
  HRESULT STDMETHODCALLTYPE get_FragmentRoot(IRawElementProviderFragmentRoot** out) override {
    *out = static_cast<IRawElementProviderFragmentRoot*>(NewNode(window, kRootId));
    return S_OK;
  }

  // IRawElementProviderFragmentRoot
  HRESULT STDMETHODCALLTYPE ElementProviderFromPoint(double x, double y,
                                                     IRawElementProviderFragment** out) override {
    *out = nullptr;
    Snapshot s;
    HRESULT gone;
    Find(&s, &gone);
    for (const UiElement& e : s.tree) {
      const UiaRect r = ScreenRect(s, e.rect);
      if (Drawn(e.rect) && x >= r.left && x < r.left + r.width && y >= r.top && y < r.top + r.height)
        *out = static_cast<IRawElementProviderFragment*>(NewNode(window, e.id));
    }
    return gone;
  }
  HRESULT STDMETHODCALLTYPE GetFocus(IRawElementProviderFragment** out) override {
    *out = nullptr;
    Snapshot s;
    HRESULT gone;
    Find(&s, &gone);
    // The focused item is looked up first, so no node is handed out for an item absent from the
    // tree.
    if (s.focused != FocusItem::kNone && FindUiElement(s.tree, static_cast<int>(s.focused)))
      *out = static_cast<IRawElementProviderFragment*>(NewNode(window, static_cast<int>(s.focused)));
    return gone;
  }

  // IInvokeProvider and IToggleProvider: the press of a click, made after the call returns.
  HRESULT Press(UiRole a, UiRole b) {
    Snapshot s;
    HRESULT gone;
    const UiElement* e = Find(&s, &gone);
    // The root has no press, so its null element with S_OK becomes E_FAIL.
    if (!e) return FAILED(gone) ? gone : E_FAIL;
    if (e->role != a && e->role != b) return E_FAIL;
    PostMessageW(window, WM_UIA_PRESS, static_cast<WPARAM>(e->item), 0);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Invoke() override { return Press(UiRole::kButton, UiRole::kLink); }
  // Check boxes are the only role that toggles, so it fills both places.
  HRESULT STDMETHODCALLTYPE Toggle() override { return Press(UiRole::kCheckBox, UiRole::kCheckBox); }
  HRESULT STDMETHODCALLTYPE get_ToggleState(int* state) override {
    Snapshot s;
    HRESULT gone;
    const UiElement* e = Find(&s, &gone);
    *state = e && e->toggled ? kToggleOn : kToggleOff;
    return gone;
  }

  // IValueProvider
  HRESULT STDMETHODCALLTYPE SetValue(LPCWSTR value) override {
    Snapshot s;
    HRESULT gone;
    const UiElement* e = Find(&s, &gone);
    if (!e || e->role != UiRole::kEdit) return FAILED(gone) ? gone : E_FAIL;
    // A null string clears the text. From another thread, S_OK means that the edit was posted, not
    // that it has been applied.
    return Apply(Setting::kText, value ? value : L"", 0) ? S_OK : E_FAIL;
  }
  HRESULT STDMETHODCALLTYPE get_Value(BSTR* value) override {
    Snapshot s;
    HRESULT gone;
    const UiElement* e = Find(&s, &gone);
    const std::wstring text = e ? e->value : L"";
    *value = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    return gone;
  }
  // This one method implements get_IsReadOnly of both value interfaces, whose signatures match.
  // Edit fields and stars answer false, the progress bar and the root true.
  HRESULT STDMETHODCALLTYPE get_IsReadOnly(BOOL* readOnly) override {
    Snapshot s;
    HRESULT gone;
    const UiElement* e = Find(&s, &gone);
    *readOnly = !e || e->role == UiRole::kProgress;
    return gone;
  }

  // IRangeValueProvider
  HRESULT STDMETHODCALLTYPE SetValue(double value) override {
    Snapshot s;
    HRESULT gone;
    const UiElement* e = Find(&s, &gone);
    if (!e || e->role != UiRole::kStars) return FAILED(gone) ? gone : E_FAIL;
    // A value outside the range is refused, while a fractional one is accepted and rounded by
    // ApplyEdit: 4.5 sets 5 stars.
    if (value < 0 || value > e->rangeMax) return E_INVALIDARG;
    return Apply(Setting::kNumber, L"", value) ? S_OK : E_FAIL;
  }
  HRESULT STDMETHODCALLTYPE get_Value(double* value) override {
    Snapshot s;
    HRESULT gone;
    const UiElement* e = Find(&s, &gone);
    *value = e ? e->range : 0;
    return gone;
  }
  HRESULT STDMETHODCALLTYPE get_Maximum(double* value) override {
    Snapshot s;
    HRESULT gone;
    const UiElement* e = Find(&s, &gone);
    *value = e ? e->rangeMax : 0;
    return gone;
  }
  HRESULT STDMETHODCALLTYPE get_Minimum(double* value) override {
    *value = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_LargeChange(double* value) override {
    *value = 1;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_SmallChange(double* value) override {
    *value = 1;
    return S_OK;
  }
};

#pragma GCC diagnostic pop

Node* NewNode(HWND window, int id) { return new Node(window, id); }

// What the last frame told the readers about.
struct Told {
  FocusScene scene;
  std::vector<UiElement> tree;
  FocusItem focused = FocusItem::kNone;
};
// Starts with an empty tree, so on the first comparison only assertive elements count as news.
Told Last;

void RaiseOn(HWND window, int id, int event) {
  Node* node = NewNode(window, id);
  if (UiaEvents.raise) UiaEvents.raise(node, event);
  // Drops the creator's reference after the call; a receiver that keeps the node holds its own.
  node->Release();
}

void RaiseChange(HWND window, int id, int property, VARIANT before, VARIANT after) {
  Node* node = NewNode(window, id);
  if (UiaEvents.propertyChanged) UiaEvents.propertyChanged(node, property, before, after);
  node->Release();
}

}  // namespace

// The caller owns the returned reference. Sharing the state first lets calls on other threads be
// answered before the next frame.
IRawElementProviderSimple* NewUiaRoot(HWND window) {
  Served = true;
  Share(window);
  return NewNode(window, kRootId);
}

LRESULT AnswerGetObject(HWND window, WPARAM wParam, LPARAM lParam) {
  // Only the low 32 bits are compared, since the id is negative and may arrive without sign
  // extension in a 64-bit LPARAM.
  if (static_cast<LONG>(lParam) == uia::kRootObjectId) {
    // The function is looked up before the root is made, so without it Served stays false and the
    // message gets default handling.
    if (auto answer = Core<UiaReturnRawElementProviderFn>("UiaReturnRawElementProvider")) {
      IRawElementProviderSimple* root = NewUiaRoot(window);
      const LRESULT result = answer(window, wParam, lParam, root);
      root->Release();
      return result;
    }
  }
  return DefWindowProcW(window, WM_GETOBJECT, wParam, lParam);
}

// Takes ownership of an edit posted by Apply, so it must be called exactly once for each such
// message.
void RunUiaCall(LPARAM edit) {
  auto* e = reinterpret_cast<ReaderEdit*>(edit);
  ApplyEdit(e);
  delete e;
}

void RaiseUiaChanges(HWND window) {
  if (!Served) return;
  // Done before the listening test, because readers on other threads query the shared state even
  // when nobody listens for events.
  std::vector<UiElement> tree = Share(window);
  if (!UiaEvents.listening) {
    UiaEvents = {Core<UiaClientsAreListeningFn>("UiaClientsAreListening"),
                 Core<UiaRaiseAutomationEventFn>("UiaRaiseAutomationEvent"),
                 Core<UiaRaisePropertyChangedFn>("UiaRaiseAutomationPropertyChangedEvent"),
                 Core<UiaRaiseStructureChangedFn>("UiaRaiseStructureChangedEvent")};
    if (!UiaEvents.listening) return;
  }
  // Last stays untouched here, so when listening starts again the comparison is with the state
  // last told.
  if (!UiaEvents.listening()) return;
  const FocusScene scene = CurrentFocusScene();
  Told now = {scene, std::move(tree), FocusedItem};
  // The structure change is raised before the events for single elements, so a reader learns first
  // that its known children are outdated.
  if (!SameScene(scene, Last.scene)) {
    Node* root = NewNode(window, kRootId);
    if (UiaEvents.structureChanged) UiaEvents.structureChanged(root, uia::kChildrenInvalidated, nullptr, 0);
    root->Release();
  }
  if (now.focused != Last.focused && now.focused != FocusItem::kNone && ::GetFocus() == window)
    RaiseOn(window, static_cast<int>(now.focused), uia::kFocusChangedEvent);
  for (const UiElement& e : now.tree) {
    const UiElement* before = FindUiElement(Last.tree, e.id);
    // A notice is announced as it appears, the page title when another page's replaces it.
    if (e.live != UiLive::kOff &&
        (before ? before->name != e.name : e.live == UiLive::kAssertive))
      RaiseOn(window, e.id, uia::kLiveRegionChangedEvent);
    // A new element has no earlier state or value to compare.
    if (!before) continue;
    VARIANT was = {}, is = {};
    if (e.role == UiRole::kCheckBox && before->toggled != e.toggled) {
      // false and true convert to 0 and 1, the values of kToggleOff and kToggleOn.
      SetInt(&was, before->toggled);
      SetInt(&is, e.toggled);
      RaiseChange(window, e.id, uia::kToggleStateProperty, was, is);
    } else if ((e.role == UiRole::kProgress || e.role == UiRole::kStars) && before->range != e.range) {
      was.vt = is.vt = VT_R8;
      was.dblVal = before->range;
      is.dblVal = e.range;
      RaiseChange(window, e.id, uia::kRangeValueValueProperty, was, is);
    }
  }
  // Must come last: `before` points into Last.tree and the loop walks now.tree.
  Last = std::move(now);
}
