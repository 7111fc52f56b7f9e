// The NUL-terminated forms the converters call: path parts, existence tests,
// unique names, name and feature-class tests, text and bit maps.
#include "vmbase/cforms.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "testkit/files.hpp"
#include "testkit/temp_dir.hpp"
#include "vmbase/msg.hpp"

namespace {

TEST(CForms, PathPartsAndTheirLimits) {
  struct Case {
    const char* path;
    const char* dir;
    const char* file;
    const char* ext;
  };
  const Case cases[] = {{"/a/b/c.tab", "/a/b", "c.tab", ".tab"},
                        {"c.tab", "", "c.tab", ".tab"},
                        {"/top", "/", "top", ""},
                        {"a/b/noext", "a/b", "noext", ""},
                        {"a/.hidden", "a", ".hidden", ""}};
  for (const Case& c : cases) {
    char out[129];
    EXPECT_EQ(vm::edirC(c.path, out), 0);
    EXPECT_STREQ(out, c.dir) << c.path;
    EXPECT_EQ(vm::efileC(c.path, out), 0);
    EXPECT_STREQ(out, c.file) << c.path;
    EXPECT_EQ(vm::eextsnC(c.path, out), 0);
    EXPECT_STREQ(out, c.ext) << c.path;
  }
  const std::string longp(200, 'x');
  char out[129] = "junk";
  EXPECT_EQ(vm::efileC(longp.c_str(), out), -1);  // never cut silently
  EXPECT_STREQ(out, "");
  EXPECT_EQ(vm::edirC(nullptr, out), -1);
}

TEST(CForms, ExistenceCreationCopyAndDeletion) {
  testkit::TempDir tmp("vmbase-cforms-");
  const std::string f = tmp / "f.txt", d = tmp / "sub", g = tmp / "g.txt";
  testkit::spit(f, "hello");
  EXPECT_EQ(vm::VexistC(f.c_str()), 1);
  EXPECT_EQ(vm::mexistC(f.c_str()), 1);
  EXPECT_EQ(vm::aexistC(f.c_str()), 1);
  EXPECT_EQ(vm::dexistC(f.c_str()), 0);
  EXPECT_EQ(vm::dcreatC(d.c_str()), 0);
  EXPECT_EQ(vm::dcreatC((tmp / "no/such").c_str()), -1);
  EXPECT_EQ(vm::dexistC(d.c_str()), 1);
  EXPECT_EQ(vm::VexistC(d.c_str()), 0);  // a directory is no file
  EXPECT_EQ(vm::aexistC(d.c_str()), 1);
  EXPECT_EQ(vm::acopyC(f.c_str(), g.c_str()), 0);
  EXPECT_EQ(testkit::slurp(g), "hello");
  EXPECT_EQ(vm::acopyC((tmp / "none").c_str(), g.c_str()), -1);
  EXPECT_EQ(vm::adeletC(g.c_str()), 0);
  EXPECT_EQ(vm::aexistC(g.c_str()), 0);
  EXPECT_EQ(vm::adeletC(g.c_str()), -1);
}

TEST(CForms, GeneratedNamesAreFreeAndDiffer) {
  testkit::TempDir tmp("vmbase-cforms-");
  const auto here = std::filesystem::current_path();
  std::filesystem::current_path(tmp.path());
  std::set<std::string> seen;
  for (int i = 0; i < 20; ++i) {
    char name[129];
    ASSERT_EQ(vm::gennamC("t", ".x", 1, name), 0);
    const std::string n = name;
    EXPECT_EQ(n.front(), 't');
    EXPECT_EQ(n.substr(n.size() - 2), ".x");
    EXPECT_EQ(::access(n.c_str(), F_OK), -1);
    testkit::spit(tmp / n, "");  // taken names are not handed out again
    seen.insert(n);
  }
  EXPECT_EQ(seen.size(), 20u);
  std::filesystem::current_path(here);
}

TEST(CForms, ItemNames) {
  struct Case {
    const char* name;
    int ok;
  };
  const Case cases[] = {{"AREA", 1},
                        {"ROADS#", 1},
                        {"ROADS-ID", 1},
                        {"A_1", 1},
                        {"elev", 1},
                        {"ABCDEFGHIJKLMNOP", 1},
                        {"ABCDEFGHIJKLMNOPQ", 0},
                        {"1ST", 0},
                        {"_X", 0},
                        {"", 0},
                        {"A B", 0},
                        {"A.B", 0},
                        {"A/B", 0},
                        {"A%1%", 0}};
  for (const Case& c : cases) EXPECT_EQ(vm::qnamokC(c.name, 6), c.ok) << c.name;
  vm::base::testing::MessageCapture cap;
  EXPECT_EQ(vm::qnamokC("AREA", 2), 0);
  EXPECT_TRUE(cap.contains("Not implemented in platform layer: QNAMOK"));
}

TEST(CForms, FeatureClassCodesAndSubclasses) {
  struct Case {
    const char* text;
    int code;
    const char* sub;
  };
  const Case cases[] = {{"point", 1, ""},
                        {"LINE", 2, ""},
                        {"arc", 2, ""},
                        {"Poly", 3, ""},
                        {"POLYGON", 3, ""},
                        {"node", 4, ""},
                        {"TIC", 5, ""},
                        {"anno", 6, ""},
                        {"ANNOTATION.streets", 6, "streets"},
                        {"section.bus", 7, "bus"},
                        {"ROUTE.Bus", 8, "Bus"},
                        {"link", 9, ""},
                        {"region.lakes", 11, "lakes"},
                        {"complex", -1, ""},
                        {"label", -1, ""},
                        {"", -1, ""},
                        {"route.", 8, ""}};
  for (const Case& c : cases) {
    int code = 0;
    char sub[129] = "junk";
    EXPECT_EQ(vm::fc2codC(c.text, &code, sub), c.code < 0 ? -1 : 0);
    EXPECT_EQ(code, c.code) << c.text;
    EXPECT_STREQ(sub, c.sub) << c.text;
  }
}

TEST(CForms, TextConversions) {
  char a[] = "MiXed 1_x";
  vm::chrcasC(a);
  EXPECT_STREQ(a, "MIXED 1_X");
  vm::chrflwC(a);
  EXPECT_STREQ(a, "mixed 1_x");
  vm::chrfcsC(a);
  EXPECT_STREQ(a, "MIXED 1_X");
  const char field[8] = {'a', 'b', ' ', 'c', ' ', ' ', ' ', ' '};
  char out[16];
  vm::f772c(field, 8, out, sizeof out);
  EXPECT_STREQ(out, "ab c");
  vm::f772c(field, 8, out, 3);  // the output's size bounds the copy
  EXPECT_STREQ(out, "ab");
  vm::strchC("    ", 4, out, sizeof out);
  EXPECT_STREQ(out, "");
  EXPECT_EQ(vm::VM_StrDup("x y"), "x y");
}

TEST(CForms, BitMapsWalkTheirMembersInOrder) {
  const int map = vm::bitcreC();
  EXPECT_LT(vm::bitnxtC(map, 1), 1);
  for (int n : {70, 3, 500}) vm::bitsetC(map, n, 1);
  EXPECT_EQ(vm::bitnxtC(map, 1), 3);
  EXPECT_EQ(vm::bitnxtC(map, 4), 70);
  EXPECT_EQ(vm::bitnxtC(map, 71), 500);
  EXPECT_LT(vm::bitnxtC(map, 501), 1);
  vm::bitclsC(map);
}

TEST(CForms, FieldArraysToNamesAndBack) {
  const std::string fields = "roads   rivers  a b     ";
  char a[9], b[9], c[9];
  char* names[] = {a, b, c};
  vm::f772ceearr(fields.data(), 8, 3, names);
  EXPECT_STREQ(a, "roads");
  EXPECT_STREQ(b, "rivers");
  EXPECT_STREQ(c, "a b");

  const char* texts[] = {"abc", nullptr, "", "x y "};
  vm::FStrings f = vm::make_fstrings(texts, 5);
  EXPECT_EQ(f.width, 5);
  EXPECT_EQ(f.count, 4);
  EXPECT_EQ(f.lengths, (std::vector<int>{3, 0, 0, 4}));
  EXPECT_EQ(std::string(f.fields.begin(), f.fields.end()), "abc            x y  ");
  EXPECT_EQ(f.text(3), "x y ");
  // A text wider than the fields asked for widens them all: none is cut.
  const char* wide[] = {"a", "abcdefgh"};
  f = vm::make_fstrings(wide, 4);
  EXPECT_EQ(f.width, 8);
  EXPECT_EQ(std::string(f.field(0).view()), "a       ");
  EXPECT_EQ(f.text(1), "abcdefgh");
  vm::free_fstrings(f);
  EXPECT_EQ(f.count, 0);
  EXPECT_TRUE(f.fields.empty());
  f = vm::make_fstrings({}, 0);
  EXPECT_EQ(f.count, 0);
  EXPECT_EQ(f.width, 1);
}

}  // namespace
