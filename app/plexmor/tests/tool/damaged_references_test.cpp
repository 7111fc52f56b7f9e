// A VPF coverage whose tables no longer agree: a table cut at a row
// boundary while others still name its lost rows, a feature class schema
// whose header names its columns otherwise, a key column of another type,
// a text table cut inside its data or with a byte changed. Each case is
// made on a copy of the sample map's library (samples/map.vmfix exported
// with the demo's control file) or of the real library of the shared data
// folder, and imported: the run ends ERROR naming the table and what it
// misses, with the workspace as it was, or AOK with every feature, class
// and text of the undamaged import.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "testkit/files.hpp"
#include "testkit/programs.hpp"
#include "testkit/run_program.hpp"
#include "testkit/temp_dir.hpp"
#include "tool_run.hpp"
#include "vmfix/vmfix.hpp"
#include "vpf/vpf_table.hpp"

namespace {

namespace fs = std::filesystem;
using testkit::Outcome;
using tooltest::last_line;

const fs::path kSamples = fs::path(VOK_SOURCE_DIR) / "../../samples";
const fs::path kReal = fs::path(VOK_SHARED_DIR) / "data/vpf/vm2alv2/texash";
const char* const kMapCovers[] = {"roads", "hydro", "bldgs", "names"};

using Counts = std::map<std::string, int>;

// What an import made of each coverage of workspace `ws`, as vmdump lists
// it: arcs, label points, polygons, texts of the default annotation and of
// each subclass, and the records of each route system and region subclass.
Counts counts(const fs::path& ws) {
  const Outcome r = testkit::run_shell("'" + testkit::built("vmdump") + "' '" + ws.string() + "' 2>&1");
  Counts n;
  std::istringstream in(r.out);
  std::string line, cov, table;
  while (std::getline(in, line)) {
    const auto word = [&](std::size_t i) {
      std::istringstream w(line);
      std::string x;
      for (std::size_t k = 0; k <= i && (w >> x); ++k) {
      }
      return x;
    };
    if (line.starts_with("coverage ")) {
      cov = word(1).substr(word(1).rfind('/') + 1);
      table.clear();
    } else if (line.starts_with("table ")) {
      cov.clear();
    } else if (cov.empty()) {
      continue;
    } else if (line.starts_with("  arc ")) {
      ++n[cov + " arcs"];
    } else if (line.starts_with("  label ")) {
      ++n[cov + " points"];
    } else if (line.starts_with("  pal ")) {
      ++n[cov + " polygons"];
    } else if (line.starts_with("  anno ")) {
      ++n[cov + " texts " + word(1)];
    } else if (line.starts_with("  table ")) {
      table = word(1) == "rat" || word(1) == "regionpat" ? word(1) + "." + word(2) : "";
    } else if (line.starts_with("    rec ") && !table.empty()) {
      ++n[cov + " " + table];
    }
  }
  return n;
}

std::string show(const Counts& c) {
  std::string s;
  for (const auto& [k, v] : c) s += "  " + k + " " + std::to_string(v) + "\n";
  return s;
}

// Table `table` cut after its row `rows`, at the boundary of that row; a
// variable-length table's index keeps naming every row.
void cut_rows(const fs::path& table, std::int32_t rows) {
  std::int64_t at = -1;
  {
    vpf::table_handle t = vpf::vpf_open_table(table.string(), vpf::DISK, "rb", "");
    ASSERT_TRUE(t.fp) << table;
    ASSERT_LT(rows, t.nrows) << table;
    at = vpf::index_pos(rows + 1, t);
  }
  ASSERT_GT(at, 0) << table;
  fs::resize_file(table, static_cast<std::uintmax_t>(at));
}

// The last row of fixed-length table `table` written once more after it.
void repeat_last_row(const fs::path& table) {
  std::int32_t length = 0;
  {
    vpf::table_handle t = vpf::vpf_open_table(table.string(), vpf::DISK, "rb", "");
    ASSERT_TRUE(t.fp) << table;
    ASSERT_GT(t.reclen, 0) << table;
    length = t.reclen;
  }
  std::vector<unsigned char> bytes = testkit::read_bytes(table);
  bytes.insert(bytes.end(), bytes.end() - length, bytes.end());
  testkit::write_bytes(table, bytes);
}

// The header of table `table` with the names `a` and `b` (of one length)
// of two of its columns swapped.
void swap_names(const fs::path& table, const std::string& a, const std::string& b) {
  ASSERT_EQ(a.size(), b.size());
  std::vector<unsigned char> bytes = testkit::read_bytes(table);
  ASSERT_GE(bytes.size(), 4u);
  const std::size_t header = 4 + (bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<std::size_t>(bytes[3]) << 24);
  ASSERT_LE(header, bytes.size());
  std::string text(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(header));
  const std::size_t pa = text.find(";" + a + "="), pb = text.find(":" + b + "=");
  const std::size_t qa = pa == std::string::npos ? text.find(":" + a + "=") : pa;
  ASSERT_NE(qa, std::string::npos) << a;
  ASSERT_NE(pb, std::string::npos) << b;
  text.replace(qa + 1, a.size(), b);
  text.replace(pb + 1, b.size(), a);
  std::copy(text.begin(), text.end(), bytes.begin());
  testkit::write_bytes(table, bytes);
}

// The type letter of column `column` in the header of table `table` made
// `type` (a type of the same width, so that the rows still read).
void retype(const fs::path& table, const std::string& column, char type) {
  std::vector<unsigned char> bytes = testkit::read_bytes(table);
  const std::string text(bytes.begin(), bytes.begin() + std::min<std::size_t>(bytes.size(), 4096));
  std::size_t at = text.find(":" + column + "=");
  if (at == std::string::npos) at = text.find(";" + column + "=");
  ASSERT_NE(at, std::string::npos) << column;
  bytes[at + column.size() + 2] = static_cast<unsigned char>(type);
  testkit::write_bytes(table, bytes);
}

// The integer column `column` of row `row` of table `table` set to `v`.
void set_int(const fs::path& table, const std::string& column, std::int32_t row, std::int32_t v) {
  std::int64_t at = -1;
  {
    vpf::table_handle t = vpf::vpf_open_table(table.string(), vpf::DISK, "rb", "");
    ASSERT_TRUE(t.fp) << table;
    const int f = vpf::find_column(column, t);
    ASSERT_GE(f, 0) << column;
    vpf::row_type r = vpf::read_row_at(row, t);
    ASSERT_TRUE(r) << table;
    at = vpf::index_pos(row, t) + vpf::column_offset_in_row(f, r.get(), t);
  }
  std::vector<unsigned char> bytes = testkit::read_bytes(table);
  ASSERT_LE(static_cast<std::size_t>(at) + 4, bytes.size());
  for (int i = 0; i < 4; ++i)
    bytes[static_cast<std::size_t>(at) + static_cast<std::size_t>(i)] = static_cast<unsigned char>(v >> (8 * i));
  testkit::write_bytes(table, bytes);
}

// The text of row `target` of the text primitives `txt` made `text`, byte
// for byte (a row is its id, the text's length and characters, then its
// shape): the rows written anew after the header, and their index.
void set_text(const fs::path& txt, std::int32_t target, const std::string& text) {
  const auto le = [](const std::vector<unsigned char>& b, std::size_t at) {
    return static_cast<std::int32_t>(b[at] | b[at + 1] << 8 | b[at + 2] << 16 |
                                     static_cast<std::uint32_t>(b[at + 3]) << 24);
  };
  const auto put = [](std::vector<unsigned char>& b, std::int32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<unsigned char>(static_cast<std::uint32_t>(v) >> (8 * i)));
  };
  const fs::path txx = txt.parent_path() / "txx";
  const std::vector<unsigned char> data = testkit::read_bytes(txt), index = testkit::read_bytes(txx);
  ASSERT_GE(index.size(), 8u);
  const std::int32_t rows = le(index, 0);
  ASSERT_EQ(index.size(), 8 + 8 * static_cast<std::size_t>(rows));
  ASSERT_TRUE(target >= 1 && target <= rows);
  std::vector<unsigned char> out(data.begin(), data.begin() + le(index, 8)),
      new_index(index.begin(), index.begin() + 8);
  for (std::int32_t r = 1; r <= rows; ++r) {
    const std::size_t at = static_cast<std::size_t>(le(index, 8 * static_cast<std::size_t>(r)));
    const std::size_t length = static_cast<std::size_t>(le(index, 8 * static_cast<std::size_t>(r) + 4));
    ASSERT_LE(at + length, data.size());
    std::vector<unsigned char> row(data.begin() + static_cast<std::ptrdiff_t>(at),
                                   data.begin() + static_cast<std::ptrdiff_t>(at + length));
    if (r == target) {
      const std::size_t old = static_cast<std::size_t>(le(row, 4));
      std::vector<unsigned char> fresh(row.begin(), row.begin() + 4);
      put(fresh, static_cast<std::int32_t>(text.size()));
      fresh.insert(fresh.end(), text.begin(), text.end());
      fresh.insert(fresh.end(), row.begin() + static_cast<std::ptrdiff_t>(8 + old), row.end());
      row = std::move(fresh);
    }
    put(new_index, static_cast<std::int32_t>(out.size()));
    put(new_index, static_cast<std::int32_t>(row.size()));
    out.insert(out.end(), row.begin(), row.end());
  }
  testkit::write_bytes(txt, out);
  testkit::write_bytes(txx, new_index);
}

