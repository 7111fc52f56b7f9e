// The small text and file helpers every library shares: case-blind equality,
// the wildcard matcher, the trims and the existence checks.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "testkit/files.hpp"
#include "testkit/temp_dir.hpp"
#include "vmbase/path.hpp"
#include "vmbase/text.hpp"

namespace {

using vm::base::LetterCase;
using namespace std::string_view_literals;

TEST(TextHelpers, CaseBlindEquality) {
  struct Case {
    std::string_view a, b;
    bool equal;
  };
  const Case cases[] = {
      {"", "", true},
      {"Feature_Class", "FEATURE_CLASS", true},
      {"abc", "abd", false},
      {"abc", "abcd", false},  // a prefix is not equal
      {"a\0b"sv, "A\0B"sv, true},
      {"a\0b"sv, "a\0c"sv, false},        // bytes after a NUL count
      {"\xe9t\xe9", "\xc9T\xc9", false},  // only the letters of the C locale fold
      {"\xe9t\xe9", "\xe9T\xe9", true},
      {"[", "{", false},  // neighbours of the letters are no letters
      {"@", "`", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(vm::base::iequal(c.a, c.b), c.equal) << c.a << " / " << c.b;
    EXPECT_EQ(vm::base::iequal(c.b, c.a), c.equal) << c.b << " / " << c.a;
  }
}

TEST(TextHelpers, WildcardMatches) {
  struct Case {
    std::string_view name, pattern;
    bool ignoring, exact;  // the answers without and with regard to case
  };
  const Case cases[] = {
      {"", "", true, true},
      {"", "*", true, true},
      {"", "?", false, false},
      {"ROADS", "", false, false},
      {"ROADS", "roads", true, false},
      {"ROADS", "R*", true, true},
      {"ROADS", "r*", true, false},
      {"ROADS", "*S", true, true},
      {"ROADS", "R?ADS", true, true},
      {"ROADS", "R?DS", false, false},
      {"ROADS", "*O*D*", true, true},
      {"ROADS", "R**S", true, true},
      {"ROADS", "ROADS*", true, true},
      {"ROADS", "ROADS?", false, false},
      {"abcbcd", "a*bcd", true, true},  // the first "bc" is not the one that ends it
      {"abcbce", "a*bcd", false, false},
      {"mississippi", "m*iss*ppi", true, true},
      {"mississippi", "m*iss*ppx", false, false},
      // A star of the pattern stands for any run even where the name holds a
      // star itself.
      {"*X", "*", true, true},
      {"A*B", "A*", true, true},
      {"A*B", "*B", true, true},
      {"a?b", "a?b", true, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(vm::base::wild_match(c.name, c.pattern), c.ignoring) << c.name << " ~ " << c.pattern;
    EXPECT_EQ(vm::base::wild_match(c.name, c.pattern, LetterCase::exact), c.exact) << c.name << " ~ " << c.pattern;
  }
}

TEST(TextHelpers, WildcardMatchOfManyStarsStaysQuick) {
  // Patterns of many stars against a long name that almost matches: a
  // matcher that tries every split of the name would not finish.
  const std::string name(4000, 'a');
  std::string pattern;
  for (int i = 0; i < 40; ++i) pattern += "*a";
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(vm::base::wild_match(name, pattern + "*b", LetterCase::exact));
  EXPECT_TRUE(vm::base::wild_match(name, pattern + "*", LetterCase::exact));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

TEST(TextHelpers, TrimsCutTheirCharactersAtTheirEnds) {
  struct Case {
    std::string_view text, chars, end, start, both;
  };
  const Case cases[] = {
      {"  a b  ", " ", "  a b", "a b  ", "a b"},
      {"", " ", "", "", ""},
      {"    ", " ", "", "", ""},
      {"a \0 \0"sv, vm::base::kFieldPad, "a", "a \0 \0"sv, "a"},
      {"\0 a"sv, vm::base::kFieldPad, "\0 a"sv, "a", "a"},
      {"\t\r\n x \n", vm::base::kWhite, "\t\r\n x", "x \n", "x"},
      {"\v\fx\f\v", vm::base::kSpace, "\v\fx", "x\f\v", "x"},
      {"\v x \v", vm::base::kWhite, "\v x \v", "\v x \v", "\v x \v"},  // a vertical tab is no white of these
      {"; x;;", " ;", "; x", "x;;", "x"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(vm::base::trim_end_view(c.text, c.chars), c.end);
    EXPECT_EQ(vm::base::trim_start_view(c.text, c.chars), c.start);
    EXPECT_EQ(vm::base::trim_view(c.text, c.chars), c.both);
    EXPECT_EQ(vm::base::trim_end(c.text, c.chars), c.end);
    EXPECT_EQ(vm::base::trim_start(c.text, c.chars), c.start);
    EXPECT_EQ(vm::base::trim(c.text, c.chars), c.both);
  }
  // The views point into the text.
  const std::string_view text = "  ab  ";
  EXPECT_EQ(vm::base::trim_view(text).data(), text.data() + 2);
  // A field's text keeps no padding behind and no blanks in front.
  EXPECT_EQ(vm::base::trim_field("  name \0\0 "sv), "name");
}

TEST(TextHelpers, RealsAsTheShortestTextThatReadsBack) {
  struct Case {
    float value;
    const char* text;
  } const cases[] = {
      {2.0f, "2"},          {-17.0f, "-17"},        {0.1f, "0.1"}, {1.0f / 3.0f, "0.33333334"},
      {1.5e20f, "1.5e+20"}, {-2.5e-7f, "-2.5e-07"},
  };
  for (const Case& c : cases) {
    char field[16];
    vm::CHRREL(c.value, field);
    EXPECT_EQ(vm::CFStr(field).str(), c.text) << c.text;
    EXPECT_EQ(std::strtof(c.text, nullptr), c.value) << c.text;
  }
  char small[3];
  vm::CHRREL(0.125f, small);
  EXPECT_EQ(std::string_view(small, 3), "***");
}

TEST(TextHelpers, DoublesAsNulTerminatedTexts) {
  char text[34];
  EXPECT_EQ(vm::chrdblC(0.5, text, sizeof text), 3);
  EXPECT_STREQ(text, "0.5");
  EXPECT_EQ(vm::chrdblC(1e300, text, sizeof text), 6);
  EXPECT_STREQ(text, "1e+300");
  char four[5];
  EXPECT_EQ(vm::chrdblC(3.14159, four, sizeof four), 4);  // does not fit four characters
  EXPECT_STREQ(four, "****");
}

TEST(TextHelpers, EightBitCaseFolding) {
  char a[] = "MiXed 1_x";
  vm::CHRFLW8(vm::FStr(a, 9));
  EXPECT_STREQ(a, "mixed 1_x");
  vm::CHRFCS8(vm::FStr(a, 9));
  EXPECT_STREQ(a, "MIXED 1_X");
}

TEST(FileHelpers, ExistenceByKind) {
  testkit::TempDir dir;
  const std::string file = dir / "file.txt", sub = dir / "sub", fifo = dir / "pipe", missing = dir / "none";
  testkit::spit(file, "x");
  ASSERT_EQ(::mkdir(sub.c_str(), 0755), 0);
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  using vm::base::PathKind;
  struct Case {
    std::string path;
    bool any, not_directory, regular, readable;
  };
  const Case cases[] = {
      {file, true, true, true, true},
      {sub, true, false, false, true},   // a directory opens for reading
      {fifo, true, true, false, false},  // not opened: it would wait for a writer
      {missing, false, false, false, false},
      {"", false, false, false, false},
      {file + "/x", false, false, false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(vm::base::exists(c.path), c.any) << c.path;
    EXPECT_EQ(vm::base::exists(c.path, PathKind::not_directory), c.not_directory) << c.path;
    EXPECT_EQ(vm::base::exists(c.path, PathKind::regular), c.regular) << c.path;
    if (c.path != fifo) {
      EXPECT_EQ(vm::base::readable(c.path), c.readable) << c.path;
    }
  }
  // The path is taken as given: another case of its name is no file.
  EXPECT_FALSE(vm::base::exists(dir / "FILE.TXT"));
  // A file without the right to read it exists but does not open.
  if (::geteuid() != 0) {
    const std::string locked = dir / "locked";
    testkit::spit(locked, "x");
    ASSERT_EQ(::chmod(locked.c_str(), 0), 0);
    EXPECT_TRUE(vm::base::exists(locked, PathKind::regular));
    EXPECT_FALSE(vm::base::readable(locked));
  }
}

TEST(FileHelpers, WhyAPathCannotBeMade) {
  testkit::TempDir dir;
  const std::string file = dir / "file.txt", sub = dir / "sub";
  testkit::spit(file, "x");
  ASSERT_EQ(::mkdir(sub.c_str(), 0755), 0);
  const struct {
    std::string path, reason;
  } cases[] = {
      {sub + "/new", ""},
      {sub + "/new/", ""},
      {dir / "none/new", dir / "none: No such file or directory"},
      {file + "/new", file + ": Not a directory"},
  };
  for (const auto& c : cases) EXPECT_EQ(vm::base::unwritable_reason(c.path), c.reason) << c.path;
  // A folder this user may not write into (root may write anywhere).
  if (::geteuid() != 0) {
    ASSERT_EQ(::chmod(sub.c_str(), 0555), 0);
    EXPECT_EQ(vm::base::unwritable_reason(sub + "/new"), sub + ": Permission denied");
    ASSERT_EQ(::chmod(sub.c_str(), 0755), 0);
  }
}

TEST(CommandEdits, EachOperationAndItsFailures) {
  const struct {
    const char* command;
    const char* edit;
    int status;
    const char* result;  // the command as it stands after the call
  } cases[] = {
      {"draw roads roads", "C/roads/rivers/", 0, "draw rivers roads"},
      {"draw roads roads", "c/roads/rivers/g", 0, "draw rivers rivers"},
      {"draw roads roads", "C,roads,rivers,G", 0, "draw rivers rivers"},
      {"draw roads", "M/roads/", 0, "draw "},  // the last separator may be left out
      {"draw roads", "A more", 0, "draw roads more"},
      {"draw roads", "O list", 0, "list roads"},
      {"ab", "Olonger", 0, "longer"},
      {"draw roads", "R list all", 0, "list all"},
      {"draw roads", "C/lakes/rivers/", -1, "draw roads"},  // nothing to change
      {"draw roads", "C//x/", -1, "draw roads"},
      {"draw roads", "C/roads", -1, "draw roads"},  // separator missing
      {"draw roads", "X/a/b/", -1, "draw roads"},
      {"draw roads", "A", -1, "draw roads"},
      {"draw roads", "", -1, "draw roads"},
      {"draw roads", "A 12345678901", -1, "draw roads"},  // wider than the field
  };
  for (const auto& c : cases) {
    char field[20];
    vm::FStr(field).assign(c.command);
    int length = static_cast<int>(std::strlen(c.command)), status = 9;
    vm::CHREDT(field, length, std::string_view(c.edit), status);
    EXPECT_EQ(status, c.status) << c.command << " | " << c.edit;
    EXPECT_EQ(std::string(field, static_cast<std::size_t>(length)), c.result) << c.edit;
    EXPECT_EQ(std::string(field + length, sizeof field - static_cast<std::size_t>(length)),
              std::string(sizeof field - static_cast<std::size_t>(length), ' '))
        << "blank-padded behind it";
  }
}

}  // namespace
