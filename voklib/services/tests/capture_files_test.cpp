#include "voklib/capture_files.hpp"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "testkit/files.hpp"
#include "testkit/temp_dir.hpp"
#include "vmbase/bebytes.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/unitfile.hpp"
#include "voklib/page_state.hpp"

namespace {

using vm::base::ProcessExit;
using vm::base::testing::ExitTrap;
using vm::base::testing::MessageCapture;

// Capture file bytes, built unit by unit.
struct Bytes {
  std::string b;
  void unit(int v) {
    unsigned char u[2];
    vm::base::put_be16(u, v);
    b.append(reinterpret_cast<char*>(u), 2);
  }
  void word(std::int32_t v) {
    unsigned char u[4];
    vm::base::put_be32(u, v);
    b.append(reinterpret_cast<char*>(u), 4);
  }
  void real(float v) { word(std::bit_cast<std::int32_t>(v)); }
  // Pads with zero units up to (not including) position p.
  void to(int p) { b.resize(static_cast<std::size_t>(2 * (p - 1)), '\0'); }
};

// A header of the given version digits ("05"), the extent (0 0 10 10), the
// scales 2 and 0.5 where the version has them, the state 1..8 and a block
// of `n` reals.
Bytes header(const std::string& digits, float n = 3) {
  Bytes h;
  h.b = "CAPT" + digits;
  const int v = digits[1] - '0';
  h.to(44);
  for (float x : {0.f, 0.f, 10.f, 10.f}) h.real(x);
  if (v >= 4) {
    for (float x : {0.f, 0.f, 10.f, 10.f}) h.real(x);
    h.real(2.f);
    h.real(0.5f);
  } else if (v == 3) {
    h.real(2.f);
    h.real(0.5f);
  }
  for (int i = 1; i <= 8; ++i) h.real(static_cast<float>(i));
  h.to(v >= 4 ? 104 : v == 3 ? 96 : 92);
  h.real(1.f);
  h.real(n);
  const int k = n >= 0 && n < 1000 ? static_cast<int>(n) : 2;
  for (int i = 2; i < k - 1; ++i) h.real(0.f);
  if (k >= 3) h.real(-9999.f);
  return h;
}

class Capture : public ::testing::Test {
 protected:
  void TearDown() override {
    for (int c = 1; c <= vok::kCaptureChannels; ++c) vok::CPCLOS(c);
    vok::cpcmn = vok::CpCommon{};
  }
  std::string put(const std::string& name, const Bytes& b) {
    testkit::spit(dir / name, b.b);
    return dir / name;
  }
  int open(const std::string& name, int& st) {
    int chan = 0;
    vok::CPOPEN(chan, vm::CFStr(name), 1, state, block, st);
    return chan;
  }
  testkit::TempDir dir;
  std::array<float, 8> state{};
  std::array<float, 220> block{};
  std::vector<std::int32_t> values = std::vector<std::int32_t>(64);
};

TEST_F(Capture, RecordsOfEveryVersionReadBack) {
  for (const std::string v : {"01", "02", "03", "04", "05"}) {
    Bytes f = header(v);
    if (v == "01") {
      for (int u : {2, 27, 1, 0}) f.unit(u);  // 2 data units: one integer
      f.word(42);
      for (int u : {4, 3, 0, 2}) f.unit(u);
      f.real(1.5f);
      f.real(-2.f);
      for (int u : {0, 0, 0, 0}) f.unit(u);
    } else {
      f.unit(-20);
      for (int u : {27, 1, 2}) f.unit(u);
      f.word(42);
      f.real(1.5f);
      f.real(-2.f);
      f.unit(0);
    }
    const std::string file = put("v" + v + ".gra", f);
    int st = 0;
    const int chan = open(file, st);
    ASSERT_EQ(st, 0) << v;
    EXPECT_EQ(vok::capture_version(chan), v[1] - '0');
    EXPECT_EQ(state[7], 8.f);
    EXPECT_EQ(block[1], 3.f);
    EXPECT_EQ(block[2], -9999.f);
    int op = 0, ni = 0, nr = 0;
    if (v != "01") {
      vok::CPREAD(chan, op, ni, nr, values, st);
      EXPECT_EQ(std::vector<int>({op, ni, nr, st}), std::vector<int>({20, 0, 0, 0}));
    }
    vok::CPREAD(chan, op, ni, nr, values, st);
    EXPECT_EQ(std::vector<int>({op, ni, nr, st}), std::vector<int>({27, 1, v == "01" ? 0 : 2, 0})) << v;
    EXPECT_EQ(values[0], 42);
    if (v == "01") {
      vok::CPREAD(chan, op, ni, nr, values, st);
      EXPECT_EQ(std::vector<int>({op, ni, nr}), std::vector<int>({3, 0, 2}));
      EXPECT_EQ(std::bit_cast<float>(values[0]), 1.5f);
    } else {
      EXPECT_EQ(std::bit_cast<float>(values[2]), -2.f);
    }
    vok::CPREAD(chan, op, ni, nr, values, st);
    EXPECT_EQ(std::vector<int>({op, ni, nr, st}), std::vector<int>({0, 0, 0, 0})) << v;
    float box[4], scales[2];
    vok::CPBNDR(vm::CFStr(file), box[0], box[1], box[2], box[3], scales, st);
    EXPECT_EQ(st, 0);
    EXPECT_EQ(box[2], 10.f);
    EXPECT_EQ(scales[0], v >= "03" ? 2.f : 1.f) << v;
    EXPECT_EQ(scales[1], v >= "03" ? 0.5f : 1.f) << v;
    vok::CPCLOS(chan);
  }
}

TEST_F(Capture, PositionsAndRewinding) {
  Bytes f = header("05");
  f.unit(-20);
  for (int u : {2, 0, 2}) f.unit(u);
  f.real(3.f);
  f.real(4.f);
  f.unit(0);
  int st = 0;
  const int chan = open(put("p.gra", f), st);
  int op = 0, ni = 0, nr = 0, pos = 0;
  vok::CPREAD(chan, op, ni, nr, values, st);
  vok::CPPOS(chan, pos, st);
  EXPECT_EQ(pos, 104 + 6 + 1);
  vok::CPREAD(chan, op, ni, nr, values, st);
  EXPECT_EQ(op, 2);
  vok::CPREW(chan, pos, st);
  EXPECT_EQ(st, 0);
  vok::CPREAD(chan, op, ni, nr, values, st);
  EXPECT_EQ(op, 2);
  EXPECT_EQ(std::bit_cast<float>(values[1]), 4.f);
  // The end of the file without an end marker fails the transfer.
  vok::CPREAD(chan, op, ni, nr, values, st);
  EXPECT_EQ(op, 0);
  vok::CPREAD(chan, op, ni, nr, values, st);
  EXPECT_EQ(op, -1);
  EXPECT_NE(st, 0);
}

TEST_F(Capture, RejectedFilesLeaveTheChannelFree) {
  Bytes notcapt = header("05");
  notcapt.b[0] = 'X';
  Bytes truncated = header("05");
  truncated.b.resize(150);
  const struct {
    const char* name;
    Bytes bytes;
    int status;
    const char* message;
  } cases[] = {
      {"notcapt.gra", notcapt, -2, nullptr},
      {"v07.gra", header("07"), -3, "Unrecognized graphics file version."},
      {"v00.gra", header("00"), -3, "Unrecognized graphics file version."},
      {"block1.gra", header("05", 1), -3, nullptr},
      {"block300.gra", header("05", 300), -3, nullptr},
      {"blocknan.gra", header("05", std::bit_cast<float>(0x7fc00000)), -3, nullptr},
      {"short.gra", truncated, -1, nullptr},
  };
  for (const auto& c : cases) {
    MessageCapture cap;
    int st = 0;
    const int chan = open(put(c.name, c.bytes), st);
    EXPECT_EQ(st, c.status) << c.name;
    EXPECT_EQ(chan, 0);
    EXPECT_EQ(vok::cpcmn.channels[0].unit, 0) << c.name;
    if (c.message) {
      EXPECT_TRUE(cap.contains(c.message)) << cap.text();
    } else if (c.status == -2) {
      EXPECT_TRUE(cap.messages().empty()) << cap.text();
    }
  }
  int st = 0;
  open(dir / "missing", st);
  EXPECT_EQ(st, -1);
  vok::CPEXIS(vm::CFStr(dir / "notcapt"), st);
  EXPECT_EQ(st, -2);
  vok::CPDELE(vm::CFStr(dir / "notcapt.gra"), st);
  EXPECT_EQ(st, -2);
  EXPECT_TRUE(std::filesystem::exists(dir / "notcapt.gra"));
}

TEST_F(Capture, DamagedRecordsGiveStatuses) {
  Bytes f = header("05");
  for (int u : {3, 0, 100}) f.unit(u);  // more reals than the buffer holds
  Bytes g = header("05");
  for (int u : {3, -1, 2}) g.unit(u);
  Bytes h = header("01");
  for (int u : {3, 3, 1, 0}) h.unit(u);  // an odd number of data units
  for (const auto& [name, bytes] :
       std::vector<std::pair<std::string, Bytes>>{{"big.gra", f}, {"neg.gra", g}, {"odd.gra", h}}) {
    int st = 0;
    const int chan = open(put(name, bytes), st);
    ASSERT_EQ(st, 0);
    int op = 0, ni = 0, nr = 0;
    vok::CPREAD(chan, op, ni, nr, values, st);
    EXPECT_EQ(op, -1) << name;
    EXPECT_EQ(st, -4) << name;
    vok::CPCLOS(chan);
  }
}

TEST_F(Capture, NamesGainTheExtension) {
  const std::string file = put("pic.gra", header("02"));
  int st = 1;
  vok::CPEXIS(vm::CFStr(dir / "pic"), st);
  EXPECT_EQ(st, 0);
  vok::CPEXIS(vm::CFStr(dir / "PIC.GRA"), st);
  EXPECT_EQ(st, 0);
  put("pic.dat.gra", header("02"));
  vok::CPEXIS(vm::CFStr(dir / "pic.dat"), st);
  EXPECT_EQ(st, 0);
  vok::CPDELE(vm::CFStr(dir / "pic"), st);
  EXPECT_EQ(st, 0);
  EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(Capture, ASixthOpenEndsTheProgram) {
  const std::string file = put("a.gra", header("04"));
  int st = 0;
  for (int i = 1; i <= 5; ++i) EXPECT_EQ(open(file, st), i);
  ExitTrap trap;
  MessageCapture cap;
  EXPECT_THROW(open(file, st), ProcessExit);
  EXPECT_TRUE(cap.contains("No free channels.")) << cap.text();
  vok::CPCLOS(3);
  EXPECT_EQ(open(file, st), 3);
}

// A current capture file as its creator leaves it: the header and block
// written, the extent empty.
class CurrentCapture : public Capture {
 protected:
  void start(const std::string& name) {
    path = dir / name;
    int unit = 0, st = 0;
    vm::MOPEN(unit, vm::CFStr(path), 2, st);
    ASSERT_EQ(st, 0);
    const Bytes h = header("05");
    vm::MWRITE(unit, 1, static_cast<int>(h.b.size() / 2), h.b.data(), st);
    vok::cpcmn.channels[0] = {unit, 5, 2};
    vok::cpcmn.current = 1;
    vok::cpcmn.extent = {9.99e9f, 9.99e9f, -9.99e9f, -9.99e9f};
    vok::cpcmn.name.fill(' ');
    std::copy(path.begin(), path.end(), vok::cpcmn.name.begin());
  }
  void write(int op, std::vector<float> reals) {
    std::vector<std::int32_t> w;
    for (float r : reals) w.push_back(std::bit_cast<std::int32_t>(r));
    int st = 1;
    vok::CPWRIT(op, 0, static_cast<int>(reals.size()), w, limits, st);
    EXPECT_EQ(st, 0);
  }
  std::vector<std::string> records() {
    int st = 0;
    const int chan = open(path, st);
    std::vector<std::string> out;
    if (st != 0) return out;
    for (int op = -1; op != 0;) {
      int ni = 0, nr = 0;
      vok::CPREAD(chan, op, ni, nr, values, st);
      if (st != 0) break;
      std::string r = std::to_string(op);
      for (int i = 0; i < nr; ++i)
        r += " " + std::to_string(static_cast<int>(std::bit_cast<float>(values[static_cast<std::size_t>(i)])));
      out.push_back(r);
    }
    vok::CPCLOS(chan);
    return out;
  }
  std::string path;
  float limits[4] = {0, 0, 100, 100};
};

TEST_F(CurrentCapture, LeadingPenMovesCollapse) {
  start("pen.gra");
  write(110, {});
  write(2, {1, 1});
  write(110, {});
  write(2, {5, 5});
  write(2, {9, 9});
  float b[4];
  vok::CPBNDC(b[0], b[1], b[2], b[3]);
  EXPECT_EQ(std::vector<float>(b, b + 4), std::vector<float>({5, 5, 9, 9}));
  std::vector<std::int32_t> caller = {std::bit_cast<std::int32_t>(200.f), std::bit_cast<std::int32_t>(-5.f)};
  int st = 0;
  vok::CPWRIT(2, 0, 2, caller, limits, st);
  EXPECT_EQ(std::bit_cast<float>(caller[0]), 200.f);  // the caller's values are unchanged
  vok::CPCLOS(0);
  EXPECT_EQ(vok::cpcmn.current, -1);
  EXPECT_EQ(records(), std::vector<std::string>({"110", "2 5 5", "2 9 9", "2 200 -5", "0"}));
  float scales[2];
  vok::CPBNDR(vm::CFStr(path), b[0], b[1], b[2], b[3], scales, st);
  // The point outside the limits entered the extent clamped.
  EXPECT_EQ(std::vector<float>(b, b + 4), std::vector<float>({5, 0, 100, 9}));
  EXPECT_EQ(scales[0], 1.f);
}

TEST_F(CurrentCapture, ExtentsByOpcode) {
  start("ops.gra");
  write(-9999, {20, 30, 40, 50});   // extent only: nothing written
  write(3, {1, 2, 3, 60, 70, 80});  // x values first, then y values
  write(20, {});
  vok::CPCLOS(0);
  EXPECT_EQ(records(), std::vector<std::string>({"3 1 2 3 60 70 80", "20", "0"}));
  float b[4], scales[2];
  int st = 0;
  vok::CPBNDR(vm::CFStr(path), b[0], b[1], b[2], b[3], scales, st);
  EXPECT_EQ(std::vector<float>(b, b + 4), std::vector<float>({1, 30, 40, 80}));
}

TEST_F(CurrentCapture, NothingDrawnDeletesTheFile) {
  start("colour.gra");
  write(110, {});
  write(2, {3, 3});
  write(50, {1});  // a colour: the pending move is written, and nothing drawn
  write(51, {2});
  vok::CPCLOS(0);
  EXPECT_TRUE(std::filesystem::exists(path));  // the pending move drew
  start("colour2.gra");
  write(50, {1});
  write(51, {2});
  vok::CPCLOS(0);
  EXPECT_FALSE(std::filesystem::exists(path));
  float b[4];
  vok::CPBNDC(b[0], b[1], b[2], b[3]);
  EXPECT_EQ(b[0], 9.99e9f);  // no current capture file
}

TEST_F(CurrentCapture, HeldRecordingWritesNothing) {
  start("held.gra");
  vok::pgecmn.plot_hold = 1;
  write(2, {5, 5});
  vok::pgecmn.plot_hold = 0;
  write(2, {6, 6});
  std::vector<std::int32_t> xy = {std::bit_cast<std::int32_t>(7.f), std::bit_cast<std::int32_t>(7.f)};
  const float lim[4] = {0, 0, 100, 100};
  EXPECT_EQ(vok::cpwritC(2, 0, 2, xy.data(), lim), 0);
  int chan = -1;
  vok::CPCHN(chan);
  EXPECT_EQ(chan, 1);
  vok::CPCLOS(0);
  EXPECT_EQ(records(), std::vector<std::string>({"2 6 6", "2 7 7", "0"}));
  ExitTrap trap;
  MessageCapture cap;
  EXPECT_THROW(vok::VALPGE(22), ProcessExit);
  EXPECT_TRUE(cap.contains("BAD KINFO (VALPGE)"));
}

TEST_F(Capture, FormsForPlainValues) {
  Bytes f = header("03");
  for (int u : {5, 1, 0}) f.unit(u);
  f.word(-7);
  f.unit(0);
  const std::string file = put("c.gra", f);
  int chan = 0;
  std::vector<float> st8(8), blk(220);
  ASSERT_EQ(vok::cpopenC(&chan, file.c_str(), 1, st8.data(), blk.data()), 0);
  EXPECT_EQ(st8[0], 1.f);
  int pos = 0, op = 0, ni = 0, nr = 0;
  EXPECT_EQ(vok::cpposC(chan, &pos), 0);
  std::int32_t v[4];
  EXPECT_EQ(vok::cpreadC(chan, &op, &ni, &nr, v, 4), 0);
  EXPECT_EQ(std::vector<int>({op, ni, v[0]}), std::vector<int>({5, 1, -7}));
  EXPECT_EQ(vok::cprewC(chan, pos), 0);
  EXPECT_EQ(vok::cpreadC(chan, &op, &ni, &nr, v, 0), -4);  // no room for the integer
  vok::cpclosC(chan);
  EXPECT_EQ(vok::cpreadC(chan, &op, &ni, &nr, v, 4), -2);
}

}  // namespace
