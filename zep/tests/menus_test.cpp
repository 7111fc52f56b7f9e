// Menu files, the menu stores and their way through the argument file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "kernel_fixture.hpp"
#include "testkit/files.hpp"
#include "testkit/temp_dir.hpp"
#include "vmbase/bitmap.hpp"
#include "vmbase/memchan.hpp"
#include "vmbase/sfile.hpp"
#include "vmbase/units.hpp"
#include "zep/encoded.hpp"
#include "zep/menus.hpp"
#include "zep/state_transfer.hpp"
#include "zep/strpool.hpp"

namespace zep {
namespace {

std::string text_of(int handle) {
  if (handle <= 0) return {};
  std::string t(static_cast<std::size_t>(strqln(handle)) + 1, ' ');
  int n = 0;
  strget(handle, vm::FStr(t, static_cast<int>(t.size())), n);
  return t.substr(0, static_cast<std::size_t>(n));
}

// A message as captured: "/&" breaks the line.
std::string shown(std::string m) {
  for (std::size_t i = m.find("/&"); i != std::string::npos; i = m.find("/&", i)) m.replace(i, 2, std::string(1, '\n'));
  return m;
}

std::string repeat(const std::string& line, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += line;
  return s;
}

class Menus : public testing::Kernel {
 protected:
  // Writes TEXT as a menu file (encoded when ENCODED), opens and checks it as
  // TYPE and reads it with its kind's reader; the status of the first step
  // that failed.
  int read(const std::string& text, int type = 0, bool encoded = false) {
    const std::string file = testing::menu_file(dir_, "m", text, encoded);
    int unit = 0, st = 0;
    MNOPEN(file, unit, st);
    if (st != 0) return st;
    MNVLID(unit, file, type, st);
    if (st < 0) return st;
    kind_ = type == 0 ? st : type;
    switch (kind_) {
      case 3: MXREAD(unit, st); break;
      case 4: KYREAD(unit, st); break;
      default: PDREAD(unit, kind_, st); break;
    }
    return st;
  }

  // The logical lines MNREAD gives for TEXT, each with the line counter.
  std::vector<std::string> lines(const std::string& text, std::vector<int>* counters = nullptr) {
    const std::string file = dir_ / "l.menu";
    testkit::spit(file, text);
    int unit = 0, st = 0;
    MNOPEN(file, unit, st);
    EXPECT_EQ(st, 0);
    std::vector<std::string> out;
    int counter = 0;
    for (int guard = 0; guard < 100; ++guard) {
      char buf[64];
      int error = 0, end = 0;
      MNREAD(unit, counter, error, end, vm::FStr(buf));
      if (end != 0) break;
      out.emplace_back(vm::CFStr(buf).trimmed());
      if (counters) counters->push_back(counter);
    }
    MNCLOS(unit);
    return out;
  }

  int header(int field, int h) const { return pdmenu.rec[field + h - 1]; }
  int choice(int field, int c) const { return pdmenu.rec[field + c - 1]; }

