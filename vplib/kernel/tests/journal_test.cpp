#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <numbers>
#include <vector>

#include "kernel_fixture.hpp"
#include "testkit/files.hpp"
#include "testkit/temp_dir.hpp"
#include "voklib/capture_files.hpp"

namespace {

using Bytes = std::vector<unsigned char>;

void be16(Bytes& b, int v) {
  const auto u = static_cast<std::uint16_t>(static_cast<std::int16_t>(v));
  b.push_back(static_cast<unsigned char>(u >> 8));
  b.push_back(static_cast<unsigned char>(u));
}
void be32(Bytes& b, std::uint32_t u) {
  for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<unsigned char>(u >> s));
}
void real(Bytes& b, float v) { be32(b, std::bit_cast<std::uint32_t>(v)); }
void record(Bytes& b, int op, std::vector<int> ints, std::vector<float> reals) {
  be16(b, op);
  be16(b, static_cast<int>(ints.size()));
  be16(b, static_cast<int>(reals.size()));
  for (int i : ints) be32(b, static_cast<std::uint32_t>(i));
  for (float r : reals) real(b, r);
}
float real_at(const Bytes& b, std::size_t at) {
  std::uint32_t u = 0;
  for (int i = 0; i < 4; ++i) u = (u << 8) | b[at + static_cast<std::size_t>(i)];
  return std::bit_cast<float>(u);
}

// The header: 103 units, then the whole environment of 119 reals.
constexpr std::size_t kRecords = 206 + 4 * 119;

}  // namespace

class Journal : public KernelTest {
 protected:
  void SetUp() override {
    KernelTest::SetUp();
    open();
    gdu_world();
    vok::pgecmn.values[1] = 100.0;
    vok::pgecmn.values[2] = 100.0;
    ASSERT_EQ(vp::capture_create(dir / "draw"), 0);
  }
  // Closes the capture file and returns its records with the end marker.
  Bytes records() {
    vp::capture_close();
    const Bytes all = testkit::read_bytes(dir / "draw.GRA");
    header.assign(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(std::min(all.size(), kRecords)));
    return all.size() > kRecords ? Bytes(all.begin() + kRecords, all.end()) : Bytes{};
  }
  testkit::TempDir dir{"vplib-journal-"};
  Bytes header;
};

TEST_F(Journal, RecordsAreWrittenAsTheirBytes) {
  vp::MOVE(10, 10);
  EXPECT_EQ(vok::cpcmn.move_pending, 1);  // held back while the bounds are empty
  vp::DRAW(20, 10);
  vp::DRAW(20, 20);
  vp::WINDOW(0, 100, 0, 100);
  vp::CLIP();
  vp::LINCLR({2, 0, 0});
  vp::LINCLR({2, 0, 0});
  vp::DASHPT(11);
  vp::DASHPT(11);
  vp::PENCAP(7);
  EXPECT_EQ(vp::IERRNM(1), 62951);
  vp::PENCAP(1);
  vp::PENCAP(1);
  Bytes want;
  be16(want, -110);
  record(want, 2, {}, {10, 10});
  record(want, 2, {}, {20, 10});
  record(want, 2, {}, {20, 20});
  record(want, 50, {}, {0, 100, 0, 100});
  want.push_back(0xFF);
  want.push_back(0xCB);
  record(want, 120, {2, 0, 0}, {});
  record(want, 114, {11}, {});
  record(want, 949, {1}, {});
  for (int i = 0; i < 4; ++i) be16(want, 0);
  EXPECT_EQ(records(), want);
  // The header: version 05, the bounds twice, the whole environment.
  ASSERT_EQ(header.size(), kRecords);
  EXPECT_EQ(std::memcmp(header.data(), "CAPT05", 6), 0);
  for (std::size_t at : {86u, 102u}) {
    EXPECT_EQ(real_at(header, at), 10.0f);
    EXPECT_EQ(real_at(header, at + 4), 10.0f);
    EXPECT_EQ(real_at(header, at + 8), 20.0f);
    EXPECT_EQ(real_at(header, at + 12), 20.0f);
  }
  EXPECT_EQ(real_at(header, 206), 1.0f);
  EXPECT_EQ(real_at(header, 210), 119.0f);
  EXPECT_EQ(real_at(header, 206 + 4 * 118), -9999.0f);
}

