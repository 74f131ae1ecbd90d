/*
 * Translates the screen state into a flat list of elements that a screen reader can be told about.
 * UiTree puts the title first, turns each item of FocusOrder into an element through ControlOf,
 * and appends the progress bar and the notice when they apply. Names, check marks and field texts
 * are copied from the application's globals at that moment, so a tree is a snapshot that does not
 * follow later changes. FindUiElement looks an element up again by its id.
 */
#include "ui/ui_tree.h"

#include "app/config.h"
#include "app/install_state.h"
#include "app/notices.h"
#include "install/install_options.h"
#include "uninstall_ui/feedback_page.h"
#include "uninstall_ui/feedback_text.h"

namespace {

std::wstring ProductName() { return ConfigGet(L"基本信息", L"name", L"Lirvox"); }

std::wstring TitleOf(const FocusScene& scene) {
  // The license overlay covers whichever page is open, so it is tested before the page.
  if (scene.licenseOpen) return L"安装说明";
  switch (scene.uiState) {
    case 0: return ProductName();
    case 1: return L"正在安装";
    case 2: return L"安装完成";
    default: break;
  }
  // Reached when uiState is none of 0 to 2; from here the uninstaller's page decides.
  switch (scene.uninstallPage) {
    case 0: return scene.editorOpen ? L"其他原因" : L"请告诉我们卸载的原因";
    case 1: return L"感谢您的反馈";
    case 3: return L"正在卸载";
    default: return L"卸载完成";
  }
}

// The id is the FocusItem's own value, which lets the accessibility provider cast an element's id
// back to the item it must focus or edit.
UiElement ControlOf(FocusItem item) {
  using F = FocusItem;
  UiElement e;
  e.id = static_cast<int>(item);
  e.item = item;
  e.rect = FocusRectOf(item);
  e.role = UiRole::kButton;
  // The reasons must stay contiguous and in the order of ReasonTexts and ReasonSelected, because
  // the offset from kReason0 is the index into both: kReason3 reads entry 3.
  if (item >= F::kReason0 && item <= F::kReason7) {
    const int i = static_cast<int>(item) - static_cast<int>(F::kReason0);
    e.role = UiRole::kCheckBox;
    e.name = ReasonTexts[i];
    e.toggled = ReasonSelected[i];
    return e;
  }
  switch (item) {
    case F::kClose: case F::kNotesClose: case F::kDoneClose: e.name = L"关闭"; break;
    case F::kInstall: e.name = L"立即安装"; break;
    case F::kAgree:
      e.role = UiRole::kCheckBox;
      e.name = L"同意" + ConfigGet(L"文案", L"license_link", L"安装说明必看");
      e.toggled = LicenseAgreed;
      break;
    case F::kNotesLink:
      e.role = UiRole::kLink;
      e.name = ConfigGet(L"文案", L"license_link", L"安装说明必看");
      break;
    case F::kOptionsToggle: e.name = L"自定义设置"; break;
    case F::kDirField:
      e.role = UiRole::kEdit;
      e.name = L"安装目录";
      e.value = InstallDir;
      break;
    case F::kBrowse: e.name = L"选择安装目录"; break;
    case F::kDesktopOption:
      e.role = UiRole::kCheckBox;
      e.name = L"创建桌面快捷方式";
      e.toggled = CreateDesktopShortcut;
      break;
    case F::kVst3Option:
      e.role = UiRole::kCheckBox;
      e.name = L"安装 VST3 版本";
      e.toggled = InstallVst3;
      break;
    case F::kSupportLink:
      e.role = UiRole::kLink;
      e.name = ConfigGet(L"文案", L"support_text", L"在线客服");
      break;
    case F::kNotesRead: e.name = L"我已阅读"; break;
    case F::kUseNow: e.name = L"立即使用"; break;
    case F::kStars:
      e.role = UiRole::kStars;
      e.name = L"评价";
      e.range = StarRating;
      e.rangeMax = 5;
      break;
    case F::kSubmit: e.name = L"提交并继续"; break;
    case F::kFeedbackBox:
      e.role = UiRole::kEdit;
      e.name = L"希望我们增加什么功能（选填，100 字内，可换行）";
      e.value = FeedbackText;
      break;
    case F::kEditorConfirm: e.name = L"确定"; break;
    case F::kEditorCancel: e.name = L"取消"; break;
    case F::kKeepUsing: e.name = L"继续使用"; break;
    case F::kContinueUninstall: e.name = L"继续卸载"; break;
    default: break;
  }
  return e;
}

}  // namespace

std::vector<UiElement> UiTree(const FocusScene& scene, int percent) {
  std::vector<UiElement> tree;
  UiElement title;
  title.id = kUiTitleId;
  title.name = TitleOf(scene);
  // When another page brings a new title, this setting makes the provider announce it.
  title.live = UiLive::kPolite;
  tree.push_back(title);
  // The order of keyboard focus is also the reading order.
  for (FocusItem item : FocusOrder(scene)) tree.push_back(ControlOf(item));
  // An open license overlay hides the installation's bar from the reader.
  const bool installing = scene.uiState == 1 && !scene.licenseOpen;
  if (installing || (scene.uiState == 3 && scene.uninstallPage == 3)) {
    UiElement bar;
    bar.id = kUiProgressId;
    bar.role = UiRole::kProgress;
    bar.name = installing ? L"安装进度" : L"卸载进度";
    bar.range = percent;
    bar.rangeMax = 100;
    tree.push_back(bar);
  }
  // Each role has its own notice; only the one belonging to the shown role is looked at.
  const Notice& notice = scene.uiState == 3 ? UninstallNotice : InstallNotice;
  if (NoticeVisible(notice, GetTickCount())) {
    UiElement text;
    text.id = kUiNoticeId;
    text.name = notice.text;
    text.live = UiLive::kAssertive;
    tree.push_back(text);
  }
  return tree;
}

std::wstring UiRootName(bool uninstaller) {
  return uninstaller ? ProductName() + L" 卸载程序" : L"Lirvox 安装程序";
}

// Returns the first match, so ids must be unique within a tree. The pointer refers into `tree` and
// is valid only while that vector lives unchanged.
const UiElement* FindUiElement(const std::vector<UiElement>& tree, int id) {
  for (const UiElement& e : tree)
    if (e.id == id) return &e;
  return nullptr;
}
