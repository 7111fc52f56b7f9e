/*
 * Checks the commands that select and control a device by running them against the global vp state
 * and comparing the results. Requests that reach the test device show up as text in the fixture's
 * lines, while rejected ones are recognised by the number IERRNM returns. Because iglsta,
 * tekfields and the escape entry are shared globals, tests reset or restore the parts they change.
 * Tests that expect output open the device first, and clear lines when earlier requests would get
 * in the way.
 */
#include <utility>

#include "kernel_fixture.hpp"
#include "vplib/tektronix.hpp"
#include "vmbase/msg.hpp"
#include "vplib/workstations.hpp"

namespace {
// Raises the error and reads its number back, so that expectations need not repeat how the two
// arguments are combined. Restoring error_number keeps a pending error intact whichever side of
// EXPECT_EQ is evaluated first.
int error_code(int f, int e) {
  const int saved = vp::iglsta.error_number;
  vp::IGLERR(f, e);
  const int n = vp::IERRNM(1);
  vp::iglsta.error_number = saved;
  return n;
}
}  // namespace

class DeviceCommands : public KernelTest {};

TEST_F(DeviceCommands, NewdevSelectsByModelAndVariant) {
  struct Case {
    int model, variant;
    // NEWDEV may store another model than it was given, as 4324 becomes 4224. In the 1039 row
    // variant 105 yields switch 102 and qualifier 105 - 100 = 5.
    int stored_model, sw, qualifier, error;
  } cases[] = {
      {4324, 2, 4224, 0, 1, 22346},                                // a terminal without a driver: dropped on open
      {1042, 1, 1042, 108, 1, 0},                                  // the second 1042 entry is never found
      {1040, 1, 1040, 106, 1, 0},   {1039, 105, 1039, 102, 5, 0},  // 100 added to the variant
      {9999, 0, 9999, 100, 0, 0},   {4014, 2, 4014, 2, 2, 0},
  };
  for (const Case& c : cases) {
    vp::iglsta = vp::IglSta{};
    // A variable is needed because NEWDEV writes the stored model back through its argument.
    int model = c.model;
    vp::NEWDEV(model, c.variant);
    EXPECT_EQ(model, c.stored_model) << c.model;
    EXPECT_EQ(vp::iglsta.device_switch, c.sw) << c.model;
    if (c.sw != 0) {
      EXPECT_EQ(vp::iglsta.device_qualifier, c.qualifier) << c.model;
    }
    EXPECT_EQ(vp::IERRNM(1), c.error) << c.model;
  }
  // The byte buffer's usable length: its length, less one byte while the
  // graph mode is continued.
  for (const int continued : {0, 1}) {
    vp::iglsta = vp::IglSta{};
    vp::iglsta.terminal_buffer = 132;
    vp::tekfields.restore_after_send = continued;
    // A value that neither pass expects, so the check proves that NEWDEV recalculated it: 132 in
    // the first pass and 131 in the second.
    vp::tekfields.usable = 7;
    int none = 0;
    vp::NEWDEV(none, 1);
    EXPECT_EQ(vp::tekfields.usable, 132 - continued);
  }
  // Clears the continued flag left by the last pass before anything else runs.
  vp::tekfields = vp::TerminalFields{};
  // An unknown model becomes device 0, model 0 and variant 1.
  int model = 1234;
  // Variant 3 is passed on purpose: the qualifier of 1 below then comes from the fallback and not
  // from the argument.
  vp::NEWDEV(model, 3);
  EXPECT_EQ(model, 0);
  EXPECT_EQ(vp::iglsta.device_switch, 0);
  EXPECT_EQ(vp::iglsta.device_qualifier, 1);
  EXPECT_EQ(vp::IERRNM(1), error_code(157, 21));
}

TEST_F(DeviceCommands, DetectionDeviceNoticesADraw) {
  int model = 1042;
  vp::NEWDEV(model, 1);
  gdu_world();
  // Reset after the set-up calls, so that only the MOVE and DRAW below can decide the answer.
  vp::PICMCH(0);
  vp::MOVE(10, 10);
  EXPECT_EQ(vp::VALPIC(7), 0);
  vp::DRAW(20, 20);
  EXPECT_EQ(vp::VALPIC(7), 1);
}

TEST_F(DeviceCommands, PictureQueriesAnswerEveryCodeAndEndTheRunOutsideThem) {
  vp::PICMCH(1);
  const std::pair<int, float> cases[] = {{1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 999}, {7, 1}, {8, 0}};
  for (const auto& [code, want] : cases) EXPECT_EQ(vp::VALPIC(code), want) << code;
  vp::PICMCH(0);
  EXPECT_EQ(vp::VALPIC(7), 0.0f);
  // Turns the end of the process into a ProcessExit exception while it is in scope, which lets one
  // test try several bad codes.
  vm::base::testing::ExitTrap trap;
  for (const int code : {0, 9, -1}) EXPECT_THROW(vp::VALPIC(code), vm::base::ProcessExit) << code;
}

TEST_F(DeviceCommands, NewdevClosesTheOpenDevice) {
  open();
  int model = 1040;
  vp::NEWDEV(model, 1);
  ASSERT_FALSE(lines.empty());
  // Code 15 must be the first thing the old device sees; what follows it is left open.
  EXPECT_EQ(lines.front(), "DEV C 15 0");
}

