/*
 * Checks how the install bar advances, on two levels. A table drives PaceProgress, which takes the
 * shown value and its inputs and returns the next value, the percent and a finish flag. The
 * fixture tests drive PaceInstallProgress, which works on global variables: they set the payload
 * and job state, pass made-up tick counts and read back the bar, the slide and the finish tick.
 * Those globals outlive a test, so SetUp writes them afresh before each one.
 */
#include "ui/install_progress.h"

#include <gtest/gtest.h>

#include <vector>

#include "app/install_state.h"

namespace {

struct Pacing : testing::Test {
  void SetUp() override {
    DisplayedProgress = 0;
    DisplayedPercent = 0;
    SlideIndex = 0;
    SlideChangedTick = 0;
    InstallStartTick = start;
    // Equal to the start tick, so a first call at `start` sees 0 ms elapsed.
    LastPaceTick = start;
    FinishTick = 0;
    PayloadPresent = true;
    // State 3 is still unpacking, where PayloadProgress limits the bar. In state 1 it no longer
    // does: SlideFollowsProgressAtHalfWay passes half way with the 10 set below.
    PayloadState = 3;
    PayloadProgress = 10;
    InstallDone = false;
    InstallFailed = 0;
  }
  // Ticks of 30 ms from `from` until `until` or until the display finishes.
  ProgressStep Run(DWORD from, DWORD until, float* largestStep = nullptr) {
    ProgressStep step = ProgressStep::Running;
    // Comparing distances from `from` keeps the loop right across the wrap: start + 10000 is
    // 0x00001710, so a plain now <= until would end it before the first tick.
    for (DWORD now = from; now - from <= until - from && step == ProgressStep::Running; now += 30) {
      float before = DisplayedProgress;
      step = PaceInstallProgress(now);
      EXPECT_GE(DisplayedProgress, before) << "the bar never moves back";
      if (largestStep && DisplayedProgress - before > *largestStep) *largestStep = DisplayedProgress - before;
      // Written on every tick, so it is the finish time only when Run returns Finished.
      finishedAt = now;
    }
    return step;
  }
  // 4096 ms before the wrap, so the 8 s and longer runs cross it.
  const DWORD start = 0xFFFFF000;  // across the tick counter's wrap
  DWORD finishedAt = 0;
};

// One tick from a given display; rates are per 30 ms since the previous tick.
TEST(PaceProgress, StepsScaleWithTheTimeSinceThePreviousTick) {
  // Each 30 ms the distance to 0.99 shrinks by the factor 0.9988: 0.39 becomes about 0.38906 after
  // two periods, which leaves the bar at about 0.60094.
  const double creepOf60 = 0.99 - 0.39 * 0.9988 * 0.9988;  // two creep steps from 0.6
  // Below 98 % a paced bar obeys the tightest of three limits: 0.0085 per 30 ms, the target 0.98 *
  // elapsed / 3500, and the unpacking cap. In the second row the step allows 0.2833 but the target
  // only 0.28, hence 28 %. Above 98 % the step is 0.0055, so 0.98 becomes 0.9855, rounded to 99 %.
  const struct {
    const char* what;
    float shown;
    PaceInputs in;  // present, state, progress, done, since start, since last tick
    double progress;
    int percent;
    bool finished;
  } cases[] = {
      {"on time", 0, {true, 1, 100, false, 1000, 30}, 0.0085, 1, false},
      {"1 s late: 33 steps, held by the 3.5 s target", 0, {true, 1, 100, false, 1000, 1000},
       0.98 / 3.5, 28, false},
      {"1 s late: 33 steps", 0.1f, {true, 1, 100, false, 2000, 1000}, 0.1 + 0.0085 * 1000 / 30,
       38, false},
      {"unpacking at 50 % caps at 49 %", 0.4f, {true, 3, 50, false, 9000, 1000}, 0.49, 49, false},
      {"job done, 3.5 s passed, on time", 0.98f, {true, 1, 100, true, 3500, 30}, 0.9855, 99,
       false},
      {"job done, 3.5 s passed, late", 0.98f, {true, 1, 100, true, 4000, 1000}, 1, 100, true},
      {"job done before 3.5 s: no finish", 0.5f, {true, 1, 100, true, 3000, 1000},
       0.5 + 0.0085 * 1000 / 30, 78, false},
      {"unpaced, unpacking at 55 %, late", 0.1f, {false, 3, 55, false, 9000, 1000},
       0.1 + 0.003 * 1000 / 30, 20, false},
      {"unpaced creep, on time", 0.6f, {false, 3, 55, false, 9000, 30}, 0.6 + 0.39 * 0.0012, 60,
       false},
      {"unpaced creep of two periods", 0.6f, {false, 3, 55, false, 9000, 60}, creepOf60, 60,
       false},
      {"unpaced creep stops at 99 %", 0.985f, {false, 3, 55, false, 9000, 600000}, 0.99, 99,
       false},
      {"unpacked, late", 0.5f, {false, 1, 100, false, 9000, 1000}, 0.5 + 0.005 * 1000 / 30, 67,
       false},
      {"unpacked, held at 98 %", 0.97f, {false, 1, 100, false, 9000, 1000}, 0.98, 98, false},
      {"unpacked, 98 % until the job is done", 0.98f, {false, 1, 100, false, 9000, 30}, 0.98, 98,
       false},
      {"unpacked, job done", 0.98f, {false, 1, 100, true, 9000, 30}, 1, 100, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const PaceOutcome out = PaceProgress(c.shown, c.in);
    EXPECT_NEAR(out.progress, c.progress, 1e-5);
    EXPECT_EQ(out.percent, c.percent);
    EXPECT_EQ(out.finished, c.finished);
  }
}

// Ticks a second apart (slow frames) show what frequent ticks show at the same moments, and the
// finish page comes with the first tick after 3.5 s once the job is done.
TEST_F(Pacing, LateTicksKeepTheClocksPace) {
  PayloadState = 1;
  PayloadProgress = 100;
  std::vector<float> onTime, late;
  // Both runs follow the target line through 0.28, 0.56 and 0.84. A 20 ms tick may move 0.00567
  // and needs 0.0056; a 1000 ms tick may move 0.2833 and needs 0.28.
  for (DWORD now = start + 20; now - start <= 3000; now += 20) {
    PaceInstallProgress(now);
    if ((now - start) % 1000 == 0) onTime.push_back(DisplayedProgress);
  }
  // Without the reset the second run would start at 0.84 with a last tick in its future. It also
  // restores state 3, so the payload is set again.
  SetUp();
  PayloadState = 1;
  PayloadProgress = 100;
  for (DWORD now = start + 1000; now - start <= 3000; now += 1000) {
    PaceInstallProgress(now);
    late.push_back(DisplayedProgress);
  }
  // Stops the test before the loop could index past the end of onTime.
  ASSERT_EQ(onTime.size(), 3u);
  for (size_t i = 0; i < late.size(); ++i) EXPECT_NEAR(late[i], onTime[i], 1e-4) << i;
  InstallDone = true;
  EXPECT_EQ(PaceInstallProgress(start + 4000), ProgressStep::Finished);
  EXPECT_EQ(FinishTick, start + 4000);
}

// The tick counter wraps every 49.7 days; differences stay right across it.
TEST_F(Pacing, TickCounterWrap) {
  PayloadState = 1;
  InstallStartTick = 0xFFFFFC00;  // 1024 ms before the wrap
  LastPaceTick = 0xFFFFFFF0;
  // 16 ms before the wrap plus 14 after it. The 1038 ms since the start would allow 0.29, so the
  // step limit decides.
  EXPECT_EQ(PaceInstallProgress(0x0000000E), ProgressStep::Running);  // 30 ms later
  EXPECT_NEAR(DisplayedProgress, 0.0085, 1e-6);
  EXPECT_EQ(LastPaceTick, 0x0000000Eu);
}

TEST_F(Pacing, TinyPayloadStillTakesThreeAndAHalfSeconds) {
  PayloadState = 1;
  PayloadProgress = 100;
  InstallDone = true;  // everything finished at once
  ASSERT_EQ(Run(start, start + 10000), ProgressStep::Finished);
  // Ticks fall at 3480 and 3510 ms, so the finish cannot come before 3510.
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
  // The last 0.02 takes four moves of 0.0055, well inside the 2 s given.
  EXPECT_EQ(Run(start + 20000, start + 22000), ProgressStep::Finished);
}

TEST_F(Pacing, SlideFollowsProgressAtHalfWay) {
  PayloadState = 1;
  // The loop has no time limit and ends only because state 1 lets the bar pass half way.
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
  // A single 30 ms tick suffices, since an unpaced bar jumps from 98 % to the end.
  EXPECT_EQ(PaceInstallProgress(start + 60030), ProgressStep::Finished);
  EXPECT_EQ(DisplayedProgress, 1.0f);
}

TEST_F(Pacing, JobFailureIsReportedAndKeepsTheBar) {
  PayloadState = 1;
  Run(start, start + 1000);
  float shown = DisplayedProgress;
  InstallFailed = 1;
  // Run's last tick was start + 990, so 40 ms have passed in which a healthy install would have
  // moved the bar.
  EXPECT_EQ(PaceInstallProgress(start + 1030), ProgressStep::Failed);
  EXPECT_EQ(DisplayedProgress, shown);
}

}  // namespace
