// The text subclass list of the primitives driver: each annotation
// subclass with the id of its first txt row.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "primitives_export.hpp"
#include "testkit/temp_dir.hpp"
#include "vmfeat/coverage.hpp"
#include "vpf/vpf_table.hpp"

namespace {

// Writes `count` texts into the annotation subclass `sub` of `cov`.
void write_texts(const std::string& cov, const char* sub, int count) {
  const int ch = vm::anncreC(cov.c_str(), sub, 1, 1);
  ASSERT_GT(ch, 0) << sub;
  auto a = std::make_unique<vm::AnnoRecord>();
  for (int i = 1; i <= count; ++i) {
    *a = vm::AnnoRecord{};
    a->id = i;
    a->level = 1;
    a->symbol = 1;
    a->height = 1.0;
    const std::string text = std::string(sub) + std::to_string(i);
    a->nchar = static_cast<std::int32_t>(text.size());
    text.copy(a->text, text.size());
    a->npts = 2;
    a->pts[0] = a->pts[2] = i;
    a->pts[1] = a->pts[3] = 2.0 * i;
    a->ppw[0] = 1;
    int word = 0;
    ASSERT_EQ(vm::annwtC(ch, &word, a.get()), 0) << sub << " " << i;
  }
  vm::annclsC(ch);
}

// A subclass that is exported gets the next text id as its first id, also
// when it holds no text; one that the control file keeps out gets 0 and no
// rows.
TEST(TextSubclassList, AnExportedSubclassStartsAtTheNextTextIdEvenWhenEmpty) {
  testkit::TempDir dir;
  const std::string cov = dir / "ws/cov";
  std::filesystem::create_directories(dir / "ws");
  ASSERT_EQ(vm::ccreatC(cov.c_str()), 0);
  write_texts(cov, "aa", 3);
  write_texts(cov, "bb", 0);
  write_texts(cov, "cc", 2);
  write_texts(cov, "dd", 1);
  plx::ConvCtrl keep_cc_out;
  keep_cc_out.has_export = 1;
  plx::ccf_feature_class ignored;
  ignored.type = 6;
  ignored.name = "ANNO";
  ignored.subclass = "cc";
  ignored.valid = 1;
  ignored.ignore = 1;
  keep_cc_out.export_classes.push_back(ignored);
  using Firsts = std::vector<std::pair<std::string, std::int32_t>>;
  const struct {
    const char* lib;
    const plx::ConvCtrl* cc;
    Firsts firsts;
    std::int32_t rows;
  } cases[] = {
      {"all", nullptr, {{"AA", 1}, {"BB", 4}, {"CC", 4}, {"DD", 6}}, 6},
      {"some", &keep_cc_out, {{"AA", 1}, {"BB", 4}, {"CC", 0}, {"DD", 4}}, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lib);
    const std::string vcov = dir / ("vdb/" + std::string(c.lib) + "/cov");
    std::filesystem::create_directories(vcov);
    std::vector<plx::text_subclass> list;
    int count = 0;
    ASSERT_EQ(plx::export_primitives(cov, vcov, 0, "", c.cc, 0, nullptr, 0, list, count), 0);
    EXPECT_EQ(count, 4);
    Firsts got;
    for (const plx::text_subclass& s : list) got.emplace_back(s.name, s.first_id);
    EXPECT_EQ(got, c.firsts);
    vpf::table_handle txt = vpf::vpf_open_table(vcov + "/txt", vpf::DISK, "rb", "");
    ASSERT_EQ(txt.status, 1);
    EXPECT_EQ(txt.nrows, c.rows);
  }
}

}  // namespace
