#include "quandril/dfad_stream.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "dfad_test_support.hpp"

namespace {

using namespace quandril;
using dfadtest::Bytes;
using dfadtest::read_bytes;
using dfadtest::TempDir;
using dfadtest::write_bytes;

constexpr word36 kAllOnes = kWordMask;
constexpr word36 bit(int n) { return word36{1} << (36 - n); }

struct PairCase {
  word36 first;
  word36 second;
  Bytes bytes;
};

TEST(DfadWordStream, PairsPackToNineBytesAndReadBack) {
  const PairCase cases[] = {
      {1, bit(1), {0x00, 0x00, 0x00, 0x00, 0x18, 0x00, 0x00, 0x00, 0x00}},
      {kAllOnes, 0, {0xFF, 0xFF, 0xFF, 0xFF, 0xF0, 0x00, 0x00, 0x00, 0x00}},
      {0, kAllOnes, {0x00, 0x00, 0x00, 0x00, 0x0F, 0xFF, 0xFF, 0xFF, 0xFF}},
      {0x123456789, 0xABCDEF012, {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0, 0x12}},
  };
  TempDir dir;
  for (const auto& c : cases) {
    const std::string path = dir.file("pair.dfad");
    auto w = dfad_stream_open(path.c_str(), "wb");
    write_word(c.first, *w);
    EXPECT_EQ(w->word_counter, 1);
    write_word(c.second, *w);
    EXPECT_EQ(w->status, kStatusOk);
    EXPECT_EQ(w->word_counter, 2);
    ASSERT_EQ(dfad_stream_close(std::move(w)), 0);
    EXPECT_EQ(read_bytes(path), c.bytes);

    auto r = dfad_stream_open(path.c_str(), "rb");
    EXPECT_EQ(read_word(*r), c.first);
    EXPECT_EQ(read_word(*r), c.second);
    EXPECT_EQ(r->status, kStatusOk);
    dfad_stream_close(std::move(r));
  }
}

TEST(DfadWordStream, LoneWordsTakeFiveBytesAndIgnoreTheLastNibble) {
  TempDir dir;
  const std::string path = dir.file("lone.dfad");
  auto w = dfad_stream_open(path.c_str(), "wb");
  write_lone_word(kAllOnes, *w);
  write_lone_word(0x123456789, *w);
  EXPECT_EQ(w->word_counter, 0);
  ASSERT_EQ(dfad_stream_close(std::move(w)), 0);
  EXPECT_EQ(read_bytes(path), (Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0xF0, 0x12, 0x34, 0x56, 0x78, 0x90}));

  write_bytes(path, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xAB, 0xCD, 0xEF, 0x01, 0x2F});
  auto r = dfad_stream_open(path.c_str(), "rb");
  EXPECT_EQ(read_lone_word(*r), kAllOnes);
  EXPECT_EQ(read_lone_word(*r), 0xABCDEF012U);
  EXPECT_EQ(r->status, kStatusOk);
  EXPECT_EQ(read_lone_word(*r), 0U);
  EXPECT_EQ(r->status, kStatusReadFailed);
  dfad_stream_close(std::move(r));
}

TEST(DfadWordStream, ReadingFollowsPairParity) {
  TempDir dir;
  const std::string path = dir.file("parity.dfad");
  auto w = dfad_stream_open(path.c_str(), "wb");
  for (word36 v = 1; v <= 4; ++v) write_word(v, *w);
  ASSERT_EQ(dfad_stream_close(std::move(w)), 0);

  auto r = dfad_stream_open(path.c_str(), "rb");
  EXPECT_EQ(read_word(*r), 1U);
  EXPECT_EQ(std::ftell(r->file.get()), 9);
  EXPECT_EQ(read_word(*r), 2U);  // odd counter: no byte read
  EXPECT_EQ(std::ftell(r->file.get()), 9);
  EXPECT_EQ(read_first_word(*r), 3U);
  EXPECT_EQ(r->word_counter, 1);
  EXPECT_EQ(read_word(*r), 4U);
  EXPECT_EQ(dfad_stream_eof(*r), 0);
  EXPECT_EQ(read_word(*r), 0U);
  EXPECT_EQ(r->status, kStatusReadFailed);
  EXPECT_EQ(r->word_counter, 0);
  EXPECT_NE(dfad_stream_eof(*r), 0);
  dfad_stream_close(std::move(r));
}