  testkit::TempDir dir_;
  int kind_ = 0;
};

// A physical line that cannot be read sets the error flag and is counted;
// the end of the file sets the end flag and leaves the error flag alone.
TEST_F(Menus, AFailedReadIsAnErrorNotTheEnd) {
  // Reading /proc/self/mem at its start fails (the page is not mapped).
  int unit = 0, st = 0;
  MNOPEN(std::string("/proc/self/mem"), unit, st);
  ASSERT_EQ(st, 0);
  char buf[64];
  int counter = 0, error = 0, end = 0;
  MNREAD(unit, counter, error, end, vm::FStr(buf));
  EXPECT_EQ(error, 1);
  EXPECT_EQ(end, 0);
  EXPECT_EQ(counter, 1);
  MNCLOS(unit);
  const std::string file = dir_ / "e.menu";
  testkit::spit(file, "");
  MNOPEN(file, unit, st);
  ASSERT_EQ(st, 0);
  error = 7;
  counter = 0;
  MNREAD(unit, counter, error, end, vm::FStr(buf));
  EXPECT_EQ(end, 1);
  EXPECT_EQ(error, 7);
  EXPECT_EQ(counter, 0);
  MNCLOS(unit);
}

TEST_F(Menus, LogicalLines) {
  struct Case {
    const char* text;
    std::vector<std::string> want;
  };
  const Case cases[] = {
      {"abc\r\ndef\n", {"abc", "def"}},
      {"A /* B\n", {"A"}},
      {"A '/* B' C\n", {"A '/* B' C"}},
      {"/* comment\nnext\n", {"next"}},
      {"abc ~\ndef\n", {"abc def"}},
      {"abc ~ /* note\ndef\n", {"abc ~", "def"}},
      {"\nx\n", {"", "x"}},
      {"   /* only a comment\nx\n", {"x"}},
      // A continuation the file's end cuts off gives no line.
      {"abc ~", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(lines(c.text), c.want) << c.text;
  std::vector<int> counters;
  lines("/* one\n/* two\nthree\n", &counters);
  EXPECT_EQ(counters, std::vector<int>{3});
}

TEST_F(Menus, HeaderCheck) {
  struct Case {
    const char* text;
    int type;
    int status;
    const char* message;
  };
  const Case cases[] = {
      {"3 matrix of tools\n1 0\nT\n", 0, 3, nullptr},
      {"3 matrix of tools\n", 1, -3, "contains a matrix menu./&It does not contain a pulldown menu."},
      {"2\n", 1, 0, nullptr},
      {"1\n", 2, 0, nullptr},
      {"5\n", 6, 0, nullptr},
      {"8\n", 1, -3, "contains a new pulldown menu"},
      {"0\n", 0, -10, "Menu header type code 0 is not a valid menu type (menu "},
      {"10\n", 0, -10, "Menu header type code 10 is not a valid menu type"},
      {"", 0, -10, "is empty"},
      {"x 1\n", 0, -10, "Invalid menu header in file"},
      {"/* only\n\n", 0, -10, "Invalid menu header in file"},
  };
  for (const Case& c : cases) {
    cap_.clear();
    const std::string file = dir_ / "h.menu";
    testkit::spit(file, c.text);
    int unit = 0, st = 0;
    MNOPEN(file, unit, st);
    ASSERT_EQ(st, 0);
    MNVLID(unit, file, c.type, st);
    EXPECT_EQ(st, c.status) << c.text;
    if (st >= 0) MNCLOS(unit);
    if (c.message) {
      EXPECT_NE(text().find(shown(c.message)), std::string::npos) << c.text << "\n" << text();
    }
  }
  cap_.clear();
  int unit = 0, st = 0;
  MNOPEN(dir_ / "missing.menu", unit, st);
  EXPECT_EQ(st, -1);
  EXPECT_NE(text().find("Cannot open menu file"), std::string::npos);
}

TEST_F(Menus, OldFormatPulldown) {
  ASSERT_EQ(read("1 tools\nFile open\n  Open 'open it'\n'  '\n  Blank\n"), 0);
  EXPECT_EQ(pdmenu.rec[pdw::kHeaders], 2);
  EXPECT_EQ(pdmenu.rec[pdw::kChoices], 2);
  EXPECT_EQ(pdmenu.rec[pdw::kType], 1);
  EXPECT_EQ(text_of(header(pdw::kHText, 1)), "File");
  EXPECT_EQ(text_of(header(pdw::kHAction, 1)), "open");
  EXPECT_EQ(header(pdw::kHCount, 1), 1);
  EXPECT_EQ(header(pdw::kHFirst, 1), 1);
  EXPECT_EQ(text_of(choice(pdw::kCText, 1)), "Open");
  // A quoted blank header is an empty label.
  EXPECT_EQ(header(pdw::kHText, 2), 0);
  EXPECT_EQ(header(pdw::kHLength, 2), 0);
  EXPECT_EQ(header(pdw::kHFirst, 2), 2);
  // A label is kept whole; its length is capped.
  ASSERT_EQ(read("1\n" + std::string(40, 'L') + "\n  " + std::string(35, 'c') + "\n"), 0);
  EXPECT_EQ(text_of(header(pdw::kHText, 1)).size(), 40u);
  EXPECT_EQ(header(pdw::kHLength, 1), 32);
  EXPECT_EQ(header(pdw::kHWidest, 1), 32);
}

TEST_F(Menus, ReaderErrors) {
  struct Case {
    std::string text;
    int status;
    std::string message;
  };
  const Case cases[] = {
      {"1\n  Open\nFile\n", -3, "Incorrect menu file layout./&The first menu line is a submenu line"},
      {"1\n\n/* none */\n", -3, "No valid menu bar headers in menu file"},
      {"1\n/* c */\nFile\n  'unclosed\n", -3, "Invalid menu line at line 4"},
      {"1\n" + repeat("H\n", 21), -3, "Maximum limit of 20 menu bar headers reached"},
      {"1\nH\n" + repeat("  c\n", 401), -3, "Maximum limit of 400 sub-menu choices reached"},
      {"8\n&MENUITEM \"x\"\n", -2, "No &BEGIN_MENU statement."},
      {"8\n&BEGIN_MENU\n&MENUITEM \"x\"\n", -2, "At least one &BEGIN_BLOCK statement required"},
      {"8\n&BEGIN_MENU\n&BEGIN_BLOCK \"F\"\n&MENUITEM \"x\" a\n", -2, "At least one &BEGIN_BLOCK statement required"},
      {"8\n&BEGIN_MENU\n&BEGIN_BLOCK F\n", -2, "Error: No quoted string at line 3"},
      {"8\n&BEGIN_MENU\n/* c */\n&BEGIN_BLOCK \"F\" &REF FILE\n", -2, "Error: No reference found at line 4"},
      {"8\n&BEGIN_MENU\n" + repeat("&BEGIN_BLOCK \"F\"\n&END_BLOCK\n", 20) + "&END_MENU\n", -3,
       "Maximum limit of 20 menu bar headers reached"},
      {"4\n", -3, "End of file while reading second line"},
      {"4\nx\n", -2, "Error reading menu file at line 2"},
      {"4\n1 2\n", -2, "Error reading menu file at line 2"},
      {"4\n2\nonly one\n", -3, "Fewer lines of help than the declared number"},
      {"4\n0\n/* c */\nab run\n", -3, "First token on line contains too many characters on line 4"},
      {"4\n0\na\n", -3, "No key return value on line 3"},
      {"3\n", -3, "Error reading header record (record 1)"},
      {"3\n1\n", -2, "Error reading menu file at line 2"},
      {"3\n1 x\n", -3, "Error reading header record (record 1)"},
      {"3\n2 0\n", -3, "Invalid layout value (record 2), must be/&   0 (single column) or/&   1 (multicolumn)"},
      {"3\n0 -2\n", -3, "Invalid terminal side value, must be/&  -1 (left),/&   0 (centered), or/&   1 (right)"},
      {"3\n0 0\n", -3, "Unable to read menu title (record 3)"},
      {"3\n0 0\nT\n'b\n", -3, "Invalid menu line at line 4"},
      {"3\n0 0\nT\n" + repeat("i\n", 101), -3, "Too many menu items, must be <= 100"},
  };
  for (const Case& c : cases) {
    for (bool encoded : {false, true}) {
      cap_.clear();
      EXPECT_EQ(read(c.text, 0, encoded), c.status) << c.text;
      EXPECT_NE(text().find(shown(c.message)), std::string::npos) << c.text << "\ngot: " << text();
      EXPECT_EQ(vm::base::open_file_count(), 0) << c.text;
    }
  }
}

TEST_F(Menus, NewFormatPulldown) {
  const std::string menu =
      "8\n&begin_menu\n&Begin_Block \"File\" &ref %file\n"
      "  &MENUITEM \"Open\" &REF %OPEN1 do it\n  &MENUITEM \"Save\" save.zep\n  &MENUITEM \"Same\"\n"
      "  &SEPARATOR\n  &BEGIN_BLOCK \"More\"\n    &MENUITEM \"&x\" &run &x\n  &END_BLOCK\n"
      "&END_BLOCK\n&END_MENU\n";
  for (bool encoded : {false, true}) {
    ASSERT_EQ(read(menu, 0, encoded), 0) << text();
    EXPECT_EQ(pdmenu.rec[pdw::kType], 8);
    ASSERT_EQ(pdmenu.rec[pdw::kHeaders], 2);
    EXPECT_EQ(text_of(header(pdw::kHText, 1)), "File");
    EXPECT_EQ(text_of(header(pdw::kHRef, 1)), "FILE");
    EXPECT_EQ(header(pdw::kHText, 2), pdw::kEndMenu);
    ASSERT_EQ(pdmenu.rec[pdw::kChoices], 8);
    EXPECT_EQ(header(pdw::kHCount, 1), 8);
    EXPECT_EQ(text_of(choice(pdw::kCRef, 1)), "OPEN1");
    EXPECT_EQ(text_of(choice(pdw::kCAction, 1)), "do it");
    EXPECT_EQ(text_of(choice(pdw::kCAction, 2)), " save.zep");
    EXPECT_EQ(choice(pdw::kCAction, 3), choice(pdw::kCText, 3));
    EXPECT_EQ(choice(pdw::kCAction, 4), pdw::kSeparator);
    EXPECT_EQ(choice(pdw::kCAction, 5), pdw::kSubMenu);
    // Keywords outside quotes are upper-cased, also in the action.
    EXPECT_EQ(text_of(choice(pdw::kCText, 6)), "&x");
    EXPECT_EQ(text_of(choice(pdw::kCAction, 6)), " &RUN &X");
    EXPECT_EQ(choice(pdw::kCAction, 7), pdw::kEndBlock);
    EXPECT_EQ(choice(pdw::kCAction, 8), pdw::kEndBlock);
  }
  // One block of two items: two headers and three choices.
  ASSERT_EQ(read("8\n&BEGIN_MENU\n&BEGIN_BLOCK \"B\"\n&MENUITEM \"a\" x\n&MENUITEM \"b\" y\n&END_BLOCK\n&END_MENU\n"),
            0);
  EXPECT_EQ(pdmenu.rec[pdw::kHeaders], 2);
  EXPECT_EQ(pdmenu.rec[pdw::kChoices], 3);
}

TEST_F(Menus, KeyMenus) {
  ASSERT_EQ(read("4\n2\nfirst\nsecond\na run_a\nB run_b\nb other_b\n"), 0);
  EXPECT_EQ(std::string(kystore.help, 13), "first/&second");
  EXPECT_EQ(kystore.rec[kyw::kHelpLength], 13);
  EXPECT_EQ(kystore.rec[kyw::kAction + 'A'], kystore.rec[kyw::kAction + 'a']);
  EXPECT_EQ(text_of(kystore.rec[kyw::kAction + 'a']), "run_a");
  EXPECT_EQ(text_of(kystore.rec[kyw::kAction + 'B']), "run_b");
  EXPECT_EQ(text_of(kystore.rec[kyw::kAction + 'b']), "other_b");
  // A key given twice keeps its last action; quoted actions stay whole.
  ASSERT_EQ(read("4\n0\nx one\nx 'two words'\n"), 0);
  EXPECT_EQ(text_of(kystore.rec[kyw::kAction + 'x']), "'two words'");
  EXPECT_EQ(kystore.rec[kyw::kHelpLength], 0);
  // Help longer than the text holds stays within it.
  ASSERT_EQ(read("4\n40\n" + repeat(std::string(100, 'h') + "\n", 40) + "q quit\n"), 0);
  EXPECT_EQ(kystore.rec[kyw::kHelpLength], kyw::kHelpChars);
  EXPECT_EQ(text_of(kystore.rec[kyw::kAction + 'q']), "quit");
}

// Runs the current key menu on TYPED as the terminal's input.
std::string run_keys(const testkit::TempDir& dir, const std::string& typed, const int help = 0) {
  const std::string input = dir / "typed";
  testkit::spit(input, typed);
  std::fflush(stdin);
  const int saved = ::dup(0);
  const int fd = ::open(input.c_str(), O_RDONLY);
  ::dup2(fd, 0);
  ::close(fd);
  std::clearerr(stdin);
  char action[64];
  int length = 0;
  KY2GET(action, length, help);
  ::dup2(saved, 0);
  ::close(saved);
  std::clearerr(stdin);
  return std::string(action, static_cast<std::size_t>(length));
}

TEST_F(Menus, KeyMenuAtTheTerminal) {
  ASSERT_EQ(read("4\n0\nr run_it\nQ quit\n"), 0);
  // An undefined "?" lists the keys and waits for the next key; a letter's
  // other case is listed once.
  EXPECT_EQ(run_keys(dir_, "z?R"), "run_it");
  EXPECT_NE(text().find("R - run_it"), std::string::npos) << text();
  EXPECT_EQ(text().find("r - run_it"), std::string::npos) << text();
  char last = ' ';
  SM2MKY(0, last);
  EXPECT_EQ(last, 'R');
  // The end of the input gives an empty action instead of a wait.
  EXPECT_EQ(run_keys(dir_, "zz"), "");
  // A help text is shown in place of the list.
  ASSERT_EQ(read("4\n-1\nr run_it\n"), 0);
  cap_.clear();
  EXPECT_EQ(run_keys(dir_, "?r"), "run_it");
  EXPECT_EQ(text().find("run_it"), std::string::npos) << text();
  EXPECT_THROW(SM2MKY(2, last), vm::base::ProcessExit);
}

TEST_F(Menus, MatrixMenus) {
  ASSERT_EQ(read("3 grid\n1 -1\nTools of the trade\n" + std::string(40, 'w') + " go\n'Two words'\n"), 0);
  EXPECT_EQ(mxmenu.rec[mxw::kItems], 2);
  EXPECT_EQ(mxmenu.rec[mxw::kLayout], 1);
  EXPECT_EQ(mxmenu.rec[mxw::kSide], -1);
  EXPECT_EQ(mxmenu.rec[mxw::kWidest], 32);
  EXPECT_EQ(mxmenu.rec[mxw::kTitleLength], 18);
  EXPECT_EQ(std::string(mxmenu.texts, 32), std::string(32, 'w'));
  EXPECT_EQ(text_of(mxmenu.rec[mxw::kAction + 1]), "Two words");
  ASSERT_EQ(read("3\n0 0\n" + std::string(100, 't') + "\n"), 0);
  EXPECT_EQ(mxmenu.rec[mxw::kItems], 0);
  EXPECT_EQ(mxmenu.rec[mxw::kTitleLength], 80);
}

TEST_F(Menus, StoreRecordsAndLookups) {
  const std::string a = dir_ / "a.menu", b = dir_ / "b.menu", c = dir_ / "c.menu";
  for (const std::string& f : {a, b, c}) testkit::spit(f, "1\nH\n");
  int ida = 0, idb = 0, idc = 0;
  for (auto [f, id] : {std::pair{a, &ida}, {b, &idb}, {c, &idc}}) {
    int unit = 0, st = 0;
    MNOPEN(f, unit, st);
    MNVLID(unit, f, 0, st);
    PDREAD(unit, 1, st);
    ASSERT_EQ(st, 0);
    PDSTOR(f, "N", *id);
  }
  EXPECT_EQ(ida, kPdOffset + 1);
  EXPECT_EQ(idc, kPdOffset + 3);
  int result = 0;
  PDUSED(0, ida, result);
  EXPECT_EQ(result, -1);
  PDUSED(1, ida, result);
  PDUSED(0, ida, result);
  EXPECT_EQ(result, 1);
  // A free record is taken again first; the highest stays.
  PDFREE(idb - kPdOffset);
  int idd = 0;
  PDSTOR(b, "N", idd);
  EXPECT_EQ(idd, idb);
  EXPECT_EQ(pdmenu.s.highest, 3);
  // Lookups ignore case.
  std::string upper_c = c;
  for (std::size_t i = upper_c.size() - 6; i < upper_c.size(); ++i)
    upper_c[i] = static_cast<char>(std::toupper(upper_c[i]));
  int type = 0, id = 0;
  MNQ(upper_c, type, id);
  EXPECT_EQ(id, idc);
  EXPECT_EQ(type, 1);
  // A file rewritten since it was stored: not in use, its record goes.
  testkit::spit(c, "1\nH\nI\n");
  struct timespec t[2] = {{0, 0}, {12345, 0}};
  t[0] = t[1];
  ASSERT_EQ(utimensat(AT_FDCWD, c.c_str(), t, 0), 0);
  type = 1;
  MNQ(c, type, id);
  EXPECT_EQ(id, 0);
  EXPECT_EQ(vm::BITGET(idc - kPdOffset, pdmenu.s.stored), 0);
  // In use, it stays.
  testkit::spit(a, "1\nH\nI\n");
  ASSERT_EQ(utimensat(AT_FDCWD, a.c_str(), t, 0), 0);
  MNQ(a, type, id);
  EXPECT_EQ(id, 0);
  EXPECT_EQ(vm::BITGET(ida - kPdOffset, pdmenu.s.stored), 1);
  // A copy is a new record with the same contents.
  int copy = ida;
  PDCOPY(b, "COPY", copy);
  EXPECT_EQ(copy, kPdOffset + 3);
  EXPECT_EQ(text_of(pdmenu.rec[pdw::kHText]), "H");
  PDUSED(0, ida, result);
  EXPECT_EQ(result, 1);
  EXPECT_THROW(MNUSED(2, 1, result, pdmenu.s.inuse), vm::base::ProcessExit);
  EXPECT_THROW(PDLOAD(kPdOffset + 99), vm::base::ProcessExit);
}

// A lookup of no particular type goes through the kinds 1 to 7 in turn:
// the pulldown store for both 1 and 2, then the matrix, key and form
// stores; the traces show each store searched.
TEST_F(Menus, ALookupOfAnyTypeSearchesTheKindsInTurn) {
  const std::string missing = dir_ / "none.menu";
  debug.men = 1;
  int type = 0, id = 0;
  MNQ(missing, type, id);
  debug.men = 0;
  EXPECT_EQ(id, 0);
  const std::string t = text();
  int searched = 0;
  for (std::size_t at = t.find("mnqloa - looking for menu"); at != std::string::npos;
       at = t.find("mnqloa - looking for menu", at + 1))
    ++searched;
  EXPECT_EQ(searched, 5) << t;
  EXPECT_NE(t.find("mnq - menu id is 0"), std::string::npos) << t;
}

// A copy holds strings of its own: freeing the original leaves the copy's
// texts, for each kind of store.
TEST_F(Menus, CopiesKeepTheirTextsWhenTheOriginalIsFreed) {
  const std::string file = dir_ / "m.menu";
  ASSERT_EQ(read("1 tools\nHead open_it\n  Pick pick_it\n"), 0);
  int pd = 0;
  PDSTOR(file, "PD", pd);
  int pd_copy = pd;
  PDCOPY(file, "PDCOPY", pd_copy);
  PDFREE(pd - kPdOffset);
  PDLOAD(pd_copy);
  EXPECT_EQ(text_of(pdmenu.rec[pdw::kHText]), "Head");
  EXPECT_EQ(text_of(pdmenu.rec[pdw::kHAction]), "open_it");
  EXPECT_EQ(text_of(pdmenu.rec[pdw::kCText]), "Pick");
  EXPECT_EQ(text_of(pdmenu.rec[pdw::kCAction]), "pick_it");

  ASSERT_EQ(read("3\n0 0\nTitle\nx do_x\n"), 0);
  int mx = 0;
  MXSTOR(file, "MX", mx);
  int mx_copy = mx;
  MXCOPY(file, "MXCOPY", mx_copy);
  MXFREE(mx - kMxOffset);
  MXLOAD(mx_copy);
  EXPECT_EQ(text_of(mxmenu.rec[mxw::kAction]), "do_x");

  ASSERT_EQ(read("4\n0\na run_a\nb other_b\n"), 0);
  int ky = 0;
  KYSTOR(file, "KY", ky);
  int ky_copy = ky;
  KYCOPY(file, "KYCOPY", ky_copy);
  KYFREE(ky - kKyOffset);
  KYLOAD(ky_copy);
  EXPECT_EQ(text_of(kystore.rec[kyw::kAction + 'a']), "run_a");
  // Both cases of a letter still share one string in the copy.
  EXPECT_EQ(kystore.rec[kyw::kAction + 'A'], kystore.rec[kyw::kAction + 'a']);
  EXPECT_EQ(text_of(kystore.rec[kyw::kAction + 'b']), "other_b");
  // Freeing the copy too releases it once, without a fault.
  KYFREE(ky_copy - kKyOffset);
  PDFREE(pd_copy - kPdOffset);
  MXFREE(mx_copy - kMxOffset);
}

TEST_F(Menus, BitMapsTraceTheirBitsWhenTheGeneralTraceIsOn) {
  int sent = 0, got = 0;
  vm::BITCRE(sent);
  vm::BITCRE(got);
  vm::BITSET(3, 1, sent);
  vm::BITSET(12345, 1, sent);
  vm::BITSET(9, 1, got);  // cleared by the receipt
  const std::string sfile = dir_ / "bits";
  debug.gen = 1;
  vm::SSETFIL(sfile);
  vm::SCREAT();
  BITSND(sent);
  vm::SCLOSE();
  const std::string send_trace = text();
  cap_.clear();
  int st = 0;
  vm::SSETFIL(sfile);
  vm::SOPEN(st);
  ASSERT_EQ(st, 0);
  BITRCV(got);
  vm::SCLOSE();
  const std::string receive_trace = text();
  debug.gen = 0;
  const std::string s = std::to_string(sent), g = std::to_string(got);
  for (const std::string& line :
       std::vector<std::string>{"sending bitmap " + s, "  bit 3    \n", "  bit 12345", "  bit    -1"})
    EXPECT_NE(send_trace.find(line), std::string::npos) << line << "\ngot: " << send_trace;
  for (const std::string& line : std::vector<std::string>{"receiving bitmap " + g, "  bit 3    \n", "  bit 12345"})
    EXPECT_NE(receive_trace.find(line), std::string::npos) << line << "\ngot: " << receive_trace;
  EXPECT_EQ(receive_trace.find("  bit    -1"), std::string::npos) << receive_trace;
  EXPECT_EQ(vm::BITGET(3, got), 1);
  EXPECT_EQ(vm::BITGET(12345, got), 1);
  EXPECT_EQ(vm::BITGET(9, got), 0);
  vm::BITCLS(sent);
  vm::BITCLS(got);
}

// A menu that the function evaluator put up goes down before the state is
// sent: it is no longer in use, and the evaluator holds none.
TEST_F(Menus, TheEvaluatorsMenuEndsWhenTheStateIsSent) {
  const std::string f = dir_ / "e.menu";
  testkit::spit(f, "1\nH\n");
  int unit = 0, st = 0, id = 0;
  MNOPEN(f, unit, st);
  MNVLID(unit, f, 0, st);
  PDREAD(unit, 1, st);
  ASSERT_EQ(st, 0);
  PDSTOR(f, "N", id);
  int used = 0;
  PDUSED(1, id, used);
  PDUSED(0, id, used);
  ASSERT_EQ(used, 1);
  zepcmn.m.w.evl[0] = 1;
  zepcmn.m.w.evl[1] = id;
  const std::string sfile = dir_ / "arg";
  vm::SSETFIL(sfile);
  vm::SCREAT();
  ZEPSND(1);
  vm::SCLOSE();
  EXPECT_EQ(zepcmn.m.w.evl[0], 0);
  PDUSED(0, id, used);
  EXPECT_EQ(used, -1);
}

TEST_F(Menus, StoresTravelThroughTheArgumentFile) {
  ASSERT_EQ(read("3\n0 0\nTitle\nx do_x\n"), 0);
  int mx = 0;
  MXSTOR(dir_ / "m.menu", "GRID", mx);
  ASSERT_EQ(read("4\n0\nk key_k\n"), 0);
  int ky = 0;
  KYSTOR(dir_ / "m.menu", "KEYS", ky);
  int used = 0;
  KYUSED(1, ky, used);
  const std::string sfile = dir_ / "arg";
  vm::SSETFIL(sfile);
  vm::SCREAT();
  SMGSND();
  vm::SCLOSE();
  PDQIT();
  MXQIT();
  KYQIT();
  FMQIT();
  vm::SSETFIL(sfile);
  int st = 0;
  vm::SOPEN(st);
  ASSERT_EQ(st, 0);
  SMGRCV();
  vm::SCLOSE();
  MXLOAD(mx);
  EXPECT_EQ(mxmenu.rec[mxw::kItems], 1);
  EXPECT_EQ(std::string(mxmenu.texts, 1), "x");
  EXPECT_EQ(text_of(mxmenu.rec[mxw::kAction]), "do_x");
  KYLOAD(ky);
  EXPECT_EQ(text_of(kystore.rec[kyw::kAction + 'k']), "key_k");
  KYUSED(0, ky, used);
  EXPECT_EQ(used, 1);
  EXPECT_EQ(pdmenu.s.highest, 0);

  // Damaged or cut sections end the run with their messages, never a read
  // past them.
  std::vector<int> words;
  {
    const std::vector<unsigned char> bytes = [&] {
      std::string s = testkit::slurp(sfile);
      return std::vector<unsigned char>(s.begin(), s.end());
    }();
    words.resize(bytes.size() / 4);
    std::memcpy(words.data(), bytes.data(), words.size() * 4);
  }
  struct Case {
    int word;   // index of the word to change, -1 to cut the file
    int value;  // its new value, or the words kept
    const char* message;
  };
  // Words: class, 32 of the device, then the pulldown store's count and length.
  const Case cases[] = {
      {33, 1 << 30, "End of SFILE (MEMRCV)"},
      {33, 5, "End of SFILE (MEMRCV)"},
      {34, 1003, "Inconsistent record length (MEMRCV)"},
      {0, 3, "Invalid DCLASS 3"},
      {-1, 20, "End-of-file while re-establishing SMGSYS environment"},
      {-1, 36, "End of SFILE (BITRCV)"},
      {35, -7, "End of SFILE (BITRCV)"},
  };
  for (const Case& c : cases) {
    std::vector<int> w = words;
    if (c.word >= 0) w[static_cast<std::size_t>(c.word)] = c.value;
    else w.resize(static_cast<std::size_t>(c.value));
    std::vector<unsigned char> bytes(w.size() * 4);
    std::memcpy(bytes.data(), w.data(), bytes.size());
    testkit::write_bytes(sfile, bytes);
    cap_.clear();
    vm::SSETFIL(sfile);
    vm::SOPEN(st);
    ASSERT_EQ(st, 0);
    EXPECT_THROW(SMGRCV(), vm::base::ProcessExit) << c.message;
    vm::SCLOSE();
    EXPECT_NE(text().find(c.message), std::string::npos) << c.message << "\ngot: " << text();
  }
}

}  // namespace
}  // namespace zep
