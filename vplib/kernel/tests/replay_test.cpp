#include <algorithm>
#include <bit>
#include <cstdio>
#include <functional>
#include <sstream>

#include "kernel_fixture.hpp"
#include "testkit/files.hpp"
#include "testkit/temp_dir.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/text.hpp"
#include "voklib/capture_files.hpp"
#include "vplib/workstations.hpp"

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
void record(Bytes& b, int op, const std::vector<int>& ints, const std::vector<float>& reals) {
  be16(b, op);
  be16(b, static_cast<int>(ints.size()));
  be16(b, static_cast<int>(reals.size()));
  for (int i : ints) be32(b, static_cast<std::uint32_t>(i));
  for (float r : reals) be32(b, std::bit_cast<std::uint32_t>(r));
}
void bare(Bytes& b, int op) { be16(b, -op); }
void draw(Bytes& b, float x1, float y1, float x2, float y2) {
  bare(b, 110);
  record(b, 2, {}, {x1, y1});
  record(b, 2, {}, {x2, y2});
}
std::vector<int> codes_of(const std::string& name) {
  std::vector<int> c(name.begin(), name.end());
  return c;
}

// The header: 103 units, then the whole environment of 119 reals.
constexpr std::size_t kHeader = 206 + 4 * 119;

// One record as read back: opcode, counts and words.
struct Rec {
  int op, ni, nr;
  std::vector<std::int32_t> words;
  bool operator==(const Rec&) const = default;
};

std::vector<Rec> read_records(const std::string& name) {
  std::vector<Rec> out;
  int ch = 0, st = 0;
  std::array<float, 8> state{};
  std::array<float, 220> block{};
  vok::CPOPEN(ch, vm::CFStr(std::string_view(name)), 1, state, block, st);
  EXPECT_EQ(st, 0) << name;
  std::vector<std::int32_t> buf(10000);
  while (true) {
    Rec r{};
    vok::CPREAD(ch, r.op, r.ni, r.nr, buf, st);
    if (st != 0 || r.op == 0) break;
    r.words.assign(buf.begin(), buf.begin() + r.ni + r.nr);
    out.push_back(r);
  }
  vok::CPCLOS(ch);
  return out;
}

}  // namespace

class Replay : public KernelTest {
 protected:
  void SetUp() override {
    KernelTest::SetUp();
    open();
    gdu_world();
    vok::pgecmn.values[1] = 100.0;
    vok::pgecmn.values[2] = 100.0;
  }
  // Capture file NAME (".GRA" added) holding RECORDS after a header of ours.
  std::string make(const std::string& name, const Bytes& records) {
    const std::string path = dir / name;
    EXPECT_EQ(vp::capture_create(path), 0);
    vp::MOVE(0, 0);  // a file with nothing drawn is not kept
    vp::DRAW(1, 1);
    vp::capture_close();
    Bytes all = testkit::read_bytes(path + ".GRA");
    EXPECT_GE(all.size(), kHeader);
    EXPECT_EQ(std::string(all.begin(), all.begin() + 4), "CAPT");
    all.resize(kHeader);
    all.insert(all.end(), records.begin(), records.end());
    all.insert(all.end(), 8, 0);
    testkit::write_bytes(path + ".GRA", all);
    lines.clear();
    return path + ".GRA";
  }
  int draws() const {
    return static_cast<int>(
        std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("DEV G 2 ", 0) == 0; }));
  }
  testkit::TempDir dir{"vplib-replay-"};
};

TEST_F(Replay, RecordsAreDrawnUntilOneCannotBe) {
  struct Case {
    const char* name;
    std::function<void(Bytes&)> middle;
    int error;
    int draws;  // device draws: one for the line before the middle, one for that after
  } cases[] = {
      {"plain", [](Bytes&) {}, 0, 2},
      {"ints_2052", [](Bytes& b) { record(b, 345, std::vector<int>(2052, 7), {}); }, 0, 2},
      {"ints_2053", [](Bytes& b) { record(b, 345, std::vector<int>(2053, 7), {}); }, 16025, 1},
      {"opcode_629", [](Bytes& b) { record(b, 629, {1}, {}); }, 30999, 1},
      // A record of opcode 0 does nothing; the file goes on after it.
      {"opcode_0", [](Bytes& b) { bare(b, 0); }, 0, 2},
      // A dot, with no marker library to draw it, is passed over.
      {"dot_914",
       [](Bytes& b) {
         record(b, 914, {3, 0, 0}, {15, 15, 2});
       },
       0, 2},
      {"five_saves_five_restores",
       [](Bytes& b) {
         for (int i = 0; i < 5; ++i) bare(b, 164);
         for (int i = 0; i < 5; ++i) bare(b, 151);
       },
       0, 2},
  };
  for (const Case& c : cases) {
    Bytes b;
    draw(b, 10, 10, 20, 20);
    c.middle(b);
    draw(b, 30, 30, 40, 40);
    const std::string file = make(c.name, b);
    vp::REPLAY(file, 1.0f, 0.0f, 0.0f, 0);
    EXPECT_EQ(vp::IERRNM(1), c.error) << c.name;
    EXPECT_EQ(draws(), c.draws) << c.name;
    // Every channel is free again.
    for (const auto& ch : vok::cpcmn.channels) EXPECT_EQ(ch.unit, 0) << c.name;
  }
}

