/*
 * Checks the list of accessible elements that UiTree builds from a FocusScene: role, name, reading
 * order and live setting in one test, toggle states, values and notices in the other. The scene
 * picks the page, while states come from globals such as LicenseAgreed, StarRating and
 * InstallNotice. No window is created; the second argument of UiTree is the progress its bar
 * reports.
 */
#include "ui/ui_tree.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/hit_rects.h"
#include "app/install_state.h"
#include "app/notices.h"
#include "app/setup_mode.h"
#include "install/install_options.h"
#include "uninstall_ui/feedback_page.h"

namespace {

using R = UiRole;

struct Heard {
  UiRole role;
  std::wstring name;
  UiLive live = UiLive::kOff;
};
constexpr UiLive kTitle = UiLive::kPolite;  // page titles are announced when the page changes

FocusScene Scene(int ui, int page = 0, bool editor = false) {
  FocusScene s;
  s.uiState = ui;
  s.uninstallPage = page;
  s.editorOpen = editor;
  return s;
}

std::string Describe(const std::vector<Heard>& heard) {
  std::wstring text;
  for (const Heard& h : heard) text += std::to_wstring(static_cast<int>(h.role)) + L":" + h.name + L" ";
  // Each wide character is cut to one byte, so Chinese names come out unreadable; the text serves
  // only as a failure message.
  return std::string(text.begin(), text.end());  // readable enough for the ASCII part
}

// The pages the window tests do not read through a reader.
TEST(UiTree, EveryPageNamesItsControlsInReadingOrder) {
  // A showing notice would add an element and upset the counts below.
  InstallNotice = UninstallNotice = {};
  const struct {
    const char* what;
    FocusScene scene;
    std::vector<Heard> heard;
  } cases[] = {
      {"installing", Scene(1),
       {{R::kText, L"正在安装", kTitle}, {R::kButton, L"关闭"}, {R::kProgress, L"安装进度"}}},
      {"finish", Scene(2),
       {{R::kText, L"安装完成", kTitle}, {R::kButton, L"立即使用"}, {R::kButton, L"关闭"}}},
      {"editor", Scene(3, 0, true),
       {{R::kText, L"其他原因", kTitle},
        {R::kEdit, L"希望我们增加什么功能（选填，100 字内，可换行）"},
        {R::kButton, L"取消"}, {R::kButton, L"确定"}}},
      {"removal", Scene(3, 3), {{R::kText, L"正在卸载", kTitle}, {R::kProgress, L"卸载进度"}}},
      {"done", Scene(3, 4), {{R::kText, L"卸载完成", kTitle}, {R::kButton, L"关闭"}}},
  };
  for (const auto& c : cases) {
    std::vector<Heard> heard;
    for (const UiElement& e : UiTree(c.scene, 40)) heard.push_back({e.role, e.name, e.live});
    // The counts must match before the loop uses one index for both lists.
    ASSERT_EQ(heard.size(), c.heard.size()) << c.what << ": " << Describe(heard);
    for (size_t i = 0; i < heard.size(); ++i) {
      EXPECT_EQ(heard[i].role, c.heard[i].role) << c.what << " element " << i;
      EXPECT_EQ(heard[i].name, c.heard[i].name) << c.what << " element " << i;
      EXPECT_EQ(heard[i].live, c.heard[i].live) << c.what << " element " << i;
    }
  }
}

TEST(UiTree, StatesValuesAndNoticesComeFromTheScreenState) {
  // The two boxes get opposite values, so a fixed or swapped toggle state would fail one of the
  // checks below.
  LicenseAgreed = false;
  CreateDesktopShortcut = true;
  FocusScene options = Scene(0);
  options.optionsOpen = true;
  // A minute ahead, so that the notice does not expire before the tree is built.
  InstallNotice = {L"请先勾选安装说明必看协议", GetTickCount() + 60000};
  const std::vector<UiElement> tree = UiTree(options, 0);
  EXPECT_FALSE(FindUiElement(tree, static_cast<int>(FocusItem::kAgree))->toggled);
  EXPECT_TRUE(FindUiElement(tree, static_cast<int>(FocusItem::kDesktopOption))->toggled);
  EXPECT_EQ(FindUiElement(tree, static_cast<int>(FocusItem::kDirField))->value, InstallDir);
  ASSERT_EQ(tree.back().id, kUiNoticeId) << "a showing notice is read last";
  EXPECT_EQ(tree.back().name, L"请先勾选安装说明必看协议");
  EXPECT_EQ(tree.back().live, UiLive::kAssertive) << "a notice is announced at once";
  // Only the expiry changes and the text stays, so it is the time alone that removes the element.
  InstallNotice.expiry = GetTickCount() - 1;
  EXPECT_EQ(FindUiElement(UiTree(options, 0), kUiNoticeId), nullptr) << "an expired one is gone";
  LicenseAgreed = true;

  StarRating = 3;
  const UiElement* stars = FindUiElement(UiTree(Scene(3), 0), static_cast<int>(FocusItem::kStars));
  ASSERT_NE(stars, nullptr);
  EXPECT_EQ(stars->range, 3);
  EXPECT_EQ(stars->rangeMax, 5);
  StarRating = 0;
  // The progress handed to UiTree comes back as the bar's range: 57 in, 57 out.
  EXPECT_EQ(FindUiElement(UiTree(Scene(3, 3), 57), kUiProgressId)->range, 57);

  EXPECT_EQ(UiRootName(false), L"Lirvox 安装程序");
  EXPECT_EQ(UiRootName(true), L"Lirvox 卸载程序");
}

}  // namespace