TEST_F(Journal, NestedRoutinesWriteOnlyTheOutermostRecord) {
  vp::DRAW(5, 5);  // starts the bounds
  vp::TRIDNT(1);
  vp::MTRAN({1, 0, 0, 1, 0, 0}, 3);
  Bytes want;
  record(want, 2, {}, {5, 5});
  record(want, 77, {1}, {});
  record(want, 73, {1}, {1, 0, 0, 1, 0, 0});
  for (int i = 0; i < 4; ++i) be16(want, 0);
  const Bytes got = records();
  EXPECT_EQ(got, want);
  // MTRAN's head: 00 49, 00 01, 00 06.
  ASSERT_GT(got.size(), 30u);
  EXPECT_EQ(Bytes(got.begin() + 24, got.begin() + 30), (Bytes{0x00, 0x49, 0x00, 0x01, 0x00, 0x06}));
}

namespace {
// The opcodes of a record stream: a negative opcode stands alone, the
// others carry their counts and words.
std::vector<int> opcodes(const Bytes& b) {
  std::vector<int> ops;
  const auto word16 = [&](std::size_t at) { return static_cast<std::int16_t>((b[at] << 8) | b[at + 1]); };
  for (std::size_t at = 0; at + 2 <= b.size();) {
    const int op = word16(at);
    if (op < 0) {
      ops.push_back(op);
      at += 2;
      continue;
    }
    if (op == 0 || at + 6 > b.size()) break;
    ops.push_back(op);
    at += 6 + 4 * static_cast<std::size_t>(word16(at + 2) + word16(at + 4));
  }
  return ops;
}
}  // namespace

TEST_F(Journal, AnArcInRelativeModeTurnsTheModeOffAndOnThroughItsCommands) {
  vp::iglsta.grain = 1.0f;
  vp::DRAW(5, 0);
  vp::VECREL();
  vp::EMARC(0, 5, static_cast<float>(std::numbers::pi / 2), 5, 0, 0);
  EXPECT_EQ(vp::iglsta.relative_mode, 1);
  const std::vector<int> ops = opcodes(records());
  ASSERT_GE(ops.size(), 5u);
  EXPECT_EQ(ops[0], 2);
  EXPECT_EQ(ops[1], -96);
  EXPECT_EQ(ops[2], -95);  // the centre made absolute
  EXPECT_EQ(ops.back(), -96);
  EXPECT_TRUE(std::all_of(ops.begin() + 3, ops.end() - 1, [](int op) { return op == 2; }));
}

TEST_F(Journal, RejectedCallsStillReleaseTheJournal) {
  vp::DRAW(5, 5);
  vp::WINDOW(0, 0, 0, 1);  // degenerate: recorded, then refused
  EXPECT_EQ(vp::IERRNM(1), 5021);
  EXPECT_EQ(vp::iglsta.journal_owner, 0);
  vp::DASHPT(1000000000);  // refused before its record
  EXPECT_EQ(vp::IERRNM(1), 11401);
  vp::CLIP();
  Bytes want;
  record(want, 2, {}, {5, 5});
  record(want, 50, {}, {0, 0, 0, 1});
  be16(want, -53);
  for (int i = 0; i < 4; ++i) be16(want, 0);
  EXPECT_EQ(records(), want);
}

