#include "quandril/dfad_records.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "dfad_test_support.hpp"

namespace {

using namespace quandril;
using dfadtest::Bytes;
using dfadtest::feature;
using dfadtest::Manuscript;
using dfadtest::read_bytes;
using dfadtest::read_dfad_file;
using dfadtest::TempDir;
using dfadtest::write_bytes;
using dfadtest::write_dfad_file;

const Bytes kEndOfFileBytes = {0xfc, 0x00, 0x00, 0x00, 0x0f, 0xc0, 0x00, 0x00, 0x00, 0xfc, 0x00, 0x00, 0x00, 0x0f,
                               0xc0, 0x00, 0x00, 0x00, 0xf0, 0x00, 0x00, 0x00, 0x30, 0x00, 0x00, 0x00, 0x00};

void expect_same(const std::vector<Manuscript>& got, const std::vector<Manuscript>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t m = 0; m < want.size(); ++m) {
    EXPECT_EQ(got[m].dsh, want[m].dsh) << "manuscript " << m + 1;
    for (std::size_t i = 0; i < dsi_layout().size(); ++i) {
      EXPECT_EQ(dsi_field_text(got[m].dsi, i), dsi_field_text(want[m].dsi, i)) << dsi_layout()[i].name;
    }
    EXPECT_EQ(got[m].acc, want[m].acc) << "manuscript " << m + 1;
    ASSERT_EQ(got[m].features.size(), want[m].features.size());
    for (std::size_t f = 0; f < want[m].features.size(); ++f) {
      EXPECT_EQ(got[m].features[f], want[m].features[f]) << "manuscript " << m + 1 << " feature " << f + 1;
    }
  }
}

TEST(DfadRecords, EndOfFileRecordMatchesTheGoldenBytes) {
  TempDir dir;
  const std::string path = dir.file("eof.dfad");
  ASSERT_EQ(write_dfad_file(path, {}, true), 0);
  EXPECT_EQ(read_bytes(path), kEndOfFileBytes);
  // Also in a file whose manuscripts are in the lone form.
  ASSERT_EQ(write_dfad_file(path, {}, false), 0);
  EXPECT_EQ(read_bytes(path), kEndOfFileBytes);

  int status = -1;
  EXPECT_TRUE(read_dfad_file(path, status).empty());
  EXPECT_EQ(status, 0);
}

TEST(DfadRecords, EveryRecordKindRoundTripsInBothForms) {
  TempDir dir;
  const auto sample = dfadtest::sample_manuscripts();
  for (bool paired : {false, true}) {
    const std::string path = dir.file(paired ? "paired.dfad" : "lone.dfad");
    ASSERT_EQ(write_dfad_file(path, sample, paired), 0);
    int status = -1;
    int form = -1;
    const auto back = read_dfad_file(path, status, &form);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(form, paired ? 1 : 0);
    expect_same(back, sample);
  }
}

TEST(DfadRecords, DshTakes23BytesLoneAnd27Paired) {
  TempDir dir;
  const std::string path = dir.file("dsh.dfad");
  const dsh_record dsh{5, 1234, 9, 30, -1000, 2000, 36000, 72000};
  for (bool paired : {false, true}) {
    auto s = dfad_stream_open(path.c_str(), "wb");
    s->paired = paired ? 1 : 0;
    write_dsh(dsh, *s);
    ASSERT_EQ(s->status, 0);
    ASSERT_EQ(dfad_stream_close(std::move(s)), 0);
    const Bytes bytes = read_bytes(path);
    ASSERT_EQ(bytes.size(), paired ? 27U : 23U);
    if (paired) {
      EXPECT_EQ(Bytes(bytes.end() - 4, bytes.end()), (Bytes{0, 0, 0, 0}));
    }
    auto r = dfad_stream_open(path.c_str(), "rb");
    EXPECT_EQ(read_dsh(*r), dsh);
    EXPECT_EQ(r->status, 0);
    dfad_stream_close(std::move(r));
  }
}

// Flips one bit of a written file and returns the status where reading stops.
struct Damage {
  const char* what;
  std::size_t offset;  // from the start of the file
  int expected_status;
};

