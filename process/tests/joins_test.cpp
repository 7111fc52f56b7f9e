// What every program's start-up leaves in the call tables and the hooks
// between the subsystems it links, for a program with the macro language
// (PLEXMOR, the scripted child) and one without (QUANDRIL): the routines the
// base and feature libraries call back, the window system's pump and last
// key, the outline text engine, the map libraries, the forms' symbol
// windows and the graphics device of the menus. Each start-up runs in a
// child process of its own, on tables as empty as a program's.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "driver/canvas.hpp"
#include "mapcomp/mapcomp.hpp"
#include "process/joins.hpp"
#include "process/startup.hpp"
#include "selsys/map_libraries.hpp"
#include "test_support.hpp"
#include "vmbase/calltable.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/zepentry.hpp"
#include "vplib/kernel.hpp"
#include "voklib/digitizer.hpp"
#include "vplib/workstations.hpp"
#include "widgets/bridge.hpp"
#include "win32/user.hpp"
#include "vmfix/vmfix.hpp"
#include "vplib/layers/manager.hpp"
#include "zep/choosers.hpp"
#include "zep/host_graphics.hpp"
#include "zep/reader.hpp"
#include "zep/records.hpp"
#include "zep/registration.hpp"
#include "zep/symbols.hpp"

namespace {

using vok::StartUp;
using vok::testing::TempDir;

std::set<int> filled(const vm::CallTable& t) {
  std::set<int> out;
  for (int s = 0; s <= vm::CallTable::kSlots; ++s)
    if (t.filled(s)) out.insert(s);
  return out;
}

std::set<int> range(int a, int b) {
  std::set<int> s;
  for (int k = a; k <= b; ++k) s.insert(k);
  return s;
}

// What a start-up of KIND leaves, one "name value" a line.
std::string after_start_up(StartUp kind) {
  vm::BASE_Call().clear_all();
  vm::FEAT_Call().clear_all();
  wsys::bridge() = wsys::DefaultWidgetBridge();
  zep::set_graphics_device_query(nullptr);
  // The hooks that an earlier test's start-up with the macro language left.
  zep::set_fault_hooks({});
  zep::set_progvar_hooks({});
  vok::set_position_feedback({});
  vok::set_digitizer_canvas({});
  vok::link_subsystems();
  vok::AENTER(kind);
  std::ostringstream out;
  for (const auto& [name, table] : {std::pair{"base", &vm::BASE_Call()}, std::pair{"feature", &vm::FEAT_Call()}}) {
    out << name;
    for (int s : filled(*table)) out << ' ' << s;
    out << '\n';
  }
  vm::BASE_Call().clear(vm::kExitSlot);  // no status file for the test
  // A map library set by its directory: its layers are references.
  if (const char* lib = std::getenv("JOINS_LIBRARY")) {
    out << "library " << sel::liballC(lib) << ' ' << sel::libkindC("LIB1.ROADS") << '\n';
    sel::LIBFIN();
  }
  out << "position-feedback " << (vok::position_feedback().start ? 1 : 0) << '\n';
  out << "symbol-windows " << (wsys::bridge().sywopn != wsys::DefaultWidgetBridge().sywopn ? 1 : 0) << '\n';
  // A font of the font index is a font of the kernel only through the
  // outline text engine.
  int font = 77;
  vp::FNTGET(font, 0);
  out << "font " << font << '\n';
  // The graphics device on the window display: the menus see it, and the
  // base library's pump and last key are the window system's.
  mc::PGEINI();
  int model = 9999;
  vp::NEWDEV(model, 1);
  out << "device " << zep::graphics_device() << '\n';
  win32::HWND canvas = wsys::canvas_options().current;
  win32::PostMessage(canvas, win32::WM_CHAR, '4', 0);
  if (auto* pump = vm::BASE_Call().get<vm::VoidFn>(vm::kPumpSlot)) pump();
  vm::IntFn* key = vm::BASE_Call().get<vm::IntFn>(vm::kKeystrokeSlot);
  out << "key " << (key ? key() : -1) << '\n';
  // The point directives' faults reach the command line's point services
  // (no last point 9999, nothing to read or push 9997), and the symbol code
  // the host's hooks of program variables (none).
  const zep::FaultHooks& points = zep::fault_hooks();
  if (points.locate && points.push && points.clear && points.last && points.graphics_input && points.digitizer) {
    double x = 0, y = 0;
    int key_read = 0, read = 0, pushed = 0, last = 0;
    points.locate(2, -11, x, y, key_read, read);
    points.push(1.0, 2.0, 3, pushed);
    points.clear();
    points.last(x, y, last);
    out << "points " << read << ' ' << pushed << ' ' << last << ' ' << points.graphics_input() << ' '
        << points.digitizer() << '\n';
  }
  const zep::ProgvarHooks& variables = zep::progvar_hooks();
  if (variables.find && variables.value) {
    std::string value = "x";
    out << "program-variables " << variables.find(":ANY") << ' ' << variables.value(":ANY", value) << " '" << value
        << "'\n";
  }
  vok::leave_subsystems();
  return out.str();
}

// Runs the start-up in a child and gives what it reported.
std::string in_child(StartUp kind) {
  int pipe_fds[2];
  if (::pipe(pipe_fds) != 0) return "no pipe";
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(pipe_fds[0]);
    const std::string report = after_start_up(kind);
    const ssize_t n = ::write(pipe_fds[1], report.data(), report.size());
    ::_exit(n == static_cast<ssize_t>(report.size()) ? 0 : 1);
  }
  ::close(pipe_fds[1]);
  std::string report;
  char buf[4096];
  for (ssize_t n; (n = ::read(pipe_fds[0], buf, sizeof buf)) > 0;) report.append(buf, static_cast<std::size_t>(n));
  ::close(pipe_fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) report += "child failed\n";
  return report;
}

