// Coverages, feature files, attribute tables, boxes and tolerances.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <iterator>
#include <memory>
#include <string>

#include "testkit/files.hpp"
#include "vmbase/bebytes.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/vfile.hpp"
#include "vmfeat/coverage.hpp"
#include "vmfeat/geometry.hpp"
#include "vmfeat/mero.hpp"
#include "vmfix/vmfix.hpp"

namespace fs = std::filesystem;
using namespace vm;
using vm::base::testing::MessageCapture;

namespace {

constexpr const char* kCov = R"(
workspace ws
coverage ws/roads precision=single
  tic 1 0 0
  arc 1 from=1 to=2 left=0 right=0 : 0 0, 0.1 0.2, 3 4
  arc 2 from=2 to=3 left=0 right=0 : 3 4, 10 -2
  label 7 poly=0 : 1 1 0 0 0 0
  anno streets id=1 level=1 symbol=1 gap=0 height=1 offx=0 offy=0 word=0 ppw=1 "A" : -5 20
)";

std::unique_ptr<ArcRecord> arc_of(int n, double start) {
  auto a = std::make_unique<ArcRecord>();
  std::memset(a.get(), 0, sizeof *a);
  a->id = 1;
  a->n = n;
  for (int i = 0; i < 2 * n; ++i) a->xy[i] = start + i;
  return a;
}

}  // namespace

