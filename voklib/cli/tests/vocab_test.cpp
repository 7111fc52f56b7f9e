#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "line_source.hpp"
#include "vmbase/cliaids.hpp"

namespace {

using voktest::CliTest;

std::string padded16(std::string_view w) { return vm::padded(w, 16); }

TEST(VocabularyTables, SortedUpperCaseAndOfTheirSize) {
  const std::pair<int, std::size_t> sizes[] = {{1, 82}, {2, 163}};
  for (const auto& [number, size] : sizes) {
    const vok::Vocabulary& v = vok::vocabulary(number);
    ASSERT_EQ(v.main.size(), size) << "vocabulary " << number;
    EXPECT_TRUE(v.exact.empty());
    for (std::size_t i = 0; i < v.main.size(); ++i) {
      const auto& w = v.main[i];
      EXPECT_LE(w.word.size(), 16u) << w.word;
      for (char c : w.word) EXPECT_FALSE(c >= 'a' && c <= 'z') << w.word;
      // The lookup's binary search needs strict order of the padded words.
      if (i > 0) {
        EXPECT_LT(padded16(v.main[i - 1].word), padded16(w.word)) << w.word;
      }
    }
  }
  EXPECT_TRUE(vok::vocabulary(3).main.empty());
}

struct Lookup {
  int voc;
  const char* word;
  int any_word;  // 0: command keywords only
  int status;
  int code;
};

TEST_F(CliTest, FndvocFindsExactWordsBeforeAbbreviations) {
  const Lookup cases[] = {
      {1, "FEAT", 1, 0, 201},  // unique abbreviation of FEATURECLASS
      {1, "FEATURECLASS", 1, 0, 201},
      {1, "FA", 1, -2, 0},     // FAC, FACE, FACFIT
      {1, "FAC", 1, 0, 2403},  // exact, although FACE and FACFIT follow
      {1, "S", 1, 0, 2009},
      {1, "SE", 1, -2, 0},
      {1, "F", 1, 0, 2006},
      {1, "E", 1, -2, 0},
      {1, "F", 0, 0, 201},  // only FEATURECLASS is a command keyword
      {1, "E", 0, 0, 1},    // EXPORT
      {1, "EOF", 1, 0, 1000},
      {1, "EOF", 0, -1, 0},
      {1, "ST", 0, 0, 4},     // STOP
      {1, "feat", 1, -1, 0},  // no case folding here
      {1, "FEATURECLASSES", 1, -1, 0},
      {1, "Q", 1, -1, 0},
      {1, "ZZZ", 1, -1, 0},  // beyond the last word
      {1, "A", 1, -2, 0},
      {2, "LAMBERT_AZIMUTHA", 1, 0, 3231},
      {2, "LAMBERT", 1, 0, 3224},
      {2, "LAMBERT_", 1, 0, 3231},
      {2, "SPHERE", 1, 0, 3039},
      {2, "SPHERE=R", 1, 0, 3041},
      {2, "*", 1, 0, 2003},
      {2, "END", 0, 0, 8001},  // 8000 to 8999 count as commands
      {2, "PROJ", 0, 0, 715},
      {2, "OLD___O", 1, -2, 0},  // two words, one code: still ambiguous
      {2, "ZU", 1, 0, 3006},
  };
  for (const Lookup& c : cases) {
    vok::LNTVOC(c.voc);
    int code = -99, status = -99;
    vok::FNDVOC(std::string_view(c.word), c.any_word, code, status);
    EXPECT_EQ(status, c.status) << c.voc << " " << c.word << " switch " << c.any_word;
    if (c.status == 0) {
      EXPECT_EQ(code, c.code) << c.voc << " " << c.word;
    }
  }
}

TEST_F(CliTest, NoVocabularySelected) {
  vok::LNTVOC(7);
  int code = -5, status = 0;
  vok::FNDVOC(std::string_view("EXPORT"), 1, code, status);
  EXPECT_EQ(status, -1);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(vok::NVW(), 0);
  EXPECT_EQ(vok::VNUM(1), 0);
}

TEST_F(CliTest, LntvocSavesAndRestores) {
  struct Step {
    int number;
    int current;
  };
  // From vocabulary 1: a temporary switch and back; a restore with nothing
  // saved; a saved 0 is not restored; a second temporary switch overwrites
  // the saved number.
  const Step steps[] = {{-2, 2}, {-1, 1}, {-1, 1}, {0, 0}, {-2, 2}, {-1, 1},
                        {-2, 2}, {-3, 3}, {-1, 2}, {2, 2}, {-1, 1}};
  EXPECT_EQ(vok::CURVOC(), 1);
  for (const Step& s : steps) {
    vok::LNTVOC(s.number);
    EXPECT_EQ(vok::CURVOC(), s.current) << "after " << s.number;
  }
}

TEST_F(CliTest, WordsByNumber) {
  vok::LNTVOC(1);
  EXPECT_EQ(vok::NVW(), 82);
  char w[16];
  vok::VOCAB(w, 1);
  EXPECT_EQ(std::string(w, 16), padded16("ADDCOLUMN"));
  EXPECT_EQ(vok::VNUM(1), 3);
  EXPECT_EQ(vok::VNUM(82), 2013);
  for (int n : {0, 83, -1}) {
    EXPECT_EQ(vok::VNUM(n), 0);
    vok::VOCAB(w, n);
    EXPECT_EQ(std::string(w, 16), std::string(16, ' '));
  }
}

struct Listing {
  std::vector<std::vector<std::string>> lines;  // the words of each line
  std::vector<std::string> raw;
  int stop_after = 0;  // stop flag returned for this line (1-based), 0 never
};

class ListingTest : public CliTest {
 protected:
  void SetUp() override {
    CliTest::SetUp();
    previous_ = vm::base::set_report_sink([this](std::string_view line) {
      out_.raw.emplace_back(line);
      std::istringstream in{std::string(line)};
      std::vector<std::string> words;
      for (std::string w; in >> w;) words.push_back(w);
      out_.lines.push_back(words);
      return static_cast<int>(out_.raw.size()) == out_.stop_after ? 1 : 0;
    });
    tools_calls() = 0;
    vm::BASE_Call().set<vm::ZeplatFn>(vm::kZeplatSlot, &tools);
  }
  void TearDown() override {
    vm::base::set_report_sink(previous_);
    vm::BASE_Call().clear(vm::kZeplatSlot);
    CliTest::TearDown();
  }
  static int& tools_calls() {
    static int n = 0;
    return n;
  }
  static void tools(vm::CFStr, const int&) { ++tools_calls(); }