TEST(DfadWordStream, AFileEndingInsideAPairIsAFailedRead) {
  TempDir dir;
  const std::string path = dir.file("cut.dfad");
  write_bytes(path, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
  auto r = dfad_stream_open(path.c_str(), "rb");
  EXPECT_EQ(read_word(*r), 0U);
  EXPECT_EQ(r->status, kStatusReadFailed);
  EXPECT_EQ(r->word_counter, 0);
  EXPECT_EQ(r->first_word, kAllOnes);
  EXPECT_EQ(r->second_word, word36{0xF} << 32);  // the bits not in the file are zero
  dfad_stream_close(std::move(r));

  write_bytes(path, {0xFF, 0xFF});
  r = dfad_stream_open(path.c_str(), "rb");
  EXPECT_EQ(read_lone_word(*r), 0U);
  EXPECT_EQ(r->status, kStatusReadFailed);
  dfad_stream_close(std::move(r));
}

TEST(DfadWordStream, OpeningReportsMissingAndUncreatableFiles) {
  TempDir dir;
  auto missing = dfad_stream_open(dir.file("nope.dfad").c_str(), "rb");
  EXPECT_EQ(missing->status, kStatusNoFile);
  EXPECT_FALSE(missing->file);
  EXPECT_EQ(read_word(*missing), 0U);  // reading a stream without file fails quietly
  EXPECT_EQ(missing->status, kStatusReadFailed);
  write_word(1, *missing);
  write_word(2, *missing);
  EXPECT_EQ(missing->status, kStatusWriteFailed);
  EXPECT_EQ(dfad_stream_close(std::move(missing)), 0);

  auto created = dfad_stream_open(dir.file("rnew.dfad").c_str(), "wb");
  EXPECT_EQ(created->status, kStatusOk);
  EXPECT_TRUE(created->file);
  EXPECT_EQ(created->paired, 0);
  dfad_stream_close(std::move(created));
  EXPECT_TRUE(std::filesystem::exists(dir.file("rnew.dfad")));

  auto bad = dfad_stream_open(dir.file("no/such/dir/x.dfad").c_str(), "wb");
  EXPECT_EQ(bad->status, kStatusOpenFailed);
  EXPECT_FALSE(bad->file);
  dfad_stream_close(std::move(bad));
}

TEST(DfadWordStream, WriteFailuresAreReported) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  // Buffered words reach the device when the stream is closed.
  auto s = dfad_stream_open("/dev/full", "wb");
  ASSERT_TRUE(s->file);
  write_word(1, *s);
  write_word(2, *s);
  EXPECT_EQ(dfad_stream_close(std::move(s)), -1);

  // Enough words to overflow the buffer fail at the write itself, and the
  // counter is reset.
  s = dfad_stream_open("/dev/full", "wb");
  bool failed = false;
  for (int i = 0; i < 100000 && !failed; ++i) {
    write_word(static_cast<word36>(i), *s);
    failed = s->status == kStatusWriteFailed;
  }
  EXPECT_TRUE(failed);
  EXPECT_EQ(s->word_counter, 0);
  dfad_stream_close(std::move(s));
}

