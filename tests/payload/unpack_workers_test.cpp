/*
 * Checks how many workers an unpacking gets and that the work is finished when fewer of them
 * start. LimitedStart takes the place of thread creation and refuses starts beyond a limit; the
 * calling thread works too, so even with no new thread everything must get done. The tables at the
 * end pin down the arithmetic of WorkerCount and DecodeCost.
 */
#include "payload/unpack_workers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <string>

#include "app/install_state.h"
#include "payload/folder_plan.h"
#include "payload/unpack_archive.h"
#include "tests/payload/unpack_fixtures.h"
#include "tests/support/test_paths.h"

namespace {

// Lets the first `Allowed` starts through to CreateThread and refuses the rest.
std::atomic<int> Starts{0};
int Allowed = 0;
HANDLE LimitedStart(LPTHREAD_START_ROUTINE routine, void* parameter) {
  // fetch_add returns the value before the addition, so with Allowed = 2 the calls that get 0 and
  // 1 start a thread and the third gets null.
  if (Starts.fetch_add(1) >= Allowed) return nullptr;
  return CreateThread(nullptr, 0, routine, parameter, 0, nullptr);
}

// `next` hands out the items and `done` counts the finished ones. Each worker raises `next` once
// more when it finds nothing left, so only `done` can be compared with `count`.
struct Items {
  std::atomic<int> next{0};
  std::atomic<int> done{0};
  int count = 0;
};

void Drain(void* context) {
  Items& items = *static_cast<Items*>(context);
  while (items.next.fetch_add(1) < items.count) {
    // Keeps a single worker from emptying the list before the others have started.
    Sleep(1);
    items.done.fetch_add(1);
  }
}

class StartLimit : public testing::Test {
 protected:
  // The replacement is global; left in place, it would limit the workers of later tests.
  void TearDown() override { SetStartWorkerForTesting(nullptr); }
  void Limit(int allowed) {
    Starts = 0;
    Allowed = allowed;
    SetStartWorkerForTesting(LimitedStart);
  }
};

TEST_F(StartLimit, WorkersThatCannotStartLeaveTheWorkToTheOthers) {
  // The caller is one of the six workers, so at most five threads are started: `ran` is 1 +
  // min(allowed, 5), and 100 allowed starts still give 6.
  const std::pair<int, unsigned> cases[] = {{0, 1}, {1, 2}, {2, 3}, {100, 6}};  // allowed, ran
  for (const auto& [allowed, ran] : cases) {
    Limit(allowed);
    Items items;
    items.count = 40;
    EXPECT_EQ(RunWorkers(6, Drain, &items), ran) << allowed;
    EXPECT_EQ(items.done.load(), 40) << allowed;
  }
}

TEST_F(StartLimit, ArchiveIsUnpackedWholeWhenNoWorkerThreadStarts) {
  for (int allowed : {0, 1}) {
    Limit(allowed);
    std::wstring target = ScratchDir();
    std::string archive = FixtureBytes(L"many_folders.7z");
    PayloadProgress.exchange(-1);
    ASSERT_TRUE(UnpackArchive(reinterpret_cast<const BYTE*>(archive.data()), archive.size(), target));
    EXPECT_EQ(LastUnpackWorkers(), static_cast<unsigned>(allowed) + 1);
    const std::set<std::wstring> tree = ListTree(FixturePath(L"many_folders"));
    EXPECT_EQ(ListTree(target), tree);
    for (const std::wstring& file : tree)
      if (file.back() != L'\\') {
        EXPECT_EQ(ReadBytes(target + L"\\" + file), FixtureBytes(L"many_folders\\" + file)) << Narrow(file);
      }
    EXPECT_EQ(PayloadProgress.load(), 100);
  }
}

TEST(WorkerCount, OnePerProcessorAsTheFoldersAndTheBudgetAllow) {
  constexpr uint64_t MiB = 1ull << 20;
  struct Case {
    unsigned processors;
    size_t folders;
    uint64_t need, budget;
    unsigned workers;
  };
  // The smallest of processors, folders and budget / need wins, but never less than 1: 512 / 100
  // gives 5, and a folder needing 600 MiB still gets one worker. A need of 0 must not be divided
  // by.
  const Case cases[] = {
      {15, 9, 17 * MiB, 512 * MiB, 9},   {15, 40, 17 * MiB, 512 * MiB, 15},
      {4, 40, 17 * MiB, 512 * MiB, 4},   {15, 40, 100 * MiB, 512 * MiB, 5},
      {15, 40, 600 * MiB, 512 * MiB, 1}, {1, 40, 17 * MiB, 512 * MiB, 1},
      {15, 0, 0, 512 * MiB, 1},          {15, 3, 17 * MiB, 0, 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(WorkerCount(c.processors, c.folders, c.need, c.budget), c.workers)
        << c.processors << " " << c.folders << " " << c.need << " " << c.budget;
}

// The benchmark release's folders, alone on one CPU: the WAV (12 MiB packed to 5.7 MB) took
// 0.38 s, the stored 26 MiB model file 0.09 s; the WAV must start first.
TEST(DecodeCost, StoredStreamsCostTheirBytesCompressedOnesNineteenTimesTheirPackedBytes) {
  struct Case {
    uint64_t pack, unpack, cost;
  };
  // The limit for 6400 bytes is 6400 * 63 / 64 = 6300. One byte less multiplies the cost by 19, to
  // 119681. In the last row the product would overflow 64 bits; wrapped round, it could rank the
  // largest folder as a cheap one.
  const Case cases[] = {
      {27264666, 27262976, 27264666},       // stored chunks: a little larger than the data
      {6300, 6400, 6300},                   // 63/64 of the size still counts as stored
      {6299, 6400, 6299 * 19},              // below it, LZMA
      {5728832, 12582912, 5728832ull * 19},  // the WAV
      {0, 0, 0},
      {UINT64_MAX / 2, UINT64_MAX, UINT64_MAX},  // saturates
  };
  for (const Case& c : cases)
    EXPECT_EQ(DecodeCost(c.pack, c.unpack), c.cost) << c.pack << " " << c.unpack;
  // 5728832 * 19 = 108847808 against 27264666, so the smaller packed stream ranks first.
  EXPECT_GT(DecodeCost(5728832, 12582912), DecodeCost(27264666, 27262976));
}

}  // namespace
