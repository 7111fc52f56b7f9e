#include <set>
#include <string>
#include <vector>

#include "kernel_fixture.hpp"
#include "zep/functions.hpp"
#include "zep/nametab.hpp"

namespace zep {
namespace {

using testing::Kernel;

class Names : public Kernel {};

std::string field(const char* p, int n) { return vm::CFStr(p, n).str(); }

TEST_F(Names, DirectiveTableCaseAndDisplayNames) {
  EXPECT_EQ(zepdir.count, 85);
  int pos = dirpos("&DATE_FORMAT");
  ASSERT_GT(pos, 0);
  EXPECT_EQ(field(zepdir.names[pos - 1], kDirWidth), "&DATE_FORMAT");
  EXPECT_EQ(field(zepdir.display[pos - 1], kDirWidth), "&Date_ForMaT");
  pos = dirpos("&DFMT");
  ASSERT_GT(pos, 0);
  EXPECT_EQ(field(zepdir.display[pos - 1], kDirWidth), "");
  // Every name is upper case; every code 1 to 67 has exactly one full name.
  std::set<int> full;
  for (int i = 0; i < kDirEntries; ++i) {
    const std::string n = field(zepdir.names[i], kDirWidth);
    for (char c : n) EXPECT_FALSE(c >= 'a' && c <= 'z') << n;
    if (!field(zepdir.display[i], kDirWidth).empty()) {
      EXPECT_TRUE(full.insert(zepdir.codes[i]).second) << n;
    }
  }
  EXPECT_EQ(full.size(), 67u);
  EXPECT_EQ(*full.begin(), 1);
  EXPECT_EQ(*full.rbegin(), 67);
}

TEST_F(Names, DirectiveLookupByNameAndAbbreviation) {
  struct Case {
    const char* word;
    int code;
  };
  const Case cases[] = {
      // whole entries, short forms that also begin other names among them
      {"&R", 21},
      {"&S", 25},
      {"&L", 14},
      {"&M", 38},
      {"&W", 31},
      {"&SET", 25},
      {"&SV", 25},
      {"&SETVAR", 25},
      {"&DO", 5},
      {"&OS", 65},
      {"&ELSE", 7},
      {"&IF", 12},
      {"&WHEN", 35},
      {"&OTHERWISE", 36},
      {"&SELECT", 23},
      {"&CWTZ", 32},
      {"&conv_watch_to_zep", 32},
      {"&Run", 21},
      {"&run", 21},
      // unique beginnings
      {"&SEV", 43},
      {"&ABB", 1},
      {"&LISTV", 14},
      {"&date_f", 57},
      {"&WORK", 26},
      // several
      {"&T", -1},
      {"&LIST", -1},
      {"&D", -1},
      {"&SE", -1},
      // none
      {"&XYZ", 0},
      {"&", -1},
      {"", 0},
      {"&ABBREVIATIONSX", 0},
      {"LISTVAR", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(dircod(std::string_view(c.word)), c.code) << c.word;
}

TEST_F(Names, EveryFullNameFindsItsOwnCode) {
  for (int code = 1; code <= 67; ++code) {
    const std::string name = dirnam(code);
    ASSERT_FALSE(name.empty()) << code;
    EXPECT_EQ(dircod(name), code) << name;
  }
  EXPECT_STREQ(dirnam(68), "");
}

TEST_F(Names, FunctionTableMapsBothWays) {
  int entries = 0;
  for (int code = 1; code <= kFunCodes; ++code) {
    char name[kFunWidth];
    FUNNAM(code, name);
    const std::string n = field(name, kFunWidth);
    if (code == 73) {
      EXPECT_EQ(n, "");
      continue;
    }
    ++entries;
    ASSERT_FALSE(n.empty()) << code;
    EXPECT_EQ(FUNFND(n), code) << n;
  }
  EXPECT_EQ(entries, kFunEntries);
  // Alphabetical order.
  for (int i = 1; i < kFunEntries; ++i)
    EXPECT_LT(field(zepfun.names[i - 1], kFunWidth), field(zepfun.names[i], kFunWidth));
}

// How each function's arguments are split, found by the function's name:
// the rows of the forms' table name the functions their codes are.
TEST_F(Names, ArgumentFormsOfTheFunctionsByName) {
  const struct {
    ArgForm form;
    std::vector<const char*> names;
  } cases[] = {
      {ArgForm::whole, {"NULL", "QUOTE", "UNQUOTE", "CALC", "SHOW", "QUOTEEXISTS"}},
      {ArgForm::blanks, {"LENGTH",    "SUBSTR", "INDEX",    "SEARCH", "VERIFY",    "BEFORE",     "AFTER",
                         "TRANSLATE", "TRIM",   "PATHNAME", "QUERY",  "RESPONSE",  "SUBST",      "GETCHAR",
                         "WRITE",     "TYPE",   "FORMAT",   "LOCASE", "GETSYMBOL", "IACREQUEST", "UPCASE"}},
      {ArgForm::list, {"MOD", "EXISTS", "READ", "MIN", "LISTITEM", "TOKEN", "SORT", "GETLAYERCOLS"}},
  };
  for (const auto& c : cases)
    for (const char* name : c.names) {
      const int code = FUNFND(std::string_view(name));
      ASSERT_GT(code, 0) << name;
      EXPECT_EQ(zep_arg_form(code), c.form) << name;
    }
  EXPECT_EQ(zep_arg_form(0), ArgForm::list);
}

TEST_F(Names, FunctionLookupCases) {
  struct Case {
    const char* name;
    int code;
  };
  const Case cases[] = {
      {"LOG", 94},  {"LOG10", 95}, {"SUBST", 22},   {"SUBSTR", 3},        {"substr", 3},
      {"SUBS", -1}, {"GET", -1},   {"QUOTEE", 100}, {"IACDISCONNEC", 82}, {"IACDISCONNECT", 82},
      {"NOPE", 0},  {"", 0},       {"UPC", 85},
  };
  for (const Case& c : cases) EXPECT_EQ(FUNFND(std::string_view(c.name)), c.code) << c.name;
  char name[kFunWidth];
  FUNNAM(82, name);
  EXPECT_EQ(field(name, kFunWidth), "IACDISCONNEC");
  FUNNAM(0, name);
  EXPECT_EQ(field(name, kFunWidth), "");
  FUNNAM(101, name);
  EXPECT_EQ(field(name, kFunWidth), "");
}

}  // namespace
}  // namespace zep
