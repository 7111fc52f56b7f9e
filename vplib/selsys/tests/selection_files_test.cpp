// Selection files written and read back with the merge modes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "selsys/logical_selection.hpp"
#include "selsys/selected_sets.hpp"
#include "selsys/selection_files.hpp"
#include "vmbase/bitmap.hpp"
#include "vmbase/cliaids.hpp"
#include "vmfeat/mexpr.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/vfile.hpp"
#include "vmfix/vmfix.hpp"
#include "voklib/selection_sets.hpp"
#include "voklib/selection_state.hpp"

using namespace sel;
using vm::CFStr;
using vm::base::testing::MessageCapture;

namespace {

constexpr const char* kCover = R"(
workspace ws
coverage ws/pts precision=double
  tic 1 0 0
  label 1 poly=0 : 1 1 0 0 0 0
  label 2 poly=0 : 2 2 0 0 0 0
  label 3 poly=0 : 3 3 0 0 0 0
  label 4 poly=0 : 4 4 0 0 0 0
  label 5 poly=0 : 5 5 0 0 0 0
  label 6 poly=0 : 6 6 0 0 0 0
  table pat
    item V I 4 4 -1
    rec V=1
    rec V=2
    rec V=3
    rec V=4
    rec V=5
    rec V=6
coverage ws/arcs precision=double
  tic 1 0 0
  arc 1 from=1 to=2 left=0 right=0 : 0 0, 1 1
  arc 2 from=2 to=3 left=0 right=0 : 1 1, 2 0
  table aat
    item W I 4 4 -1
    rec W=1
    rec W=2
)";

class SelectionFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(w_.ok()) << w_.error();
    SELINI();
    SELGAG(getenv("SEL_DEBUG") ? 0 : 1);
  }
  void TearDown() override {
    SELCLR();
    SELEND();
  }
  void select(const std::string& cover, int cls, const char* expr) {
    int nsel = 0, ntot = 0, st = 0;
    SELSEL(CFStr(cover), cls, CFStr(""), 2, CFStr(std::string(expr)), nsel, ntot, st);
    ASSERT_EQ(st, 0) << expr;
  }
  std::vector<int> members(const std::string& cover, int cls, int* nsel_out = nullptr) {
    int nsel = 0, ntot = 0;
    SELGET(CFStr(cover), cls, nsel, ntot);
    if (nsel_out) *nsel_out = nsel;
    std::vector<int> got;
    if (ntot == 0) return {0};  // every feature
    for (int f = 0, guard = 0; guard < 100; ++guard) {
      SELNXT(f);
      if (f == 0) break;
      got.push_back(f);
    }
    return got;
  }

  vmfix::TempWorkspace w_{kCover};
  std::string pts_ = w_ / "ws/pts";
  std::string arcs_ = w_ / "ws/arcs";
  std::string file_ = w_ / "saved.sel";
};

}  // namespace

TEST_F(SelectionFiles, WriteClearAndReadBack) {
  select(pts_, 1, "V >= 2 AND V <= 4");
  select(arcs_, 2, "$RECNO = 2");
  SELWTF(CFStr(file_));
  SELCLR();
  EXPECT_EQ(members(pts_, 1), std::vector<int>{0});
  SELRDF(CFStr(file_), 0);
  EXPECT_EQ(vok::selcmn.saved_count, 2);
  EXPECT_EQ(vok::selcmn.lookup_context, 0);
  int nsel = 0;
  EXPECT_EQ(members(pts_, 1, &nsel), (std::vector<int>{2, 3, 4}));
  EXPECT_EQ(nsel, 3);
  EXPECT_EQ(members(arcs_, 2), (std::vector<int>{2}));
}

