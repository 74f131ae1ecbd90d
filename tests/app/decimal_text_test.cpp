#include <gtest/gtest.h>

#include <climits>

#include "app/decimal_text.h"

namespace {

TEST(DecimalText, DigitsPaddingAndSign) {
  const struct {
    long long value;
    size_t minDigits;
    const wchar_t* text;
  } cases[] = {
      {0, 1, L"0"},
      {7, 1, L"7"},
      {100, 1, L"100"},
      {2026, 4, L"2026"},
      {5, 2, L"05"},     // a month or day of the install date
      {12, 2, L"12"},
      {123, 2, L"123"},  // padding never cuts
      {0, 0, L"0"},
      {-5, 3, L"-005"},
      {4294967295LL, 1, L"4294967295"},  // the largest process id or build number
      {LLONG_MIN, 1, L"-9223372036854775808"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(DecimalText(c.value, c.minDigits), c.text) << c.value << " / " << c.minDigits;
}

}  // namespace
