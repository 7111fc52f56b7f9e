#include "voklib/access_levels.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library_fixture.hpp"
#include "vmbase/cliaids.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/unitfile.hpp"
#include "vmfix/vmfix.hpp"

namespace {

using vm::base::ProcessExit;
using vm::base::testing::ExitTrap;
using vm::base::testing::MessageCapture;
using voktest::Home;

std::string me() {
  char n[128];
  vm::CHRUSR(n);
  std::string s(vm::CFStr(n).trimmed());
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// A catalog naming the library ROADS, the library's access tables and its
// alternate IDs, and a master table of IDs beside the catalog.
constexpr const char* kLibrary = R"(
workspace maplibs
table maplibs!LIBRARIES
  item NAME C 32 32 -1
  item LOCATION C 128 128 -1
  rec NAME="ROADS" LOCATION="@LIB@"
table maplibs!LIBRARY.IDS
  item ID C 32 32 -1
  item LOGIN C 32 32 -1
  rec ID="GLOBAL" LOGIN="@ME@"
workspace lib
coverage lib/streets precision=single
  tic 1 0 0
workspace lib/access
table lib/access!LIBRARY.ACCESS
  item USER C 32 32 -1
  item TYPE C 16 16 -1
  rec USER="ALICE" TYPE="Administrator"
  rec USER="BOB" TYPE="manager"
  rec USER="$REST" TYPE="Look"
  rec USER="$REST" TYPE="Browse"
  rec USER="CAROL" TYPE="Bogus"
@MORE@
table lib/access!LAYER.ACCESS
  item USER C 32 32 -1
  item TYPE C 16 16 -1
  item LAYER C 32 32 -1
  rec USER="BOB" TYPE="Look" LAYER="Roads"
  rec USER="ALICE" TYPE="Weird" LAYER="ROADS"
  rec USER="$REST" TYPE="None" LAYER="SECRET"
  rec USER="DAVE" TYPE="Administrator" LAYER="ROADS"
table lib/access!LIBRARY.IDS
  item ID C 32 32 -1
  item LOGIN C 32 32 -1
  rec ID="SURVEY" LOGIN="@ME@"
  rec ID="SURVEY" LOGIN="OTHER"
  rec ID="CREW" LOGIN="OTHER"
)";

std::string replace(std::string s, const std::string& what, const std::string& with) {
  for (auto at = s.find(what); at != std::string::npos; at = s.find(what, at + with.size()))
    s.replace(at, what.size(), with);
  return s;
}

class Access : public ::testing::Test {
 protected:
  // `more` adds records to "library.access" after the five above.
  void build(const std::string& more = {}) {
    std::string err;
    std::string d = replace(replace(replace(kLibrary, "@LIB@", home / "lib"), "@ME@", me()), "@MORE@", more);
    ASSERT_TRUE(home.ok() && vmfix::build(d, home.path(), err)) << err;
    int st = 0;
    vok::LIBIDS("", "", "", 0, st);  // no alternate ID
  }
  std::string tables() const { return vmfix::dump(home.path() / "lib" / "access"); }
  Home home;
};

TEST_F(Access, LevelsOfLibrariesAndLayers) {
  build();
  const struct {
    const char* user;
    int kind;
    const char* layer;
    int level, status;
  } cases[] = {
      {"alice", 1, "", 5, 0},      {"ALICE", 2, "roads", 5, 0},  // an Administrator's layer records are not read
      {"BOB", 1, "", 4, 0},        {"BOB", 2, "ROADS", 1, 0},    // a layer record lowers the library level
      {"BOB", 2, "OTHER", 4, 0},   {"ERIN", 1, "", 2, 0},        // the last "$REST" record
      {"ERIN", 2, "SECRET", 0, 0}, {"CAROL", 1, "", 0, -4},
      {"DAVE", 2, "ROADS", 0, -4},  // Administrator is no layer level
  };
  for (const auto& c : cases) {
    MessageCapture cap;
    int level = -1, st = 1;
    vok::LACGET("ROADS", c.kind, vm::CFStr(std::string_view(c.layer)), vm::CFStr(std::string_view(c.user)), level, st);
    EXPECT_EQ(st, c.status) << c.user << " " << c.layer;
    if (st == 0) {
      EXPECT_EQ(level, c.level) << c.user << " " << c.layer;
    }
    if (st == -4) {
      EXPECT_TRUE(cap.contains("Bad access type")) << cap.text();
    }
  }
  int level = 0, st = 0;
  vok::LACGET(vm::CFStr(home / "lib"), 1, "", "BOB", level, st);  // a workspace path serves as the library
  EXPECT_EQ(st, 0);
  EXPECT_EQ(level, 4);
  MessageCapture cap;
  vok::LACGET("NOLIB", 1, "", "BOB", level, st);
  EXPECT_EQ(st, -2);
}

TEST_F(Access, GrantsRaiseButNeverLower) {
  build();
  MessageCapture cap;
  int st = 0, level = 0;
  vok::LACGRT("ROADS", 1, "", 2, "bob", st);
  EXPECT_EQ(st, -5);
  EXPECT_TRUE(cap.contains("User bob already has manager access; you must use REVOKE before granting lower access."))
      << cap.text();
  vok::LACGRT("ROADS", 2, "ROADS", 5, "BOB", st);
  EXPECT_EQ(st, -7);
  EXPECT_TRUE(cap.contains("You can not assign Administrator access to a layer, only to a library."));
  for (const auto& [kind, layer, lvl, user] : std::vector<std::tuple<int, std::string, int, std::string>>{
           {1, "", 3, "erin"}, {2, "Roads", 3, "BOB"}, {2, "Rivers", 2, "BOB"}}) {
    vok::LACGRT("ROADS", kind, vm::CFStr(layer), lvl, vm::CFStr(user), st);
    EXPECT_EQ(st, 0) << user << " " << layer;
    vok::LACGET("ROADS", kind, vm::CFStr(layer), vm::CFStr(user), level, st);
    EXPECT_EQ(level, lvl) << user << " " << layer;
  }
  vok::LACGRT("ROADS", 1, "", 5, "BOB", st);  // Manager to Administrator rewrites the record
  EXPECT_EQ(st, 0);
  vok::LACGET("ROADS", 2, "ROADS", "BOB", level, st);
  EXPECT_EQ(level, 5);
  vok::LACGRT("ROADS", 1, "", 3, "CAROL", st);
  EXPECT_EQ(st, -4);
}

TEST_F(Access, TheSoleAdministratorStays) {
  build(R"(  rec USER="ALICE" TYPE="Look")");  // a later record of the same user
  const std::string before = tables();
  MessageCapture cap;
  int st = 0;
  vok::LACRVK("ROADS", 1, "", "ALICE", st);
  EXPECT_EQ(st, -6);
  EXPECT_TRUE(cap.contains("You may not revoke access for the sole administrator."));
  EXPECT_EQ(tables(), before);
  vok::LACRVK("ROADS", 3, "", "ALICE", st);
  EXPECT_EQ(st, -6);
  EXPECT_EQ(tables(), before);
  vok::LACRVK("ROADS", 1, "", "NOBODY", st);
  EXPECT_EQ(st, -5);
}

TEST_F(Access, RevokingOneOfTwoAdministrators) {
  build(R"(  rec USER="ALICE" TYPE="Look"
  rec USER="FRANK" TYPE="ADMINISTRATOR")");
  int st = 0, level = 0;
  vok::LACRVK("ROADS", 1, "", "ALICE", st);
  EXPECT_EQ(st, 0);
  vok::LACGET("ROADS", 1, "", "ALICE", level, st);
  EXPECT_EQ(level, 2);  // both of her records went; "$REST" applies
  vok::LACRVK("ROADS", 1, "", "FRANK", st);
  EXPECT_EQ(st, -6);
  vok::LACRVK("ROADS", 2, "ROADS", "BOB", st);
  EXPECT_EQ(st, 0);
  vok::LACGET("ROADS", 2, "ROADS", "BOB", level, st);
  EXPECT_EQ(level, 4);
  vok::LACRVK("ROADS", 3, "", "BOB", st);
  EXPECT_EQ(st, 0);
  vok::LACGET("ROADS", 1, "", "BOB", level, st);
  EXPECT_EQ(level, 2);
}

TEST_F(Access, AlternateIds) {
  build();
  const std::string lib = home / "lib";
  MessageCapture cap;
  int st = 0;
  char id[32];
  vok::AIDGET(id);
  EXPECT_EQ(vm::CFStr(id).trimmed(), me());
  vok::LIBIDS(vm::CFStr(lib), "survey", "", 1, st);
  EXPECT_EQ(st, 0);
  vok::AIDGET(id);
  EXPECT_EQ(vm::CFStr(id).trimmed(), "SURVEY");
  EXPECT_EQ(vok::aid_record(), 1);
  vok::LIBIDS(vm::CFStr(lib), "GLOBAL", "", 1, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(vok::aid_record(), -1);  // found in the master table
  const struct {
    const char* id;
    const char* message;
  } misses[] = {{"CREW", "You are not a member of CREW."}, {"NOPE", "NOPE not found."}};
  for (const auto& m : misses) {
    cap.clear();
    vok::LIBIDS(vm::CFStr(lib), vm::CFStr(std::string_view(m.id)), "", 1, st);
    EXPECT_EQ(st, -2);
    EXPECT_TRUE(cap.contains(m.message)) << cap.text();
  }
  vok::AIDGET(id);
  EXPECT_EQ(vm::CFStr(id).trimmed(), "GLOBAL");  // a failure keeps the current ID
  // Another user's login does not open their IDs.
  vok::LIBIDS(vm::CFStr(lib), "CREW", "other", 0, st);
  EXPECT_EQ(st, -2);
  vok::LIBIDS(vm::CFStr(lib), "", "", 0, st);
  EXPECT_EQ(vok::aid_record(), 0);
  vok::LIBIDS("/nowhere", "SURVEY", "", 1, st);
  EXPECT_EQ(st, -1);
  EXPECT_TRUE(cap.contains("Unable to open LIBRARY.IDS"));
}

TEST_F(Access, AddingDroppingAndDeletingIds) {
  build();
  const std::string lib = home / "lib";
  MessageCapture cap;
  int st = 0;
  vok::AIDADD(vm::CFStr(lib), "FIELD", "", st);
  EXPECT_EQ(st, 0);
  vok::AIDADD(vm::CFStr(lib), "field", "", st);
  EXPECT_EQ(st, -2);  // the pair is there
  vok::AIDADD(vm::CFStr(lib), "CREW", "other", st);
  EXPECT_EQ(st, -2);
  vok::LIBIDS(vm::CFStr(lib), "FIELD", "", 1, st);
  EXPECT_EQ(st, 0);
  vok::AIDDEL(vm::CFStr(lib), "FIELD", st);
  EXPECT_EQ(st, -1);
  EXPECT_TRUE(cap.contains("You can't drop the currently set ID!"));
  vok::AIDDRP(vm::CFStr(lib), "GLOBAL", "", st);
  EXPECT_EQ(st, -3);
  EXPECT_TRUE(cap.contains("Entry in master LIBRARY.IDS table - not dropped."));
  vok::AIDDRP(vm::CFStr(lib), "SURVEY", "", st);
  EXPECT_EQ(st, 0);
  char id[32];
  vok::AIDGET(id);
  EXPECT_EQ(vm::CFStr(id).trimmed(), "FIELD");
  vok::AIDDEL(vm::CFStr(lib), "CREW", st);
  EXPECT_EQ(st, 0);
  vok::AIDDEL(vm::CFStr(lib), "CREW", st);
  EXPECT_EQ(st, -3);
  EXPECT_TRUE(cap.contains("Alternate ID CREW not found!"));
  std::vector<std::string> names;
  int count = 0;
  vok::AIDIDS(vm::CFStr(lib), 10, names, count, st);
  EXPECT_EQ(names, (std::vector<std::string>{"SURVEY", "FIELD", "GLOBAL"}));
  vok::AIDIDS(vm::CFStr(lib), 2, names, count, st);
  EXPECT_EQ(st, 1);
  EXPECT_EQ(count, 2);
}

TEST_F(Access, ListingInColumns) {
  std::string more = "table lib/access!LIBRARY.IDS\n  item ID C 32 32 -1\n  item LOGIN C 32 32 -1\n";
  for (int i = 0; i < 501; ++i) more += "  rec ID=\"ID" + std::to_string(100000000 + i) + "\" LOGIN=\"X\"\n";
  std::string err;
  std::string d = replace(replace(kLibrary, "@LIB@", home / "lib"), "@ME@", me());
  d = d.substr(0, d.find("table lib/access!LIBRARY.IDS")) + more;
  d = replace(d, "@MORE@", "");
  ASSERT_TRUE(vmfix::build(d, home.path(), err)) << err;
  std::vector<std::string> lines;
  auto old = vm::base::set_report_sink([&](std::string_view l) {
    lines.emplace_back(l);
    return 0;
  });
  MessageCapture cap;
  int st = 0;
  vok::AIDLST(vm::CFStr(home / "lib"), "", st);
  vm::base::set_report_sink(old);
  EXPECT_TRUE(cap.contains("More than 500 entries, listing truncated.")) << cap.text();
  // Names of 11 characters: columns of 13, 6 to a line of 80.
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.size(), 84u);
  EXPECT_LE(lines[0].size(), 80u);
  EXPECT_EQ(lines[0].substr(0, 26), "ID100000000  ID100000001  ");
  EXPECT_EQ(lines[83].substr(0, 13), "ID100000498  ");
}

TEST_F(Access, LocksOfPlainDatasets) {
  build();
  int ch = 0, st = 1;
  vok::LOCK_LAYER(vm::CFStr(home / "lib/streets"), 1, 5, ch, st);
  EXPECT_EQ(ch, 1);
  EXPECT_EQ(st, 0);
  vok::UNLOCK_LAYER(ch);
  EXPECT_EQ(vok::lock_layerC((home / "lib/streets").c_str(), 2, 5), 1);
  vok::LOCK_MERO(vm::CFStr(home / "lib/access!LIBRARY.IDS"), 1, -1, ch, st);
  EXPECT_EQ(st, 0);
  EXPECT_GE(ch, 1);
  vok::UNLOCK_MERO(ch);
  ExitTrap trap;
  MessageCapture cap;
  EXPECT_THROW(vok::LOCK_LAYER(vm::CFStr(home / "lib/streets"), 3, 5, ch, st), ProcessExit);
  EXPECT_TRUE(cap.contains("Invalid access code."));
  EXPECT_THROW(vok::UNLOCK_LAYER(0), ProcessExit);
  EXPECT_TRUE(cap.contains("Invalid channel number."));
}

}  // namespace