TEST(DfadRecords, DamagedFilesStopWithAStatus) {
  TempDir dir;
  const std::string path = dir.file("sample.dfad");
  ASSERT_EQ(write_dfad_file(path, dfadtest::sample_manuscripts(), true), 0);
  const Bytes good = read_bytes(path);
  const std::size_t features = 27 + kDsiBytes + kAccBytes;
  const Damage cases[] = {
      {"DSH word", 2, kStatusChecksum},
      {"DSH checksum", 19, kStatusChecksum},
      {"first feature block", features + 100, kStatusChecksum},
      {"first feature block checksum", features + 2700 + 1, kStatusChecksum},
  };
  for (const auto& c : cases) {
    Bytes bad = good;
    bad[c.offset] ^= 0x10;
    write_bytes(path, bad);
    int status = -1;
    read_dfad_file(path, status);
    EXPECT_EQ(status, c.expected_status) << c.what;
  }
  // Cut anywhere inside the first manuscript: a failed read, never a hang.
  for (std::size_t size :
       {std::size_t{0}, std::size_t{10}, std::size_t{25}, features - 5, features + 1000, features + 2700 + 3}) {
    write_bytes(path, Bytes(good.begin(), good.begin() + static_cast<long>(size)));
    int status = -1;
    ::testing::internal::CaptureStderr();
    read_dfad_file(path, status);
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, kStatusReadFailed) << "cut at " << size;
  }
}

TEST(DfadRecords, ChecksumMismatchConsumesTheChecksumWord) {
  // A line of 598 points fills the first block exactly; a point follows.
  auto ms = dfadtest::sample_manuscripts();
  ms[0].features = {feature(1, kLineFeature, 0, 1, 1, 0, 0, 0, std::vector<feature_point>(598, {5, 6})),
                    feature(2, kPointFeature, 0, 1, 1, 0, 0, 0, {{7, 8}})};
  TempDir dir;
  const std::string path = dir.file("sum.dfad");
  for (bool paired : {false, true}) {
    ASSERT_EQ(write_dfad_file(path, ms, paired), 0);
    Bytes bytes = read_bytes(path);
    bytes[(paired ? 27 : 23) + kDsiBytes + kAccBytes + 900] ^= 0x01;  // a point word of the line
    write_bytes(path, bytes);

    auto s = dfad_stream_open(path.c_str(), "rb");
    read_dsh(*s);
    read_dsi(*s);
    read_acc(*s);
    s->word_counter = 0;
    const dfad_feature_record line = read_dfad_feature(*s);
    EXPECT_EQ(s->status, kStatusChecksum);
    EXPECT_EQ(line.points.size(), 598U);
    EXPECT_EQ(s->word_counter, 0);
    EXPECT_EQ(s->block_sum, 0U);
    // The next record starts after the checksum word.
    EXPECT_EQ(read_dfad_feature(*s), ms[0].features[1]);
    EXPECT_EQ(s->status, kStatusOk);
    EXPECT_EQ(read_dfad_feature(*s).type, kEndOfManuscript);
    skip_to_block_end(*s);
    EXPECT_EQ(read_dsh(*s), ms[1].dsh);
    EXPECT_EQ(s->status, kStatusOk);
    dfad_stream_close(std::move(s));
  }
}