// Byte `at` (from the end when negative) of `file` changed.
void flip(const fs::path& file, std::int64_t at) {
  std::vector<unsigned char> bytes = testkit::read_bytes(file);
  const std::int64_t pos = at < 0 ? static_cast<std::int64_t>(bytes.size()) + at : at;
  ASSERT_GE(pos, 0);
  ASSERT_LT(pos, static_cast<std::int64_t>(bytes.size()));
  bytes[static_cast<std::size_t>(pos)] ^= 0x5a;
  testkit::write_bytes(file, bytes);
}

struct Case {
  const char* what;
  const char* cover;                          // the coverage imported
  std::function<void(const fs::path&)> harm;  // given the copy's library folder
  std::vector<std::string> messages;          // reports the run gives, the library folder as "LIB"
  bool must_fail = true;                      // false: damage that may also be imported whole
};

class DamagedReferences : public ::testing::Test {
 protected:
  // The sample map, exported once for the whole suite.
  static void SetUpTestSuite() {
    map_dir_ = std::make_unique<testkit::TempDir>("plx-refs-map-");
    const fs::path w = map_dir_->path();
    std::string error;
    ASSERT_TRUE(vmfix::build(testkit::slurp(kSamples / "map.vmfix"), w, error)) << error;
    for (const char* c : kMapCovers) {
      fs::copy_file(kSamples / "geographic.prj", w / "ws" / c / "prj.adf");
      const Outcome r =
          tooltest::run(*map_dir_, "vokrun",
                        {"plexmor", "VPFEXPORT", "COVER", "ws/" + std::string(c), "lib/map/" + std::string(c), "",
                         (kSamples / "ccf/export.ccf").string(), "0", "0"});
      ASSERT_EQ(last_line(r.out), "status: AOK\n") << r.out;
    }
  }
  static void TearDownTestSuite() { map_dir_.reset(); }

