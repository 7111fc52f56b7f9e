// Selection by expression on a point coverage, joins and messages.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "selsys/logical_selection.hpp"
#include "selsys/selected_sets.hpp"
#include "vmbase/bitmap.hpp"
#include "vmbase/msg.hpp"
#include "vmfix/vmfix.hpp"
#include "voklib/selection_state.hpp"

using namespace sel;
using vm::CFStr;
using vm::base::testing::MessageCapture;

namespace {

constexpr int kLabels = 40;

struct Row {
  int code;
  double size;
  std::string name;
};

Row row_of(int i) {
  static const char* names[] = {"oak", "old oak", "pine", "elm tree", "birch"};
  return {i % 7, (i * 37 % 50) / 4.0, names[i % 5]};
}

std::string description() {
  std::string d = "workspace ws\ncoverage ws/pts precision=double\n  tic 1 0 0\n  bnd 0 0 100 100\n";
  for (int i = 1; i <= kLabels; ++i)
    d += "  label " + std::to_string(i) + " poly=0 : " + std::to_string(i) + " " + std::to_string(i * 2 % 97) +
         " 0 0 0 0\n";
  d += "  table pat\n    item CODE I 4 4 -1\n    item SIZE F 8 12 3\n    item NAME C 12 12 -1\n";
  for (int i = 1; i <= kLabels; ++i) {
    const Row r = row_of(i);
    d += "    rec CODE=" + std::to_string(r.code) + " SIZE=" + std::to_string(r.size) + " NAME=\"" + r.name + "\"\n";
  }
  return d;
}

class LogicalSelection : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(w_.ok()) << w_.error();
    SELINI();
  }
  void TearDown() override {
    SELCLR();
    SELEND();
  }
  std::vector<int> members() {
    std::vector<int> got;
    for (int f = 0, guard = 0; guard <= kLabels + 1; ++guard) {
      SELNXT(f);
      if (f == 0) break;
      got.push_back(f);
    }
    return got;
  }

  vmfix::TempWorkspace w_{description()};
  std::string cov_ = w_ / "ws/pts";
};

}  // namespace

TEST_F(LogicalSelection, ChainOfModesFollowsTheExpressions) {
  using Pred = std::function<bool(const Row&)>;
  struct Step {
    int mode;
    const char* expr;
    Pred match;
  } steps[] = {
      {2, "CODE > 2 AND SIZE < 9", [](const Row& r) { return r.code > 2 && r.size < 9; }},
      {1, "NAME CN 'oak' OR CODE IN {0, 1}",
       [](const Row& r) { return r.name.find("oak") != std::string::npos || r.code <= 1; }},
      {4, "NOT (NAME LK '*e*')", [](const Row& r) { return r.name.find('e') == std::string::npos; }},
      {3, "", nullptr},
      {2, "NAME WD 'tree' OR NAME NC 'i'",
       [](const Row& r) { return r.name == "elm tree" || r.name.find('i') == std::string::npos; }},
  };
  std::vector<bool> want(kLabels + 1, true);  // an untouched set has everything
  for (const auto& s : steps) {
    for (int i = 1; i <= kLabels; ++i) {
      const Row r = row_of(i);
      if (s.mode == 1) want[i] = want[i] || s.match(r);
      else if (s.mode == 2) want[i] = want[i] && s.match(r);
      else if (s.mode == 3) want[i] = !want[i];
      else want[i] = want[i] && !s.match(r);
    }
    int nsel = 0, ntot = 0, st = 9;
    SELSEL(CFStr(cov_), 1, CFStr(""), s.mode, CFStr(std::string(s.expr)), nsel, ntot, st);
    ASSERT_EQ(st, 0) << s.expr;
    std::vector<int> expected;
    for (int i = 1; i <= kLabels; ++i)
      if (want[i]) expected.push_back(i);
    EXPECT_EQ(ntot, kLabels);
    EXPECT_EQ(nsel, static_cast<int>(expected.size())) << "mode " << s.mode << " " << s.expr;
    EXPECT_EQ(members(), expected) << "mode " << s.mode << " " << s.expr;
    EXPECT_EQ(vok::selcmn.value8, s.mode);
  }
  // The set survives a change of the current set.
  int nsel = 0, ntot = 0;
  SELGET(CFStr(w_ / "ws/other"), 2, nsel, ntot);
  SELGET(CFStr(cov_), 1, nsel, ntot);
  EXPECT_EQ(ntot, kLabels);
  EXPECT_EQ(static_cast<std::size_t>(nsel), members().size());
}

