#include "voklib/workspaces.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "library_fixture.hpp"
#include "vmbase/msg.hpp"
#include "vmfeat/mero.hpp"

namespace {

namespace fs = std::filesystem;
using vm::base::testing::ExitTrap;
using voktest::CwdGuard;
using voktest::Home;

bool workspace(const std::string& p) { return vok::wrkexiC(p.c_str()) == 1; }

TEST(Workspaces, CreateCopyRenameDelete) {
  vmfix::TempWorkspace t;
  const std::string a = t / "a", b = t / "b", c = t / "c", empty = t / "empty";
  int st = 9;
  vok::WRKCRE(a, st);
  EXPECT_EQ(st, 0);
  EXPECT_TRUE(workspace(a));
  EXPECT_FALSE(fs::exists(a + "/dummy"));
  vok::WRKCRE(a, st);
  EXPECT_EQ(st, -1);
  fs::create_directory(empty);
  vok::WRKCRE(empty, st);  // an existing directory becomes a workspace
  EXPECT_EQ(st, 0);
  EXPECT_TRUE(workspace(empty));
  vok::WRKCRE(t / "no/such/parent", st);
  EXPECT_EQ(st, -1);

  struct Step {
    const char* what;
    std::string from, to;
    int status;
  };
  fs::create_directory(t / "plain");
  const Step steps[] = {
      {"copy", a, b, 0},
      {"copy", a, b, -2},
      {"copy", a, t / "plain", -2},
      {"copy", t / "plain", c, -1},
      {"copy", t / "none", c, -1},
      {"rename", b, c, 0},
      {"rename", b, t / "d", -1},
      {"rename", c, a, -1},
      {"rename", c, t / "plain", -1},
      {"delete", t / "plain", "", -1},
      {"delete", c, "", 0},
  };
  for (const auto& s : steps) {
    const std::string w = s.what;
    if (w == "copy") vok::WRKCPY(s.from, s.to, st);
    else if (w == "rename") vok::WRKREN(s.from, s.to, st);
    else vok::WRKDEL(s.from, st);
    EXPECT_EQ(st, s.status) << w << " " << s.from << " " << s.to;
  }
  EXPECT_TRUE(fs::is_directory(t / "plain"));
  EXPECT_TRUE(fs::is_empty(t / "plain"));
  EXPECT_FALSE(fs::exists(c));
  EXPECT_TRUE(workspace(a));
}

TEST(Workspaces, CopyKeepsLinksAsLinksAndDeleteStaysInside) {
  vmfix::TempWorkspace t("workspace ws\n");
  fs::create_directory(t / "outside");
  voktest::write_file(t / "outside/keep", "x");
  fs::create_directory_symlink(t / "outside", t / "ws/link");
  int st = 0;
  vok::WRKCPY(t / "ws", t / "copy", st);
  EXPECT_EQ(st, 0);
  EXPECT_TRUE(fs::is_symlink(t / "copy/link"));
  vok::WRKDEL(t / "copy", st);
  EXPECT_EQ(st, 0);
  vok::WRKDEL(t / "ws", st);
  EXPECT_EQ(st, 0);
  EXPECT_TRUE(fs::exists(t / "outside/keep"));
}

TEST(Workspaces, SetAndGetTheCurrentOne) {
  CwdGuard guard;
  vmfix::TempWorkspace t("workspace ws\n");
  fs::create_directory(t / "plain");
  int st = 9;
  vok::WRKSET(t / "plain", st);
  EXPECT_EQ(st, -1);
  char here[129];
  EXPECT_EQ(std::string(vok::wrkgetC(here)), fs::canonical(t / "plain").string());
  vok::WRKSET(t / "ws", st);
  EXPECT_EQ(st, 0);
  vok::WRKSET(t / "none", st);
  EXPECT_EQ(st, -2);
  char name[128];
  vok::WRKGET(name);
  EXPECT_EQ(vm::FStr(name).str(), fs::canonical(t / "ws").string());
}

TEST(Workspaces, ListingsResumeWhereTheyStopped) {
  vmfix::TempWorkspace t("workspace ws\ncoverage ws/alpha\ncoverage ws/beta\ncoverage ws/gamma\n");
  voktest::write_file(t / "ws/b.txt", "a plain file between alpha and beta");
  fs::create_directory(t / "ws/dir");
  const std::string ws = t / "ws";
  std::vector<char> names(2 * 8, '?');
  int counter = 1, found = 0, st = 9;
  vok::WRKCOV(ws, 2, counter, names.data(), 8, found, st);
  EXPECT_EQ(st, 0);
  ASSERT_EQ(found, 2);
  EXPECT_EQ(std::string(names.data(), 16), "alpha   beta    ");
  EXPECT_EQ(counter, 4);
  vok::WRKCOV(ws, 2, counter, names.data(), 8, found, st);
  ASSERT_EQ(found, 1);
  EXPECT_EQ(std::string(names.data(), 8), "gamma   ");
  vok::WRKCOV(ws, 2, counter, names.data(), 8, found, st);
  EXPECT_EQ(found, 0);
  EXPECT_EQ(st, 0);
  // Names are cut to the caller's width.
  counter = 1;
  vok::WRKCOV(ws, 1, counter, names.data(), 3, found, st);
  EXPECT_EQ(std::string(names.data(), 3), "alp");
  // Coverages only in a workspace; images and TINs in any directory.
  counter = 1;
  vok::WRKCOV(t / "ws/dir", 2, counter, names.data(), 8, found, st);
  EXPECT_EQ(st, -1);
  std::vector<char> types(2 * 8);
  counter = 1;
  vok::WRKIMG(t / "ws/dir", 2, counter, names.data(), 8, types.data(), 8, found, st);
  EXPECT_EQ(st, 0);
  counter = 1;
  vok::WRKTIN(t / "ws/dir", 2, counter, names.data(), 8, found, st);
  EXPECT_EQ(st, 0);
  vok::WRKTIN(t / "nothing", 2, counter, names.data(), 8, found, st);
  EXPECT_EQ(st, -1);
  // The value-passing form.
  char n0[129], n1[129];
  char* out[2] = {n0, n1};
  counter = 1;
  EXPECT_EQ(vok::wrkcovC(ws.c_str(), 2, &counter, out, &found), 0);
  EXPECT_EQ(std::string(n0) + "," + n1, "alpha,beta");
  EXPECT_EQ(vok::wrkcreC((t / "new").c_str()), 0);
  EXPECT_EQ(vok::wrkexiC((t / "new").c_str()), 1);
}

// A database "parcels" with a library "city" of two layers, one of whose
// coverages exists.
class Show : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(home.ok()) << home.error();
    loc = home / "data";
    home.define("parcels", "LOC " + loc + "\nN n\nD 3\n");
    home.define("lost", "LOC " + loc + "/lost\nN n\nD 4\n");
    fs::create_directories(loc);
    std::string err;
    ASSERT_TRUE(
        vmfix::build("workspace city\ncoverage city/roads\ntable city!LAYERS\n"
                     "  item NAME C 16 16 -1\n  item COVERAGE C 32 32 -1\n"
                     "  rec NAME=\"Roads\" COVERAGE=\"roads\"\n  rec NAME=\"RIVERS\" COVERAGE=\"rivers\"\n"
                     "workspace town\n",
                     loc, err))
        << err;
    fs::create_directory(loc + "/notalib");
  }
  std::pair<int, std::string> show(int mode, const std::string& name, int width = 64) {
    std::string list;
    int st = 9;
    vok::VSSHOW(mode, name, vm::FStr(list, width), st);
    return {st, vm::CFStr(list).str()};
  }
  Home home;
  std::string loc;
};

