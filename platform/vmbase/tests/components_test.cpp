#include "vmbase/components.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "testkit/files.hpp"
#include "testkit/temp_dir.hpp"
#include "vmbase/datetext.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/path.hpp"

namespace {

namespace fs = std::filesystem;

struct TempDir {
  testkit::TempDir dir{"vmbase-comp-"};
  fs::path path = dir.path();
};

TEST(Components, CoverageAndSubclassFiles) {
  struct Case {
    int code;
    const char* sub;
    const char* file;  // "" none
  } cases[] = {{46, "", "lbn.adf"},    {47, "", "abn.adf"}, {48, "", "pbn.adf"},        {43, "", "add.adf"},
               {22, "", "bnd.adf"},    {28, "", "prj.adf"}, {20, "", "nat.adf"},        {29, "", "pax.adf"},
               {31, "", "log"},        {23, "", "tic.adf"}, {49, "Roads", "roads.tbn"}, {93, "LAKES", "lakes.rbn"},
               {100090, "x", "x.pah"}, {49, "", ""},        {49, "../up", ""},          {93, "..", ""},
               {12345, "a", ""}};
  const std::string cov = "/data/ws/roads";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    const std::string want = *c.file ? cov + "/" + c.file : "";
    EXPECT_EQ(vm::base::component_file(cov, c.sub, c.code), want);
    char full[128];
    int st = 9;
    if (c.code >= 49 && c.code != 12345) {
      vm::FNAME(cov, std::string_view(c.sub), full, c.code, st);
      EXPECT_EQ(st, *c.file ? 0 : -1);
      EXPECT_EQ(vm::FStr(full).str(), want);
    } else if (*c.file) {
      EXPECT_EQ(vm::ANAME(cov, full, c.code), 0);
      EXPECT_EQ(vm::FStr(full).str(), want);
    }
  }
  // A subclass code is no ANAME code, and a path too long is refused.
  char full[128];
  int st = 0;
  vm::FNAME(cov, " ", full, 46, st);
  EXPECT_EQ(st, -1);
  vm::FNAME("/" + std::string(120, 'c'), "sub", full, 49, st);
  EXPECT_EQ(st, -1);
  char out[129];
  EXPECT_EQ(vm::fnameC(cov.c_str(), "Roads", out, 49), 0);
  EXPECT_EQ(std::string(out), cov + "/roads.tbn");
}

TEST(Components, Extensions) {
  char out[12];
  int st = 0;
  vm::EEXTND("ARH", "ADF", out, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(vm::FStr(out).str(), "ARH.ADF");
  vm::EEXTND("ROADS", ".TXH", out, st);
  EXPECT_EQ(vm::FStr(out).str(), "ROADS.TXH");
  vm::EEXTND("LONGERNAME", "ADF", out, st);
  EXPECT_EQ(st, -1);
  char c[129];
  EXPECT_EQ(vm::eextndC("a", "b", c), 0);
  EXPECT_EQ(std::string(c), "a.b");
}

TEST(Components, FileCopies) {
  TempDir d;
  const std::string src = (d.path / "src").string(), dst = (d.path / "dst").string();
  std::string data(200000, 'q');
  data[1234] = '\0';
  std::ofstream(src, std::ios::binary) << data;
  int st = 9;
  vm::VCOPY(src, dst, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(testkit::slurp(dst), data);
  vm::VCOPY((d.path / "none").string(), dst, st);
  EXPECT_EQ(st, -1);
  vm::VCOPY(src, (d.path / "no/dir/x").string(), st);
  EXPECT_EQ(st, -2);
  EXPECT_FALSE(fs::exists(d.path / "no"));
}

TEST(DateTexts, WrittenInFormats) {
  struct Case {
    double date;
    const char* format;
    int width;
    const char* text;
  } cases[] = {{20240131, "MDY// ", 10, "01/31/2024"}, {20240131, "MDY// ", 8, "01/31/24"},
               {20240131, "YMD-- ", 10, "2024-01-31"}, {20240131, "DMY.. ", 0, "31.01.2024"},
               {20240131, "YMD   ", 8, "20240131"},    {20240229, "MDY// ", 10, "02/29/2024"},
               {20230229, "MDY// ", 10, "**********"}, {0, "MDY// ", 10, ""},
               {20240131, "MDY// ", 5, "*****"},       {20241301, "MDY// ", 8, "********"},
               {20240131.5, "MDY// ", 4, "****"},      {20240131, "XYZ   ", 3, "***"}};
  for (const Case& c : cases) {
    char text[10];
    vm::DTECHR(c.date, std::string_view(c.format), c.width, text);
    EXPECT_EQ(vm::FStr(text).str(), c.text) << c.date << " " << c.format << " " << c.width;
  }
  char f[6];
  vm::MESRDF(f);
  EXPECT_EQ(std::string(f, 6), "MDY// ");
  int st = 0;
  vm::MESSDF("YMD-- ", st);
  EXPECT_EQ(st, 0);
  vm::MESRDF(f);
  EXPECT_EQ(std::string(f, 6), "YMD-- ");
  vm::MESSDF("YYD-- ", st);
  EXPECT_EQ(st, -3);
  vm::MESRDF(f);
  EXPECT_EQ(std::string(f, 6), "YMD-- ");
  vm::MESSDF("MDY// ", st);
}

}  // namespace
