// The table-driven terminal: description files, the wrapped 4010 and 4014
// entries and the description's own sequences.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <vector>

#include "kernel_fixture.hpp"
#include "testkit/temp_dir.hpp"
#include "vplib/tektronix.hpp"
#include "vplib/workstations.hpp"

namespace {

using Bytes = std::vector<std::int32_t>;

// A 4014 (variant 2) with open 0 7 0, close 7 0, graphics on 24, graphics
// off 25, after-text 26, before-text 28, erase colour 27 97, colour prefix
// 0, and three colours.
constexpr const char* kT4099 =
    "4099\n"
    "4014, 2\n"
    ".FALSE.\n"
    "1.5\n"
    "3 0 7 0\n"
    "2 7 0\n"
    "1 24\n"
    "1 25\n"
    "1 26\n"
    "1 28\n"
    "2 27 97\n"
    "1 0\n"
    "3\n"
    "2 27 96\n"
    "3 27 96\n"
    " 7\n"
    "1 5\n";

class TableTerminal : public KernelTest {
 protected:
  void SetUp() override {
    KernelTest::SetUp();
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_.path());
    vp::tekfields = vp::TerminalFields{};
    vp::wsfields = vp::WorkstationFields{};
    vp::utdcmn = vp::TerminalDescription{};
    line_.write = [](std::span<const std::int32_t> b, void* self) {
      auto* t = static_cast<TableTerminal*>(self);
      t->sent.insert(t->sent.end(), b.begin(), b.end());
    };
    line_.self = this;
    vp::set_terminal_line(&line_);
  }
  void TearDown() override {
    vp::set_terminal_line(nullptr);
    int model = 0;
    vp::NEWDEV(model, 1);
    std::filesystem::current_path(old_);
    KernelTest::TearDown();
  }
  void write(const std::string& name, const std::string& text) { std::ofstream(dir_.file(name)) << text; }
  Bytes take() {
    vp::DDBUFF(0, {}, 1);
    Bytes b;
    for (std::int32_t c : sent)
      if (c != 22) b.push_back(c);
    sent.clear();
    return b;
  }
  static bool contains(const Bytes& b, const Bytes& part) {
    return std::search(b.begin(), b.end(), part.begin(), part.end()) != b.end();
  }

  testkit::TempDir dir_;
  std::filesystem::path old_;
  vp::TerminalLine line_;
  Bytes sent;
};

TEST_F(TableTerminal, DescriptionFileNames) {
  EXPECT_EQ(vp::terminal_description_name(4025), "T4025");
  EXPECT_EQ(vp::terminal_description_name(12345), "T2345");
  EXPECT_EQ(vp::terminal_description_name(7), "T0007");
  EXPECT_EQ(vp::terminal_description_name(95000), "T****");
}

TEST_F(TableTerminal, LoadsAWholeDescription) {
  write("t4099", kT4099);
  int found = 0;
  vp::UTDLOD(4099, 1, found);
  ASSERT_EQ(found, 1);
  const vp::TerminalDescription& d = vp::utdcmn;
  EXPECT_EQ(d.own_model, 4099);
  EXPECT_EQ(d.emulated_model, 4014);
  EXPECT_EQ(d.emulated_variant, 2);
  EXPECT_EQ(d.no_delays, 0);
  EXPECT_FLOAT_EQ(d.size_factor, 1.5f);
  EXPECT_EQ(d.open, (Bytes{0, 7, 0}));
  EXPECT_EQ(d.close, (Bytes{7, 0}));
  EXPECT_EQ(d.erase_colour, (Bytes{27, 97}));
  ASSERT_EQ(d.colours.size(), 3u);
  EXPECT_EQ(d.colours[1], (Bytes{27, 96, 7}));  // a read continues on the next line
  EXPECT_EQ(d.colours[2], (Bytes{5}));
  // Every unit is closed again.
  for (int u = 1; u <= 16; ++u) {
    std::array<std::int32_t, 12> v{};
    vp::HFENQ(u, v);
    EXPECT_EQ(v[0], 0) << u;
  }
}

