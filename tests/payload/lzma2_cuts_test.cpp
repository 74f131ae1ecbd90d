/*
 * Checks the parts needed to decode one LZMA2 stream in separate ranges: CutLzma2Stream finds
 * where it can be divided, WorthCutting judges by the share of LZMA data whether that pays, and
 * CombineCrc joins the checksums of the pieces. The streams are made up: Stream turns a list of
 * Chunk values into real headers with filler behind them, so the cutter has to go by the headers
 * alone. ReadBytes serves those bytes to the cutter and can be told to fail.
 */
#include "payload/lzma2_cuts.h"

#include <gtest/gtest.h>

#include <7zCrc.h>

#include <string>
#include <vector>

#include "payload/crc_combine.h"

namespace {

// A chunk of a made-up stream: its control byte, its unpacked size and (LZMA) its packed size.
struct Chunk {
  // 0 is the end mark, 1 and 2 are stored chunks, and 0x80 upwards is LZMA. Give LZMA values with
  // the low five bits clear, because Stream puts the top bits of the unpacked size there.
  unsigned control;
  unsigned unpack;
  unsigned pack;
};

// The headers as the decoder reads them, with filler where the data would be; 0x00 ends.
std::string Stream(const std::vector<Chunk>& chunks) {
  std::string s;
  for (const Chunk& c : chunks) {
    if (c.control == 0) {
      s.push_back('\0');
      continue;
    }
    // Sizes are stored less one, high byte first: 1000 becomes 999, the bytes 03 E7. The end mark
    // is dealt with before this, as its size of 0 would wrap.
    const unsigned u = c.unpack - 1;
    if (c.control <= 2) {
      s += {static_cast<char>(c.control), static_cast<char>(u >> 8), static_cast<char>(u)};
      s.append(c.unpack, 'u');
    } else {
      const unsigned p = c.pack - 1;
      // An unpacked size of 70000 is stored as 69999, or 0x1116F: the 1 goes into the control
      // byte, making 0xE0 into 0xE1, and 11 6F follow.
      s += {static_cast<char>(c.control | (u >> 16)), static_cast<char>(u >> 8), static_cast<char>(u),
            static_cast<char>(p >> 8), static_cast<char>(p)};
      // From 0xC0 on, the header carries a properties byte and is six bytes long instead of five.
      if (c.control >= 0xC0) s.push_back(0x5D);
      s.append(c.pack, 'p');
    }
  }
  return s;
}

struct Bytes {
  const std::string* data;
  size_t failAt;  // a read at or past this offset fails
};

bool ReadBytes(void* context, UInt64 offset, Byte* out, size_t size) {
  const Bytes& b = *static_cast<Bytes*>(context);
  // Only the start of a read is held against failAt. The default npos never gets in the way.
  if (offset >= b.failAt || offset + size > b.data->size()) return false;
  b.data->copy(reinterpret_cast<char*>(out), size, static_cast<size_t>(offset));
  return true;
}

UInt64 Unpacked(const std::vector<Chunk>& chunks) {
  UInt64 total = 0;
  for (const Chunk& c : chunks) total += c.unpack;
  return total;
}

TEST(CutLzma2Stream, CutsBeforeDictionaryResetsAndRefusesWhatTheDecoderWouldRefuse) {
  const Chunk end{0, 0, 0};
  struct Case {
    const char* name;
    std::vector<Chunk> chunks;
    // The least number of unpacked bytes before the next cut. With 250 and a reset every 100
    // bytes, the first cut after 0 falls at 300; the reset at 400 is too near it. The last range,
    // 200 bytes here, may be shorter than the minimum.
    UInt64 minRange;
    std::vector<UInt64> cuts;  // unpacked offsets where ranges start; empty: not cut
    // With -2 the 31 bytes of two chunks and an end mark are stated as 29, so the second chunk,
    // which ends at 30, no longer fits.
    long long packDelta = 0;   // the stream's stated packed size against its bytes
    long long unpackDelta = 0;
    size_t failAt = std::string::npos;
  };
  // A range is decoded with nothing before it, so it can start only at a chunk that resets the
  // dictionary: control 1, or 0xE0 upwards. After a stored chunk with a reset, the next LZMA chunk
  // must also bring new properties, 0xC0 or more. In the failing read, the chunks take 15 bytes
  // each, so the end mark lies at 30, beyond failAt 20.
  const std::vector<Case> cases = {
      {"two blocks of LZMA chunks", {{0xE0, 1000, 300}, {0x80, 500, 200}, {0xE0, 700, 250}, {0xA0, 10, 5}, end}, 0, {0, 1500}},
      {"an uncompressed chunk with a reset starts a range",
       {{0xE0, 900, 100}, {0x01, 50, 0}, {0x02, 60, 0}, {0xC0, 400, 90}, end}, 0, {0, 900}},
      {"resets closer than the minimum are left inside",
       {{0xE0, 100, 9}, {0xE0, 100, 9}, {0xE0, 100, 9}, {0xE0, 100, 9}, {0xE0, 100, 9}, end}, 250, {0, 300}},
      {"state or property resets alone are no cut",
       {{0xE0, 100, 9}, {0xC0, 100, 9}, {0xA0, 100, 9}, {0x80, 100, 9}, end}, 0, {}},
      {"one range only", {{0xE0, 100, 9}, {0xE0, 100, 9}, end}, 150, {}},
      {"a chunk past the stream's end", {{0xE0, 100, 9}, {0xE0, 100, 9}, end}, 0, {}, -2},
      {"the end mark before the stream's end", {{0xE0, 100, 9}, {0xE0, 100, 9}, end}, 0, {}, 3},
      {"no end mark", {{0xE0, 100, 9}, {0xE0, 100, 9}}, 0, {}},
      {"sizes that do not add up", {{0xE0, 100, 9}, {0xE0, 100, 9}, end}, 0, {}, 0, 1},
      {"more output than the coder's", {{0xE0, 100, 9}, {0xE0, 100, 9}, end}, 0, {}, 0, -1},
      {"an unknown control byte", {{0xE0, 100, 9}, {0x03, 10, 0}, {0xE0, 100, 9}, end}, 0, {}},
      {"a first chunk without a dictionary reset", {{0x02, 100, 0}, {0xE0, 100, 9}, end}, 0, {}},
      {"LZMA without new properties after an uncompressed reset",
       {{0xE0, 100, 9}, {0x01, 10, 0}, {0x80, 100, 9}, end}, 0, {}},
      {"LZMA with a state reset only after an uncompressed reset",
       {{0xE0, 100, 9}, {0x01, 10, 0}, {0xA0, 100, 9}, end}, 0, {}},
      {"a first LZMA chunk that keeps the dictionary", {{0xC0, 100, 9}, {0xE0, 100, 9}, end}, 0, {}},
      {"a read that fails", {{0xE0, 100, 9}, {0xE0, 100, 9}, end}, 0, {}, 0, 0, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string stream = Stream(c.chunks);
    Bytes bytes{&stream, c.failAt};
    // Starts with three entries, so a refusal has to empty the list and not merely leave it alone.
    std::vector<Lzma2Range> ranges(3);
    const bool cut = CutLzma2Stream(stream.size() + c.packDelta, Unpacked(c.chunks) + c.unpackDelta,
                                    c.minRange, ReadBytes, &bytes, &ranges);
    EXPECT_EQ(cut, !c.cuts.empty());
    if (!cut) {
      EXPECT_TRUE(ranges.empty());
      continue;
    }
    ASSERT_EQ(ranges.size(), c.cuts.size());
    UInt64 pack = 0, unpack = 0;
    for (size_t k = 0; k < ranges.size(); ++k) {
      // What the range's LZMA chunks decode to, the stored ones left out.
      UInt64 at = 0, lzma = 0;
      // Counted anew from the chunk list. The test `at >= c.cuts[k]` comes first because the
      // unsigned subtraction would wrap otherwise. In the second case the range at 900 holds 50
      // and 60 stored bytes and 400 of LZMA, so 400 is expected.
      for (const Chunk& chunk : c.chunks) {
        if (chunk.control >= 0x80 && at >= c.cuts[k] && at - c.cuts[k] < ranges[k].unpackSize)
          lzma += chunk.unpack;
        at += chunk.unpack;
      }
      EXPECT_EQ(ranges[k].lzmaBytes, lzma) << k;
      EXPECT_EQ(ranges[k].unpackOffset, c.cuts[k]);
      // The running totals show that the ranges adjoin, without gap or overlap, in both packed and
      // unpacked bytes.
      EXPECT_EQ(ranges[k].unpackOffset, unpack);
      EXPECT_EQ(ranges[k].packOffset, pack);
      // Only the last range contains the 0x00 byte; whoever decodes an earlier one must not wait
      // for an end mark.
      EXPECT_EQ(ranges[k].endMark, k + 1 == ranges.size());
      // Each range starts at a chunk that resets the dictionary.
      const unsigned control = static_cast<Byte>(stream[static_cast<size_t>(pack)]);
      EXPECT_TRUE(control == 1 || control >= 0xE0) << control;
      pack += ranges[k].packSize;
      unpack += ranges[k].unpackSize;
    }
    EXPECT_EQ(pack, stream.size());
    EXPECT_EQ(unpack, Unpacked(c.chunks));
  }
}

TEST(CombineCrc, GivesTheCrcOfTheWholeFromThePieces) {
  CrcGenerateTable();
  std::string data;
  for (int i = 0; i < 300000; ++i) data.push_back(static_cast<char>((i * 7919) ^ (i >> 5)));
  const Byte* bytes = reinterpret_cast<const Byte*>(data.data());
  const UInt32 whole = CrcCalc(bytes, data.size());
  // The cuts at 0 and at the full size leave one piece empty, and joining with an empty piece must
  // change nothing.
  for (size_t cut : {size_t{0}, size_t{1}, size_t{15}, size_t{4096}, size_t{299999}, data.size()}) {
    SCOPED_TRACE(cut);
    EXPECT_EQ(CombineCrc(CrcCalc(bytes, cut), CrcCalc(bytes + cut, data.size() - cut), data.size() - cut), whole);
  }
  // Several pieces in order, as the ranges of one file combine.
  UInt32 crc = CrcCalc(bytes, 1000);
  // After the first 1000 bytes come four pieces of 70001 and a last one of 18996. The length
  // passed on is always that of the piece being added, not of what came before.
  for (size_t at = 1000; at < data.size(); at += 70001) {
    const size_t length = std::min<size_t>(70001, data.size() - at);
    crc = CombineCrc(crc, CrcCalc(bytes + at, length), length);
  }
  EXPECT_EQ(crc, whole);
}

}  // namespace

TEST(WorthCutting, StreamsOfMostlyLzmaChunksWhateverTheyPackTo) {
  const struct {
    // The line is drawn at half, without rounding: 200 of 401 is just below it and 201 just above.
    // The values near the top of 64 bits rule out a comparison by doubling `lzma`, since twice
    // ~0ull wraps to less than ~0ull.
    UInt64 lzma, unpack;
    bool worth;
  } cases[] = {{400, 400, true},   // all LZMA chunks: text, or weights that pack to 90 %
               {200, 400, true},   {199, 400, false}, {201, 401, true}, {200, 401, false},
               {0, 400, false},    // all stored: bytes that do not compress
               {410, 400, false},  // more than the stream holds
               {0, 0, false},
               {1ull << 62, 1ull << 63, true}, {(1ull << 62) - 1, 1ull << 63, false},
               {~0ull, ~0ull, true}};
  for (const auto& c : cases)
    EXPECT_EQ(WorthCutting(c.lzma, c.unpack), c.worth) << c.lzma << " of " << c.unpack;
}
