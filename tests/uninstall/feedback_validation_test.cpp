#include "uninstall/feedback_validation.h"

#include <gtest/gtest.h>

#include "tests/support/test_paths.h"

namespace {

constexpr wchar_t kEmpty[] = L"请填写卸载原因";
constexpr wchar_t kOnlyAscii[] = L"请输入文字描述，不要只填数字或字母";
constexpr wchar_t kTooSimple[] = L"内容过于简单，请补充具体描述";
constexpr wchar_t kBlocked[] = L"内容包含违规信息，请修改后提交";

TEST(FeedbackText, Rules) {
  struct Case {
    std::wstring text;
    const wchar_t* message;  // null: valid
  } cases[] = {
      {L"", kEmpty},
      {L" \n\r\t  \n", kEmpty},
      {L"\u3000", nullptr},                  // the ideographic space counts
      {L"\u000B", nullptr},                  // so do other control characters
      {L"ABCdef", kOnlyAscii},
      {L"123456", kOnlyAscii},
      {L"1 2\n3", kOnlyAscii},
      {L"abc123", nullptr},                  // letters and digits mixed
      {L"aaaaaa", kOnlyAscii},               // letters are tested before repetition
      {L"卡卡卡卡卡卡", kTooSimple},
      {L"卡 卡\n卡卡 卡卡", kTooSimple},     // ignored characters do not break the run
      {L"卡卡卡卡卡", nullptr},              // five pass
      {L"！！！！！！！", kTooSimple},
      {L"太卡了，经常崩溃", nullptr},
      {L"去WWW.x看看", kBlocked},
      {L"请加 微\n信 详聊", kBlocked},
      {L"加\u3000微信", nullptr},            // an ideographic space breaks the pattern
      {L"来HTTPS://x", kBlocked},
      {L"网址x.Com好", kBlocked},
      {L"去.cn吧", kBlocked},
      {L"加QQ123", kBlocked},
      {L"进加群吧", kBlocked},
      {L"兼职刷单", kBlocked},
      {L"这软件傻逼", kBlocked},
      {L"what the Fuck 啊", kBlocked},
      {L"代理招商", kBlocked},
      {L"威信薇信", kBlocked},
      {L"zz.xyz好", kBlocked},
      {L"a.vip好", kBlocked},
      {L"a.top好", kBlocked},
      {L"a.net好", kBlocked},
      {L"shit好", kBlocked},
      {L"http:/ /不完整", kBlocked},         // blanks removed first: "http://"
      {L"com和cn都没有点", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.text));
    const FeedbackCheck check = ValidateFeedbackText(c.text);
    EXPECT_EQ(check.valid, c.message == nullptr);
    EXPECT_EQ(check.message, c.message ? c.message : L"");
  }
}

}  // namespace