std::set<int> slots_of(const std::string& report, const std::string& table) {
  std::istringstream in(report);
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::string name;
    words >> name;
    if (name != table) continue;
    std::set<int> s;
    for (int v; words >> v;) s.insert(v);
    return s;
  }
  return {};
}

bool has(const std::string& report, const std::string& line) { return report.find(line + "\n") != std::string::npos; }

TEST(Joins, EveryProgramFillsItsSlotsAndJoinsItsSubsystems) {
  if (!std::filesystem::exists("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"))
    GTEST_SKIP() << "fonts-dejavu-core is not installed (the font index's font 77)";
  TempDir tmp;
  vmfix::TempWorkspace libs(
      "workspace lib1\n"
      "coverage lib1/index precision=single\n  bnd 0 0 1 1\n  table pat\n    item ROADS C 1 1 -1\n"
      "    item LOCATION C 128 128 -1\n    rec ROADS=\"P\" LOCATION=\"outside\"\n    rec ROADS=\"P\" LOCATION=\"t01\"\n"
      "table lib1!LAYERS\n  item NAME C 16 16 -1\n  item COVERAGE C 32 32 -1\n  rec NAME=\"ROADS\" COVERAGE=\"roads\"\n"
      "coverage lib1/roads precision=single\n  label 1 poly=0 : 1 1 0 0 0 0\n  table pat\n");
  ASSERT_TRUE(libs.ok()) << libs.error();
  ::setenv("JOINS_LIBRARY", (libs / "lib1").c_str(), 1);
  // The slots the start-up fills: the exit handler, the window pump, the
  // database client's callback check and the command-line copier in the
  // base table; the program's own routines and the database client's in
  // the feature table.
  std::set<int> base{65, 66, 78, 79};
  const std::set<int> feature = range(1, 64);
  std::set<int> macro = range(16, 62);
  for (int s : {64, 66, 73, 74, 75, 77}) macro.insert(s);
  struct Case {
    StartUp kind;
    bool macro_language;
  } cases[] = {{StartUp::kWithMacroLanguage, true}, {StartUp::kWithoutMacroLanguage, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.macro_language ? "with the macro language" : "without the macro language");
    const std::string report = in_child(c.kind);
    const std::set<int> got_base = slots_of(report, "base"), got_feature = slots_of(report, "feature");
    std::set<int> want_base = base;
    if (c.macro_language) want_base.insert(macro.begin(), macro.end());
    for (int s : want_base) EXPECT_TRUE(got_base.count(s)) << "base slot " << s << " is empty\n" << report;
    for (int s : feature) EXPECT_TRUE(got_feature.count(s)) << "feature slot " << s << " is empty\n" << report;
    // Without the macro language no macro-language slot is filled.
    if (!c.macro_language) {
      EXPECT_FALSE(got_base.count(75)) << report;
    }
    EXPECT_TRUE(has(report, "library 0 1")) << report;
    EXPECT_TRUE(has(report, "symbol-windows 1")) << report;
    EXPECT_TRUE(has(report, "position-feedback 1")) << report;
    EXPECT_TRUE(has(report, "font 77")) << report;
    EXPECT_TRUE(has(report, c.macro_language ? "device 9999" : "device 0")) << report;
    // Key 4 pressed on the canvas: its code + 48, through the pump.
    EXPECT_TRUE(has(report, c.macro_language ? "key 52" : "key -1")) << report;
    EXPECT_EQ(has(report, "points 9997 9997 9999 99 0"), c.macro_language) << report;
    EXPECT_EQ(has(report, "program-variables 0 0 ''"), c.macro_language) << report;
    EXPECT_FALSE(has(report, "child failed")) << report;
  }
  ::unsetenv("JOINS_LIBRARY");
}