TEST(DfadRecords, DsiSentinelsAndForms) {
  TempDir dir;
  const std::string path = dir.file("dsi.dfad");
  dsi_record dsi;
  dfadtest::fill_dsi(dsi, "445900.0N", "0065900.0E");
  {
    auto s = dfad_stream_open(path.c_str(), "wb");
    write_dsi(dsi, *s);
    dfad_stream_close(std::move(s));
  }
  Bytes bytes = read_bytes(path);
  ASSERT_EQ(bytes.size(), static_cast<std::size_t>(kDsiBytes));
  EXPECT_EQ(std::string(bytes.begin() + 6, bytes.begin() + 33), "UNCLASSIFIED HANDLING TESTS");
  EXPECT_EQ(std::string(bytes.begin() + 185, bytes.begin() + 204), "445900.0N0065900.0E");

  // Lower case and the 4 zero bytes of the paired form are accepted.
  Bytes lower = bytes;
  std::memcpy(lower.data(), "dsi", 3);
  Bytes paired(4 + bytes.size(), 0);
  std::copy(bytes.begin(), bytes.end(), paired.begin() + 4);
  for (int form = 0; form < 2; ++form) {
    write_bytes(path, form == 0 ? lower : paired);
    auto s = dfad_stream_open(path.c_str(), "rb");
    const dsi_record back = read_dsi(*s);
    EXPECT_EQ(s->notes, 0);
    EXPECT_EQ(s->paired, form);
    for (std::size_t i = 0; i < dsi_layout().size(); ++i) {
      EXPECT_EQ(dsi_field_text(back, i), dsi_field_text(dsi, i)) << dsi_layout()[i].name;
    }
    dfad_stream_close(std::move(s));
  }

  Bytes wrong = bytes;
  std::memcpy(wrong.data(), "DSX", 3);
  write_bytes(path, wrong);
  auto s = dfad_stream_open(path.c_str(), "rb");
  ::testing::internal::CaptureStderr();
  const dsi_record empty = read_dsi(*s);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Invalid DFAD DSI record (DSX).\n");
  EXPECT_EQ(s->notes, 1);
  EXPECT_EQ(std::ftell(s->file.get()), 3);
  EXPECT_EQ(dsi_field_text(empty, 2), "");
  dfad_stream_close(std::move(s));
}

TEST(DfadRecords, ShortDsiTextsAreBlankPadded) {
  TempDir dir;
  const std::string path = dir.file("dsi.dfad");
  dsi_record dsi;  // every field empty
  set_dsi_field(dsi, 4, "REF");
  auto s = dfad_stream_open(path.c_str(), "wb");
  write_dsi(dsi, *s);
  EXPECT_EQ(s->status, 0);
  dfad_stream_close(std::move(s));
  const Bytes bytes = read_bytes(path);
  Bytes expected(kDsiBytes, ' ');
  std::memcpy(expected.data(), "DSI", 3);
  std::memcpy(expected.data() + 64, "REF", 3);
  EXPECT_EQ(bytes, expected);
}

TEST(DfadRecords, AccLayout) {
  TempDir dir;
  const std::string path = dir.file("acc.dfad");
  auto s = dfad_stream_open(path.c_str(), "wb");
  EXPECT_EQ(write_acc(30, 7, 1234, 0, {}, *s), kAccBytes);
  acc_subregion region{1, 2, 1, {dfadtest::vertex(5, 7, 5.0F, 'S', 12, 0, 59.9F, 'W')}};
  EXPECT_EQ(write_acc(-5, 0, 0, 1, std::span(&region, 1), *s), kAccBytes);
  dfad_stream_close(std::move(s));
  const Bytes bytes = read_bytes(path);
  ASSERT_EQ(bytes.size(), 2U * kAccBytes);

  std::string empty(kAccBytes, ' ');
  empty.replace(0, 3, "ACC");
  empty.replace(3, 4, "0030");
  empty.replace(11, 4, "0007");
  empty.replace(19, 4, "1234");
  empty.replace(55, 2, "00");
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + kAccBytes), empty);

  const std::string second(bytes.begin() + kAccBytes, bytes.end());
  EXPECT_EQ(second.substr(0, 7), "ACC-005");
  EXPECT_EQ(second.substr(55, 2 + 18 + 19 + 1), "010001    0002    01050705.0S0120059.9W ");
}

TEST(DfadRecords, AccCountsBeyondTheRecordAreClamped) {
  TempDir dir;
  const std::string path = dir.file("acc.dfad");
  std::string rec(kAccBytes, ' ');
  rec.replace(0, 3, "acc");
  rec.replace(55, 2, "99");
  rec.replace(57 + 16, 2, "77");
  write_bytes(path, Bytes(rec.begin(), rec.end()));
  auto s = dfad_stream_open(path.c_str(), "rb");
  ::testing::internal::CaptureStderr();
  const acc_record acc = read_acc(*s);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(acc.subregion_count, kMaxSubregions);
  ASSERT_EQ(acc.subregions.size(), 9U);
  EXPECT_EQ(acc.subregions[0].vertex_count, kMaxOutlineVertices);
  EXPECT_EQ(acc.subregions[0].vertices.size(), 14U);
  EXPECT_EQ(s->notes, 2);
  EXPECT_NE(err.find("subregions"), std::string::npos);
  EXPECT_EQ(std::ftell(s->file.get()), kAccBytes);
  dfad_stream_close(std::move(s));

  std::memcpy(rec.data(), "ABC", 3);
  write_bytes(path, Bytes(rec.begin(), rec.end()));
  s = dfad_stream_open(path.c_str(), "rb");
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(read_acc(*s).subregion_count, 0);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Invalid Accuracy (ACC) record in DFAD file.\n");
  dfad_stream_close(std::move(s));
}