TEST_F(TableTerminal, RefusedDescriptions) {
  struct Case {
    const char* why;
    std::string text;
  };
  std::string long_open = "4099\n4014 2\nF\n1.0\n51";
  for (int k = 0; k < 51; ++k) long_open += " 1";
  std::string long_colour = "4099\n4014 2\nF\n1.0\n0\n0\n0\n0\n0\n0\n0\n0\n1\n13 1 2 3 4 5 6 7 8 9 10 11 12 13\n";
  const Case cases[] = {
      {"short", "4099\n4014 2\nF\n1.0\n3 0 7\n"},
      {"not a number", "4099\n4014 x\n"},
      {"sequence over its room", long_open + "\n"},
      {"after-text over its room", "4099\n4014 2\nF\n1.0\n0\n0\n0\n0\n11 1 1 1 1 1 1 1 1 1 1 1\n"},
      {"colour over its room", long_colour},
      {"negative count", "4099\n4014 2\nF\n1.0\n-1\n"},
      {"empty", ""},
  };
  for (const Case& c : cases) {
    write("t4099", c.text);
    int found = 1;
    vp::UTDLOD(4099, 1, found);
    EXPECT_EQ(found, 0) << c.why;
    std::array<std::int32_t, 12> v{};
    vp::HFENQ(16, v);
    EXPECT_EQ(v[0], 0) << c.why;
  }
  int found = 1;
  vp::UTDLOD(4098, 1, found);  // no file
  EXPECT_EQ(found, 0);
}

TEST_F(TableTerminal, NoFreeUnit) {
  for (int u = 1; u <= 16; ++u) {
    vp::UIOOPN(u, "U" + std::to_string(u), 2, 0, 0);
    ASSERT_EQ(vp::IERRNM(1), 0) << u;
  }
  int found = 1;
  vp::UTDLOD(4099, 1, found);
  EXPECT_EQ(found, 0);
  EXPECT_EQ(vp::IERRNM(1), (616 - 320) * 100 + 50 + 21);  // 616/21
  for (int u = 1; u <= 16; ++u) vp::UIOCLS(u, 1);
}

TEST_F(TableTerminal, AnOverLongSequenceLeavesModelZero) {
  std::string text = "4099\n4014 2\nF\n1.0\n60";
  for (int k = 0; k < 60; ++k) text += " 1";
  write("t4099", text + "\n");
  int model = 4099;
  vp::NEWDEV(model, 1);
  EXPECT_EQ(vp::IERRNM(1), 15721);
  EXPECT_EQ(model, 0);
  EXPECT_EQ(vp::iglsta.device_switch, 0);
}

TEST_F(TableTerminal, SequencesAroundTheEmulatedTerminal) {
  write("t4099", kT4099);
  vp::iglsta.terminal_rate = 0;
  int model = 4099;
  vp::NEWDEV(model, 1);
  ASSERT_EQ(vp::iglsta.device_switch, 101);
  EXPECT_EQ(vp::IERRNM(1), 0);
  // The 4014's own sizes, with the physical size scaled.
  EXPECT_FLOAT_EQ(vp::iglsta.device_resolution, 3120.0f);
  EXPECT_FLOAT_EQ(vp::iglsta.device_cm, 27.67f * 1.5f);
  EXPECT_EQ(vp::iglsta.device_number, 4099);
  EXPECT_EQ(vp::iglsta.device_qualifier, 1);
  Bytes b = take();
  ASSERT_GE(b.size(), 4u);
  EXPECT_EQ(Bytes(b.begin(), b.begin() + 4), (Bytes{0, 7, 0, 24}));  // open, graphics on
  const double p1[2] = {10, 10}, p2[2] = {20, 10};
  vp::DDGRPH(1, 2, p1);
  vp::DDGRPH(2, 2, p2);
  b = take();
  EXPECT_EQ(std::count(b.begin(), b.end(), 29), 1);  // one dark vector
  // A colour change: the sequence of its index; index 5 wraps to colour 2.
  vp::Colour c{};
  int st = 0;
  vp::HDWCLR(5, c, st);
  const double w[3] = {static_cast<double>(c[0]), static_cast<double>(c[1]), static_cast<double>(c[2])};
  vp::DDGRPH(7, 3, w);
  EXPECT_EQ(vp::IERRNM(1), 27011);  // the 4014 itself refuses a colour
  EXPECT_TRUE(contains(take(), {27, 96, 7}));
  EXPECT_EQ(vp::iglsta.device_qualifier, 1);
  // A colour re-send in erase mode sends the erase colour.
  vp::iglsta.erase_mode = 1;
  vp::DDGRPH(3, 0, {});
  EXPECT_TRUE(contains(take(), {27, 97}));
  vp::iglsta.erase_mode = 0;
  vp::HDWCLR(1, vp::iglsta.line_colour, st);
  vp::DDGRPH(3, 0, {});
  vp::IERRNM(1);
  b = take();
  ASSERT_GE(b.size(), 5u);
  // The 4014's line style, the colour prefix, then colour 1.
  EXPECT_EQ(Bytes(b.end() - 5, b.end()), (Bytes{27, 96, 0, 27, 96}));
  // Index 0 wraps to the last colour.
  vp::HDWCLR(0, vp::iglsta.line_colour, st);
  vp::DDGRPH(3, 0, {});
  EXPECT_TRUE(contains(take(), {0, 5}));
  // Leaving vector mode with output pending sends before-text; from then on
  // the after-text prefix starts every new buffer.
  vp::DDGRPH(2, 2, p1);
  vp::DDCNTL(9, 0, {});
  b = take();
  ASSERT_FALSE(b.empty());
  EXPECT_EQ(b.back(), 28);
  EXPECT_EQ(vp::iglsta.output_enabled, 0);
  vp::DDGRPH(2, 2, p2);
  b = take();
  ASSERT_FALSE(b.empty());
  EXPECT_EQ(b[0], 26);
  // Close: graphics off, then the close sequence last.
  vp::DDCNTL(15, 0, {});
  b = take();
  ASSERT_GE(b.size(), 3u);
  EXPECT_EQ(Bytes(b.end() - 3, b.end()), (Bytes{25, 7, 0}));
}

