// Every program of the system, started as it starts, lists the entries of
// its hook and callback tables (VOK_LIST_HOOKS=1): the base and feature call
// tables, the window system's callbacks and its widgets' bridge, the
// graphics kernel's, the image library's, map composition's and the
// selection library's installed routines. None may be left at its stand-in
// or empty but the few that are empty by design.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "testkit/programs.hpp"
#include "testkit/run_program.hpp"
#include "testkit/temp_dir.hpp"

namespace {

// The entries empty in every program: the editing hooks of an interactive
// editor this system does not have, and the canvases' default redraw
// routine, which does nothing.
const std::set<std::string> kEmptyByDesign = {"window EDTCUR", "window EDTHK1", "window EDTHK3", "window EDTHK4",
                                              "window REDRAW"};
// Map composition's layer under the graphics kernel (its page and map
// queries) and its routines behind the window system's canvas calls are
// put in place by map composition itself when a program starts its records
// or makes a canvas (the display workstation's test holds that); until then
// the kernel and the window system draw on their own.
const std::set<std::string> kMapCompositionsOwn = {
    "kernel map-composition", "window CANCLR", "window IGLRESIZE", "window CMAP",   "window set_color_device",
    "window CANGZM",          "window CANGUI", "window CANPN2",    "window CANZM2", "window GTOBND",
    "window CANS12",          "window CANSP2", "window CANINF",    "window VALCAN", "window CANKUR",
    "window CANDRW",          "window GETMAPE"};
// The saved display record's size and colours are the frame's, which a
// program started through its entry hands the graphics kernel, and so is
// the inter-application link of a program with the macro language; the
// developer tool starts the kernel in each command instead, and the link in
// its "zep run" alone.
const std::set<std::string> kFramesOwn = {"kernel display-size", "kernel display-colours", "window PollIacReply",
                                          "window IacPollActive", "window CheckIacPort"};
// The macro language's menus, its inter-application link, the command
// line's point services behind its point directives and the host's hooks
// of its program variables, which a program without the macro language
// does not have.
const std::set<std::string> kMacroLanguageOnly = {
    "window PollIacReply", "window IacPollActive", "window CheckIacPort",
    "widgets pdHeaderGet", "widgets pdChoiceGet",  "widgets npHeaderGet",
    "widgets npChoiceGet", "macro point-services", "macro program-variables"};

struct Listing {
  std::map<std::string, std::string> state;  // "TABLE ENTRY" -> state
  std::set<int> base, feature;               // the filled slots
  bool whole = false;                        // the end line was there
};

Listing listing_of(const std::string& err) {
  Listing l;
  std::istringstream in(err);
  bool inside = false;
  for (std::string line; std::getline(in, line);) {
    if (line == "hooks" || line.rfind("hooks of ", 0) == 0) {
      inside = true;
      continue;
    }
    if (!inside) continue;
    if (line == "end of hooks") {
      l.whole = true;
      break;
    }
    std::istringstream words(line);
    std::string table, entry, state;
    if (!(words >> table >> entry >> state)) continue;
    if (table == "base") l.base.insert(std::stoi(entry));
    else if (table == "feature") l.feature.insert(std::stoi(entry));
    else l.state[table + " " + entry] = state;
  }
  return l;
}

struct Program {
  const char* name;
  std::vector<std::string> args;
  bool through_frame;   // started through the frame's entry, which fills the call tables
  bool macro_language;  // with the macro language
};

}  // namespace

TEST(JoinedHooks, EveryProgramLeavesNoEntryAtItsStandIn) {
  const Program programs[] = {
      {"plexmor", {}, true, true},       {"quandril", {}, true, false},    {"build", {}, true, true},
      {"arf", {}, true, true},           {"renode", {}, true, true},       {"pntprf", {}, true, true},
      {"buildtat", {}, true, true},      {"regionerrors", {}, true, true}, {"vokdbchild", {}, true, true},
      {"vokdev", {"help"}, false, true},
  };
  for (const Program& p : programs) {
    SCOPED_TRACE(p.name);
    testkit::TempDir dir("joined-hooks-");
    std::vector<std::string> argv{testkit::built(p.name)};
    argv.insert(argv.end(), p.args.begin(), p.args.end());
    const testkit::Outcome r = testkit::run_program_within(argv, dir, 60, {"VOK_LIST_HOOKS=1"});
    ASSERT_TRUE(r.started) << argv[0];
    EXPECT_EQ(r.signal, 0) << r.err;
    const Listing l = listing_of(r.err);
    ASSERT_TRUE(l.whole) << "no whole listing\n" << r.err;
    // Each kind of table is there.
    for (const char* table :
         {"window ", "widgets ", "kernel ", "images ", "symbols ", "map ", "selection ", "digitizer ", "macro "}) {
      bool seen = false;
      for (const auto& [entry, state] : l.state) seen = seen || entry.rfind(table, 0) == 0;
      EXPECT_TRUE(seen) << "no entry of " << table;
    }
    for (const auto& [entry, state] : l.state) {
      if (kEmptyByDesign.count(entry) != 0 || kMapCompositionsOwn.count(entry) != 0 ||
          (!p.macro_language && kMacroLanguageOnly.count(entry) != 0) ||
          (!p.through_frame && kFramesOwn.count(entry) != 0))
        continue;
      EXPECT_EQ(state, "joined") << entry;
    }
    for (const std::string& entry : kEmptyByDesign) EXPECT_EQ(l.state.count(entry), 1u) << entry << " not listed";
    for (const char* entry : {"macro point-services", "macro program-variables"})
      EXPECT_EQ(l.state.count(entry), 1u) << entry << " not listed";
    if (!p.through_frame) continue;
    // The call tables: the exit handler, the window pump, the database
    // client's callback check and the command-line copier in the base
    // table, the macro language's slots beside them in a program that has
    // it; the program's own routines and the database client's in the
    // feature table.
    for (int slot : {65, 66, 78, 79}) EXPECT_TRUE(l.base.count(slot)) << "base slot " << slot;
    for (int slot = 1; slot <= 64; ++slot) EXPECT_TRUE(l.feature.count(slot)) << "feature slot " << slot;
    EXPECT_EQ(l.base.count(75) != 0, p.macro_language) << "the macro language's keystroke slot";
  }
}
