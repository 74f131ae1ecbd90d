/*
 * Tests the payload job in three layers: UnpackPayload takes an encrypted resource and unpacks it,
 * EndPayloadJob publishes the outcome, and PayloadJob runs both as a thread. State, progress and
 * the install request are process-wide, so ResetShared comes before each run. The outcome is also
 * posted to MainWindow, for which JobWindow supplies a real window. A write hook records what the
 * job had published while it was still running.
 */
#include "payload/unpack_job.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/install_state.h"
#include "app/window_messages.h"
#include "payload/file_write.h"
#include "tests/payload/unpack_fixtures.h"
#include "tests/support/machine_pace.h"
#include "tests/support/test_paths.h"

namespace {

const std::set<std::wstring> JobTree = {L"four.txt", L"one.txt", L"two\\", L"two\\three.bin"};

// A hidden window of this thread standing in for the main window.
class JobWindow {
 public:
  // The class is still registered when a second JobWindow is made; that registration then fails
  // without harm, as CreateWindowExW finds the first one. The window goes into the global
  // MainWindow, which is where the code under test posts.
  JobWindow() {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"ZvPayloadJobTest";
    RegisterClassW(&wc);
    MainWindow = CreateWindowExW(0, wc.lpszClassName, L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                 wc.hInstance, nullptr);
  }
  ~JobWindow() {
    DestroyWindow(MainWindow);
    // Cleared so that later code does not post to a destroyed window.
    MainWindow = nullptr;
  }
  // The payload messages posted so far, in order.
  std::vector<UINT> Messages() {
    std::vector<UINT> seen;
    MSG msg;
    // PeekMessageW sees only windows of the calling thread, so this must run on the thread that
    // made the JobWindow. PM_REMOVE empties the queue, and a second call returns only what came
    // since.
    while (PeekMessageW(&msg, MainWindow, WM_APP, WM_APP + 100, PM_REMOVE)) {
      EXPECT_EQ(msg.wParam, 0u);
      EXPECT_EQ(msg.lParam, 0);
      seen.push_back(msg.message);
    }
    return seen;
  }
};

void ResetShared() {
  PayloadState.exchange(0);
  PayloadProgress.exchange(-1);
  InstallRequested.exchange(1);
}

std::string PayloadFile(const wchar_t* name) { return FixtureBytes(name); }

bool UnpackFixture(const std::string& resource, const std::wstring& target) {
  return UnpackPayload(reinterpret_cast<const BYTE*>(resource.data()),
                       static_cast<DWORD>(resource.size()), target);
}

TEST(UnpackPayload, UnpacksTheArchiveOfAGoodPayload) {
  std::wstring target = ScratchDir();
  ResetShared();
  ASSERT_TRUE(UnpackFixture(PayloadFile(L"payload_job.bin"), target));
  EXPECT_EQ(PayloadProgress.load(), 100);
  EXPECT_EQ(ListTree(target), JobTree);
  EXPECT_EQ(ReadBytes(target + L"\\two\\three.bin"), FixtureBytes(L"job\\two\\three.bin"));
}

TEST(UnpackPayload, UnpacksPayloadsOfManyFoldersAndOfTheEarlierLayout) {
  for (const auto& [payload, tree] : {std::pair<const wchar_t*, const wchar_t*>{L"payload_many_folders.bin", L"many_folders"},
                                      {L"payload_old_layout.bin", L"old_layout"}}) {
    std::wstring target = ScratchDir();
    ResetShared();
    ASSERT_TRUE(UnpackFixture(PayloadFile(payload), target)) << Narrow(payload);
    EXPECT_EQ(PayloadProgress.load(), 100);
    const std::set<std::wstring> files = ListTree(FixturePath(tree));
    EXPECT_EQ(ListTree(target), files);
    for (const std::wstring& file : files)
      if (file.back() != L'\\') {
        EXPECT_EQ(ReadBytes(target + L"\\" + file), FixtureBytes(std::wstring(tree) + L"\\" + file))
            << Narrow(file);
      }
  }
}

TEST(UnpackPayload, DamagedFolderStillEndsInSuccess) {
  std::wstring target = ScratchDir();
  ResetShared();
  ASSERT_TRUE(UnpackFixture(PayloadFile(L"payload_damaged_folder.bin"), target));
  // UnpackArchive alone stays below 100 when a folder is lost; UnpackPayload still ends at 100
  // because the job as a whole succeeded.
  EXPECT_EQ(PayloadProgress.load(), 100);
  const size_t all = ListTree(FixturePath(L"many_folders")).size();
  // Both counts include folder entries, so a difference of 3 also means that no folder is missing.
  EXPECT_EQ(ListTree(target).size(), all - 3) << "the three files of the damaged folder are missing";
}

TEST(UnpackPayload, RefusesPayloadsThatHoldNoUsableArchive) {
  struct Case {
    const char* what;
    std::string resource;
    int32_t progress;  // after the refusal; -1 when it came before the unpacking
  };
  // A refusal at -1 happened before the unpacking began; the garbage behind a good signature
  // passes that check and fails later, at 2. The first 16 bytes are the initialisation vector, so
  // a cut at 100 leaves 84 bytes, five whole blocks and 4 bytes of a sixth.
  const Case cases[] = {
      {"another key", PayloadFile(L"payload_other_key.bin"), -1},
      {"32-byte plaintext with the signature", PayloadFile(L"payload_signed_32.bin"), -1},
      {"archive without its signature", PayloadFile(L"payload_unsigned.bin"), -1},
      {"signature before bytes that are no archive", PayloadFile(L"payload_signed_garbage.bin"), 2},
      {"archive whose last byte is 0 and no padding", PayloadFile(L"payload_zero_padded.bin"), -1},
      {"initialisation vector only", PayloadFile(L"payload_job.bin").substr(0, 16), -1},
      {"ciphertext cut inside a block", PayloadFile(L"payload_job.bin").substr(0, 100), -1},
  };
  for (const Case& c : cases) {
    // An empty resource would be refused too, and a missing fixture would then pass for the
    // refusal under test.
    ASSERT_GT(c.resource.size(), 0u) << c.what;
    std::wstring target = ScratchDir();
    ResetShared();
    EXPECT_FALSE(UnpackFixture(c.resource, target)) << c.what;
    EXPECT_EQ(PayloadProgress.load(), c.progress) << c.what;
    EXPECT_TRUE(ListTree(target).empty()) << c.what;
  }
  EXPECT_FALSE(UnpackPayload(nullptr, 0, ScratchDir())) << "missing resource";
}

TEST(EndPayloadJob, PublishesTheOutcomeAndTellsTheWindow) {
  struct Case {
    bool succeeded;
    int32_t requested;
    bool window;
    std::vector<UINT> messages;
    int32_t state, progress;
  };
  // A success is announced only while the install is requested; a failure is announced either way.
  // Without a window nothing is posted, yet state (1 for success, 2 for failure) and progress are
  // still published.
  const Case cases[] = {
      {true, 1, true, {WM_PAYLOAD_READY}, 1, 100},
      {true, 0, true, {}, 1, 100},
      {false, 1, true, {WM_PAYLOAD_FAILED}, 2, 0},
      {false, 0, true, {WM_PAYLOAD_FAILED}, 2, 0},
      {true, 1, false, {}, 1, 100},
      {false, 1, false, {}, 2, 0},
  };
  for (const Case& c : cases) {
    JobWindow window;
    // The handle is kept so that MainWindow can be null during the call. It must be back before
    // Messages(), which with a null window would read messages of the whole thread, and before the
    // destructor, which destroys that window.
    HWND hwnd = MainWindow;
    if (!c.window) MainWindow = nullptr;
    ResetShared();
    PayloadState.exchange(3);
    InstallRequested.exchange(c.requested);
    EndPayloadJob(c.succeeded);
    MainWindow = hwnd;
    EXPECT_EQ(window.Messages(), c.messages) << c.succeeded << c.requested << c.window;
    EXPECT_EQ(PayloadState.load(), c.state);
    EXPECT_EQ(PayloadProgress.load(), c.progress);
  }
}

// What the job had published when each file's bytes were written.
struct WriteSeen {
  DWORD count;
  int32_t state, progress;
};
// Filled on the threads that write and read by the test only after RunJobThread has waited for the
// job to end.
std::vector<WriteSeen> Writes;
BOOL WINAPI RecordingWrite(HANDLE file, LPCVOID data, DWORD count, LPDWORD written, LPOVERLAPPED) {
  // Recorded before the bytes are written, so the progress seen does not yet include this write.
  Writes.push_back({count, PayloadState.load(), PayloadProgress.load()});
  return WriteFile(file, data, count, written, nullptr);
}

// Runs PayloadJob on its own thread, as the installer does, and waits for its end.
void RunJobThread() {
  HANDLE thread = CreateThread(nullptr, 0, PayloadJob, nullptr, 0, nullptr);
  ASSERT_NE(thread, nullptr);
  ASSERT_TRUE(WaitForObject(thread, 120000));
  // Starts at 1 so that a failing GetExitCodeThread cannot pass for an exit code of 0.
  DWORD code = 1;
  GetExitCodeThread(thread, &code);
  CloseHandle(thread);
  EXPECT_EQ(code, 0u);
}

class PayloadJobThread : public testing::Test {
 protected:
  // window_ is built before SetUp and destroyed after TearDown, so MainWindow is valid for the
  // whole test. InstallDir has to be set before the thread starts, as PayloadJob gets no parameter
  // and reads its target from there.
  void SetUp() override {
    InstallDir = ScratchDir();
    ResetShared();
    Writes.clear();
    SetWriteFileHookForTesting(RecordingWrite);
  }
  void TearDown() override {
    SetWriteFileHookForTesting(nullptr);
    InstallDir.clear();
  }
  JobWindow window_;
};

TEST_F(PayloadJobThread, UnpacksTheEmbeddedPayloadIntoInstallDirAndReportsReady) {
  RunJobThread();
  EXPECT_EQ(window_.Messages(), std::vector<UINT>{WM_PAYLOAD_READY});
  EXPECT_EQ(PayloadState.load(), 1);
  EXPECT_EQ(PayloadProgress.load(), 100);
  EXPECT_EQ(ListTree(InstallDir), JobTree);
  EXPECT_EQ(ReadBytes(InstallDir + L"\\one.txt"), FixtureBytes(L"job\\one.txt"));

  // one.txt (1190 bytes) is written first, then two\three.bin (3000); the empty four.txt has no
  // write of its own.
  ASSERT_EQ(Writes.size(), 2u);
  EXPECT_EQ(Writes[0].count, 1190u);
  // 3 is the state while the job runs; 1 or 2 replaces it only at the end.
  EXPECT_EQ(Writes[0].state, 3);
  EXPECT_EQ(Writes[0].progress, 10);
  EXPECT_EQ(Writes[1].count, 3000u);
  EXPECT_EQ(Writes[1].state, 3);
  // 10 + 90 * 1190 / 4190 = 10 + 25 = 35: one.txt is counted in full before the second file is
  // written.
  EXPECT_EQ(Writes[1].progress, 10 + 90 * 1190 / 4190);
}

TEST_F(PayloadJobThread, SucceedsSilentlyWhenTheRequestWasWithdrawn) {
  // Withdrawing the request suppresses the message, not the work: the files are still unpacked and
  // the state still says success.
  InstallRequested.exchange(0);
  RunJobThread();
  EXPECT_TRUE(window_.Messages().empty());
  EXPECT_EQ(PayloadState.load(), 1);
  EXPECT_EQ(PayloadProgress.load(), 100);
  EXPECT_EQ(ListTree(InstallDir), JobTree);
}

}  // namespace
