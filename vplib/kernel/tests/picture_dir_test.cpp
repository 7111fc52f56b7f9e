#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testkit/files.hpp"
#include "testkit/temp_dir.hpp"
#include "vmbase/dirservices.hpp"
#include "vmbase/text.hpp"
#include "vplib/picdir.hpp"

namespace {

void make(const testkit::TempDir& dir, const std::vector<std::string>& names) {
  for (const std::string& n : names) testkit::spit(dir / n, "x");
}

// The element names PICENT hands out for DIR until it stops (at most LIMIT),
// and the status it stopped with.
std::vector<std::string> list(const std::string& dir, int& last, std::size_t limit = 100) {
  vp::PICNAM(dir);
  int ch = 0, st = 0;
  vm::DOPEN(vm::CFStr(std::string_view(dir)), ch, st);
  EXPECT_EQ(st, 0);
  std::vector<std::string> out;
  std::string element;
  int kind = 0;
  while (out.size() < limit) {
    vp::PICENT(ch, element, kind, last);
    if (last != 0) break;
    out.push_back(element.substr(element.rfind('/') + 1));
  }
  vm::DCLOSE(ch);
  return out;
}

}  // namespace

TEST(PictureDirectory, EntriesAreElementsNeutralOrForeign) {
  struct Case {
    const char* name;
    vp::PictureEntry kind;
    int number;
  } cases[] = {{"e0001.plt", vp::kElement, 1}, {"E0002.GRA", vp::kElement, 2}, {"E 012.Plt", vp::kElement, 12},
               {"ENV", vp::kNeutral, 0},       {"LAYOUT", vp::kNeutral, 0},    {"env.dat", vp::kNeutral, 0},
               {"EXTRA.PLT", vp::kNeutral, 0}, {"E12.PLT", vp::kForeign, 0},   {"E0007.DAT", vp::kForeign, 0},
               {"notes.txt", vp::kForeign, 0}};
  for (const Case& c : cases) {
    int number = -99;
    EXPECT_EQ(vp::picture_entry(c.name, number), c.kind) << c.name;
    if (c.kind == vp::kElement) {
      EXPECT_EQ(number, c.number) << c.name;
    }
  }
}

TEST(PictureDirectory, ElementsComeInNumberOrderAndTheListEnds) {
  testkit::TempDir dir;
  make(dir, {"E0010.PLT", "e0002.gra", "E0007.plt", "ENV", "LAYOUT"});
  int st = 1;
  vp::PICEXI(dir.path(), st);
  EXPECT_EQ(st, 0);
  int last = 0;
  EXPECT_EQ(list(dir.path(), last), (std::vector<std::string>{"e0002.gra", "E0007.plt", "E0010.PLT"}));
  EXPECT_EQ(last, -1);
}

TEST(PictureDirectory, DirectoriesWithoutElementsAreNotPictures) {
  testkit::TempDir dir;
  make(dir, {"ENV", "LAYOUT"});
  int st = 0;
  vp::PICEXI(dir.path(), st);
  EXPECT_EQ(st, 1);
  vp::PICEXI(dir / "missing", st);
  EXPECT_EQ(st, 1);
  int last = 0;
  EXPECT_TRUE(list(dir.path(), last).empty());
  EXPECT_EQ(last, -2);
}

TEST(PictureDirectory, AStoppedListingStartsAfreshWhenADirectoryIsOpened) {
  testkit::TempDir a, b;
  make(a, {"E0001.PLT", "E0002.PLT", "E0003.PLT"});
  make(b, {"E0005.PLT"});
  int last = 0;
  EXPECT_EQ(list(a.path(), last, 1), (std::vector<std::string>{"E0001.PLT"}));
  EXPECT_EQ(list(b.path(), last), (std::vector<std::string>{"E0005.PLT"}));
  EXPECT_EQ(list(a.path(), last).size(), 3u);
}

TEST(PictureDirectory, MoreThanAThousandElementsAreAllListed) {
  testkit::TempDir dir;
  std::vector<std::string> names;
  for (int i = 1200; i >= 1; --i) {
    char n[16];
    std::snprintf(n, sizeof n, "E%04d.PLT", i);
    names.push_back(n);
  }
  make(dir, names);
  int last = 0;
  const auto got = list(dir.path(), last, 5000);
  ASSERT_EQ(got.size(), 1200u);
  EXPECT_EQ(got.front(), "E0001.PLT");
  EXPECT_EQ(got.back(), "E1200.PLT");
}

TEST(PictureDirectory, TheDirectoryNameStartsSetAndIsKept) {
  vp::piccmn = vp::PicCmn{};
  int open = 0, flagged = 1;
  vp::PIESTA(open, flagged);
  EXPECT_EQ(open, 1);
  EXPECT_EQ(flagged, 0);
  vp::PICNAM("");
  vp::PIESTA(open, flagged);
  EXPECT_EQ(open, 0);
  vp::PICNAM("/tmp/pictures");
  std::string name;
  vp::PICGNM(name, 8);
  EXPECT_EQ(name, "/tmp/pic");
  vp::PICGNM(name, 20);
  EXPECT_EQ(name, "/tmp/pictures       ");
}

// Element names built from a number read back as that element, in the
// picture directory's full path.
TEST(PictureDirectory, ElementNamesFromNumbers) {
  testkit::TempDir dir("picnames-");
  vp::PICNAM(dir.path());
  const struct {
    int kind, number;
    const char* file;  // empty: refused
  } cases[] = {{1, 7, "E0007.PLT"}, {2, 7, "E0007.GRA"}, {1, 0, "E0000.PLT"}, {2, 9999, "E9999.GRA"},
               {1, 10000, ""},      {1, -7, ""},         {3, 7, ""},          {0, 7, ""}};
  for (const auto& c : cases) {
    std::string name;
    int status = 9;
    vp::PIENAM(c.kind, c.number, name, status);
    const std::string got = vm::base::trim_end(name);
    if (*c.file == '\0') {
      EXPECT_EQ(status, -1) << c.kind << " " << c.number;
      EXPECT_TRUE(got.empty()) << got;
      continue;
    }
    ASSERT_EQ(status, 0) << c.kind << " " << c.number;
    EXPECT_EQ(got, dir.path() + "/" + c.file);
    int number = -1;
    EXPECT_EQ(vp::picture_entry(got.substr(got.rfind('/') + 1), number), vp::kElement);
    EXPECT_EQ(number, c.number);
  }
  // A directory whose element names would pass 128 characters.
  vp::PICNAM("/" + std::string(124, 'd'));
  std::string name;
  int status = 0;
  vp::PIENAM(1, 7, name, status);
  EXPECT_EQ(status, -1);
  vp::PICNAM("");
}
