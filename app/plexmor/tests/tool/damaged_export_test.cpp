// The coverage export of a damaged sample map (samples/map.vmfix): a
// feature file that cannot be read whole, a record that cannot be decoded,
// a feature row naming a primitive that was not written, a coordinate that
// is no number, a subclass the control file asks for and the coverage lost.
// Each ends ERROR naming the file or feature, with nothing left of the
// export; never AOK with fewer features, rows, primitives or texts than the
// undamaged map gives.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "testkit/files.hpp"
#include "testkit/temp_dir.hpp"
#include "tool_run.hpp"
#include "vmfeat/coverage.hpp"
#include "vmfix/vmfix.hpp"
#include "vpf/vpf_table.hpp"

namespace {

namespace fs = std::filesystem;
using tooltest::last_line;

const fs::path kSamples = fs::path(VOK_SOURCE_DIR) / "../../samples";
const char* const kCovers[] = {"roads", "hydro", "bldgs", "names"};

// The rows of each VPF table of an exported coverage.
std::map<std::string, std::int32_t> rows_of(const fs::path& vcov) {
  std::map<std::string, std::int32_t> rows;
  std::error_code ec;
  for (const fs::directory_entry& e : fs::directory_iterator(vcov, ec)) {
    // Not the indexes: variable-length (..x, ..z), spatial (..si) and
    // thematic (.?ti).
    const std::string name = e.path().filename().string();
    const auto ends = [&](std::string_view tail) { return name.ends_with(tail); };
    if (!e.is_regular_file() || ends("x") || ends("z") || ends("si") ||
        (name.find('.') != std::string::npos && ends("ti")))
      continue;
    vpf::table_handle t = vpf::vpf_open_table(e.path().string(), vpf::DISK, "rb", "");
    if (t.fp) rows[name] = t.nrows;
  }
  return rows;
}

// What `got` lacks of `want`: tables missing, tables with fewer rows.
std::string less_than(const std::map<std::string, std::int32_t>& got, const std::map<std::string, std::int32_t>& want) {
  std::string d;
  for (const auto& [table, n] : want) {
    const auto it = got.find(table);
    if (it == got.end()) d += " " + table + " missing;";
    else if (it->second < n) d += " " + table + " " + std::to_string(it->second) + " of " + std::to_string(n) + ";";
  }
  return d;
}

void set_byte(const fs::path& file, std::int64_t at, unsigned char v) {
  std::vector<unsigned char> b = testkit::read_bytes(file.string());
  const std::size_t k = at < 0 ? b.size() - static_cast<std::size_t>(-at) : static_cast<std::size_t>(at);
  ASSERT_LT(k, b.size()) << file;
  b[k] = v;
  testkit::write_bytes(file, b);
}

// Label point `n` of the coverage at `cov`, its x made `x`.
void set_label_x(const fs::path& cov, int n, double x) {
  const int unit = vm::labopnC(cov.string().c_str(), 2, 1);
  ASSERT_GT(unit, 0) << cov;
  vm::LabRecord rec{};
  ASSERT_EQ(vm::labrdrC(unit, n, &rec), 0);
  rec.d[0] = x;
  ASSERT_EQ(vm::labwtrC(unit, n, &rec), 0);
  ASSERT_EQ(vm::labclsC(unit), 0);
}

// The coverage at `cov` with its last label point gone, its file written
// whole again (the point attribute table keeps the point's row).
void drop_last_label(const fs::path& cov) {
  std::vector<vm::LabRecord> kept;
  int unit = vm::labopnC(cov.string().c_str(), 1, 1);
  ASSERT_GT(unit, 0) << cov;
  for (vm::LabRecord rec{}; vm::labrdC(unit, nullptr, &rec) == 0;) kept.push_back(rec);
  vm::labclsC(unit);
  ASSERT_GT(kept.size(), 1U);
  kept.pop_back();
  unit = vm::labcreC(cov.string().c_str());
  ASSERT_GT(unit, 0) << cov;
  for (const vm::LabRecord& rec : kept) ASSERT_EQ(vm::labwtC(unit, nullptr, &rec), 0);
  ASSERT_EQ(vm::labclsC(unit), 0);
}

class DamagedExport : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_.emplace("plx-damaged-export-");
    std::string error;
    ASSERT_TRUE(vmfix::build(testkit::slurp((kSamples / "map.vmfix").string()), sample(), error)) << error;
    for (const char* c : kCovers) fs::copy_file(kSamples / "geographic.prj", sample() / "ws" / c / "prj.adf");
    for (const char* c : kCovers) {
      const fs::path d = fs::path(dir_->path()) / (std::string("whole-") + c);
      fs::copy(sample(), d, fs::copy_options::recursive);
      const testkit::Outcome o = export_cover(d, c, (kSamples / "ccf/export.ccf").string());
      ASSERT_EQ(last_line(o.out), "status: AOK\n") << o.out;
      whole_[c] = rows_of(d / "vpf/sample/map" / c);
      ASSERT_FALSE(whole_[c].empty()) << c;
    }
  }
  static void TearDownTestSuite() {
    whole_.clear();
    dir_.reset();
  }
  static fs::path sample() { return fs::path(dir_->path()) / "sample"; }
  static testkit::Outcome export_cover(const fs::path& in, const std::string& cov, const std::string& ccf) {
    return testkit::run_shell("cd '" + in.string() + "' && '" + testkit::built("vokrun") +
                              "' plexmor VPFEXPORT COVER 'ws/" + cov + "' 'vpf/sample/map/" + cov + "' '' '" + ccf +
                              "' 0 0 </dev/null 2>&1");
  }
  static inline std::optional<testkit::TempDir> dir_;
  static inline std::map<std::string, std::map<std::string, std::int32_t>> whole_;
};