TEST(DfadWordStream, ChecksumWordsFollowTheStreamForm) {
  TempDir dir;
  const std::string path = dir.file("sum.dfad");
  // The status left by an earlier record (a refused value) does not keep the
  // checksum word's pair from being written.
  for (int paired = 0; paired <= 1; ++paired) {
    auto w = dfad_stream_open(path.c_str(), "wb");
    w->paired = static_cast<std::int16_t>(paired);
    w->status = kStatusRefused;
    EXPECT_EQ(write_checksum_word(0xF00000003, *w), paired ? 72 : 40);
    EXPECT_EQ(w->status, kStatusOk);
    ASSERT_EQ(dfad_stream_close(std::move(w)), 0);
    const Bytes expected = paired ? Bytes{0xF0, 0, 0, 0, 0x30, 0, 0, 0, 0} : Bytes{0xF0, 0, 0, 0, 0x30};
    EXPECT_EQ(read_bytes(path), expected);

    auto r = dfad_stream_open(path.c_str(), "rb");
    r->paired = static_cast<std::int16_t>(paired);
    EXPECT_EQ(read_checksum_word(*r), 0xF00000003U);
    EXPECT_EQ(r->status, kStatusOk);
    EXPECT_EQ(std::ftell(r->file.get()), paired ? 9 : 5);
    dfad_stream_close(std::move(r));
  }
}

TEST(DfadWordStream, SkipToBlockEndReadsTheRestOfTheBlockAndItsChecksum) {
  TempDir dir;
  const std::string path = dir.file("skip.dfad");
  auto w = dfad_stream_open(path.c_str(), "wb");
  w->paired = 1;
  for (int i = 0; i < kBlockWords; ++i) write_word(7, *w);
  write_checksum_word(0x123, *w);
  write_word(0xABC, *w);
  write_word(0xDEF, *w);
  ASSERT_EQ(dfad_stream_close(std::move(w)), 0);

  auto r = dfad_stream_open(path.c_str(), "rb");
  r->paired = 1;
  for (int i = 0; i < 11; ++i) read_word(*r);
  r->block_sum = 99;
  skip_to_block_end(*r);
  EXPECT_EQ(r->status, kStatusOk);
  EXPECT_EQ(r->word_counter, 0);
  EXPECT_EQ(r->block_sum, 0U);
  EXPECT_EQ(read_word(*r), 0xABCU);

  // At the end of the file it stops instead of looping.
  skip_to_block_end(*r);
  EXPECT_EQ(r->status, kStatusReadFailed);
  dfad_stream_close(std::move(r));
}

struct GetCase {
  int first;
  int last;
  word36 word;
  int mode;
  double expected;
};

TEST(DfadBitFields, GetReadsTheThreeRepresentations) {
  const word36 field17_26_minus1 = (word36{0x3FE}) << 10;  // bits 17-25 set, 26 clear
  const GetCase cases[] = {
      {1, 36, kAllOnes, kUnsigned, 68719476735.0},
      {1, 36, kAllOnes, kOnesComplement, 0.0},
      {17, 26, kAllOnes, kOnesComplement, 0.0},
      {17, 26, field17_26_minus1, kOnesComplement, -1.0},
      {17, 26, word36{5} << 10, kOnesComplement, 5.0},
      {1, 18, bit(1) | (word36{5} << 18), kSignMagnitude, -5.0},
      {1, 18, word36{5} << 18, kSignMagnitude, 5.0},
      {3, 3, bit(3), kSignMagnitude, 0.0},
      {3, 3, bit(3), kUnsigned, 1.0},
      {15, 16, word36{3} << 20, kUnsigned, 3.0},
      {5, 4, kAllOnes, kUnsigned, 0.0},    // last < first
      {0, 4, kAllOnes, kUnsigned, 0.0},    // first below 1
      {30, 37, kAllOnes, kUnsigned, 0.0},  // last beyond 36
  };
  for (const auto& c : cases) {
    EXPECT_EQ(get_bits36(static_cast<std::int16_t>(c.first), static_cast<std::int16_t>(c.last), c.word, c.mode),
              c.expected)
        << c.first << ".." << c.last << " mode " << c.mode;
  }
}

struct PutCase {
  double value;
  int first;
  int last;
  int mode;
  word36 before;
  word36 after;
};

