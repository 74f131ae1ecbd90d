#include "app/config.h"

#include <gtest/gtest.h>

namespace {

const wchar_t kText[] =
    L"\uFEFF[基本信息]\r\n"
    L"name=Lirvox\r\n"
    L"icon_setup=\r\n"
    L"dup=\r\n"
    L"dup=second\r\n"
    L"spaced = no\r\n"
    L"padded=\t  some value \t\r\n"
    L"eq=a=b=c\r\n"
    L"[界面]\r\n"
    L"only_later=here\r\n"
    L"[发布]\r\n"
    L"last=end of text";

TEST(ConfigLookup, EdgeCases) {
  struct Case {
    const wchar_t* section;
    const wchar_t* key;
    const wchar_t* expected;
  } cases[] = {
      {L"基本信息", L"name", L"Lirvox"},
      {L"基本信息", L"icon_setup", L"default"},     // empty value counts as absent
      {L"基本信息", L"dup", L"second"},             // an empty first occurrence falls through
      {L"基本信息", L"only_later", L"default"},     // a later section is never taken
      {L"界面", L"only_later", L"here"},
      {L"基本信息", L"spaced", L"default"},         // blank before "=" is not a key
      {L"基本信息", L"padded", L"some value"},
      {L"基本信息", L"eq", L"a=b=c"},
      {L"发布", L"last", L"end of text"},           // last line without a line end
      {L"缺少", L"name", L"default"},
      {L"基本信息", L"Name", L"default"},           // keys match case
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ConfigLookup(kText, c.section, c.key, L"default"), c.expected)
        << c.section << "/" << c.key;
  }
  EXPECT_EQ(ConfigLookup(L"", L"基本信息", L"name", L"x"), L"x");
  // The first line can never hold a key: nothing precedes it with a line end.
  EXPECT_EQ(ConfigLookup(L"[a]name=x\n", L"a", L"name", L"d"), L"d");
  // A header right at the end of the text leaves no room for a section end.
  EXPECT_EQ(ConfigLookup(L"x\nk=1\n[a]", L"a", L"k", L"d"), L"d");
}

TEST(ConfigColor, RuleAndFallbacks) {
  const D2D1_COLOR_F fallback = {0.5f, 0.5f, 0.5f, 1.0f};
  struct Case {
    const wchar_t* value;
    int r, g, b;  // -1: fallback
  } cases[] = {
      {L"#7C3AED", 124, 58, 237},
      {L"#e61960", 230, 25, 96},
      {L"#12345", -1, 0, 0},       // five digits
      {L"#12G456", -1, 0, 0},      // not a hex digit
      {L"7C3AED#", -1, 0, 0},      // no number sign first
      {L"#0x7C3AED", 124, 58, 237},
      {L"#  7C3AED", 124, 58, 237},  // leading white space accepted by the conversion
      {L"#FF7C3AED", 255, 255, 255},  // above 0x7FFFFFFF saturates: white
      {L"#017C3AED", 124, 58, 237},   // digits before the last six dropped
      {L"#7C3AED ", -1, 0, 0},        // trailing characters not consumed
  };
  for (const Case& c : cases) {
    D2D1_COLOR_F color = ParseConfigColor(c.value, fallback);
    if (c.r < 0) {
      EXPECT_EQ(color.r, fallback.r) << c.value;
      continue;
    }
    EXPECT_FLOAT_EQ(color.r, c.r / 255.0f) << c.value;
    EXPECT_FLOAT_EQ(color.g, c.g / 255.0f) << c.value;
    EXPECT_FLOAT_EQ(color.b, c.b / 255.0f) << c.value;
    EXPECT_EQ(color.a, 1.0f) << c.value;
  }
}

struct ConfigFixture : testing::Test {
  void TearDown() override { SetupConfig.clear(); }
  void Derive(const std::wstring& interfaceLines) {
    SetupConfig = L"\uFEFF[基本信息]\r\nname=X\r\n[界面]\r\n" + interfaceLines;
    DeriveAppearanceValues();
  }
};

TEST_F(ConfigFixture, DerivedValues) {
  Derive(L"corner_radius=-3\r\nwindow_width=300\r\nuninstall_window_width=319\r\nwindow_height=300\r\n"
         L"uninstall_window_height=299\r\nprimary_color=#12345\r\nsecondary_color=#0000FF\r\n"
         L"shadow=0\r\n");
  EXPECT_EQ(CornerRadius, 4.0f);
  EXPECT_EQ(WindowWidth, 420.0f);
  EXPECT_EQ(UninstallWindowWidth, 540.0f);
  EXPECT_EQ(WindowHeight, 300.0f);
  EXPECT_EQ(UninstallWindowHeight, 400.0f);
  EXPECT_FLOAT_EQ(PrimaryColor.r, 124 / 255.0f);
  EXPECT_FLOAT_EQ(PrimaryColor.g, 58 / 255.0f);
  EXPECT_FLOAT_EQ(SecondaryColor.b, 1.0f);
  EXPECT_FALSE(ShadowEnabled);

  Derive(L"corner_radius=2.5\r\nwindow_width= 640px\r\n");
  EXPECT_EQ(CornerRadius, 2.0f);
  EXPECT_EQ(WindowWidth, 640.0f);
}

TEST_F(ConfigFixture, ShadowIsOffOnlyForExactlyZero) {
  for (const wchar_t* value : {L"00", L"off", L"", L"1"}) {
    Derive(std::wstring(L"shadow=") + value + L"\r\n");
    EXPECT_TRUE(ShadowEnabled) << value;
  }
}

TEST_F(ConfigFixture, MissingResourceGivesEveryDefault) {
  // Test programs carry no configuration resource.
  LoadSetupConfig();
  EXPECT_TRUE(SetupConfig.empty());
  EXPECT_EQ(ConfigGet(L"基本信息", L"name", L"Lirvox"), L"Lirvox");
  EXPECT_EQ(CornerRadius, 4.0f);
  EXPECT_EQ(WindowWidth, 420.0f);
  EXPECT_EQ(WindowHeight, 400.0f);
  EXPECT_EQ(UninstallWindowWidth, 540.0f);
  EXPECT_EQ(UninstallWindowHeight, 400.0f);
  EXPECT_TRUE(ShadowEnabled);
  EXPECT_FLOAT_EQ(PrimaryColor.b, 237 / 255.0f);
  EXPECT_FLOAT_EQ(SecondaryColor.r, 246 / 255.0f);
}

}  // namespace
