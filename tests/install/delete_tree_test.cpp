/*
 * Runs DeleteTree and DeleteTreeChecked over the same real folder trees and checks what is left on
 * disk. Each test loops over both walks and rebuilds its tree at the same path, so whatever a walk
 * leaves behind has to be cleared before the next one. Folder links get special care: the walk may
 * remove a link but must not touch what it points to.
 */
#include "install/delete_tree.h"

#include <windows.h>
#include <shlobj.h>

#include <functional>

#include <gtest/gtest.h>

#include "tests/support/test_links.h"
#include "tests/support/test_paths.h"

namespace {

// Creates the missing parent folders first. Attributes come last, because a file already marked
// read-only could not be written. A failed ASSERT leaves this helper but not the calling test.
void Put(const std::wstring& path, const std::string& bytes, DWORD attributes = 0) {
  SHCreateDirectoryExW(nullptr, path.substr(0, path.rfind(L'\\')).c_str(), nullptr);
  ASSERT_TRUE(WriteBytes(path, bytes)) << Narrow(path);
  if (attributes) {
    ASSERT_TRUE(SetFileAttributesW(path.c_str(), attributes));
  }
}

struct Walk {
  const char* name;
  std::function<bool(const std::wstring&)> run;  // DeleteTree answers true: it has no result
  // False when the answer of run is a constant true. Where something must stay behind, tests
  // therefore expect !checked: true from DeleteTree, false from DeleteTreeChecked.
  bool checked;
};
const Walk kWalks[] = {
    {"DeleteTree", [](const std::wstring& d) { DeleteTree(d); return true; }, false},
    {"DeleteTreeChecked", DeleteTreeChecked, true},
};

struct DeleteTreeFixture : testing::Test {
  void SetUp() override { scratch = ScratchDir(); }
  // Catches links that a test left behind by skipping or failing early. Tests also remove links
  // themselves and both walks record the same path, so RemoveFolderLink has to cope with a link
  // that is already gone.
  void TearDown() override {
    for (const std::wstring& link : links) RemoveFolderLink(link);
  }
  // A folder outside the tree that a link points to; never empty (an empty target would meet a
  // Wine fault that removes the target together with the link).
  std::wstring LinkTarget() {
    const std::wstring target = scratch + L"\\outside";
    Put(target + L"\\keep.txt", "must survive");
    Put(target + L"\\deeper\\keep.txt", "must survive too");
    return target;
  }
  void ExpectTargetIntact(const std::wstring& target) {
    EXPECT_EQ(ReadBytes(target + L"\\keep.txt"), "must survive");
    EXPECT_EQ(ReadBytes(target + L"\\deeper\\keep.txt"), "must survive too");
  }
  bool Link(const std::wstring& link, const std::wstring& target) {
    // Recorded before it is made, so that a half-made link is cleaned up too.
    links.push_back(link);
    return MakeFolderLink(link, target);
  }
  std::wstring scratch;
  std::vector<std::wstring> links;
};

TEST_F(DeleteTreeFixture, RemovesEverythingIncludingHiddenAndSystemFiles) {
  for (const Walk& walk : kWalks) {
    SCOPED_TRACE(walk.name);
    const std::wstring tree = scratch + L"\\数据 目录";
    Put(tree + L"\\a.txt", "a");
    Put(tree + L"\\hidden.bin", "h", FILE_ATTRIBUTE_HIDDEN);
    Put(tree + L"\\system.bin", "s", FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_HIDDEN);
    Put(tree + L"\\sub\\deep\\deeper\\b.txt", "b");
    // Put makes folders only as parents of a file, so an empty one is made directly.
    SHCreateDirectoryExW(nullptr, (tree + L"\\empty").c_str(), nullptr);
    Put(tree + L"\\hidden folder\\c.txt", "c");
    SetFileAttributesW((tree + L"\\hidden folder").c_str(), FILE_ATTRIBUTE_HIDDEN);

    EXPECT_TRUE(walk.run(tree));
    // For DeleteTree this is the real check, as its result above is true in any case.
    EXPECT_EQ(GetFileAttributesW(tree.c_str()), INVALID_FILE_ATTRIBUTES);
  }
}

TEST_F(DeleteTreeFixture, ReadOnlyFileStaysWithItsFolders) {
  for (const Walk& walk : kWalks) {
    SCOPED_TRACE(walk.name);
    const std::wstring tree = scratch + L"\\tree";
    Put(tree + L"\\top.txt", "t");
    Put(tree + L"\\a\\b\\locked.txt", "read-only", FILE_ATTRIBUTE_READONLY);
    Put(tree + L"\\a\\b\\other.txt", "o");
    Put(tree + L"\\a\\c\\x.txt", "x");

    EXPECT_EQ(walk.run(tree), !walk.checked);
    EXPECT_EQ(ReadBytes(tree + L"\\a\\b\\locked.txt"), "read-only");
    // The walk must not clear the attribute to get its way.
    EXPECT_NE(GetFileAttributesW((tree + L"\\a\\b\\locked.txt").c_str()) &
                  FILE_ATTRIBUTE_READONLY,
              0u);
    // One locked file does not stop the walk: its neighbour, the sibling folder and the file at
    // the top still go.
    EXPECT_FALSE(FileExists(tree + L"\\a\\b\\other.txt"));
    EXPECT_FALSE(FolderExists(tree + L"\\a\\c"));
    EXPECT_FALSE(FileExists(tree + L"\\top.txt"));
    // The next walk writes locked.txt at this path again, which would fail over a read-only file.
    RemoveTree(tree);
  }
}

TEST_F(DeleteTreeFixture, AFileIsNotAFolder) {
  for (const Walk& walk : kWalks) {
    SCOPED_TRACE(walk.name);
    const std::wstring file = scratch + L"\\file.txt";
    Put(file, "stays");
    EXPECT_EQ(walk.run(file), !walk.checked);
    EXPECT_EQ(ReadBytes(file), "stays");
  }
}

TEST_F(DeleteTreeFixture, LinkInsideIsRemovedNotEntered) {
  const std::wstring target = LinkTarget();
  for (const Walk& walk : kWalks) {
    SCOPED_TRACE(walk.name);
    const std::wstring tree = scratch + L"\\tree";
    Put(tree + L"\\sub\\a.txt", "a");
    if (!Link(tree + L"\\sub\\link", target)) GTEST_SKIP() << "no folder link can be made here";
    // Proves that the link really leads to the target; otherwise the target's survival would show
    // nothing.
    ASSERT_EQ(ReadBytes(tree + L"\\sub\\link\\keep.txt"), "must survive");

    const bool result = walk.run(tree);
    ExpectTargetIntact(target);
    EXPECT_FALSE(FileExists(tree + L"\\sub\\a.txt"));
    // Wine cannot remove a link to a non-empty folder (RemoveDirectoryW fails with 145), so
    // there the link, and with it the tree, stays.
    if (!UnderWine()) {
      EXPECT_TRUE(result);
      EXPECT_EQ(GetFileAttributesW(tree.c_str()), INVALID_FILE_ATTRIBUTES);
    } else {
      EXPECT_EQ(result, !walk.checked);
    }
    // The link goes first, so that RemoveTree does not meet it on its way down.
    RemoveFolderLink(tree + L"\\sub\\link");
    RemoveTree(tree);
  }
}

TEST_F(DeleteTreeFixture, FolderThatIsALinkIsRemovedNotEntered) {
  const std::wstring target = LinkTarget();
  for (const Walk& walk : kWalks) {
    SCOPED_TRACE(walk.name);
    const std::wstring link = scratch + L"\\data link";
    if (!Link(link, target)) GTEST_SKIP() << "no folder link can be made here";

    const bool result = walk.run(link);
    ExpectTargetIntact(target);
    if (!UnderWine()) {  // see above: Wine keeps the link
      EXPECT_TRUE(result);
      EXPECT_EQ(GetFileAttributesW(link.c_str()), INVALID_FILE_ATTRIBUTES);
    } else {
      EXPECT_EQ(result, !walk.checked);
    }
    // Where the walk kept the link, it must go before the second walk makes it again at the same
    // path.
    RemoveFolderLink(link);
  }
}

}  // namespace
