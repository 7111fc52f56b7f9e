#include <sstream>
#include <string>
#include <vector>

#include "kernel_fixture.hpp"
#include "vmbase/msg.hpp"
#include "zep/zepmsg.hpp"

namespace zep {
namespace {

using testing::Kernel;
using vm::base::Severity;

class Messages : public Kernel {};

TEST_F(Messages, PrefixesSeveritiesAndTheFileOfAnError) {
  struct Case {
    int kind;
    int source_type;
    const char* expected;
    Severity severity;
  };
  const Case cases[] = {
      {0, 1, "ZEP MESSAGE - bad foo", Severity::Inform},
      {1, 1, "ZEP WARNING - bad foo", Severity::Warn},
      {1, 2, "ZEP WARNING - bad foo", Severity::Warn},
      {2, 1, "ZEP ERROR - bad foo", Severity::Nonftl},
      {2, 2, "ZEP ERROR   - bad foo\\\\              line 17 of file /tmp/m/run.zep", Severity::Nonftl},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    cap_.clear();
    source.filtyp = c.source_type;
    source.fillin = 17;
    vm::FStr(source.filnam).assign("/tmp/m/run.zep");
    source.filnam_len = 14;
    vm::MESCHR("foo");
    ZEPMSG(c.kind, "bad %1%");
    ASSERT_EQ(cap_.messages().size(), 1u);
    EXPECT_EQ(cap_.messages()[0].text, c.expected);
    EXPECT_EQ(cap_.messages()[0].severity, c.severity);
  }
  // The file part of the template is 53 characters.
  EXPECT_EQ(std::string("ZEP ERROR   - %1%\\\\              line %2% of file %3%").size(), 53u);
}

TEST_F(Messages, FatalShowsItselfThenEndsTheProgram) {
  vm::MESINT(42);
  try {
    ZEPMSG(kFatal, "lost %1%");
    FAIL() << "a fatal message returned";
  } catch (const vm::base::ProcessExit& e) {
    EXPECT_EQ(e.code, 3);
  }
  ASSERT_EQ(cap_.messages().size(), 2u);
  EXPECT_EQ(cap_.messages()[0].text, "ZEP FATAL ERROR - lost 42");
  EXPECT_EQ(cap_.messages()[1].text, "ZEP fatal error causing program termination");
  EXPECT_EQ(cap_.messages()[1].severity, Severity::Fatal);
  EXPECT_EQ(source.err_kind, 3);
}

TEST_F(Messages, LastErrorRecordTakesWarningsAndErrorsNotMessages) {
  source.filtyp = 2;
  source.fillin = 9;
  vm::FStr(source.filnam).assign("a.zep");
  source.filnam_len = 5;
  ZEPMSG(kWarning, "w");
  EXPECT_EQ(source.err_kind, 1);
  EXPECT_EQ(source.err_line, 9);
  EXPECT_EQ(vm::CFStr(source.err_file).str(), "a.zep");
  EXPECT_EQ(vm::CFStr(source.err_thread).str(), "thread0001");
  source.fillin = 30;
  ZEPMSG(kMessage, "m");
  EXPECT_EQ(source.err_line, 9);
  ZEPMSG(kError, "e");
  EXPECT_EQ(source.err_kind, 2);
  EXPECT_EQ(source.err_line, 30);
}

TEST_F(Messages, TraceIndentationNestsAndWrapsIntoRange) {
  debug.indent = 4;
  for (int i = 1; i <= 18; ++i) ZEPMSG(kTraceIn, "in");
  EXPECT_EQ(debug.indent, 58);
  EXPECT_EQ(cap_.messages().back().text, "***" + std::string(55, ' ') + "-> in");
  ZEPMSG(kTraceIn, "in");
  EXPECT_EQ(debug.indent, 4);
  EXPECT_EQ(cap_.messages().back().text, "***" + std::string(1, ' ') + "-> in");

  debug.indent = 10;
  ZEPMSG(kTraceOut, "out");
  EXPECT_EQ(cap_.messages().back().text, "***" + std::string(7, ' ') + "<- out");
  EXPECT_EQ(debug.indent, 7);
  vm::MESINT(5);
  ZEPMSG(kTrace, "value %1%");
  EXPECT_EQ(cap_.messages().back().text, "***" + std::string(7, ' ') + "value 5");
  EXPECT_EQ(cap_.messages().back().severity, Severity::Warn);
  debug.indent = 99;
  ZEPMSG(kTrace, "x");
  EXPECT_EQ(cap_.messages().back().text, "***    x");
}

TEST_F(Messages, TraceLineKeepsTheSeverityState) {
  vm::MESSET(0);
  ZEPMSG(kTrace, "t");
  int condition = -1;
  vm::MESSEV(condition);
  EXPECT_EQ(condition, 0);
  ZEPMSG(kWarning, "w");
  vm::MESSEV(condition);
  EXPECT_EQ(condition, 1);
}

TEST_F(Messages, UsageTexts) {
  struct Case {
    int code;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {1, {"Usage: &ABBREVIATIONS <&OFF | &ON>"}},
      {65, {"Usage: &CODEPAGE <code_page>"}},
      {24, {"Usage: &GETLASTPOINT  "}},
      {31, {"Usage: &WATCH <watch_file> {&APPEND} {&COMMANDS} {&COORDINATES}", "Usage: &WATCH <&OFF | &DISPLAY>"}},
      {17, {"Usage: &MESSAGES <&ON | &OFF {&INFO | &ALL} |", std::string(18, ' ') + "&POPUP>"}},
      {111, {"Usage: [TRIM <string> {-BOTH | -LEFT | -RIGHT} {trim_char}}]"}},
      {136, {"Usage: [USERNAME]  "}},
      {196, {"Usage: [RANDOM {seed}]", "Usage: [RANDOM {begin} {end}]", "Usage: [RANDOM {seed} {begin} {end}]"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    cap_.clear();
    ZEPUSG(c.code);
    ASSERT_EQ(cap_.messages().size(), c.lines.size());
    for (std::size_t i = 0; i < c.lines.size(); ++i) EXPECT_EQ(cap_.messages()[i].text, c.lines[i]);
  }
}

TEST_F(Messages, SharedUsagesAndEveryEntryPresent) {
  ZEPUSG(7);
  const std::string if_text = text();
  EXPECT_EQ(cap_.messages().size(), 7u);
  cap_.clear();
  ZEPUSG(12);
  EXPECT_EQ(text(), if_text);
  cap_.clear();
  ZEPUSG(23);
  const std::string select_text = text();
  for (int code : {35, 36}) {
    cap_.clear();
    ZEPUSG(code);
    EXPECT_EQ(text(), select_text);
  }
  for (int code = 1; code <= 67; ++code) EXPECT_NO_THROW(ZEPUSG(code)) << code;
  for (int code = 101; code <= 200; ++code)
    if (code != 173) {
      EXPECT_NO_THROW(ZEPUSG(code)) << code;
    }
}

TEST_F(Messages, InvalidUsageCodeIsFatal) {
  for (int code : {0, 68, 100, 173, 201, -1}) {
    cap_.clear();
    EXPECT_THROW(ZEPUSG(code), vm::base::ProcessExit) << code;
    EXPECT_TRUE(cap_.contains("Invalid CODE (ZEPUSG)"));
  }
}

TEST_F(Messages, TimingLineAndTheMidnightWrap) {
  char line[128];
  int length = 0;
  ZEPPTS(line, length);
  const std::string s(line, static_cast<std::size_t>(length));
  // "hh:mm:ss elapsed cpu io", single blanks between.
  auto digits = [](const std::string& t) {
    return !t.empty() && t.find_first_not_of("0123456789") == std::string::npos;
  };
  auto two_decimals = [&](const std::string& t) {
    const auto dot = t.find('.');
    return dot != std::string::npos && digits(t.substr(0, dot)) && t.size() - dot == 3 && digits(t.substr(dot + 1));
  };
  std::istringstream in(s);
  std::string clock_part, el, cp, ioc;
  in >> clock_part >> el >> cp >> ioc;
  EXPECT_EQ(s, clock_part + " " + el + " " + cp + " " + ioc);
  EXPECT_EQ(clock_part.size(), 8u);
  EXPECT_TRUE(digits(clock_part.substr(0, 2)) && clock_part[2] == ':' && digits(clock_part.substr(3, 2)) &&
              clock_part[5] == ':' && digits(clock_part.substr(6, 2)))
      << s;
  EXPECT_TRUE(two_decimals(el)) << s;
  EXPECT_TRUE(two_decimals(cp)) << s;
  EXPECT_TRUE(digits(ioc)) << s;

  // A baseline just before midnight: the next measurement is a little later.
  timer.ostime[7] = 8639999;
  char clock[9];
  double elapsed = -1, cpu = -1, io = -1;
  int iodec = -1;
  ZEPPTV(clock, elapsed, cpu, io, iodec);
  EXPECT_GT(elapsed, 0.0);
  EXPECT_LT(elapsed, 86400.0);
  EXPECT_GE(cpu, 0.0);
  EXPECT_EQ(iodec, 0);
  EXPECT_EQ(clock[2], ':');
  EXPECT_EQ(clock[8], ' ');
  // Each measurement moves the baseline.
  ZEPPTV(clock, elapsed, cpu, io, iodec);
  EXPECT_LT(elapsed, 5.0);
}

}  // namespace
}  // namespace zep
