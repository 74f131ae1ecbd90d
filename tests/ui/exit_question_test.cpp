/*
 * Checks when an installation counts as over for the exit question, and that messages are not held
 * back while no question is open.
 */
#include "ui/exit_question.h"

#include <gtest/gtest.h>

namespace {

TEST(ExitQuestion, InstallEndsWithAnyJobsEndOrALeftProgressPage) {
  const struct {
    const char* what;
    int uiState;
    int32_t payloadState;
    bool failed, done, ended;
  } cases[] = {
      {"unpacking", 1, 3, false, false, false},
      {"unpacked, install job not yet started", 1, 1, false, false, false},
      {"install job running", 1, 1, false, false, false},
      {"unpacking failed, its message not yet handled", 1, 2, false, false, true},
      {"install job failed, not yet shown", 1, 1, true, false, true},
      {"install job done, bar still pacing", 1, 1, false, true, true},
      {"back on the welcome page", 0, 1, false, false, true},
      {"finish page", 2, 1, false, true, true},
  };
  // Either flag ends the installation, and so does payload state 2 or a return to screen 0; the
  // state 2 row has both flags false, so the flags alone would miss it.
  for (const auto& c : cases)
    EXPECT_EQ(InstallHasEnded(c.uiState, c.payloadState, c.failed, c.done), c.ended) << c.what;
}

TEST(ExitQuestion, NothingIsDeferredWhileNoQuestionIsOpen) {
  EXPECT_FALSE(ExitQuestionOpen());
  EXPECT_FALSE(DeferWhileAsking(WM_APP + 1));
}

}  // namespace