// A line whose points end the feature area at word `used` of the block.
dfad_feature_record filler(int words_in_block) {
  std::vector<feature_point> points(static_cast<std::size_t>(words_in_block - 2), feature_point{1, 2});
  return feature(1, kLineFeature, 0, 1, 1, 0, 0, 0, points);
}

TEST(DfadRecords, EndOfManuscriptAtEveryBlockPositionStaysInStep) {
  TempDir dir;
  const std::string path = dir.file("end.dfad");
  // The end word as word 1, 599 and 600 of its block, and after a full block.
  for (int used : {0, 598, 599, 600}) {
    for (bool paired : {false, true}) {
      auto ms = dfadtest::sample_manuscripts();
      ms[0].features.clear();
      if (used > 0) ms[0].features.push_back(filler(used));
      ASSERT_EQ(write_dfad_file(path, ms, paired), 0);
      const std::size_t block = 2700 + (paired ? 9 : 5);
      const std::size_t dsh = paired ? 27 : 23;
      const std::size_t blocks = used == 600 ? 2 : 1;
      const Bytes bytes = read_bytes(path);
      ASSERT_GE(bytes.size(), dsh + kDsiBytes + kAccBytes + blocks * block);
      int status = -1;
      const auto back = read_dfad_file(path, status);
      EXPECT_EQ(status, 0) << used << (paired ? " paired" : " lone");
      expect_same(back, ms);
    }
  }
}

TEST(DfadRecords, AManuscriptWithoutFeaturesHasAFullBlock) {
  TempDir dir;
  const std::string path = dir.file("empty.dfad");
  auto s = dfad_stream_open(path.c_str(), "wb");
  word36 sum = 0;
  end_manuscript(*s, sum);
  dfad_stream_close(std::move(s));
  const Bytes bytes = read_bytes(path);
  ASSERT_EQ(bytes.size(), 2705U);
  // end word, zero word: 00 00 30 00 00 | 00 00 00 00 per pair
  EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 9), (Bytes{0x00, 0x03, 0x00, 0x00, 0x00, 0, 0, 0, 0}));
  word36 expected = 0;
  for (int i = 0; i < 300; ++i) expected = ones_add36(expected, kEndOfManuscriptWord);
  auto r = dfad_stream_open(path.c_str(), "rb");
  std::fseek(r->file.get(), 2700, SEEK_SET);
  EXPECT_EQ(read_lone_word(*r), expected);
  dfad_stream_close(std::move(r));
}

TEST(DfadRecords, AFeatureCrossingABlockCarriesTheChecksumBetweenPoints) {
  TempDir dir;
  const std::string path = dir.file("cross.dfad");
  auto s = dfad_stream_open(path.c_str(), "wb");
  s->paired = 1;
  std::vector<feature_point> points(700, feature_point{3, 4});
  word36 sum = 0;
  const int bytes = write_dfad_feature(feature(9, kLineFeature, 0, 1, 1, 0, 0, 0, points), *s, sum);
  EXPECT_EQ(bytes, (702 * 36 + 72) / 8);
  EXPECT_EQ(s->word_counter, 102);
  dfad_stream_close(std::move(s));
  const Bytes b = read_bytes(path);
  ASSERT_EQ(b.size(), 2700U + 9 + 51 * 9);
  EXPECT_EQ(b[2704] & 0x0F, 0);  // the zero word after the sum
  EXPECT_EQ(Bytes(b.begin() + 2705, b.begin() + 2709), (Bytes{0, 0, 0, 0}));
  // Point words on both sides of the checksum.
  EXPECT_EQ(Bytes(b.begin() + 2709, b.begin() + 2713), Bytes(b.begin() + 2691, b.begin() + 2695));
}