  Listing out_;
  vm::base::ReportSink previous_;
};

TEST_F(ListingTest, AllCommandKeywordsFourToALine) {
  char pattern[8] = "       ";
  vok::LSTVOC(vm::FStr(pattern, 7), 0);
  ASSERT_EQ(out_.lines.size(), 6u);
  const std::vector<std::string> first = {"ADDCOLUMN", "ADDITEM", "COLUMNBECOMES", "COVDESC"};
  EXPECT_EQ(out_.lines[0], first);
  EXPECT_EQ(out_.lines[5], (std::vector<std::string>{"STOP", "TIN"}));
  // Four fields of 19 characters with one blank between them.
  EXPECT_EQ(out_.raw[0].substr(0, 20), "   " + padded16("ADDCOLUMN") + " ");
  EXPECT_EQ(tools_calls(), 1);
}

TEST_F(ListingTest, PatternByPrefixOrWildcard) {
  std::string pattern = "s";
  vok::LSTVOC(vm::FStr(pattern.data(), 1), 1);
  EXPECT_EQ(pattern, "S");  // folded in the caller's text
  ASSERT_EQ(out_.lines.size(), 2u);
  EXPECT_EQ(out_.lines[0], (std::vector<std::string>{"SCHEMA", "SET", "SETBYTEORDER", "SETVDT"}));
  EXPECT_EQ(out_.lines[1], (std::vector<std::string>{"STOP"}));

  out_ = Listing{};
  std::string wild = "*item*";
  vok::LSTVOC(vm::FStr(wild.data(), 6), 6);
  ASSERT_EQ(out_.lines.size(), 1u);
  EXPECT_EQ(out_.lines[0], (std::vector<std::string>{"ADDITEM", "ITEMBECOMES"}));
}

TEST_F(ListingTest, StopsWhenTheReaderAsks) {
  out_.stop_after = 1;
  char pattern[1] = {' '};
  vok::LSTVOC(pattern, 0);
  EXPECT_EQ(out_.lines.size(), 1u);
  EXPECT_EQ(tools_calls(), 0);
}

TEST_F(CliTest, VocabularyBindings) {
  int code = 0;
  EXPECT_EQ(vok::lntvocC(2), 0);
  EXPECT_EQ(vok::fndvocC("UTM", 1, &code), 0);
  EXPECT_EQ(code, 3221);
  EXPECT_EQ(vok::fndvocC("UTM", 0, &code), -1);
  EXPECT_EQ(vok::fndvocC("OB", 1, &code), -2);
}

}  // namespace