TEST_F(Show, ModesListDatabasesLibrariesLayersAndAccess) {
  EXPECT_EQ(show(1, ""), std::make_pair(0, std::string("parcels")));
  EXPECT_EQ(show(2, "PARCELS"), std::make_pair(0, std::string("city,town")));
  EXPECT_EQ(show(2, "city,t", 6), std::make_pair(-1, std::string()));
  EXPECT_EQ(show(2, "PARCELS", 6), std::make_pair(0, std::string("city")));
  EXPECT_EQ(show(3, " parcels.city"), std::make_pair(0, std::string("Roads")));
  EXPECT_EQ(show(3, "parcels.none"), std::make_pair(-1, std::string()));
  EXPECT_EQ(show(4, "parcels"), std::make_pair(0, std::string("READ,WRITE")));
  EXPECT_EQ(show(4, "parcels.city.roads"), std::make_pair(0, std::string("READ,WRITE")));
  EXPECT_EQ(show(4, "parcels.city.none"), std::make_pair(0, std::string("NONE")));
  EXPECT_EQ(show(4, "lost"), std::make_pair(0, std::string("NONE")));
  EXPECT_EQ(show(4, "nothing"), std::make_pair(0, std::string("NONE")));
  EXPECT_EQ(show(7, "x"), std::make_pair(0, std::string()));
}

TEST_F(Show, WriteOnlyDirectoryAnswersWrite) {
  if (::geteuid() == 0) GTEST_SKIP() << "access modes do not bind the super-user";
  fs::permissions(loc + "/city", fs::perms::owner_write | fs::perms::owner_exec);
  const auto answer = show(4, "parcels.city.roads").second;
  fs::permissions(loc + "/city", fs::perms::owner_all);
  EXPECT_EQ(answer, "NONE");  // the layer inside cannot be examined
  fs::permissions(loc, fs::perms::owner_write | fs::perms::owner_exec);
  const auto db = show(4, "parcels").second;
  fs::permissions(loc, fs::perms::owner_all);
  EXPECT_EQ(db, "WRITE");
}

TEST(LabelRecords, PrepareSetAndTest) {
  struct Rec {
    std::int32_t a, b;
    double d[6];
  };
  Rec r{1, 2, {5, 6, 5, 6, 0, 0}};
  vok::LABINI(&r);
  EXPECT_EQ(r.d[2], 1.0);
  EXPECT_EQ(r.d[3], 0.0);
  EXPECT_EQ(r.d[4], -666.0);
  EXPECT_EQ(r.d[5], 672.0);
  EXPECT_TRUE(vok::LABTST(&r));
  vok::LABSET(&r);
  EXPECT_FALSE(vok::LABTST(&r));
  Rec s{1, 2, {5, 6, -666.0, 7, 0, 0}};
  vok::LABSET(&s);
  EXPECT_TRUE(vok::LABTST(&s));
  Rec u{1, 2, {5, 6, -666.0, 6, 0, 0}};
  vok::LABSET(&u);
  EXPECT_FALSE(vok::LABTST(&u));
}

TEST(AliasTables, KeepNothingAndStopOnMismatch) {
  int out = 0;
  EXPECT_EQ(vok::ALIAS(4, 4, out), 4);
  EXPECT_EQ(out, 4);
  EXPECT_EQ(vok::ALIPUT(out, 9), 9);
  vok::ALINUM(out);
  EXPECT_EQ(out, 0);
  ExitTrap trap;
  vm::base::testing::MessageCapture cap;
  EXPECT_THROW(vok::ALIAS(4, 5, out), vm::base::ProcessExit);
  EXPECT_TRUE(cap.contains("IDS DO NOT MATCH (ALIAS)"));
}

}  // namespace