TEST_F(Journal, ExtentRecordsPassAnOwnedJournal) {
  vp::DRAW(5, 5);
  vp::iglsta.journal_owner = 20;  // inside a text call
  const std::array<float, 4> box{1, 2, 60, 70};
  vp::PSCAP(-9999, 0, {}, 4, box);
  EXPECT_EQ(vp::iglsta.journal_owner, 20);
  vp::CLIP();  // suppressed
  vp::iglsta.journal_owner = 0;
  float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  vok::CPBNDC(x1, y1, x2, y2);
  EXPECT_EQ(x1, 1.0f);
  EXPECT_EQ(y1, 2.0f);
  EXPECT_EQ(x2, 60.0f);
  EXPECT_EQ(y2, 70.0f);
  Bytes want;
  record(want, 2, {}, {5, 5});
  for (int i = 0; i < 4; ++i) be16(want, 0);
  EXPECT_EQ(records(), want);
}

TEST_F(Journal, HeldRecordingWritesNothing) {
  vp::DRAW(5, 5);
  vp::PLTHLD(1);
  vp::PLTHLD(1);
  vp::CLIP();
  vp::PLTHLD(0);
  vp::NOCLIP();
  vp::PLTHLD(0);
  vp::PLTHLD(0);  // not below zero
  vp::CLIP();
  Bytes want;
  record(want, 2, {}, {5, 5});
  be16(want, -53);
  for (int i = 0; i < 4; ++i) be16(want, 0);
  EXPECT_EQ(records(), want);
}

TEST_F(Journal, ReadsBackThroughTheCaptureChannels) {
  vp::MOVE(1, 2);
  vp::DRAW(3, 4);
  vp::PENSIZ(0.5f, 0.25f);
  vp::capture_close();
  int chan = 0, st = 0;
  std::array<float, vok::kCaptureStateReals> state{};
  std::array<float, vok::kCaptureBlockReals> block{};
  vok::CPOPEN(chan, vm::CFStr(dir / "draw"), 1, state, block, st);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(vok::capture_version(chan), 5);
  EXPECT_EQ(state[0], 1.0f);  // x scale of the identity
  EXPECT_EQ(block[0], 1.0f);
  EXPECT_EQ(block[1], 119.0f);
  EXPECT_EQ(block[2], 2.0f);  // the graphics block comes first
  EXPECT_EQ(block[3], 42.0f);
  std::vector<std::int32_t> v(64);
  std::vector<std::array<int, 3>> ops;
  for (;;) {
    int op = 0, ni = 0, nr = 0;
    vok::CPREAD(chan, op, ni, nr, v, st);
    ASSERT_EQ(st, 0);
    ops.push_back({op, ni, nr});
    if (op <= 0) break;
  }
  vok::CPCLOS(chan);
  EXPECT_EQ(ops, (std::vector<std::array<int, 3>>{{110, 0, 0}, {2, 0, 2}, {2, 0, 2}, {925, 0, 2}, {0, 0, 0}}));
}

TEST_F(Journal, CaptureOnWithoutAFileIsAnError) {
  vp::capture_close();
  vp::iglsta.capture_on = 1;
  vp::CLIP();
  EXPECT_EQ(vp::IERRNM(1), 30721);
  EXPECT_EQ(vp::iglsta.clip_on, 1);
  vp::iglsta.capture_on = 0;
}