struct Damage {
  const char* what;
  const char* cover;
  std::function<void(const fs::path& ws)> harm;
  const char* ccf;       // the control file's text; none: samples/ccf/export.ccf
  const char* expected;  // a line of the report
};

TEST_F(DamagedExport, EndsErrorNamingWhatIsMissingWithNothingLeft) {
  const std::vector<Damage> cases = {
      {"a label file whose header counts 96 of its 2,400 records", "bldgs",
       [](const fs::path& ws) { set_byte(ws / "bldgs/lab.adf", 42, 0); }, nullptr,
       "lab.adf>: the file is damaged: its size is not the one its header gives."},
      {"an arc file whose header counts 56 of its 312 records", "roads",
       [](const fs::path& ws) { set_byte(ws / "roads/arc.adf", 42, 0); }, nullptr,
       "arc.adf>: the file is damaged: its size is not the one its header gives."},
      {"an arc whose record is damaged", "hydro", [](const fs::path& ws) { set_byte(ws / "hydro/arc.adf", 86, 253); },
       nullptr, "is damaged"},
      {"an arc file of another kind", "hydro", [](const fs::path& ws) { set_byte(ws / "hydro/arc.adf", 15, 251); },
       nullptr, "Wrong kind of file"},
      {"a polygon file whose last record's length is damaged", "hydro",
       [](const fs::path& ws) { set_byte(ws / "hydro/pal.adf", -1, 0); }, nullptr, "Damaged polygon record in"},
      {"a text file whose last record's length is damaged", "names",
       [](const fs::path& ws) { set_byte(ws / "names/waters.txt", -1, 68); }, nullptr,
       "waters.txt>: record outside the data area."},
      {"a label point at no number", "bldgs",
       [](const fs::path& ws) { set_label_x(ws / "bldgs", 7, std::numeric_limits<double>::quiet_NaN()); }, nullptr,
       "Row 7 of the end table has a coordinate that is not a finite number"},
      {"a label point at infinity", "bldgs",
       [](const fs::path& ws) { set_label_x(ws / "bldgs", 2400, -std::numeric_limits<double>::infinity()); }, nullptr,
       "Row 2400 of the end table has a coordinate that is not a finite number"},
      {"a point attribute row whose label point is gone", "bldgs",
       [](const fs::path& ws) { drop_last_label(ws / "bldgs"); }, nullptr,
       "Could not update row 2400, does not exist in"},
      {"a route table cut after its 13th of 26 routes", "roads",
       [](const fs::path& ws) {
         fs::resize_file(ws / "roads/streets.rat", fs::file_size(ws / "roads/streets.rat") / 2);
       },
       nullptr, "streets.rat> holds 13 rows for the 26 routes of <"},
      {"a text subclass the control file asks for, gone", "names",
       [](const fs::path& ws) { fs::remove(ws / "names/towns.txt"); },
       "EXPORT\nFEATURECLASS ANNO.TOWNS towns.tft \"Towns\"\nEND\n",
       "Cannot export feature class ANNO.TOWNS: coverage <"},
      {"a region list gone", "hydro", [](const fs::path& ws) { fs::remove(ws / "hydro/basins.rxp"); }, nullptr,
       "basins.rxp>: the file is missing."},
  };
  int k = 0;
  for (const Damage& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path d = fs::path(dir_->path()) / ("case-" + std::to_string(++k));
    fs::copy(sample(), d, fs::copy_options::recursive);
    c.harm(d / "ws");
    std::string ccf = (kSamples / "ccf/export.ccf").string();
    if (c.ccf) {
      ccf = (d / "asked.ccf").string();
      std::ofstream(ccf) << c.ccf;
    }
    const testkit::Outcome o = export_cover(d, c.cover, ccf);
    EXPECT_EQ(last_line(o.out), "status: ERROR\n")
        << o.out << "less than undamaged:" << less_than(rows_of(d / "vpf/sample/map" / c.cover), whole_[c.cover]);
    EXPECT_NE(o.out.find(c.expected), std::string::npos) << o.out;
    EXPECT_FALSE(fs::exists(d / "vpf")) << o.out;
    fs::remove_all(d);
  }
}

// A damage that changes a value only exports every feature, and a label
// file rewritten whole (its records in place) is no damage.
TEST_F(DamagedExport, AValueChangedOnlyExportsEverything) {
  const fs::path d = fs::path(dir_->path()) / "value";
  fs::copy(sample(), d, fs::copy_options::recursive);
  set_label_x(d / "ws/bldgs", 3, 10.25);
  const testkit::Outcome o = export_cover(d, "bldgs", (kSamples / "ccf/export.ccf").string());
  ASSERT_EQ(last_line(o.out), "status: AOK\n") << o.out;
  EXPECT_EQ(less_than(rows_of(d / "vpf/sample/map/bldgs"), whole_["bldgs"]), "");
  fs::remove_all(d);
}

}  // namespace