struct Refusal {
  const char* what;
  dfad_feature_record feature;
};

TEST(DfadRecords, FeatureWritersRefuseValuesThatDoNotFit) {
  const std::vector<feature_point> one{{0, 0}};
  const Refusal cases[] = {
      {"FAC number", feature(16384, kPointFeature, 0, 1, 1, 0, 0, 0, one)},
      {"FAC number", feature(-1, kPointFeature, 0, 1, 1, 0, 0, 0, one)},
      {"height", feature(1, kPointFeature, 512, 1, 1, 0, 0, 0, one)},
      {"height", feature(1, kLineFeature, -512, 1, 1, 0, 0, 0, one)},
      {"FIC", feature(1, kAreaFeature, 0, 1024, 1, 0, 0, 0, one)},
      {"SMC", feature(1, kAreaFeature, 0, 1, 32, 0, 0, 0, one)},
      {"orientation", feature(1, kPointFeature, 0, 1, 1, 64, 0, 0, one)},
      {"length", feature(1, kPointFeature, 0, 1, 1, 0, 128, 0, one)},
      {"width", feature(1, kPointFeature, 0, 1, 1, 0, 0, -1, one)},
      {"directivity", feature(1, kLineFeature, 0, 1, 1, 4, 0, 0, one)},
      {"third descriptor", feature(1, kLineFeature, 0, 1, 1, 0, 0, 1, one)},
      {"percentage of roof cover", feature(1, kAreaFeature, 0, 1, 1, 0, 0, 16, one)},
      {"number of points", feature(1, kPointFeature, 0, 1, 1, 0, 0, 0, std::vector<feature_point>(2048))},
      {"point", feature(1, kLineFeature, 0, 1, 1, 0, 0, 0, {{0, 0}, {131072, 0}})},
      {"point", feature(1, kAreaFeature, 0, 1, 1, 0, 0, 0, {{0, -131072}})},
      {"Invalid DFAD feature type", feature(7, 4, 0, 1, 1, 0, 0, 0, one)},
  };
  TempDir dir;
  const std::string path = dir.file("refused.dfad");
  for (const auto& c : cases) {
    auto s = dfad_stream_open(path.c_str(), "wb");
    word36 sum = 0;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(write_dfad_feature(c.feature, *s, sum), 0) << c.what;
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(s->status, kStatusRefused) << c.what;
    EXPECT_NE(err.find(c.what), std::string::npos) << err;
    EXPECT_EQ(s->word_counter, 0);
    EXPECT_EQ(sum, 0U);
    dfad_stream_close(std::move(s));
    EXPECT_TRUE(read_bytes(path).empty()) << c.what;
  }
  // More points claimed than given is refused too, rather than read past the array.
  auto s = dfad_stream_open(path.c_str(), "wb");
  word36 sum = 0;
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(write_dfad_feature(1, kLineFeature, 0, 1, 1, 0, 0, 0, 5, one, *s, sum), 0);
  ::testing::internal::GetCapturedStderr();
  dfad_stream_close(std::move(s));
}