// The layer choosers of the macro language list the layer manager's layers
// and a layer's columns; the class filter takes only the layers of a class.
TEST(Joins, LayerChoosersListTheLayerManagersLayers) {
  TempDir tmp;
  vmfix::TempWorkspace ws(
      "workspace ws\n"
      "coverage ws/roads\n  label 1 poly=0 : 1 1\n  table pat\n    item CODE I 4 4 -1\n    rec CODE=0\n"
      "coverage ws/parcels\n  label 1 poly=0 : 1 1\n  arc 1 from=1 to=2 left=0 right=0 : 0 0, 1 1\n"
      "  pal box=0,0,1,1 : 1 1 0\n  table pat\n    item OWNER C 8 8 -1\n    rec OWNER=\"a\"\n");
  ASSERT_TRUE(ws.ok()) << ws.error();
  vok::testing::start_macro_program();
  zep::zepcmn.m.w.termset = 1;  // the scripted popup stands for the screen
  vp::lyr_init();
  ASSERT_EQ(vp::lyr_create("roads", 4, ws / "ws/roads", "", "POINT"), 0);
  ASSERT_EQ(vp::lyr_create("parcels", 4, ws / "ws/parcels", "", "POLYGON"), 0);
  auto chooser = [](const std::string& line, const std::string& pick) {
    zep::set_popup_script({pick});
    testing::internal::CaptureStdout();
    std::string out;
    EXPECT_TRUE(zep::text_expand(line, out)) << line;
    const std::string shown = testing::internal::GetCapturedStdout();
    zep::clear_popup_script();
    return shown + "=" + out;
  };
  EXPECT_EQ(chooser("[GETDEFLAYERS]", "2"), "popup: roads,parcels\n=parcels");
  EXPECT_EQ(chooser("[GETDEFLAYERS -POINT]", "1"), "popup: roads\n=roads");
  const std::string columns = chooser("[GETLAYERCOLS roads]", "c");
  EXPECT_NE(columns.find("CODE"), std::string::npos) << columns;
  EXPECT_EQ(columns.find("OWNER"), std::string::npos) << columns;
  EXPECT_EQ(chooser("[GETLAYERCOLS nosuchlayer]", "c"), "popup: Nothing to select\n=' '");
  vp::lyr_term();
  vok::leave_subsystems();
}

// [EXISTS name -DEFLAYER] asks the layer manager: true for a layer it
// defines, in any case of its name, false for any other name and once the
// layer is deleted.
TEST(Joins, ExistsOfADefinedLayerAsksTheLayerManager) {
  vmfix::TempWorkspace ws("workspace ws\ncoverage ws/roads\n  label 1 poly=0 : 1 1\n");
  ASSERT_TRUE(ws.ok()) << ws.error();
  vok::testing::start_macro_program();
  vp::lyr_init();
  ASSERT_EQ(vp::lyr_create("roads", 4, ws / "ws/roads", "", "POINT"), 0);
  auto exists = [](const std::string& name) {
    std::string out;
    EXPECT_TRUE(zep::text_expand("[EXISTS " + name + " -DEFLAYER]", out)) << name;
    return out;
  };
  const struct {
    const char* name;
    const char* answer;
  } cases[] = {{"roads", ".TRUE."}, {"ROADS", ".TRUE."}, {"rivers", ".FALSE."}};
  for (const auto& c : cases) EXPECT_EQ(exists(c.name), c.answer) << c.name;
  ASSERT_EQ(vp::lyr_delete("roads"), 0);
  EXPECT_EQ(exists("roads"), ".FALSE.");
  vp::lyr_term();
  vok::leave_subsystems();
}

}  // namespace
