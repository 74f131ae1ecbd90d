/*
 * Checks the stream that lets the decoder read an archive from memory. Calls go through the
 * function table vt, as the decoder makes them, and `position` is the state that links them. Look
 * offers a pointer into the buffer without moving, Read copies and advances, and Skip and Seek set
 * the position even past the end, where reading then yields zero bytes and no error.
 */
#include "payload/memory_look_stream.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Each value equals its index, so a byte that was read tells where it came from.
const Byte Bytes[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};

struct LookCase {
  uint64_t position;
  size_t asked;
  size_t offered;
  size_t offset;  // of the offered bytes within Bytes
};

TEST(MemoryLookStream, LookOffersWhatIsLeftButNeverMoreThanAsked) {
  // At 7 only 10 - 7 = 3 bytes are left of the 5 asked for. At the end or past it the pointer is
  // the buffer's start with size 0, while asking for 0 bytes at 3 still points to 3.
  const LookCase cases[] = {
      {0, 4, 4, 0},    {0, 100, 10, 0}, {7, 2, 2, 7}, {7, 5, 3, 7},
      {10, 4, 0, 0},   {15, 4, 0, 0},   {3, 0, 0, 3},
  };
  for (const LookCase& c : cases) {
    MemoryLookStream s;
    InitMemoryLookStream(s, Bytes, sizeof(Bytes));
    s.position = c.position;
    const void* buf = nullptr;
    size_t size = c.asked;
    EXPECT_EQ(s.vt.Look(&s.vt, &buf, &size), SZ_OK);
    EXPECT_EQ(size, c.offered) << c.position << " " << c.asked;
    EXPECT_EQ(buf, Bytes + c.offset) << c.position << " " << c.asked;
    EXPECT_EQ(s.position, c.position) << "Look must not move";
  }
}

TEST(MemoryLookStream, ReadCopiesUpToTheEndAndAdvances) {
  MemoryLookStream s;
  InitMemoryLookStream(s, Bytes, sizeof(Bytes));
  Byte out[16];
  // A value that does not occur in Bytes, so untouched output can be recognised.
  memset(out, 0xEE, sizeof(out));
  size_t size = 4;
  ASSERT_EQ(s.vt.Read(&s.vt, out, &size), SZ_OK);
  EXPECT_EQ(size, 4u);
  EXPECT_EQ(memcmp(out, Bytes, 4), 0);
  EXPECT_EQ(s.position, 4u);

  memset(out, 0xEE, sizeof(out));
  s.position = 8;
  size = 5;
  ASSERT_EQ(s.vt.Read(&s.vt, out, &size), SZ_OK);
  EXPECT_EQ(size, 2u);
  EXPECT_EQ(out[0], 8);
  EXPECT_EQ(out[1], 9);
  EXPECT_EQ(out[2], 0xEE) << "nothing copied past the end";
  EXPECT_EQ(s.position, 10u);

  // At 12 the unsigned difference 10 - 12 would wrap to a huge remainder, so the end has to be
  // compared first.
  for (uint64_t at : {10u, 12u}) {
    s.position = at;
    size = 3;
    ASSERT_EQ(s.vt.Read(&s.vt, out, &size), SZ_OK);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(s.position, at);
  }
}

TEST(MemoryLookStream, SkipAndSeekMoveWithoutRangeCheck) {
  MemoryLookStream s;
  InitMemoryLookStream(s, Bytes, sizeof(Bytes));
  ASSERT_EQ(s.vt.Skip(&s.vt, 3), SZ_OK);
  EXPECT_EQ(s.position, 3u);

  struct SeekCase {
    Int64 offset;
    ESzSeek origin;
    Int64 reported;
  };
  // The order matters, since the cases share one stream: SZ_SEEK_CUR with -2 starts from the 6 set
  // before it and gives 4, then 3 more give 7.
  const SeekCase cases[] = {
      {6, SZ_SEEK_SET, 6}, {-2, SZ_SEEK_CUR, 4}, {3, SZ_SEEK_CUR, 7},
      {0, SZ_SEEK_END, 10}, {-4, SZ_SEEK_END, 6}, {5, SZ_SEEK_END, 15}, {40, SZ_SEEK_SET, 40},
  };
  for (const SeekCase& c : cases) {
    Int64 pos = c.offset;
    ASSERT_EQ(s.vt.Seek(&s.vt, &pos, c.origin), SZ_OK);
    EXPECT_EQ(pos, c.reported) << c.offset << " " << c.origin;
    EXPECT_EQ(s.position, static_cast<uint64_t>(c.reported));
  }
  const void* buf = nullptr;
  size_t size = 1;
  // The last case left the position at 40.
  s.vt.Look(&s.vt, &buf, &size);
  EXPECT_EQ(size, 0u) << "past the end after a seek beyond it";
}

}  // namespace