  // The import of coverage `cover` of library `lib` (its tile when tiled)
  // into a fresh workspace: its status and what it made.
  struct Imported {
    Outcome run;
    Counts made;
    std::string unchanged;  // how the workspace differs from before, after an error
  };
  Imported import(const fs::path& lib, const std::string& cover, const std::string& name) {
    const fs::path w = dir_.path();
    std::string error;
    EXPECT_TRUE(vmfix::build("workspace " + name + "\n", w, error)) << error;
    fs::path source = lib / cover;
    if (fs::exists(source / "f/j/hb/1500")) source /= "f/j/hb/1500";
    const auto before = testkit::tree(w / name);
    Imported out;
    out.run = tooltest::run(dir_, "vokrun",
                            {"plexmor", "VPFIMPORT", "COVER", source.string(), name + "/" + cover,
                             (kSamples / "ccf/import.ccf").string(), "0"});
    out.made = counts(w / name);
    out.unchanged = tooltest::tree_diff(before, testkit::tree(w / name));
    return out;
  }

  // Each case on its own copy of library `lib`: never AOK with less than
  // the undamaged import made, nothing left after an error.
  void run(const fs::path& lib, const std::vector<Case>& cases) {
    const fs::path w = dir_.path();
    std::map<std::string, Counts> whole;
    for (const Case& c : cases) {
      if (whole.count(c.cover)) continue;
      const Imported r = import(lib, c.cover, "whole" + std::to_string(whole.size()));
      ASSERT_EQ(last_line(r.run.out), "status: AOK\n") << c.cover << "\n" << r.run.out;
      ASSERT_FALSE(r.made.empty()) << c.cover;
      whole[c.cover] = r.made;
    }
    int n = 0;
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      // The whole database, so that the copy's library is found in it.
      const fs::path db = w / ("db" + std::to_string(++n)), copy = db / lib.filename();
      fs::copy(lib.parent_path(), db, fs::copy_options::recursive);
      c.harm(copy);
      if (HasFatalFailure()) return;
      const Imported r = import(copy, c.cover, "ws" + std::to_string(n));
      const std::string status = last_line(r.run.out);
      if (status == "status: AOK\n") {
        EXPECT_FALSE(c.must_fail) << r.run.out;
        EXPECT_EQ(r.made, whole[c.cover]) << "made:\n" << show(r.made) << "undamaged:\n" << show(whole[c.cover]);
        continue;
      }
      EXPECT_EQ(status, "status: ERROR\n") << r.run.out;
      EXPECT_EQ(r.run.code, 1) << r.run.out;
      EXPECT_EQ(r.unchanged, "") << r.run.out;
      for (std::string m : c.messages) {
        for (std::size_t at; (at = m.find("LIB")) != std::string::npos;) m.replace(at, 3, copy.string());
        EXPECT_NE(r.run.out.find(m), std::string::npos) << m << "\n" << r.run.out;
      }
    }
  }

  static std::unique_ptr<testkit::TempDir> map_dir_;
  testkit::TempDir dir_{"plx-refs-"};
};