TEST(Environment, WholeEnvironmentLayout) {
  vp::iglsta = vp::IglSta{};
  vp::iglsta.line_colour = {3, 4, 5};
  vp::iglsta.pen_widths = {0.5f, 0.75f};
  vp::iglsta.ctm = {1, 2, 3, 4, 5, 6};
  vp::IGLERR(50, 21);
  std::array<float, 220> a{};
  vp::SVEALL(220, a);
  EXPECT_EQ(vp::IERRNM(1), 5021);  // the error pending before is kept
  EXPECT_EQ(a[0], 1.0f);
  EXPECT_EQ(a[1], 119.0f);
  EXPECT_EQ(a[118], -9999.0f);
  // Graphics block at A(3): colours at its elements 8 to 10, pen widths at
  // 38 (second) and 39 (first), end marker at 42.
  EXPECT_EQ(a[2 + 7], 3.0f);
  EXPECT_EQ(a[2 + 9], 5.0f);
  EXPECT_EQ(a[2 + 37], 0.75f);
  EXPECT_EQ(a[2 + 38], 0.5f);
  EXPECT_EQ(a[2 + 41], -9999.0f);
  // Transformation block at A(45): ctm row by row.
  EXPECT_EQ(a[44], 3.0f);
  EXPECT_EQ(a[45], 11.0f);
  EXPECT_EQ((std::vector<float>(a.begin() + 48, a.begin() + 54)), (std::vector<float>{1, 3, 5, 2, 4, 6}));
  EXPECT_EQ(a[54], -9999.0f);
  EXPECT_EQ(a[55], 4.0f);
  EXPECT_EQ(a[56], 63.0f);
  // Arrays too short.
  std::array<float, 64> s{};
  vp::SVETRN(10, s);
  EXPECT_EQ(vp::IERRNM(1), 16301);
  vp::SVEGRA(41, s);
  EXPECT_EQ(vp::IERRNM(1), 16201);
  vp::SVEGRA(42, s);
  EXPECT_EQ(vp::IERRNM(1), 0);
  EXPECT_EQ(s[41], -9999.0f);
}

TEST_F(Journal, MarkerAttributesAreJournalledOnceAndChecked) {
  vp::DRAW(5, 5);  // starts the bounds
  vp::MRKFNT(3);
  vp::MRKFNT(-1);
  EXPECT_EQ(vp::IERRNM(1), 13101);
  EXPECT_EQ(vp::iglsta.marker_font, 3);
  vp::MRKSIZ(2, 3);
  vp::MRKANG(45);
  vp::GRAIN(1.5f);
  EXPECT_EQ(vp::IERRNM(1), 11601);
  EXPECT_FLOAT_EQ(vp::iglsta.grain, 3.2f);
  vp::MRKMSK(1, 0.5f, {4, 0, 0});
  vp::MRKMSK(1, 0.5f, {4, 0, 0});  // unchanged: not journalled again
  Bytes want;
  record(want, 2, {}, {5, 5});
  record(want, 131, {3}, {});
  record(want, 131, {-1}, {});
  record(want, 628, {}, {2, 3});
  record(want, 627, {}, {45});
  record(want, 116, {}, {1.5f});
  record(want, 942, {1, 4, 0, 0}, {0.5f});
  for (int i = 0; i < 4; ++i) be16(want, 0);
  EXPECT_EQ(records(), want);
  EXPECT_EQ(vp::iglsta.marker_angle, 45.0f);
  EXPECT_EQ(vp::iglsta.marker_mask_colour, (vp::Colour{4, 0, 0}));
}

TEST_F(Journal, MarkersAreJournalledAndKeepTheCaptureBounds) {
  vp::DRAW(5, 5);
  vp::DRAW(10, 10);
  vp::WINDOW(0, 100, 0, 100);
  vp::CLIP();
  vp::MRKSIZ(4, 2);
  lines.clear();
  vp::MARKER(50, 60, 7);
  float b[4];
  vok::CPBNDC(b[0], b[1], b[2], b[3]);  // the marker's box is inside the bounds
  EXPECT_EQ((std::array{b[0], b[1], b[2], b[3]}), (std::array{5.0f, 5.0f, 52.0f, 61.0f}));
  vp::MARKER(500, 60, 8);  // outside the clip window: journalled, nothing drawn
  vp::MRKFNT(40);          // not a stroke font: the marker is not journalled
  vp::MARKER(20, 20, 9);
  EXPECT_EQ(vp::iglsta.clip_xmax(), 100.0f);
  EXPECT_EQ(vp::iglsta.clip_xmin(), 0.0f);
  const Bytes got = records();
  Bytes marker;
  record(marker, 27, {7}, {50, 60});
  EXPECT_NE(std::search(got.begin(), got.end(), marker.begin(), marker.end()), got.end());
  Bytes outside;
  record(outside, 27, {8}, {500, 60});
  EXPECT_NE(std::search(got.begin(), got.end(), outside.begin(), outside.end()), got.end());
  Bytes unjournalled;
  record(unjournalled, 27, {9}, {20, 20});
  EXPECT_EQ(std::search(got.begin(), got.end(), unjournalled.begin(), unjournalled.end()), got.end());
}