TEST(DfadRecords, HeaderWritersRefuseValuesThatDoNotFit) {
  const dsh_record dshs[] = {
      {8, 0, 0, 0, 0, 0, 0, 0},
      {0, 16384, 0, 0, 0, 0, 0, 0},
      {0, 0, 32, 0, 0, 0, 0, 0},
      {0, 0, 0, 32, 0, 0, 0, 0},
      {0, 0, 0, 0, 0, 0, 262144, 0},
      {0, 0, 0, 0, 0, 0, 0, 6480000},
      {kEndOfFileLevel, 0, 0, 0, 0, 0, 0, 0},
  };
  TempDir dir;
  const std::string path = dir.file("refused.dfad");
  for (const auto& dsh : dshs) {
    auto s = dfad_stream_open(path.c_str(), "wb");
    ::testing::internal::CaptureStderr();
    write_dsh(dsh, *s);
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("DSH value does not fit"), std::string::npos);
    EXPECT_EQ(s->status, kStatusRefused);
    dfad_stream_close(std::move(s));
    EXPECT_TRUE(read_bytes(path).empty());
  }

  acc_subregion too_many_vertices{1, 1, 15, std::vector<acc_vertex>(15)};
  acc_subregion wide_vertex{1, 1, 1, {dfadtest::vertex(123, 0, 0, 'N', 1, 0, 0, 'E')}};
  acc_subregion short_array{1, 1, 3, std::vector<acc_vertex>(2)};
  std::vector<acc_subregion> ten(10);
  struct AccCase {
    int abshacc;
    int count;
    std::span<const acc_subregion> subregions;
  };
  const AccCase accs[] = {
      {10000, 0, {}},
      {-1000, 0, {}},
      {1, 10, ten},
      {1, 2, std::span(ten).first(1)},
      {1, 1, std::span(&too_many_vertices, 1)},
      {1, 1, std::span(&wide_vertex, 1)},
      {1, 1, std::span(&short_array, 1)},
  };
  for (const auto& c : accs) {
    auto s = dfad_stream_open(path.c_str(), "wb");
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(write_acc(c.abshacc, 0, 0, c.count, c.subregions, *s), 0);
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("ACC value does not fit"), std::string::npos);
    EXPECT_EQ(s->status, kStatusRefused);
    dfad_stream_close(std::move(s));
    EXPECT_TRUE(read_bytes(path).empty());
  }
}

TEST(DfadRecords, WritesToAFullDiskAreFailures) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  EXPECT_EQ(write_dfad_file("/dev/full", {}, true), kStatusWriteFailed);
  EXPECT_EQ(write_dfad_file("/dev/full", dfadtest::sample_manuscripts(), true), kStatusWriteFailed);

  auto s = dfad_stream_open("/dev/full", "wb");
  std::setvbuf(s->file.get(), nullptr, _IONBF, 0);
  word36 sum = 0;
  EXPECT_EQ(write_dfad_feature(feature(1, kPointFeature, 0, 1, 1, 0, 0, 0, {{1, 1}}), *s, sum), 0);
  EXPECT_EQ(write_acc(1, 1, 1, 0, {}, *s), 0);
  EXPECT_EQ(s->status, kStatusWriteFailed);
  dsi_record dsi;
  write_dsi(dsi, *s);
  EXPECT_EQ(s->status, kStatusWriteFailed);
  dfad_stream_close(std::move(s));
}

TEST(DfadRecords, TextHelpers) {
  char text[] = "abC-x\0yz";
  upcase_text(text);
  EXPECT_STREQ(text, "ABC-X");
  EXPECT_EQ(text[6], 'y');
  EXPECT_EQ(substring("450705.5N", 0, 1), "45");
  EXPECT_EQ(substring("450705.5N", 4, 7), "05.5");
  EXPECT_EQ(substring("450705.5N", 8, 20), "N");
  EXPECT_EQ(substring("450705.5N", 3, 2), "");
}

// The sample files beside the tests are what the writer makes of the sample
// manuscripts; they seed the fuzz target and the tool tests.
TEST(DfadRecords, SampleFilesMatchTheWriter) {
  TempDir dir;
  struct Sample {
    const char* name;
    std::vector<Manuscript> manuscripts;
    bool paired;
  };
  const Sample samples[] = {
      {"two_ms.dfad", dfadtest::sample_manuscripts(), true},
      {"lone_ms.dfad", {dfadtest::sample_manuscripts()[1]}, false},
      {"eof_only.dfad", {}, true},
  };
  const char* out = std::getenv("DFAD_SAMPLE_OUT");  // set to regenerate the samples
  for (const auto& sample : samples) {
    const std::string path = out ? std::string(out) + "/" + sample.name : dir.file(sample.name);
    ASSERT_EQ(write_dfad_file(path, sample.manuscripts, sample.paired), 0);
    EXPECT_EQ(read_bytes(path), read_bytes(std::string(VOK_SOURCE_DIR) + "/tests/data/" + sample.name)) << sample.name;
  }
}

}  // namespace