std::unique_ptr<testkit::TempDir> DamagedReferences::map_dir_;

TEST_F(DamagedReferences, TheSampleMapsTablesThatNoLongerAgreeEndTheImportWithNothingLeft) {
  const fs::path lib = fs::path(map_dir_->path()) / "lib/map";
  run(lib,
      {
          {"the arcs' feature table cut to 287 of its 312 rows",
           "roads",
           [](const fs::path& l) { cut_rows(l / "roads/line.lft", 287); },
           {" VPF table <LIB/roads/line.lft> has 287 rows: 25 rows of <LIB/roads/edg> name in line.lft_id rows it "
            "does not have (up to row 312)."}},
          {"the entity nodes cut to 2,117 of their 2,400 rows",
           "bldgs",
           [](const fs::path& l) { cut_rows(l / "bldgs/end", 2117); },
           {" VPF table <LIB/bldgs/end> has 2117 rows: 283 rows of <LIB/bldgs/epoint.pft> name in end_id rows it "
            "does not have (up to row 2400)."}},
          {"the entity nodes with their last row repeated",
           "bldgs",
           [](const fs::path& l) { repeat_last_row(l / "bldgs/end"); },
           {" VPF table <LIB/bldgs/end> is damaged: its row 2401 has the id 2400."}},
          {"the area features cut to 4 of their 201 rows",
           "hydro",
           [](const fs::path& l) { cut_rows(l / "hydro/area.aft", 4); },
           {" VPF table <LIB/hydro/area.aft> has 4 rows: "}},
          {"the schema's table columns named the other way round",
           "hydro",
           [](const fs::path& l) { swap_names(l / "hydro/fcs", "table1", "table2"); },
           {"The VPF coverage <LIB/hydro> is damaged"}},
          {"the schema's key columns named the other way round",
           "roads",
           [](const fs::path& l) { swap_names(l / "roads/fcs", "table1_key", "table2_key"); },
           {"The VPF coverage <LIB/roads> is damaged"}},
          {"the text key of a text feature table made a float",
           "names",
           [](const fs::path& l) { retype(l / "names/towns.tft", "txt_id", 'F'); },
           {" VPF table <LIB/names/towns.tft> is damaged: its key column <txt_id> is of type F, which holds no key."}},
          {"the text key of a text feature table made a short integer",
           "names",
           [](const fs::path& l) { retype(l / "names/waters.tft", "txt_id", 'S'); },
           {" Cannot read VPF table <LIB/names/waters.tft>, which the coverage refers to."}},
          {"the text key of a text feature table made a text",
           "names",
           [](const fs::path& l) { retype(l / "names/waters.tft", "txt_id", 'T'); },
           {" VPF table <LIB/names/waters.tft> is damaged: its row 2 has the id "}},
          {"two text features naming one text",
           "names",
           [](const fs::path& l) { set_int(l / "names/waters.tft", "txt_id", 3, 17); },
           {" VPF table <LIB/names/waters.tft> is damaged: 1 of its rows name a text of <LIB/names/txt> that another "
            "text feature names (text 17)."}},
          {"the texts cut inside their data while their index names every row",
           "names",
           [](const fs::path& l) {
             const fs::path txt = l / "names/txt";
             fs::resize_file(txt, fs::file_size(txt) - 100);
           },
           {"The VPF coverage <LIB/names> is damaged"}},
      });
}