// A chain of includes: file k draws one line and includes file k + 1. Five
// files are drawn whole; the sixth open at once finds no free capture
// channel and the program ends.
TEST_F(Replay, AnIncludeChainOfSixFilesEndsTheProgramAtTheSixthOpen) {
  for (const int files : {5, 6}) {
    SCOPED_TRACE(files);
    std::string next;
    for (int k = files; k >= 1; --k) {
      Bytes b;
      draw(b, 10.0f * k, 0, 10.0f * k, 10);
      if (!next.empty()) record(b, 160, codes_of(next), {});
      next = make("chain" + std::to_string(files) + "_" + std::to_string(k), b);
    }
    lines.clear();
    vm::base::testing::MessageCapture messages;
    vm::base::testing::ExitTrap trap;
    if (files == 5) {
      vp::REPLAY(next, 1.0f, 0.0f, 0.0f, 0);
      EXPECT_EQ(vp::IERRNM(1), 0);
      EXPECT_EQ(draws(), 5);
    } else {
      EXPECT_THROW(vp::REPLAY(next, 1.0f, 0.0f, 0.0f, 0), vm::base::ProcessExit);
      EXPECT_TRUE(messages.contains("No free channels.")) << messages.text();
      EXPECT_EQ(draws(), 5) << "the five open files drew before the end";
      for (int c = 1; c <= static_cast<int>(vok::cpcmn.channels.size()); ++c)
        if (vok::cpcmn.channels[static_cast<std::size_t>(c - 1)].unit != 0) vok::CPCLOS(c);
    }
    for (const auto& ch : vok::cpcmn.channels) EXPECT_EQ(ch.unit, 0);
  }
}

// A restore record without reals needs a saved state: five saves and five
// restores replay, the sixth restore after six saves (the oldest dropped)
// finds the stack empty and the program ends.
TEST_F(Replay, ARestoreFromAnEmptyStackEndsTheProgram) {
  Bytes b;
  draw(b, 10, 10, 20, 20);
  for (int i = 0; i < 6; ++i) bare(b, 163);
  for (int i = 0; i < 6; ++i) bare(b, 151);
  draw(b, 30, 30, 40, 40);
  const std::string file = make("empty_stack", b);
  vm::base::testing::MessageCapture messages;
  vm::base::testing::ExitTrap trap;
  EXPECT_THROW(vp::REPLAY(file, 1.0f, 0.0f, 0.0f, 0), vm::base::ProcessExit);
  EXPECT_TRUE(messages.contains("EMPTY STACK")) << messages.text();
  EXPECT_TRUE(messages.contains("REPLAY")) << messages.text();
  EXPECT_EQ(draws(), 1);
  for (int c = 1; c <= static_cast<int>(vok::cpcmn.channels.size()); ++c)
    if (vok::cpcmn.channels[static_cast<std::size_t>(c - 1)].unit != 0) vok::CPCLOS(c);
}

TEST_F(Replay, ReplayingWhileCapturingCopiesTheRecords) {
  const std::string a = dir / "a";
  ASSERT_EQ(vp::capture_create(a), 0);
  vp::MOVE(10, 10);
  vp::DRAW(20, 10);
  vp::LINCLR({3, 0, 0});
  vp::DRAW(20, 30);
  vp::PENCAP(2);
  const float x[3] = {1, 2, 3}, y[3] = {4, 5, 6};
  int n = 3;
  vp::LINE(n, x, y);
  vp::capture_close();
  const auto want = read_records(a + ".GRA");
  ASSERT_GE(want.size(), 5u);

  const std::string b = dir / "b";
  ASSERT_EQ(vp::capture_create(b), 0);
  vp::REPLAY(a + ".GRA", 1.0f, 0.0f, 0.0f, 0);
  EXPECT_EQ(vp::IERRNM(1), 0);
  vp::capture_close();
  const auto got = read_records(b + ".GRA");
  // A's records come in B in their order (among the replay's own set-up).
  std::size_t at = 0;
  for (const Rec& r : got)
    if (at < want.size() && r == want[at]) ++at;
  EXPECT_EQ(at, want.size());
}