TEST_F(DeviceCommands, ChgfilTakesALetterThenLettersAndDigits) {
  struct Case {
    // -1 takes the whole string and a positive count takes that many letters. Names are put in
    // upper case, cut to six and padded with blanks.
    int n;
    const char* name;
    bool ok;
    std::array<int, 6> codes;
  } cases[] = {{-1, "plot1", true, {'P', 'L', 'O', 'T', '1', ' '}},
               {3, "ABCDEF", true, {'A', 'B', 'C', ' ', ' ', ' '}},
               {-1, "LONGNAME", true, {'L', 'O', 'N', 'G', 'N', 'A'}},
               {-1, "1ABC", false, {}},
               {-1, "A B", false, {}},
               {-1, "", false, {}},
               {-2, "ABC", false, {}}};
  for (const Case& c : cases) {
    // The X shows that a rejected name leaves the stored one untouched.
    vp::iglsta.device_name = {'X', ' ', ' ', ' ', ' ', ' '};
    vp::CHGFIL(c.n, c.name);
    const int err = vp::IERRNM(1);
    if (c.ok) {
      EXPECT_EQ(err, 0) << c.name;
      EXPECT_EQ(vp::iglsta.device_name, c.codes) << c.name;
    } else {
      // A count below -1 and a badly formed name report the same function but different error
      // codes.
      EXPECT_EQ(err, error_code(608, c.n < -1 ? 1 : 11)) << c.name;
      EXPECT_EQ(vp::iglsta.device_name[0], 'X') << c.name;
    }
  }
}

TEST_F(DeviceCommands, TilesAreSentUpToTheJournalLimit) {
  open();
  std::vector<std::int32_t> bitmap(2049, 0x01020304);
  vp::TILDLD(3, 8, 8, 2049, bitmap);
  EXPECT_EQ(vp::IERRNM(1), error_code(919, 1));
  EXPECT_TRUE(lines.empty());
  vp::TILDLD(3, 8, 8, 2, bitmap);
  ASSERT_EQ(lines.size(), 1u);
  // The count of 6 is four leading values plus two bitmap words, and 16909060 is 0x01020304 in
  // decimal.
  EXPECT_EQ(lines[0], "DEV G 56 6 3 8 8 2 16909060 16909060");
}

TEST_F(DeviceCommands, ControlsReachTheDevice) {
  open();
  vp::BELL();
  vp::HDCOPY();
  vp::HOME();
  vp::BKGCLR(4);
  vp::CLRMAP(2, {7, 0, 0});
  vp::BAUDRT(9600);
  // The rate is kept divided by ten. Neither BAUDRT call sends anything, so the list below has no
  // entry for them.
  EXPECT_EQ(vp::iglsta.terminal_rate, 960);
  vp::BAUDRT(-1);
  EXPECT_EQ(vp::IERRNM(1), error_code(154, 1));
  EXPECT_EQ(lines, (std::vector<std::string>{"DEV C 3 0", "DEV C 2 0", "DEV C 16 0", "DEV C 8 4", "DEV C 7 2 7 0 0"}));
}

TEST_F(DeviceCommands, ColourResetToOneSkipsErasing) {
  open();
  vp::iglsta.erase_mode = 1;
  vp::CLRNUL2();
  EXPECT_TRUE(lines.empty());
  vp::iglsta.erase_mode = 0;
  vp::CLRNUL2();
  EXPECT_EQ(lines, (std::vector<std::string>{"DEV G 7 3 65536 0 0"}));  // index 1 in the high half
  EXPECT_EQ(vp::iglsta.marker_colour, (vp::Colour{1 << 16, 0, 0}));
}

TEST_F(DeviceCommands, EmbeddedPictureWithoutDeviceSupportDrawsItsBoxAndDiagonals) {
  open();
  gdu_world();
  vp::LINCLR({5, 0, 0});
  lines.clear();
  vp::EPSSTR(0, 0, 1, {10, 10, 20, 30});
  std::vector<std::string> draws;
  // Keeps only draw requests and cuts the eight characters of the prefix, leaving the count and
  // the coordinates.
  for (const std::string& l : lines)
    if (l.rfind("DEV G 2 ", 0) == 0) draws.push_back(l.substr(8));
  // The first four draws close the box from (10, 10), the fifth is one diagonal, the sixth runs
  // back along the top edge and the seventh is the other diagonal.
  EXPECT_EQ(draws,
            (std::vector<std::string>{"2 10 30", "2 20 30", "2 20 10", "2 10 10", "2 20 30", "2 10 30", "2 20 10"}));
  EXPECT_EQ(vp::iglsta.line_colour, (vp::Colour{5, 0, 0}));
  lines.clear();
  const std::int32_t data[2] = {1, 2};
  vp::EPSDAT(2, data);
  vp::EPSEND();
  EXPECT_TRUE(lines.empty());
}

namespace {
// Kept at namespace scope because the escape entry is a plain function without a context argument.
std::vector<std::string> g_escapes;
void note_escape(int number, std::string_view text) {
  g_escapes.push_back(std::to_string(number) + " " + std::string(text));
}
}  // namespace

TEST_F(DeviceCommands, DeviceEscapesReachTheHardcopyEscapeEntry) {
  g_escapes.clear();
  // Saved and put back at the end so that other tests find the entry they had before.
  const vp::DeviceEscape kept = vp::device_escape();
  vp::DEVESC(10530, "edges");  // without an entry: journalled only
  vp::set_device_escape(&note_escape);
  vp::DEVESC(10530, "edges");
  vp::DEVESC(10304, "x");
  vp::set_device_escape(kept);
  EXPECT_EQ(g_escapes, (std::vector<std::string>{"10530 edges", "10304 x"}));
}