TEST_F(SelectionFiles, MergeModes) {
  select(pts_, 1, "V <= 3");  // read: 1 2 3
  SELWTF(CFStr(file_));
  const struct {
    int mode;
    std::vector<int> want;
  } cases[] = {
      {1, {1, 2, 3}}, {2, {2, 4}}, {3, {2}}, {4, {1, 2, 3, 4}}, {5, {1, 3, 4}}, {6, {4}},
  };
  for (const auto& c : cases) {
    SELCLR();
    select(pts_, 1, "V = 2 OR V = 4");  // old: 2 4
    SELRDF(CFStr(file_), c.mode);
    int nsel = 0;
    EXPECT_EQ(members(pts_, 1, &nsel), c.want) << "mode " << c.mode;
    EXPECT_EQ(nsel, static_cast<int>(c.want.size())) << "mode " << c.mode;
    EXPECT_EQ(vok::selcmn.saved_count, 1) << "mode " << c.mode;
  }
  SELCLR();
  select(pts_, 1, "V = 6");
  SELRDF(CFStr(file_), 9);
  EXPECT_EQ(vok::selcmn.saved_count, 2) << "another mode keeps both slots";
}

TEST_F(SelectionFiles, SlotsThatNoLongerFitAreSkipped) {
  select(pts_, 1, "V = 1");
  select(arcs_, 2, "$RECNO = 1");
  SELWTF(CFStr(file_));
  SELCLR();
  // A slot of a coverage that is gone is dropped silently; one whose class
  // has another feature count is dropped with a warning.
  std::filesystem::remove_all(w_ / "ws/arcs");
  MessageCapture cap;
  SELGAG(0);
  SELRDF(CFStr(file_), 0);
  EXPECT_FALSE(cap.contains("arcs"));
  EXPECT_EQ(vok::selcmn.saved_count, 1);
}

TEST_F(SelectionFiles, UnreadableBitMapCountsAsNotSaved) {
  select(pts_, 1, "V = 1");
  select(arcs_, 2, "$RECNO = 1");
  SELWTF(CFStr(file_));
  SELCLR();
  int ch = 0, type = 0, st = 0;
  int info[4] = {};
  vm::VOPEN(CFStr(file_), 2, 2, ch, type, info, st);
  ASSERT_EQ(st, 0);
  vm::VDELR(ch, 2, st);  // the first slot's bit map
  vm::VCLOSE(ch, st);
  MessageCapture cap;
  SELGAG(0);
  SELRDF(CFStr(file_), 0);
  EXPECT_TRUE(cap.contains("Error in reading selection file."));
  EXPECT_EQ(vok::selcmn.saved_count, 1);
  EXPECT_EQ(members(pts_, 1), std::vector<int>{0}) << "the set has every feature";
  EXPECT_EQ(members(arcs_, 2), std::vector<int>{1});
}

TEST_F(SelectionFiles, OpenFailuresLeaveTheSetsAlone) {
  select(pts_, 1, "V = 1");
  SELGAG(0);
  MessageCapture cap;
  SELRDF(CFStr(w_ / "missing.sel"), 0);
  EXPECT_TRUE(cap.contains("No selected sets read"));
  EXPECT_EQ(members(pts_, 1), std::vector<int>{1});
  SELWTF(CFStr(w_ / "no/such/dir/x.sel"));
  EXPECT_TRUE(cap.contains("No selected sets saved."));
}