TEST(Coverage, CreateExistTypeDelete) {
  vmfix::TempWorkspace w("workspace ws\n");
  ASSERT_TRUE(w.ok());
  const std::string c1 = w / "ws/one", c2 = w / "ws/two";
  int st = 0, flag = 0;
  CCREAT(CFStr(c1), 1, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(ccreatC(c2.c_str(), 2), 0);
  EXPECT_NE(ccreatC(c2.c_str(), 2), 0) << "exists";
  EXPECT_NE(ccreatC((w / "nowhere/c").c_str(), 2), 0) << "no workspace directory";
  EXPECT_NE(ccreatC((w / "ws/a_name_far_too_long_for_item_names").c_str(), 2), 0) << "cover ids would not fit";
  EXPECT_EQ(CEXIST(CFStr(c1), flag), 1);
  EXPECT_EQ(CTYPE(CFStr(c1)), 1);
  EXPECT_EQ(CTYPE(CFStr(c2)), 2);
  EXPECT_EQ(CTYPE(CFStr(w / "ws")), -1);
  EXPECT_EQ(WRKEXI(CFStr(w / "ws"), flag), 1);
  EXPECT_EQ(WRKEXI(CFStr(c1), flag), 0);
  EXPECT_EQ(MEREXF(CFStr("ONE.TIC"), CFStr(w / "ws"), CFStr("")), 2);
  EXPECT_EQ(MEREXF(CFStr("ONE.BND"), CFStr(w / "ws"), CFStr("")), 2);
  CDELET(CFStr(c1), st);
  EXPECT_EQ(st, 0);
  EXPECT_FALSE(fs::exists(c1));
  EXPECT_EQ(MEREXF(CFStr("ONE.TIC"), CFStr(w / "ws"), CFStr("")), 0) << "the registry goes with the coverage";
  EXPECT_EQ(MEREXF(CFStr("TWO.TIC"), CFStr(w / "ws"), CFStr("")), 2);
  std::string report;
  EXPECT_TRUE(vmfix::check(w.path(), report)) << report;
}

TEST(Coverage, ArcsReadBackBySequenceAndNumber) {
  vmfix::TempWorkspace w(kCov);
  ASSERT_TRUE(w.ok()) << w.error();
  const std::string cov = w / "ws/roads";
  int u = 0, st = 0, n = 0, count = 0;
  ARCOPN(u, CFStr(cov), 2, 1, st);
  ASSERT_EQ(st, 0);
  ARCREC(u, count);
  EXPECT_EQ(count, 2);
  auto r = std::make_unique<ArcRecord>();
  ARCRD(u, n, *r, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(n, 1);
  EXPECT_EQ(r->n, 3);
  EXPECT_EQ(r->xy[2], static_cast<double>(0.1f)) << "single precision on disk";
  ARCRD(u, n, *r, st);
  ARCRD(u, n, *r, st);
  EXPECT_NE(st, 0) << "the end";
  ARCRDR(u, 9, *r, st);
  EXPECT_EQ(st, -1);
  // Limits: no vertices or more than 500 are refused, 500 is written.
  MessageCapture quiet;
  auto big = arc_of(kArcMaxVertices, 0);
  ARCWT(u, n, *big);
  EXPECT_EQ(n, 3);
  big->n = kArcMaxVertices + 1;
  ARCWT(u, n, *big);
  EXPECT_LT(n, 1);
  big->n = 0;
  ARCWT(u, n, *big);
  EXPECT_LT(n, 1);
  auto re = arc_of(2, 5);
  ARCWTR(u, 1, *re, st);
  EXPECT_EQ(st, 0);
  ARCREW(u);
  ARCRD(u, n, *r, st);
  EXPECT_EQ(r->n, 2);
  EXPECT_EQ(r->xy[0], 5);
  ARCCLS(u);
  ARCOPN(u, CFStr(cov), 1, 1, st);
  ARCREC(u, count);
  EXPECT_EQ(count, 3);
  ARCRDR(u, 3, *r, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(r->n, kArcMaxVertices);
  EXPECT_EQ(r->xy[999], 999);
  ARCCLS(u);
  double box[4];
  BOXCOV(CFStr(cov), box, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(box[0], -5);
  EXPECT_EQ(box[3], 999);
}

TEST(Coverage, PolygonRecordsInBlocks) {
  vmfix::TempWorkspace w("workspace ws\ncoverage ws/p precision=double\n");
  ASSERT_TRUE(w.ok());
  const std::string cov = w / "ws/p";
  int u = 0, st = 0, n = 0;
  PALCRE(u, CFStr(cov), st);
  ASSERT_EQ(st, 0);
  auto r = std::make_unique<PalRecord>();
  const int total = 2 * kPalBlock + 5;
  r->box[0] = 1;
  r->box[1] = 2;
  r->box[2] = 3;
  r->box[3] = 4;
  for (int first = 0; first < total; first += kPalBlock) {
    const int k = std::min(kPalBlock, total - first);
    for (int i = 0; i < k; ++i) {
      r->e[3 * i] = first + i + 1;
      r->e[3 * i + 1] = -(first + i);
      r->e[3 * i + 2] = 7;
    }
    r->n = first + k;
    if (first == 0) PALWT(u, n, *r);
    else PALWTM(u, *r, st);
  }
  EXPECT_EQ(n, 1);
  r->n = 0;
  PALWT(u, n, *r);
  EXPECT_EQ(n, 2);
  PALCLS(u);
  PALOPN(u, CFStr(cov), 1, 1, st);
  ASSERT_EQ(st, 0);
  PALRDR(u, 1, *r, st);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(r->n, total);
  EXPECT_EQ(r->box[3], 4);
  EXPECT_EQ(r->e[3 * (kPalBlock - 1)], kPalBlock);
  PALRDM(u, 2 * kPalBlock + 1, *r, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(r->e[0], 2 * kPalBlock + 1);
  EXPECT_EQ(r->e[3 * 4 + 1], -(2 * kPalBlock + 4));
  PALRDM(u, total + 1, *r, st);
  EXPECT_EQ(st, -1);
  PALRD(u, n, *r, st);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(r->n, 0);
  PALCLS(u);
}

// Records of very different sizes, one after another, come back exactly as
// written, read in order or out of it: a short record after a long one
// carries nothing of it.
TEST(Coverage, PolygonRecordsOfMixedSizesReadBackExactly) {
  vmfix::TempWorkspace w("workspace ws\ncoverage ws/p precision=double\n");
  ASSERT_TRUE(w.ok());
  const std::string cov = w / "ws/p";
  const int sizes[] = {kPalBlock + 2000, 2, 0, kPalBlock + 1, 1, 3 * kPalBlock};
  auto entry = [](int rec, int i, int j) { return rec * 1000003 + 3 * i + j; };
  int u = 0, st = 0, n = 0;
  PALCRE(u, CFStr(cov), st);
  ASSERT_EQ(st, 0);
  auto r = std::make_unique<PalRecord>();
  for (int rec = 0; rec < static_cast<int>(std::size(sizes)); ++rec) {
    const int total = sizes[rec];
    for (int b = 0; b < 4; ++b) r->box[b] = rec + b / 4.0;
    int first = 0;
    do {
      const int k = std::min(kPalBlock, total - first);
      for (int i = 0; i < k; ++i)
        for (int j = 0; j < 3; ++j) r->e[3 * i + j] = entry(rec, first + i, j);
      r->n = first + k;
      if (first == 0) PALWT(u, n, *r);
      else PALWTM(u, *r, st);
      first += k;
    } while (first < total);
    EXPECT_EQ(n, rec + 1);
  }
  PALCLS(u);
  PALOPN(u, CFStr(cov), 1, 1, st);
  ASSERT_EQ(st, 0);
  auto check = [&](int rec) {
    SCOPED_TRACE(rec);
    const int total = sizes[rec];
    PALRDR(u, rec + 1, *r, st);
    ASSERT_EQ(st, 0);
    ASSERT_EQ(r->n, total);
    for (int b = 0; b < 4; ++b) EXPECT_EQ(r->box[b], rec + b / 4.0);
    for (int first = 0; first < total; first += kPalBlock) {
      if (first > 0) {
        PALRDM(u, first + 1, *r, st);
        ASSERT_EQ(st, 0);
      }
      const int k = std::min(kPalBlock, total - first);
      for (int i = 0; i < k; ++i)
        for (int j = 0; j < 3; ++j) ASSERT_EQ(r->e[3 * i + j], entry(rec, first + i, j)) << first + i;
    }
  };
  for (int rec = 0; rec < static_cast<int>(std::size(sizes)); ++rec) check(rec);
  for (int rec : {5, 1, 3, 2, 0, 4}) check(rec);
  PALCLS(u);
}

TEST(Coverage, OtherFeatureFamiliesRoundTrip) {
  vmfix::TempWorkspace w("workspace ws\ncoverage ws/c precision=double\n");
  ASSERT_TRUE(w.ok());
  const std::string cov = w / "ws/c";
  int u = 0, st = 0, n = 0;
  LABCRE(u, CFStr(cov), st);
  LabRecord lab{3, 4, {1.5, 2.5, 3, 4, -666, 6}};
  LABWT(u, n, lab);
  LABCLS(u);
  LabRecord lb{};
  LABOPN(u, CFStr(cov), 1, 1, st);
  LABRDR(u, 1, lb, st);
  LABCLS(u);
  EXPECT_EQ(std::memcmp(&lb, &lab, sizeof lab), 0);
  CNTCRE(u, CFStr(cov), st);
  MessageCapture quiet;
  CntRecord c{};
  c.x = 1;
  c.n = kCntMaxLabels + 1;
  CNTWT(u, n, c);
  EXPECT_LT(n, 1) << "over 100 labels";
  c.n = 2;
  c.labels[1] = 9;
  CNTWT(u, n, c);
  CNTCLS(u);
  CntRecord cb{};
  CNTOPN(u, CFStr(cov), 1, 1, st);
  CNTRDR(u, 1, cb, st);
  CNTCLS(u);
  EXPECT_EQ(cb.n, 2);
  EXPECT_EQ(cb.labels[1], 9);
  ANNCRE(u, CFStr(cov), CFStr(""), st);
  auto a = std::make_unique<AnnoRecord>();
  std::memset(a.get(), 0, sizeof *a);
  a->id = 5;
  a->gap = 1.5f;
  a->npts = kAnnoMaxPoints;
  a->nchar = 4;
  std::memcpy(a->text, "Text", 4);
  a->skip[19] = -2;
  a->narrow = 1;
  a->arrows[1] = 8;
  for (int i = 0; i < 2 * kAnnoMaxPoints; ++i) a->pts[i] = i * 0.5;
  ANNWT(u, n, *a);
  EXPECT_EQ(n, 1);
  ANNCLS(u);
  auto b = std::make_unique<AnnoRecord>();
  ANNOPN(u, CFStr(cov), CFStr(""), 1, 1, st);
  ANNRDR(u, 1, *b, st);
  ANNCLS(u);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(b->npts, kAnnoMaxPoints);
  EXPECT_EQ(b->pts[1039], 1039 * 0.5);
  EXPECT_EQ(b->skip[19], -2);
  EXPECT_EQ(b->arrows[1], 8);
  EXPECT_EQ(std::string(b->text, 4), "Text");
  EXPECT_EQ(b->gap, 1.5f);
  RXPCRE(u, CFStr(cov), CFStr("lakes"), st);
  EXPECT_EQ(rxpwtC(u, 1, 2), 0);
  RXPCLS(u);
  int region = 0, poly = 0;
  u = rxpopnC(cov.c_str(), "lakes");
  EXPECT_EQ(rxprdC(u, &region, &poly), 0);
  EXPECT_EQ(poly, 2);
  RXPCLS(u);
  EXPECT_LT(rxpcreC(cov.c_str(), "../escape"), 1) << "a subclass is a plain name";
  const int t = ticopnC(cov.c_str(), 2, 1);
  TicRecord tic{1.25, -2.5, 4};
  int tn = 0;
  EXPECT_EQ(ticwtC(t, &tn, &tic), 0);
  TicRecord tb{};
  EXPECT_EQ(ticrdrC(t, 1, &tb), 0);
  EXPECT_EQ(tb.y, -2.5);
  EXPECT_EQ(tb.id, 4);
  TICCLS(t);
}

TEST(Coverage, SubclassesClassesAndAttributeTables) {
  vmfix::TempWorkspace w(kCov);
  ASSERT_TRUE(w.ok()) << w.error();
  const std::string cov = w / "ws/roads";
  int u = 0, st = 0;
  RXPCRE(u, CFStr(cov), CFStr("zones"), st);
  RXPCLS(u);
  int ch = 0;
  COPEN(CFStr(cov), 0, ch, st);
  ASSERT_EQ(st, 0);
  std::vector<std::pair<int, std::string>> seen;
  char sub[32];
  int cls = 0, attr = 0;
  for (CENTRY(ch, cls, FStr(sub), attr); cls != 0; CENTRY(ch, cls, FStr(sub), attr))
    seen.emplace_back(cls, FStr(sub).str());
  CCLOSE(ch);
  EXPECT_EQ(seen, (std::vector<std::pair<int, std::string>>{{6, "STREETS"}, {11, "ZONES"}}));
  struct Case {
    int cls;
    const char* sub;
    int want;
  };
  const Case cases[] = {{2, "", 1},        {1, "", 1},     {3, "", 0},       {5, "", 2},      {12, "", 2},
                        {6, "streets", 1}, {6, "nope", 0}, {11, "zones", 1}, {7, "zones", 0}, {6, "../x", 0}};
  for (const Case& c : cases)
    EXPECT_EQ(CFCEXI(CFStr(cov), c.cls, CFStr(std::string_view(c.sub))), c.want) << c.cls << c.sub;
  EXPECT_LT(CFCEXI(CFStr(w / "ws/none"), 2, CFStr("")), 0);
  EXPECT_EQ(cfcnrecC(cov.c_str(), 2, ""), 2);
  // The attribute table is external, with its data in the coverage.
  MERCAT(CFStr(cov), 2, CFStr(""), 0, ch, st);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(MERINF(ch, 2), 28) << "four numbers, LENGTH F4, two cover ids";
  int def[4], ans = 0;
  MEREXI(ch, CFStr("ROADS-ID"), def, ans);
  EXPECT_EQ(ans, 1);
  EXPECT_EQ(def[0], 25);
  std::vector<char> rec(28);
  MERIBF(ch, rec.data(), 28);
  MERPUT(ch, 2, rec.data(), st);
  MERCLS(ch);
  EXPECT_EQ(fs::file_size(fs::path(cov) / "aat.adf"), 56u);
  EXPECT_EQ(CFCEXI(CFStr(cov), 2, CFStr("")), 2);
  char name[32];
  MERCOV(CFStr(cov), 6, CFStr("streets"), FStr(name), st);
  EXPECT_EQ(FStr(name).str(), "ROADS.TATSTREETS");
  MERCOV(CFStr(cov), 6, CFStr("a_subclass_name_that_is_too_long"), FStr(name), st);
  EXPECT_EQ(st, -1) << "never cut";
  // Renamed as a directory, the coverage keeps its tables once re-registered.
  const std::string moved = w / "ws/moved";
  fs::rename(cov, moved);
  int nrec = 0, L = 0;
  MessageCapture quiet;
  EXPECT_EQ(meroatC(cov.c_str(), 2, "", 1, &ch, &nrec, &L), -3) << "its data moved away";
  EXPECT_EQ(MERINF(0, 16), 0);
  fs::rename(moved, cov);
  fs::copy(cov, w / "ws/copy", fs::copy_options::recursive);
  fs::remove_all(cov);
  fs::rename(w / "ws/copy", cov);
  EXPECT_EQ(meroatC(cov.c_str(), 2, "", 1, &ch, &nrec, &L), ch);
  EXPECT_EQ(nrec, 2);
  MERCLS(ch);
  EXMERO(CFStr(cov), st);
  EXPECT_EQ(st, 0);
}

TEST(Coverage, BoxesAndTolerances) {
  vmfix::TempWorkspace w("workspace ws\ncoverage ws/c precision=single\n");
  ASSERT_TRUE(w.ok());
  const std::string cov = w / "ws/c";
  double box[4] = {}, set[4] = {0.5, 1, 2, 3.25};
  int st = 0;
  BOXGET(CFStr(cov), box, st);
  EXPECT_NE(st, 0) << "an empty boundary";
  BOXSET(CFStr(cov), set, st);
  BOXGET(CFStr(cov), box, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(box[3], 3.25);
  int codes[2] = {1, 4}, status[2] = {1, 0};
  double vals[2] = {0.5, 2.0};
  TOLSET(CFStr(cov), 2, codes, status, vals, st);
  EXPECT_EQ(st, 0);
  int s2[2];
  double v2[2];
  int back[2] = {4, 1};
  TOLGET(CFStr(cov), 2, back, s2, v2, st);
  EXPECT_EQ(v2[0], 2.0);
  EXPECT_EQ(s2[1], 1);
  int bad = 11;
  TOLGET(CFStr(cov), 1, &bad, s2, v2, st);
  EXPECT_EQ(st, -1);
}

TEST(Coverage, DamagedFeatureFilesGiveErrorsNamingTheFile) {
  struct Case {
    const char* what;
    const char* file;
    std::function<void(std::string&)> damage;
  };
  auto be32 = [](std::string& s, std::size_t at, std::int32_t v) {
    vm::base::put_be32(reinterpret_cast<unsigned char*>(s.data() + at), v);
  };
  const Case cases[] = {
      {"truncated", "arc.adf", [](std::string& s) { s.resize(s.size() - 20); }},
      {"record count too large", "arc.adf", [&](std::string& s) { be32(s, 40, 1 << 27); }},
      {"vertex count too large", "arc.adf", [&](std::string& s) { be32(s, 64 + 20, 100000); }},
      {"vertex count beyond the payload", "arc.adf", [&](std::string& s) { be32(s, 64 + 20, 4); }},
      {"wrong kind of file", "lab.adf", [&](std::string& s) { be32(s, 8, 101); }},
      {"annotation count too large", "streets.txt", [&](std::string& s) { be32(s, 64 + 24, 5000); }},
      {"not a record file", "arc.adf", [](std::string& s) { s[0] = 'X'; }},
  };
  for (const Case& c : cases) {
    vmfix::TempWorkspace w(kCov);
    ASSERT_TRUE(w.ok());
    const fs::path f = w.path() / "ws" / "roads" / c.file;
    std::string bytes = testkit::slurp(f);
    c.damage(bytes);
    testkit::spit(f, bytes);
    MessageCapture cap;
    const std::string cov = (w.path() / "ws" / "roads").string();
    int st = 0, n = 0, u = 0;
    auto arc = std::make_unique<ArcRecord>();
    auto ann = std::make_unique<AnnoRecord>();
    LabRecord lab{};
    if (std::string(c.file) == "arc.adf") {
      ARCOPN(u, CFStr(cov), 1, 1, st);
      if (st == 0) {
        ARCRD(u, n, *arc, st);
        ARCCLS(u);
      }
    } else if (std::string(c.file) == "lab.adf") {
      LABOPN(u, CFStr(cov), 1, 1, st);
      if (st == 0) {
        LABRD(u, n, lab, st);
        LABCLS(u);
      }
    } else {
      ANNOPN(u, CFStr(cov), CFStr("streets"), 1, 1, st);
      if (st == 0) {
        ANNRD(u, n, *ann, st);
        ANNCLS(u);
      }
    }
    EXPECT_NE(st, 0) << c.what;
    EXPECT_TRUE(cap.contains(f.string())) << c.what << ": " << cap.text();
  }
}

TEST(Geometry, BoxesAndLines) {
  const double a[4] = {0, 0, 10, 10};
  struct Case {
    double b[4];
    int rel;
  };
  const Case cases[] = {{{1, 1, 2, 2}, 0}, {{5, 5, 15, 15}, 1}, {{11, 0, 12, 1}, 2}, {{-1, -1, 11, 11}, 3}};
  for (const Case& c : cases) {
    int rel = -1;
    BOXCMP(a, c.b, rel);
    EXPECT_EQ(rel, c.rel);
  }
  double xy[] = {0, 0, 1, 0.01, 2, -0.01, 3, 5, 4, 0};
  int n = 5, kept[5];
  REDUCE(xy, n, 0.1, kept);
  EXPECT_EQ(n, 4);
  EXPECT_EQ(kept[2], 4);
  double line[] = {0, 0, 10, 0, 10, 10};
  double out[10];
  int nout = 0;
  APORTN(line, 3, 25, 75, out, nout);
  ASSERT_EQ(nout, 3);
  EXPECT_DOUBLE_EQ(out[0], 5);
  EXPECT_DOUBLE_EQ(out[2], 10);
  EXPECT_DOUBLE_EQ(out[5], 5);
  double xi = 0, yi = 0;
  EXPECT_EQ(DCROSS(0, 0, 2, 2, 0, 2, 2, 0, xi, yi), 1);
  EXPECT_DOUBLE_EQ(xi, 1);
  EXPECT_EQ(DCROSS(0, 0, 1, 1, 2, 2, 3, 3, xi, yi), 0);
  double box[4];
  BOXFD2(line, 3, box);
  EXPECT_EQ(box[2], 10);
}

TEST(Coverage, CopiedWorkspaceIsRepointedToItsOwnData) {
  vmfix::TempWorkspace w(std::string(kCov) +
                         "  table aat\n    rec FNODE#=1 TNODE#=2 LPOLY#=0 RPOLY#=0 LENGTH=5 ROADS#=1 ROADS-ID=1\n");
  ASSERT_TRUE(w.ok()) << w.error();
  fs::copy(w.path() / "ws", w.path() / "ws2", fs::copy_options::recursive);
  const std::string cov2 = w / "ws2/roads";
  int ch = 0, nrec = 0, L = 0;
  // The stored data path is the workspace's own: the copy reads its data
  // at once, and repointing it changes nothing.
  ASSERT_GT(meroatC(cov2.c_str(), 2, "", 1, &ch, &nrec, &L), 0);
  EXPECT_EQ(feat::table_data_path(ch), fs::path(cov2) / "aat.adf");
  MERCLS(ch);
  int st = 0;
  EXMERO(CFStr(cov2), st);
  EXPECT_EQ(st, 0);
  ASSERT_GT(meroatC(cov2.c_str(), 2, "", 2, &ch, &nrec, &L), 0);
  EXPECT_EQ(nrec, 1);
  EXPECT_EQ(feat::table_data_path(ch), fs::path(cov2) / "aat.adf");
  std::vector<char> rec(static_cast<std::size_t>(L));
  MERIBF(ch, rec.data(), L);
  MERPUT(ch, 2, rec.data(), st);
  MERCLS(ch);
  ASSERT_GT(meroatC((w / "ws/roads").c_str(), 2, "", 1, &ch, &nrec, &L), 0);
  EXPECT_EQ(nrec, 1) << "the original keeps its own data";
  MERCLS(ch);
}

TEST(Coverage, SectionsOfARouteSubclass) {
  vmfix::TempWorkspace w(std::string(kCov) + "  table sec bus\n");
  ASSERT_TRUE(w.ok()) << w.error();
  const std::string cov = w / "ws/roads";
  int u = 0, st = 0;
  SECOPN2(u, CFStr(cov), CFStr("bus"), 2, st);
  ASSERT_EQ(st, 0);
  const SectionRecord s{3, 1, 0.5, 10.25, 0, 100, 1, 9};
  SECWTR2(u, 1, s, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(SECREC2(u), 1);
  SectionRecord b{};
  SECRDR2(u, 1, b, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(b.routelink, 3);
  EXPECT_EQ(b.tmeas, 10.25);
  EXPECT_EQ(b.tpos, 100);
  EXPECT_EQ(b.id, 9);
  SECRDR2(u, 2, b, st);
  EXPECT_EQ(st, -1);
  SECCLS2(u);
  SECOPN2(u, CFStr(cov), CFStr("none"), 1, st);
  EXPECT_NE(st, 0);
}

// An arc copy writes each record as reading and writing it again would: a
// sound one byte for byte, a signalling NaN of a single-precision
// coordinate quiet, a deleted one not at all; a damaged one stops the copy
// with its report.
TEST(Coverage, ArcCopiesWriteTheRecordsAsReadingAndWritingThemWould) {
  const std::string desc = std::string(kCov) + "coverage ws/tmp precision=single\n";
  for (const bool damaged : {false, true}) {
    SCOPED_TRACE(damaged ? "a damaged record" : "sound records");
    vmfix::TempWorkspace w(desc);
    ASSERT_TRUE(w.ok()) << w.error();
    const std::string a = w / "ws/roads", b = w / "ws/tmp";
    const fs::path from = feat::feature_file(a, feat::kArcClass, ""), to = feat::feature_file(b, feat::kArcClass, "");
    std::vector<char> sound, nan;
    {
      base::RecordFile f;
      ASSERT_TRUE(f.open(from, 2));
      ASSERT_EQ(f.read(1, sound), 0);
      // Record 3: arc 1 with a signalling NaN for its second x; record 4
      // deleted; record 5 (when damaged) a word short.
      nan = sound;
      base::put_be32(reinterpret_cast<unsigned char*>(nan.data()) + 24 + 8, 0x7f800001);
      ASSERT_TRUE(f.write(3, nan));
      ASSERT_TRUE(f.write(4, sound));
      ASSERT_TRUE(f.erase(4));
      if (damaged) {
        ASSERT_TRUE(f.write(5, std::span<const char>(sound.data(), sound.size() - 4)));
      }
      ASSERT_TRUE(f.close());
    }
    MessageCapture cap;
    EXPECT_EQ(arccpyC(a.c_str(), b.c_str()), damaged ? -1 : 0);
    EXPECT_EQ(cap.contains("Record 5 of"), damaged) << cap.text();
    base::RecordFile f;
    ASSERT_TRUE(f.open(to, 1));
    EXPECT_EQ(f.count(), 3);
    std::vector<char> got;
    EXPECT_EQ(f.read(1, got), 0);
    EXPECT_EQ(got, sound);
    EXPECT_EQ(f.read(3, got), 0);
    nan[24 + 8 + 1] = static_cast<char>(0xc0);  // 0x7fc00001
    EXPECT_EQ(got, nan);
    EXPECT_EQ(f.read(4, got), -1);
  }
}

TEST(Coverage, ComponentCopiesBetweenCoverages) {
  std::string desc = std::string(kCov) + "  rxp lakes 1 2\n  pal box=0,0,1,1 :";
  for (int i = 1; i <= kPalBlock + 3; ++i) desc += (i > 1 ? ", " : " ") + std::to_string(i) + " 0 1";
  desc += "\ncoverage ws/tmp precision=double\n";
  vmfix::TempWorkspace w(desc);
  ASSERT_TRUE(w.ok()) << w.error();
  const std::string a = w / "ws/roads", b = w / "ws/tmp";
  EXPECT_EQ(arccpyC(a.c_str(), b.c_str()), 0);
  EXPECT_EQ(rxpcpyC(a.c_str(), b.c_str(), "lakes"), 0);
  EXPECT_EQ(palcpyC(a.c_str(), b.c_str(), "lakes"), 0);
  EXPECT_EQ(palcpy2C(b.c_str(), a.c_str(), "lakes"), -1) << "no region PAL to copy";
  {
    // A region PAL of two blocks in b: the polygon record written again.
    int in = 0, out = 0, s = 0, n = 0;
    auto r = std::make_unique<PalRecord>();
    PALOPN(in, CFStr(b), 1, 1, s);
    PALCRE3(out, CFStr(b), CFStr("lakes"), s);
    ASSERT_EQ(s, 0);
    PALRDR(in, 1, *r, s);
    const int total = r->n;
    r->n = kPalBlock;
    PALWT(out, n, *r);
    PALRDM(in, kPalBlock + 1, *r, s);
    r->n = total;
    PALWTM(out, *r, s);
    PALCLS(in);
    PALCLS(out);
  }
  EXPECT_EQ(palcpy2C(b.c_str(), a.c_str(), "lakes"), 0);
  EXPECT_EQ(rxpcpyC(a.c_str(), b.c_str(), "none"), -1);
  int u = 0, st = 0;
  auto arc = std::make_unique<ArcRecord>();
  ARCOPN(u, CFStr(b), 1, 1, st);
  ARCRDR(u, 1, *arc, st);
  ARCCLS(u);
  EXPECT_EQ(arc->xy[2], static_cast<double>(0.1f)) << "the single-precision value, now in a double coverage";
  auto pal = std::make_unique<PalRecord>();
  PALOPN3(u, CFStr(a), CFStr("lakes"), 1, st);
  ASSERT_EQ(st, 0);
  PALRDR(u, 1, *pal, st);
  EXPECT_EQ(pal->n, kPalBlock + 3);
  PALRDM(u, kPalBlock + 1, *pal, st);
  EXPECT_EQ(pal->e[3 * 2], kPalBlock + 3);
  PALCLS(u);
  EXPECT_EQ(cfcnrecC(b.c_str(), 11, "lakes"), 1);
}

TEST(Coverage, TheBoxOfTheArcsLeavesLabelsOut) {
  vmfix::TempWorkspace w(kCov);
  ASSERT_TRUE(w.ok()) << w.error();
  double arcs[4] = {}, all[4] = {};
  EXPECT_EQ(boxarcC((w / "ws/roads").c_str(), arcs), 0);
  EXPECT_EQ(boxcovC((w / "ws/roads").c_str(), all), 0);
  EXPECT_DOUBLE_EQ(arcs[0], 0);
  EXPECT_DOUBLE_EQ(arcs[1], -2);
  EXPECT_DOUBLE_EQ(arcs[2], 10);
  EXPECT_DOUBLE_EQ(arcs[3], 4);
  EXPECT_DOUBLE_EQ(all[0], -5) << "the annotation counts for the coverage's box";
  // No arcs: the empty box, as BOXEMP gives it.
  vmfix::TempWorkspace e("workspace ws\ncoverage ws/pts precision=double\n  label 1 poly=0 : 5 5 0 0 0 0\n");
  ASSERT_TRUE(e.ok()) << e.error();
  double none[4] = {}, empty[4];
  BOXEMP(empty);
  EXPECT_EQ(boxarcC((e / "ws/pts").c_str(), none), 0);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(none[i], empty[i]);
  EXPECT_NE(boxarcC((e / "ws/none").c_str(), none), 0);
}
