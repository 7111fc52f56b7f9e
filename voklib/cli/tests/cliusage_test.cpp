// Usage files, usage strings and the decoding of command lines against them.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "line_source.hpp"
#include "testkit/files.hpp"
#include "testkit/temp_dir.hpp"
#include "vmbase/calltable.hpp"
#include "vmbase/cliaids.hpp"
#include "vmbase/cmdusage.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/text.hpp"
#include "voklib/cliusage.hpp"

namespace {

using vm::base::testing::ExitTrap;
using vm::base::testing::MessageCapture;
using voktest::LineSource;

// A stand-in for the macro language's file channels behind the base slots.
struct Channels {
  static std::FILE*& file() {
    static std::FILE* f = nullptr;
    return f;
  }
  static void open(int& unit, vm::CFStr name, int& status) {
    file() = std::fopen(std::string(name.trimmed()).c_str(), "r");
    unit = 1;
    status = file() ? 0 : -1;
  }
  static void read(const int&, vm::FStr text, int& length, int& status) {
    char buf[1100];
    if (!std::fgets(buf, sizeof buf, file())) {
      status = -2;
      return;
    }
    std::string s(buf);
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    text.assign(s);
    length = static_cast<int>(std::min<std::size_t>(s.size(), static_cast<std::size_t>(text.n)));
    status = 0;
  }
  static void close(const int&) {
    if (file()) std::fclose(file());
    file() = nullptr;
  }
  Channels() {
    vm::BASE_Call().set<vm::ZepcopFn>(vm::kZepcopSlot, &open);
    vm::BASE_Call().set<vm::ZepcrdFn>(vm::kZepcrdSlot, &read);
    vm::BASE_Call().set<vm::ZepcclFn>(vm::kZepcclSlot, &close);
  }
  ~Channels() {
    for (int s : {vm::kZepcopSlot, vm::kZepcrdSlot, vm::kZepcclSlot}) vm::BASE_Call().clear(s);
  }
};

class Usage : public ::testing::Test {
 protected:
  void TearDown() override {
    vok::CLIEND();
    vok::USGSAB(0);
    vok::USGSGI(0);
    vm::base::set_report_sink({});
  }
  // Loads a usage file of these lines.
  int load(const std::string& text) {
    testkit::spit(dir.file("cmd.usg"), text);
    int st = 0;
    vok::USGRD(dir.file("cmd.usg"), st);
    return st;
  }
  // Decodes one line; the status.
  int decode(const std::string& line) {
    LineSource src({line});
    char name[16];
    code = count = 0;
    int st = 0;
    vok::CLINEXT(0, name, code, count, st);
    command = vm::CFStr(name).str();
    return st;
  }
  std::vector<std::string> report;  // lines of the report output
  void catch_report() {
    vm::base::set_report_sink([this](std::string_view l) {
      report.emplace_back(l);
      return 0;
    });
  }
  testkit::TempDir dir;
  Channels channels;
  MessageCapture messages;
  std::string command;
  int code = 0, count = 0;
};

int integer(int n) {
  int v = 0;
  vok::CLIINT(n, v);
  return v;
}

std::string usage_lines(const MessageCapture& m) {
  std::string r;
  for (const auto& msg : m.messages())
    if (msg.text.find("Usage:") != std::string::npos) r += msg.text + "\n";
  return r;
}

TEST_F(Usage, FileReadingContinuationAndAlternatives) {
  ASSERT_EQ(load("# comment\n\n0 COPY (2) <COVERAGE from> ~\n   <COVERAGE to>\n"
                 "1 SHOW (3) <INTEGER n>\n2 SHOW (1) <REAL r>\n0 SHOW (2) <STRING s>\n 5 LIST {STRING a}\n"),
            0);
  EXPECT_EQ(vok::usgcmn.count, 5);
  char full[16];
  std::vector<std::string> usages;
  int n = 0, st = 0;
  vok::USGFND("copy", full, usages, n, st);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(vm::CFStr(full).str(), "COPY");
  ASSERT_EQ(n, 1);
  EXPECT_EQ(vm::base::words(usages[0]),
            (std::vector<std::string>{"(", "2", ")", "<", "COVERAGE", "from", ">", "<", "COVERAGE", "to", ">"}));
  vok::USGFND("SHOW", full, usages, n, st);
  EXPECT_EQ(n, 3);
  // The printout orders the alternatives by their codes.
  messages.clear();
  vok::CLIUSG("SHOW");
  EXPECT_EQ(usage_lines(messages), "Usage: SHOW <r>\nUsage: SHOW <s>\nUsage: SHOW <n>\n");
  messages.clear();
  vok::CLIUSG("NOPE");
  EXPECT_TRUE(messages.contains("NOPE not found"));
}

TEST_F(Usage, FindingCommandsExactAbbreviatedAndAmbiguous) {
  ASSERT_EQ(load("0 BuildCover <INTEGER a>\n0 BUILDTIN <INTEGER a>\n0 CLEAN <INTEGER a>\n0 CLEAN {REAL r}\n"
                 "0 CLEANUP <INTEGER a>\n"),
            0);
  catch_report();
  struct Case {
    int abbrev;
    const char* word;
    int status;
    const char* full;
  };
  const Case cases[] = {
      {0, "clean", 0, "CLEAN"},     {0, "CLE", -1, ""}, {0, "BC", 0, "BUILDCOVER"}, {1, "CLEANU", 0, "CLEANUP"},
      {1, "buildt", 0, "BUILDTIN"}, {1, "XYZ", -1, ""}, {1, "BUILD", -10, ""},      {1, "CLEAN", 0, "CLEAN"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    vok::USGSAB(c.abbrev);
    report.clear();
    char full[16] = {};
    std::vector<std::string> usages;
    int n = 0, st = 0;
    vok::USGFND(std::string_view(c.word), full, usages, n, st);
    EXPECT_EQ(st, c.status);
    if (st == 0) {
      EXPECT_EQ(vm::CFStr(full).str(), c.full);
    }
    if (st == -10) {
      ASSERT_EQ(report.size(), 2u);
      EXPECT_EQ(report[0], "Command abbreviation not unique.  Possibilities:");
      EXPECT_EQ(report[1], "BuildCover          BUILDTIN");
    }
  }
  EXPECT_EQ(decode("BUILD 1"), -10);
}

struct ParseCase {
  const char* usage;
  int status;
  const char* message;  // the first message, "" for none
  int count;
};

TEST_F(Usage, UsageStringsParseOrFailWithTheirMessages) {
  const ParseCase cases[] = {
      {"( 4 ) < COVERAGE cover > { KEYWORD POLY ( 1 ) | LINE ( 2 ) } [ { INTEGER count ( 1 ) } ]", 0, "", 50},
      {"[ < INTEGER a > < INTEGER b > ]", 0, "", 50},
      {"< INTEGER n ( 5 ) >", -1, "expecting \">\" or \"}\" as last delimiter", 0},
      {"[ < INTEGER a > ] < INTEGER b >", -1, "expecting \"]\" as last delimiter", 0},
      {"< INTEGER a > ] ", -1, "no matching \"[\" delimiter", 0},
      {"[ < INTEGER a > [ < REAL b > ]", -1, "only one repeat sequence allowed", 0},
      {"[ < INTEGER a >", -1, "expecting \"]\" delimiter", 0},
      {"<< INTEGER a >", -1, "expecting \">\" or \"}\" as first delimiter", 0},
      {"x", -1, "missing delimiter at beginning of argument", 0},
      {"< INTEGER", -1, "unexpected end of line", 0},
      {"< NUMBER n >", -1, "invalid argument type", 0},
      {"< KEYWORD >", -1, "no keywords in keyword list", 0},
      {"< KEYWORD ON ( 1 ) OFF ( 0 ) >", -1, "expecting \"|\" as keyword separator", 0},
      {"< KEYWORD ON 1 >", -1, "expecting \"(\" delimiter", 0},
      {"{ INTEGER n 55 }", -1, "expecting \"(\" delimiter", 0},
      {"{ INTEGER n 5 }", -1, "expecting \">\" or \"}\" as last delimiter", 0},
      {"< KEYWORD ON ( 1.5 ) >", -1, "invalid non-integer keyword code number", 0},
      {"< KEYWORD ON ( x ) >", -1, "unable to decode keyword code number", 0},
      {"< KEYWORD ON ( 1 >", -1, "expecting \")\" delimiter", 0},
      {"{ INTEGER n ( 2.5 ) }", -1, "invalid argument default, or incompatible with argument type", 0},
      {"( x ) < INTEGER n >", -1, "invalid argument default, or incompatible with argument type", 0},
      {"{ POLYGON p ( 1 ) }", -1, "polygons may not have default values", 0},
      {"{ XY p ( 1 2 ) } { BOX b ( 1 2 3 4 ) } { ANGLE a ( 30d ) } { STRING s ( 'ab' ) }", 0, "", 4},
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(c.usage);
    messages.clear();
    int command_code = 0, st = 0;
    vok::CLIPRS("CMD", std::string_view(c.usage), command_code, st);
    EXPECT_EQ(st, c.status);
    if (c.status == 0) {
      EXPECT_TRUE(messages.messages().empty()) << messages.text();
      EXPECT_EQ(vok::clisys.count, c.count);
    } else {
      ASSERT_FALSE(messages.messages().empty());
      EXPECT_EQ(messages.messages()[0].text, c.message);
    }
  }
  // The argument at fault is named after most messages.
  messages.clear();
  int command_code = 0, st = 0;
  vok::CLIPRS("CMD", "< INTEGER a > < NUMBER n >", command_code, st);
  ASSERT_EQ(messages.messages().size(), 2u);
  EXPECT_EQ(messages.messages()[1].text, "argument: 2   string: NUMBER");
}

TEST_F(Usage, ExcessIsRefused) {
  std::string many;
  for (int i = 0; i < 26; ++i) many += "< KEYWORD K" + std::to_string(i) + " ( 1 ) > ";
  std::string wide;
  for (int i = 0; i < 51; ++i) wide += "< INTEGER a" + std::to_string(i) + " > ";
  const std::pair<std::string, const char*> excess[] = {
      {many, "More keywords in usage than array limit 25"},
      // Fifty-one arguments need more than the 200 tokens a usage may hold.
      {wide, "More than 200 tokens in usage"},
  };
  for (const auto& [usage, message] : excess) {
    messages.clear();
    int command_code = 0, st = 0;
    vok::CLIPRS("CMD", usage, command_code, st);
    EXPECT_EQ(st, -1);
    EXPECT_TRUE(messages.contains(message)) << messages.text();
  }
  // A usage longer than its 600 characters is cut, with a warning.
  messages.clear();
  ASSERT_EQ(load("0 LONG <STRING " + std::string(700, 'n') + ">\n"), 0);
  EXPECT_TRUE(messages.contains("The usage of LONG is longer than 600 characters and is cut.")) << messages.text();
  EXPECT_EQ(vok::usgcmn.length[0], 600);
  std::string file;
  for (int i = 0; i < 400; ++i) file += "0 C" + std::to_string(i) + " <INTEGER a>\n";
  messages.clear();
  EXPECT_EQ(load(file), -1);
  EXPECT_TRUE(messages.contains("More than 300 usages")) << messages.text();
  EXPECT_EQ(vok::usgcmn.count, 0);
}

TEST_F(Usage, ALineWithoutItsDigitIsFatal) {
  ExitTrap trap;
  testkit::spit(dir.file("bad.usg"), "0 GOOD <INTEGER a>\nBAD <INTEGER a>\n");
  int st = 0;
  EXPECT_THROW(vok::USGRD(dir.file("bad.usg"), st), vm::base::ProcessExit);
  EXPECT_TRUE(messages.contains("Cannot parse command name (USGRD)"));
  EXPECT_EQ(vok::usgcmn.count, 0);
  EXPECT_EQ(Channels::file(), nullptr);
}

TEST_F(Usage, PrintedUsages) {
  struct Case {
    int graphic;
    const char* usage;
    const char* printed;
  };
  const Case cases[] = {
      {0, "< KEYWORD ON ( 1 ) | OFF ( 0 ) >", "Usage: SET <ON | OFF>"},
      {0, "< KEYWORD ON ( 1 ) >", "Usage: SET ON"},
      {0, "< COVERAGE cover > { KEYWORD POLY ( 1 ) | LINE ( 2 ) } [ { INTEGER count ( 1 ) } ]",
       "Usage: SET <cover> {POLY | LINE} [{count}]"},
      {1, "< XY p > { STRING s }", "Usage: SET <* | p> {s}"},
  };
  for (const Case& c : cases) {
    vok::USGSGI(c.graphic);
    messages.clear();
    int command_code = 0, st = 0;
    vok::CLIPRS("SET", std::string_view(c.usage), command_code, st);
    ASSERT_EQ(st, 0);
    vok::CLIPRU();
    EXPECT_EQ(usage_lines(messages), std::string(c.printed) + "\n");
  }
  // A long usage goes on on indented lines of at most 80 columns.
  std::string wide;
  for (int i = 0; i < 12; ++i) wide += "< INTEGER argument_" + std::to_string(i) + " > ";
  messages.clear();
  int command_code = 0, st = 0;
  vok::CLIPRS("SET", wide, command_code, st);
  vok::CLIPRU();
  ASSERT_GE(messages.messages().size(), 3u);
  for (const auto& m : messages.messages()) EXPECT_LE(m.text.size(), 80u) << m.text;
  EXPECT_EQ(messages.messages()[1].text.substr(0, 12), std::string(11, ' ') + "<");
}

TEST_F(Usage, DecodingCommandLines) {
  ASSERT_EQ(load("0 SHOW <INTEGER n> {REAL f (1.5)}\n0 OPT {INTEGER n (5)} {INTEGER m}\n"
                 "0 SIDE <KEYWORD LEFT (1) | LENGTH (2)>\n0 AREA <POLYGON p>\n0 LIST {STRING a} [{INTEGER b}]\n"
                 "0 SAY <STRING w> <EOL rest>\n0 PICK <XY p> {BOX b}\n0 ZONE <INTEGER n> {POLYGON p}\n"),
            0);
  struct Case {
    const char* line;
    int status;
    int count;
    std::vector<int> ints;  // INTEGER and KEYWORD values by argument
    const char* message;
  };
  const Case cases[] = {
      {"SHOW 7", 0, 2, {7}, ""},
      {"SHOW 7 #", 0, 2, {7}, ""},
      {"SHOW # 2", -20, 0, {}, "# invalid with required parameter."},
      {"SHOW 7 2 3", -20, 0, {}, "Too many arguments entered"},
      {"OPT", 0, 2, {5, 0}, ""},
      {"OPT # 9", 0, 2, {5, 9}, ""},
      {"SIDE LEF", 0, 1, {1}, ""},
      {"SIDE length", 0, 1, {2}, ""},
      {"SIDE LE", -20, 0, {}, "Keyword token expected."},
      {"LIST x 1 2 3", 0, 4, {0, 1, 2, 3}, ""},
      {"LIST", 0, 1, {}, ""},
      {"SAY hi there  you #", 0, 2, {}, ""},
      {"SAY hi", -20, 0, {}, "String expected"},
      {"PICK 1 2 * 4", -20, 0, {}, ""},
      {"AREA 0 0 1 0", -20, 0, {}, ""},
      // The tokens end inside a point, as inside a box: a required polygon
      // fails, an optional one keeps its default.
      {"AREA 0 0 1 0 1 1 5", -20, 0, {}, ""},
      {"PICK 1 2 3 4 5", 0, 2, {}, ""},
      {"ZONE 1 0 0 1 0 1 1 5", 0, 2, {1}, ""},
      {"ZONE 1 0 0 1 0 1 1 x", -20, 0, {}, ""},
      {"NOPE 1", -1, 0, {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    messages.clear();
    EXPECT_EQ(decode(c.line), c.status);
    EXPECT_EQ(count, c.count);
    for (std::size_t i = 0; i < c.ints.size(); ++i)
      if (c.ints[i] != 0 || i > 0) {
        EXPECT_EQ(integer(static_cast<int>(i) + 1), c.ints[i]) << i;
      }
    if (*c.message) {
      ASSERT_FALSE(messages.messages().empty());
      EXPECT_EQ(messages.messages()[0].text, c.message);
    }
  }
  ASSERT_EQ(decode("SHOW 7"), 0);
  float f = 0;
  vok::CLIREL(2, f);
  EXPECT_EQ(f, 1.5f);
  ASSERT_EQ(decode("AREA 0 0 1 0 1 1"), 0);
  double pts[1000];
  int n = 0;
  vok::CLIPLY(1, pts, n);
  ASSERT_EQ(n, 4);
  EXPECT_EQ(std::vector<double>(pts, pts + 8), (std::vector<double>{0, 0, 1, 0, 1, 1, 0, 0}));
  ASSERT_EQ(decode("SAY hi there  you #"), 0);
  char text[320];
  vok::CLISTR(2, text);
  EXPECT_EQ(vm::CFStr(text).str(), "there  you #");
  vok::USGSGI(1);
  ASSERT_EQ(decode("PICK * 1 2 3 4"), 0);
  EXPECT_TRUE(vok::cli_is_graphic(1));
  vok::CLISTR(1, text);
  EXPECT_EQ(vm::CFStr(text).str(), "*");
  double box[4];
  vok::CLIBOX(2, box);
  EXPECT_EQ(std::vector<double>(box, box + 4), (std::vector<double>{1, 2, 3, 4}));
}

TEST_F(Usage, TheBestAlternativeIsMarked) {
  ASSERT_EQ(load("0 CUT (2) <INTEGER a> <INTEGER b> <KEYWORD X (1) | Y (2)>\n0 CUT (1) <REAL r>\n"), 0);
  struct Case {
    const char* line;
    std::vector<std::string> shown;
  };
  const Case cases[] = {
      // Fails at argument 3 of the first usage and at argument 2 of the second.
      {"CUT 1 2 Z", {"Keyword token expected.", " Usage: CUT <r>", ">Usage: CUT <a> <b> <X | Y>"}},
      {"CUT 1 2 X 4", {"Too many arguments entered", " Usage: CUT <r>", ">Usage: CUT <a> <b> <X | Y>"}},
      // Nothing typed for a required first argument: the usages without messages.
      {"CUT", {" Usage: CUT <r>", " Usage: CUT <a> <b> <X | Y>"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    messages.clear();
    EXPECT_EQ(decode(c.line), -20);
    std::vector<std::string> texts;
    for (const auto& m : messages.messages()) texts.push_back(m.text);
    EXPECT_EQ(texts, c.shown);
  }
}

TEST_F(Usage, RandomIntegerListsComeBackAsTyped) {
  ASSERT_EQ(load("0 NUMS <STRING tag> [{INTEGER v}]\n"), 0);
  std::mt19937 gen(20261227);
  std::uniform_int_distribution<int> len(0, 49);
  std::uniform_int_distribution<int> value(-2147483647 - 1, 2147483647);
  for (int round = 0; round < 200; ++round) {
    std::vector<int> list(static_cast<std::size_t>(len(gen)));
    std::string line = "NUMS t";
    for (int& v : list) {
      v = value(gen);
      line += " " + std::to_string(v);
    }
    ASSERT_EQ(decode(line), 0) << line;
    ASSERT_EQ(count, static_cast<int>(list.size()) + 1) << line;
    for (std::size_t i = 0; i < list.size(); ++i) EXPECT_EQ(integer(static_cast<int>(i) + 2), list[i]);
  }
  // Fifty numbers do not fit after the tag.
  std::string line = "NUMS t";
  for (int i = 0; i < 50; ++i) line += " 1";
  messages.clear();
  EXPECT_EQ(decode(line), -20);
  EXPECT_TRUE(messages.contains("Too many arguments entered"));
}

TEST_F(Usage, BadCommandLinesAndCallerDefects) {
  ASSERT_EQ(load("0 SHOW <INTEGER n>\n"), 0);
  messages.clear();
  std::string line = "SHOW";
  while (line.size() < 5000) line += " 1";
  {
    LineSource src({line, "SHOW 3"});
    char name[16];
    int st = 0;
    vok::CLINEXT(0, name, code, count, st);
    EXPECT_EQ(st, 0);
    EXPECT_TRUE(messages.contains("More than 100 words")) << messages.text();
    EXPECT_EQ(integer(1), 3);
  }
  // No line at all.
  {
    LineSource src;
    char name[16];
    int st = 0;
    vok::CLINEXT(0, name, code, count, st);
    EXPECT_EQ(st, -10001);
  }
  ASSERT_EQ(decode("SHOW 3"), 0);
  ExitTrap trap;
  struct Defect {
    std::function<void()> call;
    const char* message;
  };
  const Defect defects[] = {
      {[] {
         int v;
         vok::CLIINT(2, v);
       },
       "2 is a bad argument number!"},
      {[] {
         float v;
         vok::CLIREL(1, v);
       },
       "Argument type mis-match!"},
      {[] {
         double b[4];
         vok::CLIBOX(1, b);
       },
       "Argument type mis-match on 1: got 1, expected 9."},
      {[] {
         double p[2];
         vok::CLIPNT(0, p);
       },
       "0 is a bad argument number! (CLIPOINT)"},
      {[] { vok::VALUSG(4); }, "Invalid ICODE (VALUSG)"},
      {[] {
         char n[16];
         int c, k, s;
         vok::CLINEXT(2, n, c, k, s);
       },
       "Bad IOPT code."},
  };
  for (const Defect& d : defects) {
    messages.clear();
    EXPECT_THROW(d.call(), vm::base::ProcessExit);
    EXPECT_TRUE(messages.contains(d.message)) << messages.text();
  }
}

}  // namespace