TEST_F(SelectionFiles, SwappingInAFile) {
  select(pts_, 1, "V = 5");
  SELWTF(CFStr(file_));
  SELCLR();
  char prev[128];
  int st = 9;
  SELSWP(CFStr(w_ / "missing.sel"), prev, st);
  EXPECT_EQ(st, -1);
  SELSWP(CFStr(file_), prev, st);
  EXPECT_EQ(st, -2) << "the group-by section leaves a count that is no multiple of 3";
  select(arcs_, 2, "$RECNO = 2");
  SELSWP(CFStr(" "), prev, st);
  EXPECT_EQ(st, 0);
  EXPECT_FALSE(vm::CFStr(prev).trimmed().empty());
  EXPECT_EQ(vok::selcmn.temp_channel, 0);
  EXPECT_EQ(members(arcs_, 2), std::vector<int>{0});
  // The temporary file swapped out is taken back whole, a dropped slot and
  // all, and its sets with it.
  select(pts_, 1, "V = 6");
  SELSWP(CFStr(prev), prev, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(members(arcs_, 2), std::vector<int>{2});
  EXPECT_EQ(members(pts_, 1), std::vector<int>{0});
  // The file swapped out (the set of V = 6) is this caller's to delete.
  const std::string swapped_out = vm::CFStr(prev).str();
  EXPECT_TRUE(std::filesystem::exists(swapped_out)) << swapped_out;
  SELCL1(CFStr(arcs_), 2, CFStr(" "), st);
  select(pts_, 1, "V = 5");
  char scratch[128];
  SELSWP(CFStr(" "), scratch, st);
  SELSWP(CFStr(scratch), prev, st);
  EXPECT_EQ(st, 0);
  EXPECT_TRUE(vm::CFStr(prev).trimmed().empty()) << "no temporary file was open";
  EXPECT_EQ(members(pts_, 1), std::vector<int>{5});
  vm::VDELET(CFStr(swapped_out), st);
  EXPECT_EQ(st, 0);
}

// Sets appended to a file that is already open: after a gap record, every
// set or one cover's, read back from the record after the gap.
TEST_F(SelectionFiles, AppendingSetsToAnOpenFile) {
  select(pts_, 1, "V >= 5");
  select(arcs_, 2, "$RECNO = 1");
  const struct {
    int scope;
    int option;
    int written;
    std::vector<int> points, arcs;  // after reading back ({0}: every feature)
  } cases[] = {
      {0, 0, 2, {5, 6}, {1}},
      {1, 0, 1, {5, 6}, {0}},
      {2, 3, 0, {0}, {0}},  // no set under option value 3
      {3, 0, 2, {5, 6}, {1}},
  };
  for (const auto& c : cases) {
    const std::string name = w_ / ("open" + std::to_string(c.scope) + ".sel");
    int ch = 0, st = 0, n = -1;
    vm::VCREAT(CFStr(name), -1, 2, 1, 2, 0, ch, st);
    ASSERT_EQ(st, 0);
    // A head of two records of its own before the sets.
    const std::int32_t head[2] = {7, 8};
    int rec = 0;
    vm::VWRITE(ch, head, 2, rec);
    vm::VWRITE(ch, head, 2, rec);
    SELWT3(ch, c.scope, CFStr(pts_), 1, CFStr(" "), c.option, n);
    EXPECT_EQ(n, c.written) << "scope " << c.scope;
    vm::VCLOSE(ch, st);
    // Back, with the sets of the run kept aside.
    char previous[256];
    SELSWP(CFStr(" "), previous, st);
    vm::VDELET(CFStr(vm::CFStr(previous).str()), st);
    EXPECT_EQ(st, 0) << "the file swapped out is the caller's to delete";
    int type = 0, info[4] = {};
    vm::VOPEN(CFStr(name), 1, 2, ch, type, info, st);
    int nread = -1;
    SELRDF2(ch, 0, 4, nread);
    vm::VCLOSE(ch, st);
    EXPECT_EQ(nread, c.written) << "scope " << c.scope;
    EXPECT_EQ(members(pts_, 1), c.points) << "scope " << c.scope;
    EXPECT_EQ(members(arcs_, 2), c.arcs) << "scope " << c.scope;
    SELCLR();
    select(pts_, 1, "V >= 5");
    select(arcs_, 2, "$RECNO = 1");
  }
  // One cover at a given record: the number moves to the slot's last record.
  const std::string name = w_ / "entry.sel";
  int ch = 0, st = 0, type = 0, info[4] = {};
  vm::VCREAT(CFStr(name), -1, 2, 1, 2, 0, ch, st);
  int at = 1;
  SELWT4(ch, at, CFStr(arcs_), 2, CFStr(" "), 0);
  EXPECT_EQ(at, 3);
  at += 1;
  SELWT4(ch, at, CFStr(w_ / "ws/none"), 1, CFStr(" "), 0);
  EXPECT_EQ(at, 4) << "nothing written, nothing moved";
  vm::VCLOSE(ch, st);
  SELCLR();
  vm::VOPEN(CFStr(name), 1, 2, ch, type, info, st);
  int nread = 0;
  SELRDF2(ch, 0, 1, nread);
  vm::VCLOSE(ch, st);
  EXPECT_EQ(nread, 1);
  EXPECT_EQ(members(arcs_, 2), std::vector<int>{1});
}

// The listing shows the sets of the option value in force.
TEST_F(SelectionFiles, ListingTheSets) {
  std::vector<std::string> lines;
  auto previous = vm::base::set_report_sink([&](std::string_view l) {
    lines.emplace_back(l);
    return 0;
  });
  MessageCapture cap;
  SELLST(CFStr(" "));
  EXPECT_TRUE(cap.contains("There are no selection sets defined."));
  select(pts_, 1, "V >= 5");
  select(arcs_, 2, "$RECNO = 1");
  SELWTF(CFStr(file_));
  SELLST(CFStr(" "));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find("points : 2 of 6 selected."), std::string::npos) << lines[0];
  EXPECT_NE(lines[1].find("arcs : 1 of 2 selected."), std::string::npos) << lines[1];
  lines.clear();
  SELLST(CFStr(file_));
  EXPECT_EQ(lines.size(), 2u);
  // Under another option value the same sets are not listed.
  lines.clear();
  vm::SELSTA(4, 2);
  SELLST(CFStr(file_));
  vm::SELSTA(4, 0);
  EXPECT_TRUE(lines.empty());
  EXPECT_TRUE(cap.contains("There are no subsets defined."));
  SELLST(CFStr(w_ / "missing.sel"));
  EXPECT_TRUE(cap.contains("Cannot open"));
  vm::base::set_report_sink(previous);
}

