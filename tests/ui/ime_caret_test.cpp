/*
 * Checks where the input method's windows go for a text caret: first the conversion of a caret
 * place into client pixels at several scales, then the choice of the field whose caret counts,
 * made from the focus and screen globals. The second test sets those globals directly and puts
 * them back to plain values at its end, because they outlive the test.
 */
#include "ui/ime_caret.h"

#include <gtest/gtest.h>

#include "app/hit_rects.h"
#include "app/ui_state.h"

namespace {

TEST(ImeCaret, PlacementInClientPixels) {
  const struct {
    const char* what;
    CaretPlace caret;
    float scale;
    ImePlacement placement;
  } cases[] = {
      {"scale 1", {45, 440, 462, true}, 1.0f, {{55, 450}, {55, 472}, {55, 450, 57, 472}}},
      {"scale 1.5: the margin stays 10 pixels", {45, 440, 462, true}, 1.5f,
       {{78, 670}, {78, 703}, {78, 670, 80, 703}}},
      {"scale 2", {38.5f, 67, 85, true}, 2.0f, {{87, 144}, {87, 180}, {87, 144, 90, 180}}},
      {"fractions round to the nearest pixel", {10.2f, 20.7f, 40.5f, true}, 1.25f,
       {{23, 36}, {23, 61}, {23, 36, 25, 61}}},
  };
  for (const auto& c : cases) {
    const ImePlacement p = ImePlacementAt(c.caret, c.scale);
    EXPECT_EQ(p.composition.x, c.placement.composition.x) << c.what;
    EXPECT_EQ(p.composition.y, c.placement.composition.y) << c.what;
    EXPECT_TRUE(p == c.placement) << c.what << ": candidate " << p.candidate.x << ","
                                  << p.candidate.y << " exclude " << p.exclude.left << ","
                                  << p.exclude.top << "," << p.exclude.right << ","
                                  << p.exclude.bottom;
  }
}

// Only the field that takes typed characters leads the input method.
TEST(ImeCaret, FocusedField) {
  // Both places have their last member true, so the rows differ only in focus and screen.
  DirFieldCaretPlace = {45, 440, 462, true};
  FeedbackCaretPlace = {38, 67, 85, true};
  const struct {
    const char* what;
    int state, page;
    bool dirFocused, panelOpen, licenseOpen, feedbackFocused, editorOpen;
    const CaretPlace* caret;
  } cases[] = {
      {"directory field", 0, 0, true, true, false, false, false, &DirFieldCaretPlace},
      {"directory field unfocused", 0, 0, false, true, false, false, false, nullptr},
      {"under the license page", 0, 0, true, true, true, false, false, nullptr},
      {"panel closed", 0, 0, true, false, false, false, false, nullptr},
      {"installing", 1, 0, true, true, false, false, false, nullptr},
      {"feedback box", 3, 0, false, false, false, true, true, &FeedbackCaretPlace},
      {"feedback editor closed", 3, 0, false, false, false, true, false, nullptr},
      {"retention page", 3, 1, false, false, false, true, true, nullptr},
  };
  for (const auto& c : cases) {
    UiState = c.state;
    UninstallPage = c.page;
    DirFieldFocused = c.dirFocused;
    OptionsPanelOpen = c.panelOpen;
    LicenseOpen = c.licenseOpen;
    FeedbackFocused = c.feedbackFocused;
    FeedbackEditorOpen = c.editorOpen;
    // Compares addresses, so equal numbers from the wrong field would not pass.
    EXPECT_EQ(FocusedCaretPlace(), c.caret) << c.what;
  }
  UiState = 0;
  UninstallPage = 0;
  DirFieldFocused = true;
  OptionsPanelOpen = true;
  LicenseOpen = FeedbackFocused = FeedbackEditorOpen = false;
  // Clears the place's last member too; focus and panel are right here, so only the empty place
  // can make the answer null.
  DirFieldCaretPlace = {};
  EXPECT_EQ(FocusedCaretPlace(), nullptr) << "a field never drawn has no caret yet";
  DirFieldFocused = OptionsPanelOpen = false;
}

}  // namespace