// Without a marker size the box that the capture bounds take is the
// default text height, not whatever text size was current.
TEST_F(Journal, AMarkerWithoutASizeBoundsItsBoxByTheDefaultTextHeight) {
  vp::WINDOW(0, 100, 0, 100);
  vp::CLIP();
  vp::DRAW(50, 60);
  vp::MRKSIZ(0, 0);
  vp::iglsta.text_size = {30.0f, 30.0f};
  const float d = vp::iglsta.character_metrics[1];
  ASSERT_GT(d, 0.0f);
  ASSERT_NE(d, 30.0f);
  vp::MARKER(50, 60, 7);
  float b[4];
  vok::CPBNDC(b[0], b[1], b[2], b[3]);
  EXPECT_EQ((std::array{b[0], b[1], b[2], b[3]}), (std::array{50 - d / 2, 60 - d / 2, 50 + d / 2, 60 + d / 2}));
}

// A marker of a font of the outline engine is journalled like one of a
// stroke font 0..19, and the clip edges it found are kept as they were.
TEST_F(Journal, AMarkerOfAnOutlineFontIsJournalled) {
  static const vp::OutlineText kEngine{[](int font, int& result) { result = font == 45 ? 0 : 1; }};
  vp::set_outline_text(&kEngine);
  vp::WINDOW(0, 100, 0, 100);
  vp::CLIP();
  vp::EDGE(10, 80, 10, 80);
  vp::MRKSIZ(4, 2);
  vp::MRKFNT(45);
  vp::MARKER(20, 30, 5);
  vp::MRKFNT(40);  // neither the engine's nor a stroke font
  vp::MARKER(20, 30, 6);
  vp::set_outline_text(nullptr);
  const Bytes got = records();
  Bytes outline, other;
  record(outline, 27, {5}, {20, 30});
  record(other, 27, {6}, {20, 30});
  EXPECT_NE(std::search(got.begin(), got.end(), outline.begin(), outline.end()), got.end());
  EXPECT_EQ(std::search(got.begin(), got.end(), other.begin(), other.end()), got.end());
  EXPECT_EQ(vp::iglsta.clip_xmax(), 80.0f);
}

TEST_F(Journal, AMarkerSetsItsCharacterAsTextAndPutsTheTextEnvironmentBack) {
  vp::TXTCLR({5, 0, 0});
  vp::TXANGL(10);
  vp::iglsta.text_justification = 2;
  const auto size = vp::iglsta.text_size;
  vp::MRKCLR({7, 0, 0});
  vp::MRKANG(30);
  vp::MRKSIZ(4, 2);
  vp::MARKER(50, 60, 3);
  EXPECT_EQ(vp::iglsta.text_colour, (vp::Colour{5, 0, 0}));
  EXPECT_EQ(vp::iglsta.text_angle, 10.0f * vp::iglsta.angle_factor);
  EXPECT_EQ(vp::iglsta.text_justification, 2);
  EXPECT_EQ(vp::iglsta.text_size, size);
  EXPECT_EQ(vp::iglsta.marker_angle, 30.0f);
  EXPECT_EQ(vp::IERRNM(1), 0);
  // The text settings made for the character are not journalled: the
  // marker's record stands for them.
  const Bytes got = records();
  Bytes marker, colour;
  record(marker, 27, {3}, {50, 60});
  record(colour, 136, {7, 0, 0}, {});
  EXPECT_NE(std::search(got.begin(), got.end(), marker.begin(), marker.end()), got.end());
  EXPECT_EQ(std::search(got.begin(), got.end(), colour.begin(), colour.end()), got.end());
}