// A bit map made the set, written to a selection file without the count.
TEST_F(SelectionFiles, AGivenBitMapWrittenToAFile) {
  int map = 0;
  vm::BITCRE(map);
  for (int f : {2, 6}) vm::BITSET(f, 1, map);
  SELGAG(0);
  MessageCapture cap;
  SELUBW(CFStr(pts_), 1, CFStr(" "), CFStr(file_), map, 2, 6);
  vm::BITCLS(map);
  EXPECT_FALSE(cap.contains("selected set(s) written"));
  EXPECT_EQ(vok::selcmn.flag5, 1) << "messages back on";
  SELCLR();
  SELRDF(CFStr(file_), 0);
  EXPECT_EQ(members(pts_, 1), (std::vector<int>{2, 6}));
}

// The library services' selection routines answer from this library's sets.
TEST_F(SelectionFiles, LibraryServicesReachTheseSets) {
  int nsel = 0, ntot = 0, st = 0;
  vok::SELSEL(CFStr(pts_), 1, CFStr(" "), 2, CFStr("V >= 4"), nsel, ntot, st);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(nsel, 3);
  EXPECT_EQ(members(pts_, 1), (std::vector<int>{4, 5, 6}));
  SELWTF(CFStr(file_));
  vok::SELCLR();
  EXPECT_EQ(vok::selcmn.temp_channel, 0);
  vok::SELRDF(CFStr(file_), 0);
  vok::SELGET(CFStr(pts_), 1, nsel, ntot);
  EXPECT_EQ(nsel, 3);
  EXPECT_EQ(ntot, 6);
  std::vector<int> walked;
  for (int f = 0, guard = 0; guard < 10; ++guard) {
    vok::SELNXT(f);
    if (f == 0) break;
    walked.push_back(f);
  }
  EXPECT_EQ(walked, (std::vector<int>{4, 5, 6}));
  EXPECT_EQ(vok::QSELCT(5), 1);
  EXPECT_EQ(vok::QSELCT(2), 0);
}
