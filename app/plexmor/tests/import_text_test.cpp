// Annotation from text primitives: the record's defaults, text and shape,
// the display columns of the table, and texts with odd shapes.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "import_text.hpp"
#include "prim_fixture.hpp"
#include "testkit/temp_dir.hpp"
#include "vmbase/msg.hpp"
#include "vmfeat/coverage.hpp"

namespace {

vpf::text_rec text_of(std::string s, int npts) {
  vpf::text_rec t;
  t.string = std::move(s);
  t.npts = npts;
  for (int k = 0; k < npts; ++k) t.coord.push_back({static_cast<double>(k), 100.0 + k});
  return t;
}

TEST(TextToAnnotation, ShapeAndTextFollowTheirLimits) {
  struct Case {
    int chars, npts;
    int want_chars, want_npts;
    std::vector<int> slots;  // the text point in each shape slot
    const char* message;
  };
  const Case cases[] = {
      {5, 4, 5, 5, {0, 0, 2, 3, 1}, ""},
      {1, 1, 1, 2, {0, 0}, ""},
      {3, 2, 3, 3, {0, 0, 1}, ""},
      {320, 519, 320, 520, {}, ""},
      {321,
       520,
       320,
       520,
       {},
       " Text string more than 320 characters, set to 320./ Shape of text string more than 520 points."},
      {4, 0, 4, 0, {}, " Text #7 has no shape points; its shape is left empty."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.chars << " characters, " << c.npts << " points");
    auto a = std::make_unique<vm::AnnoRecord>();
    vm::base::testing::MessageCapture cap;
    plx::textrec_2_annorec(7, 2.5F, text_of(std::string(static_cast<std::size_t>(c.chars), 'x'), c.npts), *a);
    std::string messages;
    for (const vm::base::Message& m : cap.messages()) messages += (messages.empty() ? "" : "/") + m.text;
    EXPECT_EQ(messages, c.message);
    EXPECT_EQ(a->nchar, c.want_chars);
    EXPECT_EQ(a->npts, c.want_npts);
    for (std::size_t s = 0; s < c.slots.size(); ++s) {
      EXPECT_EQ(a->pts[2 * s], c.slots[s]) << s;
      EXPECT_EQ(a->pts[2 * s + 1], 100.0 + c.slots[s]) << s;
    }
    if (c.npts >= 519) {
      EXPECT_EQ(a->pts[2 * 519], 1.0);  // the last slot holds the second point
      EXPECT_EQ(a->pts[2 * 518], 518.0);
    }
    EXPECT_EQ(a->id, 7);
    EXPECT_EQ(a->level, 1);
    EXPECT_EQ(a->symbol, 1);
    EXPECT_EQ(a->gap, -100.0F);
    EXPECT_EQ(a->height, 2.5);
    EXPECT_EQ(a->ppw[0], 1);
    EXPECT_EQ(a->ppw[1], 0);
    EXPECT_EQ(a->nskip, 0);
    EXPECT_EQ(a->narrow, 0);
  }
}

// A text table with the display columns, written and read back as rows.
class TextColumns : public ::testing::Test {
 protected:
  void write(const std::vector<std::string>& cols, const std::vector<std::vector<std::string>>& rows) {
    std::vector<std::string> defs = {primfix::column("string", "T,*"), primfix::column("shape_line", "C,*")};
    defs.insert(defs.end(), cols.begin(), cols.end());
    ASSERT_TRUE(primfix::write_table(dir.path(), {"txt", primfix::header("Text Primitive Table", defs), rows}));
    table = vpf::vpf_open_table(dir / "txt", vpf::DISK, "rb", "");
    ASSERT_EQ(table.status, 1);
  }
  std::unique_ptr<vm::AnnoRecord> apply(int32_t r, std::string& messages) {
    auto a = std::make_unique<vm::AnnoRecord>();
    plx::textrec_2_annorec(r, 1.0F, vpf::get_text_rec(table, r, nullptr), *a);
    vpf::row_type row = vpf::fetch_row(r, table);
    vm::base::testing::MessageCapture cap;
    plx::txt_2_annorec(table, row.get(), plx::find_text_columns(table), *a);
    for (const vm::base::Message& m : cap.messages()) messages += m.text + "/";
    return a;
  }
  void TearDown() override {
    if (table.status == 1) vpf::vpf_close_table(table);
  }
  testkit::TempDir dir;
  vpf::vpf_table_rec table;
};

TEST_F(TextColumns, DisplayColumnsOverrideTheDefaults) {
  using primfix::column;
  write({column("level", "S,1"), column("height", "F,1"), column("textgap", "R,1"), column("symbol", "I,1"),
         column("offset", "C,1"), column("pos_per_word", "S,*"), column("arrow", "C,*"), column("skip_ptr", "S,*")},
        {{"1", "A", "0^0", "3", "1.5", "0.25", "9", "0.5^-0.5", "2|3", "1^1|2^2|3^3|4^4|5^5|6^6|7^7", "4|5"},
         {"2", "B", "0^0", "2", "2", "0", "1", "0^0", "1", "", "-32768"}});
  std::string messages;
  auto a = apply(1, messages);
  EXPECT_EQ(messages,
            " txt_2_annorec: POSPWD field count not equal 20./ txt_2_annorec: ARROW field count greater than 5./");
  EXPECT_EQ(a->level, 3);
  EXPECT_EQ(a->height, 1.5);
  EXPECT_EQ(a->gap, 0.25F);
  EXPECT_EQ(a->symbol, 9);
  EXPECT_EQ(a->offx, 0.5);
  EXPECT_EQ(a->offy, -0.5);
  EXPECT_EQ(a->ppw[0], 2);
  EXPECT_EQ(a->ppw[1], 3);
  EXPECT_EQ(a->narrow, 5);
  EXPECT_EQ(a->arrows[8], 5.0);
  EXPECT_EQ(a->nskip, 2);
  EXPECT_EQ(a->skip[1], 5);
  messages.clear();
  a = apply(2, messages);
  EXPECT_EQ(a->nskip, 0);  // a null first value leaves no skipped positions
  EXPECT_EQ(a->narrow, 0);
}

TEST_F(TextColumns, ColumnsOfAnotherTypeLeaveTheDefaults) {
  using primfix::column;
  write({column("level", "F,1"), column("height", "I,1"), column("textgap", "T,3"), column("symbol", "R,1"),
         column("offset", "B,1"), column("pos_per_word", "I,*"), column("arrow", "B,*"), column("skip_ptr", "I,*")},
        {{"1", "A", "0^0", "3", "4", "abc", "2", "1^1", "1", "1^1", "1"}});
  std::string messages;
  auto a = apply(1, messages);
  EXPECT_EQ(messages,
            " vpftbl_2_annorec: LEVEL field in table not type S or I./"
            " vpftbl_2_annorec: HEIGHT field in table not type F or R./"
            " vpftbl_2_annorec: TEXTGAP field in table not type F or R./"
            " vpftbl_2_annorec: SYMBOL field in table not type S or I./"
            " txt_2_annorec: OFFSET field type not C./ txt_2_annorec: POSPWD field type not S./"
            " txt_2_annorec: ARROW field type not C./ txt_2_annorec: SKIP_PTR field in table not type S./");
  EXPECT_EQ(a->level, 1);
  EXPECT_EQ(a->height, 1.0);
  EXPECT_EQ(a->symbol, 1);
}

TEST(TextImport, EveryTextRowBecomesAnAnnotationRecord) {
  testkit::TempDir dir;
  const std::string prim = dir / "vpf", cov = dir / "ws/cov";
  std::filesystem::create_directories(prim);
  std::filesystem::create_directories(dir / "ws");
  ASSERT_TRUE(primfix::island_coverage().write(prim));
  ASSERT_EQ(vm::ccreatC(cov.c_str()), 0);
  EXPECT_EQ(plx::import_txt(prim.c_str(), cov.c_str()), -1);  // no BND yet
  const double box[4] = {0, 0, 50, 10};
  ASSERT_EQ(vm::boxsetC(cov.c_str(), box), 0);
  ASSERT_EQ(plx::import_txt(prim.c_str(), cov.c_str()), 0);
  const int ch = vm::annopnC(cov.c_str(), "", 1, 1);
  ASSERT_GT(ch, 0);
  ASSERT_EQ(vm::annrecC(ch), 3);
  auto a = std::make_unique<vm::AnnoRecord>();
  ASSERT_EQ(vm::annrdrC(ch, 3, a.get()), 0);
  EXPECT_EQ(std::string(a->text, static_cast<std::size_t>(a->nchar)), "GAMMA RIVER");
  EXPECT_EQ(a->id, 3);
  EXPECT_EQ(a->height, 0.5);
  EXPECT_EQ(a->npts, 5);
  ASSERT_EQ(vm::annrdrC(ch, 2, a.get()), 0);
  EXPECT_EQ(a->npts, 2);
  EXPECT_EQ(a->pts[2], 5.0);
  vm::annclsC(ch);
}

}  // namespace
