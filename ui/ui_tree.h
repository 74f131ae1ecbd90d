// What a screen reader is told about the shown screen: one element per drawn control, in
// reading order, each with the text a user hears, its kind and where it was last drawn. Built
// anew from the screen state whenever it is asked for.
#pragma once

#include <string>
#include <vector>

#include "app/hit_rects.h"
#include "app/keyboard_focus.h"

enum class UiRole { kButton, kCheckBox, kEdit, kLink, kStars, kProgress, kText };

// How a reader announces a text's changes; the values are UI Automation's LiveSetting.
enum class UiLive { kOff = 0, kPolite = 1, kAssertive = 2 };

// Ids of the elements Tab does not reach; the others use their FocusItem's value.
constexpr int kUiTitleId = 100, kUiProgressId = 101, kUiNoticeId = 102;

struct UiElement {
  int id = 0;
  UiRole role = UiRole::kText;
  std::wstring name;
  HitRect rect;  // content DIPs; all zeros where nothing is published
  FocusItem item = FocusItem::kNone;
  bool toggled = false;     // check boxes
  std::wstring value;       // text fields
  double range = 0;         // progress 0..100, stars 0..5
  double rangeMax = 0;
  UiLive live = UiLive::kOff;  // the page title politely, notices at once
};

// The elements of `scene` (the title first, then the focus order, then the progress bar and a
// notice that shows); `percent` is the progress the page shows.
std::vector<UiElement> UiTree(const FocusScene& scene, int percent);

// The window's name for a screen reader: "Lirvox 安装程序", or the product's name followed by
// " 卸载程序" in the uninstaller.
std::wstring UiRootName(bool uninstaller);

// The element with `id` in `tree`, or null.
const UiElement* FindUiElement(const std::vector<UiElement>& tree, int id);