TEST_F(Replay, AMissingFileDrawsNothing) {
  vp::REPLAY(dir / "missing.GRA", 1.0f, 0.0f, 0.0f, 0);
  EXPECT_EQ(draws(), 0);
  EXPECT_EQ(vp::IERRNM(1), 0);
}

TEST_F(Replay, TraceLinesTellFilesAndTheErrorsMetInThem) {
  // A refused file-name change (length below -1) raises an error that does
  // not stop the replay.
  const std::vector<int> refused{-5, 'A', 'B', 'C', 'D', 'E', 'F'};
  Bytes inner;
  draw(inner, 1, 1, 2, 2);
  record(inner, 608, refused, {});
  const std::string b = make("inner", inner);
  Bytes outer;
  draw(outer, 3, 3, 4, 4);
  for (int i = 0; i < 3; ++i) record(outer, 608, refused, {});
  record(outer, 160, codes_of(b), {});
  const std::string a = make("outer", outer);

  vp::IGLERR(608, 1);
  const int number = vp::IERRNM(1);
  std::string text;
  vp::REPORT(number, text);
  char head[40];
  std::snprintf(head, sizeof head, "ERROR #%5d OCCURRED ", number);
  const std::string report = text.substr(0, 78);

  for (int trace : {0, 1}) {
    lines.clear();
    vp::REPLAY(a, 1.0f, 0.0f, 0.0f, trace);
    EXPECT_EQ(vp::IERRNM(1), 0);
    std::vector<std::string> got;
    for (const std::string& l : lines) {
      if (l.rfind("DEV O 2 ", 0) != 0) continue;
      std::istringstream in(l.substr(8));
      int n = 0, c = 0;
      in >> n;
      std::string t;
      while (in >> c) t += static_cast<char>(c);
      EXPECT_EQ(static_cast<int>(t.size()), n);
      got.push_back(t);
    }
    const std::vector<std::string> want = trace == 0
                                              ? std::vector<std::string>{}
                                              : std::vector<std::string>{"0 OPEN: " + vm::base::upper(a),
                                                                         "0 " + std::string(head) + "    3 TIMES",
                                                                         "0 " + report,
                                                                         "1 OPEN: " + vm::base::upper(b),
                                                                         "1 " + std::string(head) + "    1 TIMES",
                                                                         "1 " + report,
                                                                         "1 CLOSE",
                                                                         "0 CLOSE"};
    EXPECT_EQ(got, want) << trace;
    EXPECT_EQ(draws(), 2) << trace;
  }
}

namespace {
struct Dot {
  float x, y, size;
  vp::Colour colour;
};
std::vector<Dot> g_dots;
}  // namespace

// A dot record is drawn by the marker library's dot routine with the
// record's point, size and colour words.
TEST_F(Replay, ADotRecordIsDrawnByTheMarkerLibrary) {
  static const vp::MapComposition layer{.dot = [](float x, float y, float size, const vp::Colour& c) {
    g_dots.push_back({x, y, size, c});
  }};
  vp::set_map_composition(&layer);
  g_dots.clear();
  Bytes b;
  record(b, 914, {3, 0, 0}, {15, 25, 2});
  draw(b, 30, 30, 40, 40);
  vp::REPLAY(make("dot", b), 1.0f, 0.0f, 0.0f, 0);
  vp::set_map_composition(nullptr);
  EXPECT_EQ(vp::IERRNM(1), 0);
  EXPECT_EQ(draws(), 1);
  ASSERT_EQ(g_dots.size(), 1u);
  EXPECT_FLOAT_EQ(g_dots[0].x, 15);
  EXPECT_FLOAT_EQ(g_dots[0].y, 25);
  EXPECT_FLOAT_EQ(g_dots[0].size, 2);
  EXPECT_EQ(g_dots[0].colour, (vp::Colour{3, 0, 0}));
}

// The bounds of the capture file being written are read again at each
// opening: what the records replayed before an include drew stays in them.
TEST_F(Replay, TheBoundsBeingWrittenKeepWhatWasDrawnBeforeAnInclude) {
  Bytes inner;
  draw(inner, 1, 1, 2, 2);
  const std::string b = make("bounds_inner", inner);
  Bytes outer;
  draw(outer, 50, 50, 60, 60);
  record(outer, 160, codes_of(b), {});
  const std::string a = make("bounds_outer", outer);
  ASSERT_EQ(vp::capture_create(dir / "bounds_copy"), 0);
  vp::REPLAY(a, 1.0f, 0.0f, 0.0f, 0);
  EXPECT_EQ(vp::IERRNM(1), 0);
  float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  vok::CPBNDC(x1, y1, x2, y2);
  vp::capture_close();
  EXPECT_LE(x1, 0.0f);
  EXPECT_LE(y1, 0.0f);
  EXPECT_GE(x2, 60.0f);
  EXPECT_GE(y2, 60.0f);
}