// A feature naming the primitive 0, which no table has, is a key that
// names no row: like -1 it ends the import.
TEST_F(DamagedReferences, AFeatureNamingPrimitiveZeroEndsTheImport) {
  const fs::path lib = fs::path(map_dir_->path()) / "lib/map";
  run(lib,
      {
          {"an area feature naming face 0",
           "hydro",
           [](const fs::path& l) { set_int(l / "hydro/area.aft", "fac_id", 48, 0); },
           {" VPF table <LIB/hydro/fac> has 202 rows: 1 rows of <LIB/hydro/area.aft> name in fac_id rows it does "
            "not have (up to row 0)."}},
          {"an area feature naming face -1",
           "hydro",
           [](const fs::path& l) { set_int(l / "hydro/area.aft", "fac_id", 48, -1); },
           {" VPF table <LIB/hydro/fac> has 202 rows: 1 rows of <LIB/hydro/area.aft> name in fac_id rows it does "
            "not have (up to row -1)."}},
          {"a text feature naming text 0",
           "names",
           [](const fs::path& l) { set_int(l / "names/waters.tft", "txt_id", 40, 0); },
           {" VPF table <LIB/names/txt> has 116 rows: 1 rows of <LIB/names/waters.tft> name in txt_id rows it does "
            "not have (up to row 0)."}},
      });
}

// Texts the annotation cannot hold whole (past a NUL byte, past its 320
// characters) are cut with a warning naming the text; every text is there.
TEST_F(DamagedReferences, TextsTheAnnotationCannotHoldAreCutAndNamed) {
  const fs::path lib = fs::path(map_dir_->path()) / "lib/map";
  const struct {
    std::string text;
    const char* warning;  // after "Text #3 of <.../txt>"
    std::size_t kept;
  } cases[] = {
      {std::string("Ce\0dar", 6), " holds a NUL byte: the annotation keeps its first 2 characters.", 2},
      {std::string(5000, 'w'), " has 5000 characters: the annotation keeps its first 320.", 320},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.warning);
    const fs::path db = fs::path(dir_.path()) / ("textdb" + std::to_string(++n)), copy = db / "map";
    fs::copy(lib.parent_path(), db, fs::copy_options::recursive);
    set_text(copy / "names/txt", 3, c.text);
    if (HasFatalFailure()) return;
    const Imported r = import(copy, "names", "cut" + std::to_string(n));
    ASSERT_EQ(last_line(r.run.out), "status: AOK\n") << r.run.out;
    const std::string line = "Warning:  Text #3 of <" + (copy / "names/txt").string() + ">" + c.warning;
    EXPECT_NE(r.run.out.find(line), std::string::npos) << line << "\n" << r.run.out;
    EXPECT_EQ(r.made.at("names texts -"), 116);
    const std::string dump = testkit::run_shell("'" + testkit::built("vmdump") + "' '" +
                                                (fs::path(dir_.path()) / ("cut" + std::to_string(n))).string() + "'")
                                 .out;
    EXPECT_NE(dump.find(" \"" + c.text.substr(0, c.kept) + "\" :"), std::string::npos);
  }
}

// The import of the exported names coverage counts its 116 texts, by
// subclass, as the export counted them.
TEST_F(DamagedReferences, TheImportOfTextsCountsTheTexts) {
  const Imported r = import(fs::path(map_dir_->path()) / "lib/map", "names", "texts");
  ASSERT_EQ(last_line(r.run.out), "status: AOK\n") << r.run.out;
  for (const char* line : {" names annotation.towns: 16 features\n", " names annotation.waters: 100 features\n",
                           " Total: 116 features in 3 feature classes\n"})
    EXPECT_NE(r.run.out.find(line), std::string::npos) << line << r.run.out;
  EXPECT_EQ(r.made.at("names texts towns") + r.made.at("names texts waters"), 116);
}