TEST(DfadBitFields, PutStoresFieldsAndHandlesOverflowAsSpecified) {
  const PutCase cases[] = {
      {-1, 17, 26, kOnesComplement, 0, word36{0x3FE} << 10},
      {-5, 1, 18, kSignMagnitude, 0, bit(1) | (word36{5} << 18)},
      {5, 1, 18, kSignMagnitude, bit(1), word36{5} << 18},  // a positive value clears the sign
      {16383, 1, 14, kUnsigned, 0, word36{16383} << 22},
      {16384, 1, 14, kUnsigned, kAllOnes, kAllOnes & ~(word36{0x1FFF} << 22)},  // bit 1 kept
      {16384, 1, 14, kUnsigned, 0, 0},
      {512, 17, 26, kOnesComplement, kAllOnes, kAllOnes & ~(word36{0x1FF} << 10)},
      {7, 5, 4, kUnsigned, 0, 0},  // invalid fields are never written
      {7, 0, 4, kUnsigned, 0, 0},
      {7, 33, 37, kUnsigned, 0, 0},
      {3, 15, 16, kUnsigned, kAllOnes, kAllOnes},  // other bits untouched
      {0, 15, 16, kUnsigned, kAllOnes, kAllOnes & ~(word36{3} << 20)},
  };
  for (const auto& c : cases) {
    word36 w = c.before;
    put_bits36(c.value, static_cast<std::int16_t>(c.first), static_cast<std::int16_t>(c.last), w, c.mode);
    EXPECT_EQ(w, c.after) << c.value << " in " << c.first << ".." << c.last << " mode " << c.mode;
  }
}

TEST(DfadBitFields, EveryValueInRangeRoundTripsInEveryMode) {
  struct Field {
    int first;
    int last;
  };
  const Field fields[] = {{1, 36}, {1, 18}, {19, 36}, {17, 26}, {26, 36}, {6, 7}, {36, 36}};
  const double samples[] = {0, 1, 2, 3, 5, 100, 511, 1023, 131071, 8191, 34359738367.0};
  for (const auto& f : fields) {
    for (int mode = 0; mode <= 2; ++mode) {
      const int width = mode == kUnsigned ? f.last - f.first + 1 : f.last - f.first;
      const double limit = std::ldexp(1.0, width) - 1;
      for (double v : samples) {
        for (double value : {v, -v}) {
          if (std::fabs(value) > limit || (mode == kUnsigned && value < 0)) continue;
          const auto first = static_cast<std::int16_t>(f.first);
          const auto last = static_cast<std::int16_t>(f.last);
          for (word36 background : {word36{0}, kAllOnes}) {
            word36 w = background;
            put_bits36(value, first, last, w, mode);
            EXPECT_EQ(get_bits36(first, last, w, mode), value) << value << " mode " << mode;
            const word36 outside = kAllOnes & ~(((word36{1} << (last - first + 1)) - 1) << (36 - last));
            EXPECT_EQ(w & outside, background & outside);
          }
        }
      }
    }
  }
}

TEST(DfadArithmetic, OnesComplementAdditionCarriesAround) {
  word36 r = 0;
  EXPECT_EQ(add36(kAllOnes, 1, r), 1);
  EXPECT_EQ(r, 0U);
  EXPECT_EQ(add36(5, 6, r), 0);
  EXPECT_EQ(r, 11U);
  EXPECT_EQ(ones_add36(kAllOnes, 1), 1U);
  EXPECT_EQ(ones_add36(bit(1), bit(1)), 1U);
  for (word36 w : {word36{0}, word36{1}, word36{0x123456789}, kAllOnes}) {
    EXPECT_EQ(ones_add36(w, 0), w);
    EXPECT_EQ(ones_add36(0, w), w);
  }
  word36 sum = 0;
  for (int i = 0; i < 4; ++i) sum = ones_add36(sum, word36{63} << 30);
  EXPECT_EQ(sum, 0xF00000003U);
  EXPECT_EQ(words_equal(0x123, 0x123), 1);
  EXPECT_EQ(words_equal(0x123, 0x124), 0);
}

}  // namespace