TEST_F(LogicalSelection, BlankExpressionsAndInversion) {
  int nsel = 0, ntot = 0, st = 0;
  SELSEL(CFStr(cov_), 1, CFStr(""), 2, CFStr(""), nsel, ntot, st);
  EXPECT_EQ(nsel, 0);
  EXPECT_EQ(ntot, kLabels) << "the total keeps the record count";
  SELSEL(CFStr(cov_), 1, CFStr(""), 1, CFStr("  "), nsel, ntot, st);
  EXPECT_EQ(nsel, kLabels);
  SELSEL(CFStr(cov_), 1, CFStr(""), 2, CFStr("CODE = 3"), nsel, ntot, st);
  const std::vector<int> before = members();
  SELSEL(CFStr(cov_), 1, CFStr(""), 3, CFStr("ignored"), nsel, ntot, st);
  EXPECT_EQ(nsel, kLabels - static_cast<int>(before.size()));
  SELSEL(CFStr(cov_), 1, CFStr(""), 3, CFStr(""), nsel, ntot, st);
  EXPECT_EQ(members(), before);
}

TEST_F(LogicalSelection, Failures) {
  MessageCapture cap;
  int nsel = 0, ntot = 0, st = 0;
  SELSEL(CFStr(cov_), 1, CFStr(""), 1, CFStr("CODE = = 1"), nsel, ntot, st);
  EXPECT_EQ(st, -3);
  SELSEL(CFStr(cov_), 1, CFStr(""), 1, CFStr("NOSUCH = 1"), nsel, ntot, st);
  EXPECT_EQ(st, -3);
  SELSEL(CFStr(w_ / "ws/none"), 2, CFStr(""), 1, CFStr("CODE = 1"), nsel, ntot, st);
  EXPECT_EQ(st, -1);
  EXPECT_TRUE(cap.contains("Cannot open MERO file for"));
  SELSEL(CFStr(w_ / "ws/none"), 2, CFStr(""), 3, CFStr(""), nsel, ntot, st);
  EXPECT_EQ(st, -1);
  EXPECT_TRUE(cap.contains("Unable to open ARC file."));
}

TEST_F(LogicalSelection, JoinsOfOptionValues) {
  int nsel = 0, ntot = 0, st = 0;
  auto select_under = [&](int option, const char* expr) {
    vok::selcmn.lookup_context = option;
    SELSEL(CFStr(cov_), 1, CFStr(""), 2, CFStr(std::string(expr)), nsel, ntot, st);
    ASSERT_EQ(st, 0);
  };
  select_under(1, "CODE <= 3");
  select_under(2, "CODE >= 2");
  vok::selcmn.lookup_context = 0;
  const struct {
    int op, a, b;
    std::function<bool(int)> want;
  } cases[] = {
      {1, 1, 2, [](int c) { return c >= 2 && c <= 3; }},
      {2, 1, 2, [](int c) { return c <= 3 || c >= 2; }},
      {3, 1, 2, [](int c) { return (c <= 3) != (c >= 2); }},
      {4, 1, 2, [](int c) { return c <= 3 && c < 2; }},
      {2, 9, 2, [](int) { return true; }},   // option 9 has no set: it selects everything
      {4, 1, 9, [](int) { return false; }},  // minus everything
      {4, 9, 2, [](int c) { return c < 2; }},
      {1, 9, 1, [](int c) { return c <= 3; }},
  };
  for (const auto& c : cases) {
    SELJOIN(CFStr(cov_), 1, CFStr(""), c.op, c.a, c.b, 5, st);
    ASSERT_EQ(st, 0);
    EXPECT_EQ(vok::selcmn.lookup_context, 0) << "the option value in force is restored";
    vok::selcmn.lookup_context = 5;
    SELGET(CFStr(cov_), 1, nsel, ntot);
    std::vector<int> expected;
    for (int i = 1; i <= kLabels; ++i)
      if (c.want(row_of(i).code)) expected.push_back(i);
    EXPECT_EQ(members(), expected) << "op " << c.op << " of " << c.a << " and " << c.b;
    EXPECT_EQ(nsel, static_cast<int>(expected.size()));
    vok::selcmn.lookup_context = 0;
  }
}

TEST(SelectionMessage, Templates) {
  const struct {
    int cls;
    const char* sub;
    int nsel, ntot;
    const char* want;
  } cases[] = {
      {1, "", 12, 300, "ws/pts points : 12 of 300 selected."},
      {1, "", 0, 0, "ws/pts points : ALL selected."},
      {1, "", 5, 0, "ws/pts points : 5 of 0 selected."},
      {2, "", -5, -1, "ws/pts arcs : ALL but 5 selected."},
      {0, "", 7, -1, "ws/pts records : 7 selected."},
      {6, "STREETS", 3, 9, "ws/pts annotation.streets : 3 of 9 selected."},
      {11, "Lakes", 0, 0, "ws/pts region.lakes : ALL selected."},
  };
  for (const auto& c : cases) {
    char line[80];
    SELMSG(CFStr("ws/pts"), c.cls, CFStr(std::string(c.sub)), c.nsel, c.ntot, line);
    EXPECT_EQ(vm::CFStr(line).trimmed(), c.want);
  }
}
