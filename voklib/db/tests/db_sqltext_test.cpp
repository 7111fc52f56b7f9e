#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>

#include "vmbase/baseinit.hpp"
#include "vmbase/msg.hpp"
#include "dbms_sqltext.hpp"

namespace {

std::string fold(std::string t, int cls = 0) {
  t.push_back('\0');
  vok::sql_fold_lower(t.data(), cls);
  return t.c_str();
}

TEST(SqlText, FoldLowerLeavesQuotedLiteralsAlone) {
  struct Case {
    const char* in;
    int cls;
    const char* out;
  };
  const Case cases[] = {
      {"SELECT Name FROM T WHERE A = 'Xy' AND \"Col\" = 1", 0, "select name from t where a = 'Xy' and \"Col\" = 1"},
      {"A''B", 0, "a''b"},
      {"'It''S' X", 0, "'It''S' x"},
      {"\"A'B\" C", 0, "\"A'B\" c"},
      {"'A\"B' C", 0, "'A\"B' c"},
      {"\"Q\"\"R\" S", 0, "\"Q\"\"R\" s"},
      {"'OPEN", 0, "'OPEN"},
      {"A B", 12, "a B"},
      {"A B", 22, "a b"},
      {"A\x85Q Z", 22, "a\x85Q z"},
      {"", 0, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(fold(c.in, c.cls), c.out) << c.in;
}

TEST(SqlText, UpcaseBlanksAndQuotes) {
  char up[] = "mixed 'Case' x";
  vok::sql_upcase(up, 0);
  EXPECT_STREQ(up, "MIXED 'CASE' X");
  char lead[] = "a\x85q b";
  vok::sql_upcase(lead, 22);
  EXPECT_STREQ(lead, "A\x85q B");

  char blanks[] = " \t x";
  EXPECT_STREQ(vok::sql_skip_blanks(blanks), "x");
  struct Trim {
    const char* in;
    const char* out;
  };
  for (const Trim& t : {Trim{"ab  ", "ab"}, Trim{"   ", ""}, Trim{"", ""}, Trim{" a b", " a b"}}) {
    std::string s = t.in;
    s.push_back('\0');
    vok::sql_trim_right(s.data());
    EXPECT_STREQ(s.c_str(), t.out) << t.in;
  }

  struct Quote {
    const char* in;
    const char* out;
  };
  for (const Quote& q :
       {Quote{"abc", "abc"}, Quote{"O'Neil", "'O''Neil'"}, Quote{" lead", "' lead'"}, Quote{"''", "''''''"}}) {
    char buf[64] = {};
    std::strcpy(buf, q.in);
    EXPECT_EQ(vok::sql_quote(buf, sizeof buf), 0);
    EXPECT_STREQ(buf, q.out) << q.in;
  }
  // The quoted form must fit the caller's buffer; the text is left as it was.
  char small[8] = "O'Neil";
  EXPECT_EQ(vok::sql_quote(small, sizeof small), -1);
  EXPECT_STREQ(small, "O'Neil");

  char field[12];
  std::memcpy(field, "O'Neil      ", 12);
  EXPECT_EQ(vok::sql_quote_fixed(field, 12), 0);
  EXPECT_EQ(std::string(field, 12), "'O''Neil'   ");
  char tight[7];
  std::memcpy(tight, "O'Neil ", 7);
  EXPECT_EQ(vok::sql_quote_fixed(tight, 7), -1);
  EXPECT_EQ(std::string(tight, 7), "O'Neil ");
}

TEST(SqlText, DateNotations) {
  struct ToText {
    double number;
    int status;
    const char* text;
  };
  const ToText to_text[] = {
      {19970101, 0, "01-JAN-97"},
      {20030715, 0, "15-JUL-103"},
      {19970230, 0, "30-FEB-97"},
      {19971301, -1, ""},
      {19970132, -1, ""},
      {19970100, -1, ""},
      {-10101, -1, ""},
      // A number that is no date at all (a damaged or unset value).
      {std::numeric_limits<double>::quiet_NaN(), -1, ""},
      {std::numeric_limits<double>::infinity(), -1, ""},
      {-std::numeric_limits<double>::infinity(), -1, ""},
  };
  for (const auto& c : to_text) {
    char t[32] = {};
    EXPECT_EQ(vok::sql_date_text(c.number, t), c.status) << c.number;
    if (c.status == 0) {
      EXPECT_STREQ(t, c.text);
    }
  }
  struct ToNumber {
    const char* text;
    int status;
    double number;
  };
  const ToNumber to_number[] = {
      {"01-JAN-97", 0, 19970101},
      {"01-JAN-103", 0, 20030101},
      {"31/DEC/99", 0, 19991231},
      {"01-jan-97", -1, 0},
      {"", -1, 0},
      {"01-XYZ-97", -1, 0},
      {"01-JAN", -1, 0},
      {"0A-JAN-97", -1, 0},
  };
  for (const auto& c : to_number) {
    double n = 7;
    EXPECT_EQ(vok::sql_date_number(c.text, n), c.status) << c.text;
    EXPECT_EQ(n, c.number) << c.text;
  }
}

TEST(SqlText, DatesInTheMessageFormat) {
  int st = 0;
  vm::BASEINIT(st);
  vm::base::testing::MessageCapture cap;
  const char* t = vok::sql_date_to_text(19970704);
  ASSERT_NE(t, nullptr);
  EXPECT_STREQ(t, "07/04/1997");
  EXPECT_EQ(vok::sql_text_to_date("07/04/1997"), 19970704);
  EXPECT_EQ(vok::sql_text_to_date("7/4/97"), 19970704);
  EXPECT_TRUE(cap.messages().empty());
  struct Bad {
    const char* text;
  };
  for (const Bad& b : {Bad{"02/30/1997"}, Bad{"13/01/1997"}, Bad{"no date"}, Bad{"1/2/3/4"}}) {
    cap.clear();
    EXPECT_EQ(vok::sql_text_to_date(b.text), 0) << b.text;
    EXPECT_TRUE(cap.contains("Date conversion error")) << b.text;
  }
}

}  // namespace

namespace {

TEST(SqlText, SplitPathOfTheFullName) {
  int st = 0;
  vm::BASEINIT(st);
  char dir[132], name[132], ext[132];
  EXPECT_EQ(vok::sql_split_path("/data/img/photo.tif", dir, name, ext), 0);
  EXPECT_STREQ(dir, "/data/img");
  EXPECT_STREQ(name, "photo");
  EXPECT_STREQ(ext, ".tif");
  EXPECT_EQ(vok::sql_split_path("/data/noext", dir, name, ext), 0);
  EXPECT_STREQ(name, "noext");
  EXPECT_STREQ(ext, "");
}

}  // namespace