// A feature whose primitive key is null relates to no primitive: it is
// skipped, and one line counts the features skipped of each table.
TEST_F(DamagedReferences, FeaturesWithANullPrimitiveKeyAreSkippedAndCounted) {
  const fs::path lib = fs::path(map_dir_->path()) / "lib/map";
  struct NullCase {
    const char* cover;
    const char* table;
    const char* key;
    std::vector<std::int32_t> rows;
    const char* count;  // the count that loses the features
  };
  const NullCase cases[] = {
      {"hydro", "area.aft", "fac_id", {48}, "hydro regionpat.area"},
      {"names", "waters.tft", "txt_id", {40, 41}, "names texts waters"},
  };
  int n = 0;
  for (const NullCase& c : cases) {
    SCOPED_TRACE(c.table);
    const Imported whole = import(lib, c.cover, "null_whole" + std::to_string(n));
    ASSERT_EQ(last_line(whole.run.out), "status: AOK\n") << whole.run.out;
    const fs::path db = fs::path(dir_.path()) / ("nulldb" + std::to_string(++n)), copy = db / "map";
    fs::copy(lib.parent_path(), db, fs::copy_options::recursive);
    for (const std::int32_t row : c.rows) set_int(copy / c.cover / c.table, c.key, row, INT32_MIN);
    const Imported r = import(copy, c.cover, "null" + std::to_string(n));
    ASSERT_EQ(last_line(r.run.out), "status: AOK\n") << r.run.out;
    const std::string line = " " + std::to_string(c.rows.size()) + " features of <" +
                             (copy / c.cover / c.table).string() + "> have no " + c.key + " and are skipped.";
    EXPECT_NE(r.run.out.find(line), std::string::npos) << line << "\n" << r.run.out;
    EXPECT_EQ(r.run.out.find("not in"), std::string::npos) << r.run.out;
    Counts expected = whole.made;
    expected[c.count] -= static_cast<int>(c.rows.size());
    EXPECT_EQ(r.made, expected) << show(r.made);
  }
}

// Single bytes of the text primitives or their index changed: the import
// either takes every text or ends ERROR with nothing left.
TEST_F(DamagedReferences, AByteChangedInTheTextsOrTheirIndexLosesNoText) {
  const fs::path lib = fs::path(map_dir_->path()) / "lib/map";
  std::vector<Case> cases;
  const std::uintmax_t txt = fs::file_size(lib / "names/txt"), txx = fs::file_size(lib / "names/txx");
  for (int k = 1; k <= 6; ++k) {
    const std::int64_t at_txt = static_cast<std::int64_t>(txt * static_cast<std::uintmax_t>(k) / 7);
    const std::int64_t at_txx = static_cast<std::int64_t>(txx * static_cast<std::uintmax_t>(k) / 7);
    cases.push_back({"a byte of txt",
                     "names",
                     [at_txt](const fs::path& l) { flip(l / "names/txt", at_txt); },
                     {" is damaged"},
                     false});
    cases.push_back({"a byte of txx",
                     "names",
                     [at_txx](const fs::path& l) { flip(l / "names/txx", at_txx); },
                     {" is damaged"},
                     false});
  }
  run(lib, cases);
}

TEST_F(DamagedReferences, TheRealLibrarysTablesThatNoLongerAgreeEndTheImportWithNothingLeft) {
  if (!fs::exists(kReal)) GTEST_SKIP() << "no VPF library at " << kReal;
  run(kReal, {
                 {"the contours' entity nodes cut to 14 of 40 rows",
                  "elev",
                  [](const fs::path& l) { cut_rows(l / "elev/f/j/hb/1500/end.", 14); },
                  {" VPF table <LIB/elev/f/j/hb/1500/end> has 14 rows: "}},
                 {"the pipelines' feature table cut to none of its 4 rows",
                  "util",
                  [](const fs::path& l) { cut_rows(l / "util/pipel.lft", 0); },
                  {" VPF table <LIB/util/pipel.lft> has 0 rows: "}},
                 {"the text features cut to 10 of their 58 rows",
                  "hydro",
                  [](const fs::path& l) { cut_rows(l / "hydro/hydrotxt.tft", 10); },
                  {" VPF table <LIB/hydro/hydrotxt.tft> has 10 rows: 48 rows of <LIB/hydro/f/j/hb/1500/txt> name in "
                   "hydrotxt.tft_id rows it does not have (up to row 58)."}},
                 {"the coastlines' feature table cut to none of its 13 rows",
                  "hydro",
                  [](const fs::path& l) { cut_rows(l / "hydro/coastl.lft", 0); },
                  {" VPF table <LIB/hydro/coastl.lft> has 0 rows: "}},
             });
}

}  // namespace
