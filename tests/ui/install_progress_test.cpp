#include "ui/install_progress.h"

#include <gtest/gtest.h>

#include "app/install_state.h"

namespace {

struct Pacing : testing::Test {
  void SetUp() override {
    DisplayedProgress = 0;
    DisplayedPercent = 0;
    SlideIndex = 0;
    SlideChangedTick = 0;
    InstallStartTick = start;
    FinishTick = 0;
    PayloadPresent = true;
    PayloadState = 3;
    PayloadProgress = 10;
    InstallDone = false;
    InstallFailed = 0;
  }
  // Ticks of 30 ms from `from` until `until` or until the display finishes.
  ProgressStep Run(DWORD from, DWORD until, float* largestStep = nullptr) {
    ProgressStep step = ProgressStep::Running;
    for (DWORD now = from; now - from <= until - from && step == ProgressStep::Running; now += 30) {
      float before = DisplayedProgress;
      step = PaceInstallProgress(now);
      EXPECT_GE(DisplayedProgress, before) << "the bar never moves back";
      if (largestStep && DisplayedProgress - before > *largestStep) *largestStep = DisplayedProgress - before;
      finishedAt = now;
    }
    return step;
  }
  const DWORD start = 0xFFFFF000;  // across the tick counter's wrap
  DWORD finishedAt = 0;
};

TEST_F(Pacing, TinyPayloadStillTakesThreeAndAHalfSeconds) {
  PayloadState = 1;
  PayloadProgress = 100;
  InstallDone = true;  // everything finished at once
  ASSERT_EQ(Run(start, start + 10000), ProgressStep::Finished);
  EXPECT_GE(finishedAt - start, 3500u);
  EXPECT_EQ(DisplayedPercent, 100);
  EXPECT_EQ(FinishTick, finishedAt);
}

TEST_F(Pacing, CappedByUnpackingAndByStepSizeUntilTheJobIsDone) {
  PayloadProgress = 50;
  float largest = 0;
  EXPECT_EQ(Run(start, start + 8000, &largest), ProgressStep::Running);
  EXPECT_LE(DisplayedProgress, 0.49f + 1e-6f);
  EXPECT_LE(DisplayedPercent, 49);
  EXPECT_LE(largest, 0.0085f + 1e-6f);

  PayloadState = 1;  // unpacked, install job still running: holds at 98 %
  EXPECT_EQ(Run(start + 8000, start + 20000), ProgressStep::Running);
  EXPECT_FLOAT_EQ(DisplayedProgress, 0.98f);
  InstallDone = true;
  EXPECT_EQ(Run(start + 20000, start + 22000), ProgressStep::Finished);
}

TEST_F(Pacing, SlideFollowsProgressAtHalfWay) {
  PayloadState = 1;
  for (DWORD now = start; DisplayedProgress < 0.5f; now += 30) {
    EXPECT_EQ(SlideIndex, 0);
    PaceInstallProgress(now);
    if (DisplayedProgress >= 0.5f) {
      EXPECT_EQ(SlideIndex, 1);
      EXPECT_EQ(SlideChangedTick, now);
    }
  }
}

TEST_F(Pacing, UnpacedPayloadCreepsThenHoldsAt98) {
  PayloadPresent = false;
  PayloadProgress = 100;
  Run(start, start + 3000);
  EXPECT_LT(DisplayedProgress, 0.99f);
  PayloadState = 1;
  Run(start + 3000, start + 60000);
  EXPECT_EQ(DisplayedPercent, 98);
  EXPECT_EQ(SlideIndex, 1) << "slides rotate by time";
  InstallDone = true;
  EXPECT_EQ(PaceInstallProgress(start + 60030), ProgressStep::Finished);
  EXPECT_EQ(DisplayedProgress, 1.0f);
}

TEST_F(Pacing, JobFailureIsReportedAndKeepsTheBar) {
  PayloadState = 1;
  Run(start, start + 1000);
  float shown = DisplayedProgress;
  InstallFailed = 1;
  EXPECT_EQ(PaceInstallProgress(start + 1030), ProgressStep::Failed);
  EXPECT_EQ(DisplayedProgress, shown);
}

}  // namespace