// A send with only the re-sent address in the buffer sends nothing, and
// the terminal is left as itself like after every other call.
TEST_F(TableTerminal, ASendWithNothingToSendStillLeavesTheTerminalAsItself) {
  write("t4099", kT4099);
  vp::iglsta.terminal_rate = 0;
  int model = 4099;
  vp::NEWDEV(model, 1);
  ASSERT_EQ(vp::iglsta.device_switch, 101);
  take();
  vp::tekfields.restore_after_send = 1;
  vp::iglsta.device_number = 4014;
  vp::iglsta.device_qualifier = 5;
  vp::UTDSND();
  EXPECT_TRUE(sent.empty());
  EXPECT_EQ(vp::iglsta.device_number, 4099);
  EXPECT_EQ(vp::iglsta.device_qualifier, 1);
  vp::tekfields.restore_after_send = 0;
}

TEST_F(TableTerminal, TextColoursAndRawCharacters) {
  write("t4099", kT4099);
  vp::iglsta.terminal_rate = 0;
  int model = 4099;
  vp::NEWDEV(model, 101);  // a variant of 100 or more: no graphics sequences
  ASSERT_EQ(vp::iglsta.device_switch, 101);
  Bytes b = take();
  ASSERT_GE(b.size(), 3u);
  EXPECT_EQ(Bytes(b.begin(), b.begin() + 3), (Bytes{0, 7, 0}));
  EXPECT_FALSE(contains(b, {24}));
  vp::Colour two{};
  int st = 0;
  vp::HDWCLR(2, two, st);
  vp::HDWCLR(1, vp::iglsta.line_colour, st);
  const std::int32_t text[2] = {'A', 'B'};
  vp::iglsta.text_colour = vp::iglsta.line_colour;
  vp::DDOUT(1, 2, text, {});
  b = take();
  EXPECT_FALSE(contains(b, {27, 96, 7}));
  vp::iglsta.text_colour = two;
  vp::DDOUT(1, 2, text, {});
  b = take();
  const Bytes colour_two{27, 96, 7};
  const auto at = std::search(b.begin(), b.end(), colour_two.begin(), colour_two.end());
  ASSERT_NE(at, b.end());
  EXPECT_TRUE(contains(Bytes(at, b.end()), {'A', 'B', 27, 96}));  // text, then the line colour again
  // Raw characters between before-text and after-text; the pen goes back.
  vp::iglsta.positions[0] = 30;
  vp::iglsta.positions[2] = 40;
  vp::DDOUT(2, 2, text, {});
  b = take();
  EXPECT_TRUE(contains(b, {28, 'A', 'B'}));
  EXPECT_EQ(vp::iglsta.positions[0], 30);
  EXPECT_EQ(vp::iglsta.positions[2], 40);
  EXPECT_EQ(vp::wsfields.pen_moved, 1);
  vp::DDCNTL(15, 0, {});
  b = take();
  ASSERT_GE(b.size(), 2u);
  EXPECT_EQ(Bytes(b.end() - 2, b.end()), (Bytes{7, 0}));
}

}  // namespace
