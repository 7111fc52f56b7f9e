// The real VPF library among the shared test data, imported coverage by
// coverage and exported again into one new tiled library by the recipe the
// README gives (samples/roundtrip: its command list and control files, run
// here as a user runs them): its tile and library references as the sample
// has them, every other coverage as the sample's one tile, each with its
// feature class attribute and feature index tables, the library's other
// tables last. GDAL's VPF reader (OGDI driver) must read the new library as
// it reads the sample: the same layers with the same counts, geometry types
// and extents, the same features, the same counts within boxes, and the
// point classes that share their primitive table with the attributes of
// their features. The value descriptions, the columns' value description
// tables, thematic indexes and variable lengths, the library's other
// tables, the feature class schemas, attribute and index tables and the
// header tables come back as the sample has them, but for what the README
// lists, and no key names a table that is not there. Skipped when the data
// or the reader is absent.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "import_fixture.hpp"
#include "mero_fixture.hpp"
#include "ogdi_layers.hpp"
#include "tiles_fixture.hpp"
#include "testkit/files.hpp"
#include "testkit/programs.hpp"
#include "testkit/run_program.hpp"
#include "testkit/temp_dir.hpp"
#include "vmbase/text.hpp"
#include "vmfeat/coverage.hpp"
#include "vpf/vpf_table.hpp"
#include "vpf/vpf_tidx.hpp"

namespace {

namespace fs = std::filesystem;

const fs::path kLibrary = fs::path(VOK_SHARED_DIR) / "data/vpf/vm2alv2/texash";
const fs::path kRecipe = fs::path(VOK_SOURCE_DIR) / "../../samples/roundtrip";

const char* const kTile = "F/J/HB/1500";
const char* const kOtherSpelling = "f\\j\\hb\\1500";

// The words of one line of the command list as a shell reads them: words
// apart at blanks, '...' taken as it is, "..." and bare words with
// $SAMPLE and $RECIPE replaced. Anything else a shell would read otherwise
// (another variable, a backslash, a quote left open) is an error.
std::vector<std::string> shell_words(const std::string& line, const std::map<std::string, std::string>& vars,
                                     std::string& error) {
  std::vector<std::string> out;
  std::string word;
  bool in_word = false;
  for (std::size_t i = 0; i < line.size() && error.empty(); ++i) {
    const char c = line[i];
    if (c == ' ' || c == '\t') {
      if (in_word) out.push_back(word);
      word.clear();
      in_word = false;
      continue;
    }
    in_word = true;
    if (c == '\'') {
      const std::size_t end = line.find('\'', i + 1);
      if (end == std::string::npos) error = "a quote left open";
      else word += line.substr(i + 1, end - i - 1);
      i = end;
      continue;
    }
    const bool quoted = c == '"';
    const std::size_t end = quoted ? line.find('"', i + 1) : line.find_first_of(" \t'\"", i);
    if (quoted && end == std::string::npos) {
      error = "a quote left open";
      break;
    }
    std::string part = line.substr(quoted ? i + 1 : i, (end == std::string::npos ? line.size() : end) - i - quoted);
    if (part.find('\\') != std::string::npos || part.find('`') != std::string::npos) error = "a backslash or `";
    for (std::size_t at; error.empty() && (at = part.find('$')) != std::string::npos;) {
      std::size_t name_end = at + 1;
      while (name_end < part.size() &&
             (std::isalnum(static_cast<unsigned char>(part[name_end])) || part[name_end] == '_'))
        ++name_end;
      const auto v = vars.find(part.substr(at + 1, name_end - at - 1));
      if (v == vars.end()) error = "an unknown variable in " + part;
      else part.replace(at, name_end - at, v->second);
    }
    word += part;
    if (end == std::string::npos) break;
    i = quoted ? end : end - 1;
  }
  if (in_word && error.empty()) out.push_back(word);
  return out;
}

// The recipe's commands in their order, the variables replaced.
std::vector<std::vector<std::string>> recipe_commands(std::string& error) {
  std::vector<std::vector<std::string>> out;
  std::istringstream in(testkit::slurp((kRecipe / "commands").string()));
  const std::map<std::string, std::string> vars = {{"SAMPLE", kLibrary.string()}, {"RECIPE", kRecipe.string()}};
  std::string line;
  for (int n = 1; std::getline(in, line) && error.empty(); ++n) {
    if (line.find_first_not_of(" \t") == std::string::npos || line[line.find_first_not_of(" \t")] == '#') continue;
    std::vector<std::string> words = shell_words(line, vars, error);
    if (!error.empty() || words.empty() || (words[0] != "vokrun" && words[0] != "mkdir"))
      error = "line " + std::to_string(n) + " of the command list: " + (error.empty() ? "no vokrun or mkdir" : error);
    else out.push_back(std::move(words));
  }
  if (out.empty() && error.empty()) error = "no commands in " + (kRecipe / "commands").string();
  return out;
}

// A coverage export of the recipe: the workspace's coverage, the VPF
// coverage, the tile (empty: untiled), the control file and the FCA option;
// `words` the command's words after "vokrun".
struct Export {
  std::string coverage, vpf_coverage, tile, ccf, fca;
  std::vector<std::string> words;
};

// A table of the recipe: its file in the sample, the file written (both
// below their libraries), the words of its export after "vokrun".
struct OwnTable {
  std::string sample, table;
  std::vector<std::string> words;
};

const std::string kOut = "vdb/texash/";

std::vector<Export> exports_of(const std::vector<std::vector<std::string>>& commands) {
  std::vector<Export> out;
  for (const std::vector<std::string>& w : commands)
    if (w.size() == 10 && w[2] == "VPFEXPORT" && w[3] == "COVER" && w[4].rfind("ws/", 0) == 0 &&
        w[5].rfind(kOut, 0) == 0)
      out.push_back({w[4].substr(3), w[5].substr(kOut.size()), w[6], w[7], w[9], {w.begin() + 1, w.end()}});
  return out;
}

std::vector<OwnTable> tables_of(const std::vector<std::vector<std::string>>& commands) {
  std::map<std::string, std::string> imported;  // MERO table: the sample's file
  for (const std::vector<std::string>& w : commands)
    if (w.size() == 8 && w[2] == "VPFIMPORT" && w[3] == "MERO" && w[4].rfind(kLibrary.string() + "/", 0) == 0)
      imported[w[5]] = w[4].substr(kLibrary.string().size() + 1);
  std::vector<OwnTable> out;
  for (const std::vector<std::string>& w : commands)
    if (w.size() == 10 && w[2] == "VPFEXPORT" && w[3] == "MERO" && w[5].rfind(kOut, 0) == 0 && imported.count(w[4]))
      out.push_back({imported[w[4]], w[5].substr(kOut.size()), {w.begin() + 1, w.end()}});
  return out;
}

// The feature tables an export's control file writes.
std::set<std::string> feature_tables(const Export& e) {
  std::set<std::string> out;
  std::istringstream in(testkit::slurp(e.ccf));
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream l(line);
    std::string word, kind, table;
    l >> word >> kind >> table;
    if (word == "FEATURECLASS" && !table.empty() && table != "IGNORE") out.insert(vm::base::lower(table));
  }
  return out;
}

// The classes alone on their primitive, with the features the sample has:
// the primitives that no feature of the sample names are primitives only.
// Every edge of the library reference is one of its 23 features, but 8 of
// them lie just outside the extent that the sample's lat gives its library,
// and the reader leaves those out; the export's library extent covers every
// primitive it writes, so all 23 are read.
const struct {
  const char* layer;
  int sample, features;
} kAlone[] = {{"libref@libref(*)_line", 15, 23}, {"polbndl@bnd(*)_line", 2, 2}, {"fordc@trans(*)_point", 32, 32}};

// The rows of a value description table: table, attribute, value and
// description, blanks trimmed, the table names in lower case.
using VdtRows = std::set<std::vector<std::string>>;
VdtRows vdt_rows(const std::string& path) {
  VdtRows out;
  vpf::vpf_table_rec t = vpf::vpf_open_table(path, vpf::DISK, "rb", "");
  if (t.status != 1) return out;
  int cols[4];
  const char* names[] = {"table", "attribute", "value", "description"};
  for (int i = 0; i < 4; ++i) cols[i] = vpf::find_column(names[i], t);
  for (int32_t r = 1; r <= t.nrows; ++r) {
    vpf::row_type row = vpf::read_row_at(r, t);
    if (!row) break;
    std::vector<std::string> cells;
    for (int c : cols) {
      if (c < 0) {
        cells.emplace_back("<none>");
        continue;
      }
      if (t.header[static_cast<std::size_t>(c)].type != 'T') {
        cells.push_back(std::to_string(vpf::table_element_as_int(c, row.get(), t, 0)));
        continue;
      }
      int32_t n = 0;
      unsigned char one[8] = {};
      const std::vector<unsigned char> v = vpf::get_table_element(c, row.get(), t, one, n);
      std::string s = v.empty() ? std::string(1, static_cast<char>(one[0])) : std::string(v.begin(), v.end());
      while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
      cells.push_back(vm::base::lower(s));
    }
    out.insert(cells);
  }
  vpf::vpf_close_table(t);
  return out;
}

// The keys that the export writes itself, to the primitive and the tile.
bool export_key(const std::string& column) {
  static const std::set<std::string> keys = {"edg_id", "cnd_id", "end_id", "fac_id", "txt_id", "tile_id"};
  return keys.count(vm::base::lower(column)) != 0;
}

// The text, integer and short integer values of a table, column by column
// (names in lower case), texts with their blanks trimmed.
std::map<std::string, std::vector<std::string>> table_values(const std::string& path) {
  std::map<std::string, std::vector<std::string>> out;
  vpf::vpf_table_rec t = vpf::vpf_open_table(path, vpf::DISK, "rb", "");
  if (t.status != 1) return out;
  for (int32_t r = 1; r <= t.nrows; ++r) {
    vpf::row_type row = vpf::read_row_at(r, t);
    if (!row) break;
    for (int c = 0; c < t.nfields; ++c) {
      const vpf::vpf_column_def& d = t.header[static_cast<std::size_t>(c)];
      std::string& value = out[vm::base::lower(d.name)].emplace_back();
      if (d.type == 'I' || d.type == 'S') {
        value = std::to_string(vpf::table_element_as_int(c, row.get(), t, 0));
      } else if (d.type == 'T') {
        int32_t n = 0;
        unsigned char one[8] = {};
        const std::vector<unsigned char> v = vpf::get_table_element(c, row.get(), t, one, n);
        value = v.empty() ? std::string(1, static_cast<char>(one[0])) : std::string(v.begin(), v.end());
        while (!value.empty() && (value.back() == ' ' || value.back() == '\0')) value.pop_back();
      } else {
        out.erase(vm::base::lower(d.name));
      }
    }
  }
  vpf::vpf_close_table(t);
  return out;
}

// Every row of a table as its columns' texts by lower-case name (the
// sample's files end in "." where ours do not).
std::vector<std::map<std::string, std::string>> rows_by_name(const fs::path& path) {
  std::vector<std::map<std::string, std::string>> out;
  vpf::vpf_table_rec t = vpf::vpf_open_table(path.string(), vpf::DISK, "rb", "");
  if (t.status != 1) return out;
  for (int32_t r = 1; r <= t.nrows; ++r) {
    std::map<std::string, std::string>& row = out.emplace_back();
    for (const std::string& cell : merotest::row_texts(t, r)) {
      const std::size_t eq = cell.find('=');
      row[vm::base::lower(cell.substr(0, eq))] = cell.substr(eq + 1);
    }
  }
  vpf::vpf_close_table(t);
  return out;
}

// The sample imported and exported once by the recipe for the tests of
// this file.
struct RoundTrip {
  testkit::TempDir dir{"plx-lib-"};
  std::string library = dir / "vdb/texash";
  std::vector<std::vector<std::string>> commands;
  std::vector<Export> exports;
  std::vector<OwnTable> tables;
  std::map<std::string, std::string> runs;  // coverage: output of its export
  std::string failed;                       // the first command that did not end well
  RoundTrip() {
    commands = recipe_commands(failed);
    exports = exports_of(commands);
    tables = tables_of(commands);
    for (const std::vector<std::string>& w : commands) {
      if (!failed.empty()) break;
      if (w[0] == "mkdir") {
        for (std::size_t i = 1; i < w.size(); ++i) fs::create_directories(dir / w[i]);
        continue;
      }
      const std::string out = tooltest::run(dir, "vokrun", {w.begin() + 1, w.end()}).out;
      if (w.size() == 10 && w[3] == "COVER" && w[2] == "VPFEXPORT") runs[w[4].substr(3)] = out;
      if (importtest::last_line(out) != "status: AOK\n") {
        std::string line;
        for (const std::string& word : w) line += " " + word;
        failed = line + ":\n" + out;
      }
    }
  }
  // Runs the recipe's exports again into `into` (a folder holding the
  // library's database, "vdb"), the tiles spelled `tile`: empty, or the
  // output of the first run that did not end well.
  std::string export_again(const std::string& into, const std::string& tile) {
    std::vector<std::vector<std::string>> again;
    for (const Export& e : exports) again.push_back(e.words);
    for (const OwnTable& t : tables) again.push_back(t.words);
    for (std::vector<std::string>& w : again) {
      w[4] = into + "/" + w[4];
      if (w[2] == "COVER" && !w[5].empty()) w[5] = tile;
      const std::string out = tooltest::run(dir, "vokrun", w).out;
      if (importtest::last_line(out) != "status: AOK\n") return w[4] + ":\n" + out;
    }
    return {};
  }
};

RoundTrip& round_trip() {
  static RoundTrip r;
  return r;
}

class LibraryRoundTrip : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::is_directory(kLibrary)) GTEST_SKIP() << "no VPF test library at " << kLibrary;
    sample_ = ogditest::layers(kLibrary.string(), why_);
    if (!why_.empty()) GTEST_SKIP() << why_;
    RoundTrip& r = round_trip();
    ASSERT_TRUE(r.failed.empty()) << r.failed;
    ASSERT_FALSE(r.exports.empty());
  }
  std::string why_;
  std::map<std::string, ogditest::Layer> sample_;
};

TEST_F(LibraryRoundTrip, EveryLayerOfTheSampleReadsBackWithItsCountTypeAndExtent) {
  const std::string lib = round_trip().library;
  std::map<std::string, ogditest::Layer> got = ogditest::layers(lib, why_);
  ASSERT_TRUE(why_.empty()) << why_;
  std::set<std::string> alone;
  for (const auto& a : kAlone) {
    ASSERT_TRUE(got.count(a.layer) && sample_.count(a.layer)) << a.layer;
    EXPECT_EQ(sample_.at(a.layer).count, a.sample) << a.layer;
    EXPECT_EQ(got.at(a.layer).count, a.features) << a.layer;
    if (a.sample != a.features) alone.insert(a.layer);
  }
  vpf::vpf_table_rec lft = vpf::vpf_open_table((kLibrary / "libref/libref.lft").string(), vpf::DISK, "rb", "");
  ASSERT_EQ(lft.status, 1);
  EXPECT_EQ(lft.nrows, 23);
  vpf::vpf_close_table(lft);
  for (const auto& [name, theirs] : sample_) {
    SCOPED_TRACE(name);
    const auto it = got.find(name);
    ASSERT_NE(it, got.end());
    const ogditest::Layer& ours = it->second;
    EXPECT_EQ(ours.geometry, theirs.geometry);
    // The sample's attributes and no other, but for the areas that a
    // region keeps; no back pointer of a primitive among them.
    std::set<std::string> fields = ours.fields;
    if (theirs.geometry == "Polygon" && name.rfind("tileref@", 0) != 0 && name.rfind("polbnda@", 0) != 0 &&
        name.rfind("embanka@", 0) != 0) {
      EXPECT_EQ(fields.erase("area") + fields.erase("perimeter"), 2u);
    }
    EXPECT_EQ(fields, theirs.fields);
    if (alone.count(name)) continue;
    EXPECT_EQ(ours.count, theirs.count);
    ASSERT_TRUE(ours.has_extent && theirs.has_extent);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(ours.extent[i], theirs.extent[i], 1e-6) << i;
  }
  for (const auto& [name, layer] : got)
    EXPECT_TRUE(sample_.count(name)) << "a layer the sample does not have: " << name;
  // The ring cleaning drops rings of the vegetation's faces (two of its
  // areas lose one): the run's summary says how many.
  const std::string& veg = round_trip().runs.at("veg");
  const std::size_t said = veg.find(" Ring cleaning dropped ");
  ASSERT_NE(said, std::string::npos) << veg;
  EXPECT_GT(std::atoi(veg.c_str() + said + 23), 0) << veg.substr(said);
  // The tiles' extents, as readers take them from the tile reference's face
  // bounds: single precision.
  vpf::vpf_table_rec fbr = vpf::vpf_open_table(lib + "/tileref/fbr", vpf::DISK, "rb", "");
  ASSERT_EQ(fbr.status, 1);
  for (const char* c : {"xmin", "ymin", "xmax", "ymax"})
    EXPECT_EQ(fbr.header[static_cast<std::size_t>(vpf::find_column(c, fbr))].type, 'F') << c;
  vpf::vpf_close_table(fbr);
  // Both spellings of the tile wrote into the directories tileref.aft names.
  EXPECT_TRUE(fs::exists(lib + "/ind/F/J/HB/1500/end"));
  EXPECT_TRUE(fs::exists(lib + "/ind/F/J/HB/1500/fac"));
  EXPECT_FALSE(fs::exists(lib + "/ind/f"));
}

// One area ring or line of a geometry the reader prints: its points to
// 1e-6 degree; a ring without its closing point and repeated vertices, from
// its lowest vertex and in the direction that sorts first.
std::vector<std::string> normalised_part(const std::string& text, bool ring) {
  std::vector<std::string> pts;
  std::istringstream in(text);
  std::string point;
  while (std::getline(in, point, ',')) {
    std::istringstream p(point);
    double x = 0, y = 0;
    p >> x >> y;
    char b[64];
    std::snprintf(b, sizeof b, "%.6f %.6f", std::round(x * 1e6) / 1e6 + 0.0, std::round(y * 1e6) / 1e6 + 0.0);
    if (!ring || pts.empty() || pts.back() != b) pts.emplace_back(b);
  }
  if (!ring) return pts;
  while (pts.size() > 1 && pts.front() == pts.back()) pts.pop_back();
  if (pts.empty()) return pts;
  std::rotate(pts.begin(), std::min_element(pts.begin(), pts.end()), pts.end());
  std::vector<std::string> back(pts.rbegin(), pts.rend());
  std::rotate(back.begin(), back.end() - 1, back.end());
  return std::min(pts, back);
}

// A layer's features as the reader gives them, each its attributes but the
// keys (and a region's area and perimeter, which the round trip adds) and
// its geometry with its parts normalised and an area's rings in order; the
// text null value read as the empty text it stands for.
std::multiset<std::string> features_of(const std::string& library, const std::string& layer, bool region) {
  static const std::set<std::string> keys = {"id", "tile_id", "edg_id", "fac_id", "cnd_id", "end_id", "txt_id"};
  const testkit::Outcome r =
      testkit::run_shell("ogrinfo -ro -q '" + ogditest::url_of(library) + "' '" + layer + "' 2>/dev/null");
  std::multiset<std::string> out;
  std::istringstream in(r.out);
  std::string line, attributes, geometry;
  bool open = false;
  auto close = [&] {
    if (open) out.insert(attributes + "|" + geometry);
    attributes.clear();
    geometry.clear();
  };
  while (std::getline(in, line)) {
    if (line.rfind("OGRFeature(", 0) == 0) {
      close();
      open = true;
      continue;
    }
    const std::size_t eq = line.find(" = "), paren = line.find(" (");
    if (line.rfind("  ", 0) == 0 && eq != std::string::npos && paren != std::string::npos && paren < eq) {
      const std::string name = line.substr(2, paren - 2);
      std::string value = line.substr(eq + 3);
      while (!value.empty() && value.back() == ' ') value.pop_back();
      if (value == "N/A") value.clear();
      if (!keys.count(name) && !(region && (name == "area" || name == "perimeter")))
        attributes += name + "=" + value + ";";
      continue;
    }
    const std::size_t start = line.find_first_not_of(' ');
    if (start == std::string::npos || line.find('(') == std::string::npos) continue;
    const std::string kind = line.substr(start, line.find('(') - start);
    const bool rings = kind.find("POLYGON") != std::string::npos;
    std::vector<std::string> parts;
    for (std::size_t at = 0; (at = line.find('(', at)) != std::string::npos; ++at) {
      const std::size_t end = line.find_first_of("()", at + 1);
      if (end == std::string::npos || line[end] != ')') continue;
      std::string part;
      for (const std::string& p : normalised_part(line.substr(at + 1, end - at - 1), rings)) part += p + ",";
      parts.push_back(part);
    }
    if (rings) std::sort(parts.begin(), parts.end());
    geometry = kind;
    for (const std::string& p : parts) geometry += "(" + p + ")";
  }
  close();
  return out;
}

TEST_F(LibraryRoundTrip, EveryLayerReadsBackFeatureByFeature) {
  // Attributes and geometry of every feature of every layer. The library
  // reference gives its 8 features beyond the sample's library extent
  // besides (see kAlone); two areas of the trees lose a ring that the ring
  // cleaning drops (the run's summary counts the rings).
  const std::string lib = round_trip().library;
  int compared = 0;
  for (const auto& [name, layer] : sample_) {
    SCOPED_TRACE(name);
    const bool region = layer.geometry == "Polygon" && name.rfind("tileref@", 0) != 0 &&
                        name.rfind("polbnda@", 0) != 0 && name.rfind("embanka@", 0) != 0;
    const std::multiset<std::string> theirs = features_of(kLibrary.string(), name, region),
                                     ours = features_of(lib, name, region);
    ASSERT_EQ(static_cast<int>(theirs.size()), layer.count);
    std::vector<std::string> only_theirs, only_ours;
    std::set_difference(theirs.begin(), theirs.end(), ours.begin(), ours.end(), std::back_inserter(only_theirs));
    std::set_difference(ours.begin(), ours.end(), theirs.begin(), theirs.end(), std::back_inserter(only_ours));
    const std::size_t lost = name == "treesa@veg(*)_area" ? 2 : 0;
    const std::size_t more = name == "libref@libref(*)_line" ? 8 : lost;
    EXPECT_EQ(only_theirs.size(), lost) << (only_theirs.empty() ? "" : only_theirs[0].substr(0, 300));
    EXPECT_EQ(only_ours.size(), more) << (only_ours.empty() ? "" : only_ours[0].substr(0, 300));
    compared += static_cast<int>(theirs.size());
  }
  EXPECT_GT(compared, 13000);
}

TEST_F(LibraryRoundTrip, ClassesOfEveryKindCountWithinBoxesAsInTheSample) {
  const char* const boxes[] = {"-97.7 31.05 -97.6 31.15", "-97.75 31.0 -97.62 31.12", "-97.6 31.1 -97.5 31.25"};
  const char* const classes[] = {"extractp@ind(*)_point",  "buildp@pop(*)_point", "roadl@trans(*)_line",
                                 "lakeresa@hydro(*)_area", "treesa@veg(*)_area",  "poptxt@pop(*)_text"};
  for (const char* box : boxes) {
    const auto theirs = ogditest::layers(kLibrary.string(), why_, box);
    const auto ours = ogditest::layers(round_trip().library, why_, box);
    ASSERT_TRUE(why_.empty()) << why_;
    for (const char* c : classes) {
      ASSERT_TRUE(theirs.count(c) && ours.count(c)) << c;
      EXPECT_GT(theirs.at(c).count, 0) << c << " in " << box;
      EXPECT_EQ(ours.at(c).count, theirs.at(c).count) << c << " in " << box;
    }
  }
}

TEST_F(LibraryRoundTrip, PointClassesOfASharedPrimitiveKeepTheAttributesOfTheirFeatures) {
  for (const char* layer : {"extractp@ind(*)_point", "obstrp@ind(*)_point", "processp@ind(*)_point",
                            "storagep@ind(*)_point", "towerp@ind(*)_point", "buildp@pop(*)_point",
                            "ruinsp@pop(*)_point", "commp@util(*)_point", "pumpingp@util(*)_point"}) {
    SCOPED_TRACE(layer);
    const ogditest::Values theirs = ogditest::values(kLibrary.string(), layer);
    const ogditest::Values ours = ogditest::values(round_trip().library, layer);
    ASSERT_TRUE(theirs.count("f_code"));
    for (const auto& [field, counts] : theirs) {
      ASSERT_TRUE(ours.count(field)) << field;
      EXPECT_EQ(ours.at(field), counts) << field;
    }
    for (const auto& [field, counts] : ours)
      EXPECT_TRUE(theirs.count(field)) << "a column the sample does not have: " << field;
  }
}

// The table a thematic index says it indexes, trimmed and in lower case.
std::string indexed_table(const std::string& index) {
  vpf::thematic_index_handle h = vpf::open_thematic_index(index, false);
  if (!h.fp) return "<none>";
  const std::string name = vm::base::lower(vm::base::trim(h.h.vpf_table_name, " "));
  vpf::close_thematic_index(h);
  return name;
}

// The rows of a table whose value of an integer column its thematic index
// does not find in that row (-1 when the index cannot be opened).
int rows_the_index_misses(const vpf::vpf_table_rec& t, int col, const std::string& index) {
  vpf::thematic_index_handle h = vpf::open_thematic_index(index, false);
  if (!h.fp) return -1;
  int missed = 0;
  const char type = t.header[static_cast<std::size_t>(col)].type;
  for (int32_t r = 1; r <= t.nrows; ++r) {
    vpf::row_type row = vpf::read_row_at(r, t);
    if (!row) return -1;
    const int32_t v = vpf::table_element_as_int(col, row.get(), t, 0);
    const int16_t s = static_cast<int16_t>(v);
    const vpf::vpf_bitset found =
        type == 'S' ? vpf::search_open_thematic_index(h, &s) : vpf::search_open_thematic_index(h, &v);
    missed += found.size < r || !vpf::set_contains(found, r);
  }
  vpf::close_thematic_index(h);
  return missed;
}

TEST_F(LibraryRoundTrip, FeatureColumnsKeepTheirTypesValueDescriptionsAndIndexes) {
  // Every column of the sample's feature tables, and the keys the export
  // writes where the sample indexes them: its type, its count
  // (variable-length texts stay so), its value description table and its
  // thematic index, which is there.
  const fs::path lib = round_trip().library;
  int columns = 0, indexes = 0, variable = 0, keys = 0, checked = 0;
  auto named = [](const std::string& s) { return s == "-" ? std::string() : vm::base::lower(s); };
  for (const Export& e : round_trip().exports)
    for (const std::string& table : feature_tables(e)) {
      SCOPED_TRACE(std::string(e.vpf_coverage) + "/" + table);
      vpf::vpf_table_rec theirs =
          vpf::vpf_open_table((kLibrary / e.vpf_coverage / table).string(), vpf::DISK, "rb", "");
      vpf::vpf_table_rec ours = vpf::vpf_open_table((lib / e.vpf_coverage / table).string(), vpf::DISK, "rb", "");
      ASSERT_EQ(theirs.status, 1);
      ASSERT_EQ(ours.status, 1);
      for (const vpf::vpf_column_def& c : theirs.header) {
        if (vm::base::lower(c.name) == "id" || (export_key(c.name) && named(c.tdx).empty())) continue;
        SCOPED_TRACE(c.name);
        keys += export_key(c.name);
        const int at = vpf::find_column(c.name, ours);
        ASSERT_GE(at, 0);
        const vpf::vpf_column_def& o = ours.header[static_cast<std::size_t>(at)];
        EXPECT_EQ(o.type, c.type);
        EXPECT_EQ(o.count, c.count);
        EXPECT_EQ(named(o.vdt), named(c.vdt));
        EXPECT_EQ(named(o.tdx), named(c.tdx));
        if (!named(c.tdx).empty()) {
          EXPECT_TRUE(fs::exists(lib / e.vpf_coverage / named(c.tdx))) << c.tdx;
          // An index of the keys finds each row by the key it holds, also
          // where the keys are filled in after the table is written.
          // Two tables of the sample's hydrography name one index; it
          // indexes the one that the sample's index names (the sample
          // lacks some of the indexes its tables name).
          const std::string index = (lib / e.vpf_coverage / named(c.tdx)).string();
          const std::string of = indexed_table(index),
                            sample = indexed_table((kLibrary / e.vpf_coverage / named(c.tdx)).string());
          EXPECT_EQ(of, sample == "<none>" ? table : sample) << c.tdx;
          if (of == table && (o.type == 'I' || o.type == 'S')) {
            EXPECT_EQ(rows_the_index_misses(ours, at, index), 0) << c.tdx;
            ++checked;
          }
          ++indexes;
        }
        variable += c.count == -1;
        ++columns;
      }
      vpf::vpf_close_table(theirs);
      vpf::vpf_close_table(ours);
    }
  EXPECT_GT(columns, 100);
  EXPECT_GT(indexes, 10);
  EXPECT_GT(variable, 10);
  EXPECT_GT(keys, 20);
  EXPECT_GT(checked, 20);
}

TEST_F(LibraryRoundTrip, ValueDescriptionsComeBackWithTheSamplesRows) {
  // Of every feature table that went out and of the symbol tables, the
  // rows of the sample's char.vdt and int.vdt, and no others (the feature
  // class attribute table's feature types are no rows of ours).
  const fs::path lib = round_trip().library;
  int rows = 0, symbol = 0;
  for (const auto& cov : fs::directory_iterator(kLibrary)) {
    if (!cov.is_directory()) continue;
    const std::string name = cov.path().filename().string();
    for (const char* vdt : {"char.vdt", "int.vdt"}) {
      SCOPED_TRACE(name + "/" + vdt);
      VdtRows theirs;
      for (const std::vector<std::string>& row : vdt_rows((cov.path() / vdt).string()))
        if (fs::exists(lib / name / row[0]) && row[0] != "fca") theirs.insert(row);
      const VdtRows ours = vdt_rows((lib / name / vdt).string());
      EXPECT_EQ(ours, theirs);
      rows += static_cast<int>(ours.size());
      for (const std::vector<std::string>& row : ours) symbol += row[0] == "symbol.rat";
    }
  }
  EXPECT_GT(rows, 200);
  EXPECT_GT(symbol, 30);
}

TEST_F(LibraryRoundTrip, TheLibrarysOtherTablesComeBackWithTheirRows) {
  const fs::path lib = round_trip().library;
  for (const OwnTable& t : round_trip().tables) {
    SCOPED_TRACE(t.table);
    const auto theirs = table_values((kLibrary / t.sample).string());
    const auto ours = table_values((lib / t.table).string());
    ASSERT_FALSE(theirs.empty());
    for (auto [column, values] : theirs) {
      ASSERT_TRUE(ours.count(column)) << column;
      // A text item holds 320 characters at most; an empty fixed-length
      // text is written as the text null value.
      for (std::string& v : values) {
        v = v.substr(0, 320);
        while (!v.empty() && v.back() == ' ') v.pop_back();
        if (v == "N/A") v.clear();
      }
      std::vector<std::string> back = ours.at(column);
      for (std::string& v : back)
        if (v == "N/A") v.clear();
      EXPECT_EQ(back, values) << column;
    }
  }
  // The data quality table's variable-length texts have their index.
  EXPECT_TRUE(fs::exists(lib / "dqx"));
  // Each table's header as the sample's: its description, its narrative
  // table, its columns' counts, descriptions and value description tables
  // (but for the dates, which come back as a date and a time column).
  for (const OwnTable& t : round_trip().tables) {
    SCOPED_TRACE(t.table);
    vpf::vpf_table_rec theirs = vpf::vpf_open_table((kLibrary / t.sample).string(), vpf::DISK, "rb", "");
    vpf::vpf_table_rec ours = vpf::vpf_open_table((lib / t.table).string(), vpf::DISK, "rb", "");
    ASSERT_EQ(theirs.status, 1);
    ASSERT_EQ(ours.status, 1);
    EXPECT_EQ(ours.description, theirs.description);
    EXPECT_EQ(ours.narrative, theirs.narrative);
    for (const vpf::vpf_column_def& c : theirs.header) {
      if (c.type == 'D' || vm::base::lower(c.name) == "id") continue;
      SCOPED_TRACE(c.name);
      const int at = vpf::find_column(c.name, ours);
      ASSERT_GE(at, 0);
      const vpf::vpf_column_def& o = ours.header[static_cast<std::size_t>(at)];
      EXPECT_EQ(o.type, c.type);
      EXPECT_EQ(o.count, c.count);
      EXPECT_EQ(o.description, c.description);
      EXPECT_EQ(o.vdt, c.vdt);
    }
    vpf::vpf_close_table(theirs);
    vpf::vpf_close_table(ours);
  }
  // The catalogue names every coverage with its description and its
  // topology level (2 for the library reference, the elevations and the
  // utilities: edges with their nodes, no faces).
  auto described = [](const std::map<std::string, std::vector<std::string>>& cat) {
    std::set<std::string> out;
    for (std::size_t i = 0; cat.count("coverage_name") && i < cat.at("coverage_name").size(); ++i)
      out.insert(cat.at("coverage_name")[i] + ": " + cat.at("description")[i] + ", level " + cat.at("level")[i]);
    return out;
  };
  const auto theirs = described(table_values((kLibrary / "cat.").string()));
  EXPECT_EQ(theirs.size(), 11u);
  EXPECT_EQ(described(table_values((lib / "cat").string())), theirs);
}

TEST_F(LibraryRoundTrip, PointClassesOfTheirOwnTablesNeedNoIgnoredDefault) {
  // Without "FEATURECLASS POINT IGNORE" the default point class goes out
  // beside them, from the point attribute table, keyed in the same entity
  // node table.
  RoundTrip& r = round_trip();
  const std::string lib = r.dir / "own/vdb/texash";
  std::string ccf = testkit::slurp((kRecipe / "export_indpnt.ccf").string());
  const std::string ignored = "FEATURECLASS POINT IGNORE\n";
  ASSERT_NE(ccf.find(ignored), std::string::npos);
  ccf.erase(ccf.find(ignored), ignored.size());
  testkit::spit(r.dir / "own.ccf", ccf);
  const std::string out =
      tooltest::run(r.dir, "vokrun",
                    {"plexmor", "VPFEXPORT", "COVER", "ws/indpnt", lib + "/ind", "", "own.ccf", "0", "0"})
          .out;
  ASSERT_EQ(importtest::last_line(out), "status: AOK\n") << out;
  for (const char* layer : {"towerp@ind(*)_point", "obstrp@ind(*)_point"}) {
    SCOPED_TRACE(layer);
    EXPECT_EQ(ogditest::values(lib, layer), ogditest::values(kLibrary.string(), layer));
  }
  vpf::vpf_table_rec end = vpf::vpf_open_table(lib + "/ind/end", vpf::DISK, "rb", "");
  ASSERT_EQ(end.status, 1);
  for (const char* key : {"epoint.pft_id", "towerp.pft_id", "obstrp.pft_id"})
    EXPECT_GE(vpf::find_column(key, end), 0) << key;
  vpf::vpf_close_table(end);
  EXPECT_TRUE(fs::exists(lib + "/ind/epoint.pft"));
}

TEST_F(LibraryRoundTrip, TheRecipeWritesEachCoverageWithItsIndexesAndTheTablesLast) {
  // As the README gives it: the tile reference first, every coverage with
  // its feature class attribute and index tables, the tiled ones as the
  // sample's tile, the library's other tables after the coverages.
  const RoundTrip& r = round_trip();
  ASSERT_EQ(r.exports.size(), 15u);
  EXPECT_EQ(r.exports.front().coverage, "tileref");
  std::set<std::string> coverages;
  for (const Export& e : r.exports) {
    SCOPED_TRACE(e.coverage);
    EXPECT_EQ(e.fca, "1");
    EXPECT_EQ(e.tile, e.vpf_coverage == "tileref" || e.vpf_coverage == "libref" ? "" : kTile);
    coverages.insert(e.vpf_coverage);
  }
  EXPECT_EQ(coverages.size(), 11u);
  EXPECT_EQ(r.tables.size(), 8u);
  std::size_t last_cover = 0, first_table = r.commands.size();
  for (std::size_t i = 0; i < r.commands.size(); ++i) {
    const std::vector<std::string>& w = r.commands[i];
    if (w.size() > 3 && w[2] == "VPFEXPORT" && w[3] == "COVER") last_cover = i;
    if (w.size() > 3 && w[2] == "VPFEXPORT" && w[3] == "MERO") first_table = std::min(first_table, i);
  }
  EXPECT_LT(last_cover, first_table);
  // The header tables' values are set where the database and the library
  // are made, releasability first; the exports after it keep them.
  for (const Export& e : r.exports) {
    const std::string ccf = testkit::slurp(e.ccf);
    const bool sets = ccf.find("SET DHT ") != std::string::npos || ccf.find("SET LHT ") != std::string::npos;
    EXPECT_EQ(sets, e.coverage == "tileref") << e.coverage;
    if (e.coverage == "tileref") {
      EXPECT_EQ(ccf.find("SET DHT RELEASABILITY "), ccf.find("SET DHT "));
      EXPECT_EQ(ccf.find("SET LHT RELEASABILITY "), ccf.find("SET LHT "));
    }
  }
}

// The rows of a table, each its values of `columns` joined.
std::multiset<std::string> rows_of(const fs::path& path, const std::vector<std::string>& columns) {
  std::multiset<std::string> out;
  for (const auto& row : rows_by_name(path)) {
    std::string joined;
    for (const std::string& c : columns) joined += (row.count(c) ? vm::base::lower(row.at(c)) : "<none>") + "|";
    out.insert(joined);
  }
  return out;
}

// A table of a folder, with or without the "." the sample's names end in.
fs::path table_in(const fs::path& dir, const std::string& name) {
  return fs::exists(dir / name) || !fs::exists(dir / (name + ".")) ? dir / name : dir / (name + ".");
}

bool has_column(const fs::path& table, const std::string& column) {
  vpf::vpf_table_rec t = vpf::vpf_open_table(table.string(), vpf::DISK, "rb", "");
  const bool has = t.status == 1 && vpf::find_column(column, t) >= 0;
  vpf::vpf_close_table(t);
  return has;
}

TEST_F(LibraryRoundTrip, SchemasClassTablesIndexesAndHeaderTablesComeBackRowForRow) {
  // Row for row as the sample, their ids and the order of their rows
  // aside, but for what the README says the round trip changes.
  const fs::path lib = round_trip().library;
  int schema_rows = 0, class_rows = 0, retyped = 0, fit_rows = 0, fits = 0;
  for (const auto& cov : fs::directory_iterator(kLibrary)) {
    if (!cov.is_directory()) continue;
    const std::string name = cov.path().filename().string();
    SCOPED_TRACE(name);
    const fs::path ours = lib / name, theirs = cov.path();
    const fs::path prims = fs::exists(ours / kTile) ? ours / kTile : ours;
    // The feature class schema: where a primitive has no back pointer
    // column (texts, and the edges and faces of routes and regions), the
    // row from the primitive ties its id to the feature table's key.
    const std::vector<std::string> schema = {"feature_class", "table1", "table1_key", "table2", "table2_key"};
    std::multiset<std::string> expected;
    for (auto row : rows_by_name(table_in(theirs, "fcs"))) {
      const std::string t1 = vm::base::lower(row["table1"]), t2 = vm::base::lower(row["table2"]);
      if (t1.find('.') == std::string::npos && vm::base::lower(row["table1_key"]) == t2 + "_id" &&
          !has_column(prims / t1, t2 + "_id")) {
        row["table1_key"] = "id";
        row["table2_key"] = t1 + "_id";
      }
      std::string joined;
      for (const std::string& c : schema) joined += vm::base::lower(row[c]) + "|";
      expected.insert(joined);
    }
    EXPECT_EQ(rows_of(ours / "fcs", schema), expected);
    schema_rows += static_cast<int>(expected.size());
    // The feature class attribute table, read through its index fcx: the
    // sample's classes that have a feature table, each with the type its
    // table's name gives and that table's description (the sample types
    // its node class fordc "C").
    std::map<std::string, std::string> feature_table;  // class: its table
    for (const auto& row : rows_by_name(table_in(theirs, "fcs")))
      if (row.at("table1").find('.') != std::string::npos)
        feature_table.emplace(vm::base::lower(row.at("feature_class")), vm::base::lower(row.at("table1")));
    std::multiset<std::string> classes;
    for (const auto& row : rows_by_name(table_in(theirs, "fca"))) {
      const auto t = feature_table.find(vm::base::lower(row.at("fclass")));
      if (t == feature_table.end()) continue;
      vpf::vpf_table_rec ft = vpf::vpf_open_table((theirs / t->second).string(), vpf::DISK, "rb", "");
      ASSERT_EQ(ft.status, 1) << t->second;
      const std::string type(1, t->second[t->second.rfind('.') + 1]);
      retyped += type != vm::base::lower(row.at("type"));
      classes.insert(t->first + "|" + type + "|" + vm::base::lower(ft.description) + "|");
      vpf::vpf_close_table(ft);
    }
    EXPECT_EQ(rows_of(ours / "fca", {"fclass", "type", "descr"}), classes);
    EXPECT_EQ(fs::file_size(ours / "fcx"), 8 + 8 * classes.size());
    class_rows += static_cast<int>(classes.size());
    // The feature index tables: the same ones, each row the same primitive,
    // tile and feature of the same class.
    auto class_names = [](const fs::path& dir) {
      std::map<std::string, std::string> out;
      for (const auto& row : rows_by_name(table_in(dir, "fca"))) out[row.at("id")] = vm::base::lower(row.at("fclass"));
      return out;
    };
    const auto our_classes = class_names(ours), their_classes = class_names(theirs);
    for (const char* fit : {"cnd.fit", "end.fit", "edg.fit", "fac.fit", "txt.fit"}) {
      SCOPED_TRACE(fit);
      ASSERT_EQ(fs::exists(ours / fit), fs::exists(table_in(theirs, fit)));
      if (!fs::exists(ours / fit)) continue;
      auto index_rows = [](const fs::path& table, const std::map<std::string, std::string>& names) {
        std::multiset<std::string> out;
        for (const auto& row : rows_by_name(table)) {
          const auto n = names.find(row.at("fc_id"));
          out.insert(row.at("prim_id") + "|" + (row.count("tile_id") ? row.at("tile_id") : "-") + "|" +
                     (n == names.end() ? "?" : n->second) + "|" + row.at("feature_id"));
        }
        return out;
      };
      const std::multiset<std::string> got = index_rows(ours / fit, our_classes);
      EXPECT_EQ(got, index_rows(table_in(theirs, fit), their_classes));
      fit_rows += static_cast<int>(got.size());
      ++fits;
    }
  }
  EXPECT_GT(schema_rows, 100);
  EXPECT_EQ(class_rows, 57);  // one a layer
  EXPECT_EQ(retyped, 1);
  EXPECT_GT(fit_rows, 13000);
  EXPECT_EQ(fits, 26);
  // The header tables, the geographic reference table among them: every
  // column of the sample's with its value, a date with its digits (written
  // with its point after the fourteenth).
  for (const auto& [theirs, ours] :
       {std::pair{kLibrary.parent_path() / "dht.", lib.parent_path() / "dht"},
        std::pair{kLibrary / "lht.", lib / "lht"}, std::pair{kLibrary / "grt.", lib / "grt"}}) {
    SCOPED_TRACE(ours.string());
    const auto their_rows = rows_by_name(theirs), our_rows = rows_by_name(ours);
    ASSERT_EQ(their_rows.size(), 1u);
    ASSERT_EQ(our_rows.size(), 1u);
    for (const auto& [column, value] : their_rows[0]) {
      ASSERT_TRUE(our_rows[0].count(column)) << column;
      std::string a = value, b = our_rows[0].at(column);
      if (column.find("date") != std::string::npos) {
        a.erase(std::remove(a.begin(), a.end(), '.'), a.end());
        b.erase(std::remove(b.begin(), b.end(), '.'), b.end());
      }
      EXPECT_EQ(b, a) << column;
    }
    if (ours.filename() != "grt") {
      EXPECT_EQ(our_rows[0].at("releasability"), "RESTRICTED");
    }
  }
}

// The text value of a column, blanks trimmed.
std::string text_at(const vpf::vpf_table_rec& t, const vpf::vpf_row* row, int col) {
  int32_t n = 0;
  unsigned char one[8] = {};
  const std::vector<unsigned char> v = vpf::get_table_element(col, row, t, one, n);
  std::string s = v.empty() ? std::string(1, static_cast<char>(one[0])) : std::string(v.begin(), v.end());
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
  return s;
}

// True when a row of the table has a key in the column: a number above 0,
// or a triplet naming a row.
bool holds_a_key(const vpf::vpf_table_rec& t, int col) {
  for (int32_t r = 1; r <= t.nrows; ++r) {
    vpf::row_type row = vpf::read_row_at(r, t);
    if (!row) return false;
    if (t.header[static_cast<std::size_t>(col)].type == 'K') {
      const auto& v = (*row)[static_cast<std::size_t>(col)].value;
      vpf::vpf_triplet k;
      if (v.size() >= sizeof k) {
        std::memcpy(&k, v.data(), sizeof k);
        if (k.id > 0 || k.exid > 0) return true;
      }
    } else if (const int32_t n = vpf::table_element_as_int(col, row.get(), t, 0); n > 0 && n != INT32_MAX) {
      return true;
    }
  }
  return false;
}

TEST_F(LibraryRoundTrip, NoKeyColumnNamesATableThatIsNotWritten) {
  // Key columns: those the feature class schema of a coverage names, and
  // those named after a table ("end_id", "roadl.lft_id", "tile_id"). The
  // table must be there: a feature table in the coverage directory, a
  // primitive table in the directory of the primitives (the tile for the
  // tiled coverages), the tile reference coverage for tile_id.
  const fs::path lib = round_trip().library;
  int keys = 0;
  for (const auto& cov : fs::directory_iterator(lib)) {
    if (!cov.is_directory()) continue;
    const fs::path prims = fs::exists(cov.path() / "F/J/HB/1500") ? cov.path() / "F/J/HB/1500" : cov.path();
    auto table_there = [&](std::string name) {
      for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      if (name == "tile") return fs::exists(lib / "tileref/tileref.aft");
      if (name.find('.') != std::string::npos) return fs::exists(cov.path() / name);
      return fs::exists(prims / name);
    };
    // The schema's relations.
    vpf::vpf_table_rec fcs = vpf::vpf_open_table((cov.path() / "fcs").string(), vpf::DISK, "rb", "");
    ASSERT_EQ(fcs.status, 1) << cov.path();
    const int t1 = vpf::find_column("table1", fcs), t2 = vpf::find_column("table2", fcs);
    for (int32_t r = 1; r <= fcs.nrows; ++r) {
      vpf::row_type row = vpf::read_row_at(r, fcs);
      ASSERT_TRUE(row);
      for (int c : {t1, t2}) {
        const std::string table = text_at(fcs, row.get(), c);
        EXPECT_TRUE(table_there(table)) << cov.path() << " fcs row " << r << ": " << table;
        ++keys;
      }
    }
    vpf::vpf_close_table(fcs);
    // The columns named after a table, in every table of the coverage, and
    // the topology columns of the primitive tables, which name the nodes,
    // edges, faces and rings beside them.
    static const std::map<std::string, std::vector<std::string>> topology = {
        {"start_node", {"cnd", "end"}}, {"end_node", {"cnd", "end"}}, {"first_edge", {"edg"}}, {"right_edge", {"edg"}},
        {"left_edge", {"edg"}},         {"start_edge", {"edg"}},      {"right_face", {"fac"}}, {"left_face", {"fac"}},
        {"containing_face", {"fac"}},   {"face_id", {"fac"}},         {"ring_ptr", {"rng"}}};
    for (const auto& f : fs::recursive_directory_iterator(cov.path())) {
      if (!f.is_regular_file()) continue;
      vpf::vpf_table_rec t = vpf::vpf_open_table(f.path().string(), vpf::DISK, "rb", "");
      if (t.status != 1) continue;
      const bool primitive = f.path().filename().string().find('.') == std::string::npos;
      for (const vpf::vpf_column_def& c : t.header) {
        std::string name = c.name;
        for (char& ch : name) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        if (name == "symbol_id" && !primitive && f.path().filename() != "symbol.rat") {
          ++keys;
          EXPECT_TRUE(fs::exists(cov.path() / "symbol.rat")) << f.path() << ": " << c.name;
          continue;
        }
        // A topology column above the coverage's level is there with nulls
        // only: it names nothing.
        if (const auto it = topology.find(name);
            primitive && it != topology.end() && c.type != 'X' && holds_a_key(t, vpf::find_column(c.name, t))) {
          ++keys;
          bool there = false;
          for (const std::string& target : it->second) there = there || fs::exists(f.path().parent_path() / target);
          EXPECT_TRUE(there) << f.path() << ": " << c.name;
          continue;
        }
        if (name.size() < 4 || name.substr(name.size() - 3) != "_id") continue;
        const std::string target = name.substr(0, name.size() - 3);
        static const std::set<std::string> named = {"end", "cnd", "edg", "fac", "txt", "tile"};
        if (!named.count(target) && target.find('.') == std::string::npos) continue;
        ++keys;
        // Primitive keys of a primitive table point into its own directory.
        const bool there = f.path().parent_path() != cov.path() && named.count(target) && target != "tile"
                               ? fs::exists(f.path().parent_path() / target)
                               : table_there(target);
        EXPECT_TRUE(there) << f.path() << ": " << c.name;
      }
      vpf::vpf_close_table(t);
    }
  }
  EXPECT_GT(keys, 100);
}

// Every file under a directory with its bytes.
std::map<std::string, std::string> tree(const fs::path& root) {
  std::map<std::string, std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(root))
    out[fs::relative(e.path(), root).string()] = e.is_regular_file() ? testkit::slurp(e.path().string()) : "<dir>";
  return out;
}

TEST_F(LibraryRoundTrip, TheTileSpelledOtherwiseWritesTheSameLibrary) {
  // Every tiled coverage as "f\j\hb\1500" this time: the same directories
  // and the same bytes.
  RoundTrip& r = round_trip();
  ASSERT_EQ(r.export_again("again", kOtherSpelling), "");
  const auto ours = tree(r.library), theirs = tree(r.dir / "again/vdb/texash");
  EXPECT_GT(ours.size(), 150u);
  for (const auto& [file, bytes] : ours) {
    const auto it = theirs.find(file);
    ASSERT_NE(it, theirs.end()) << file;
    EXPECT_TRUE(it->second == bytes) << file;
  }
  EXPECT_EQ(ours.size(), theirs.size());
}

TEST_F(LibraryRoundTrip, AnUntiledCoverageAndAnUnlistedTileAreRefused) {
  RoundTrip& r = round_trip();
  const std::string lib = r.library;
  // Untiled into the tiled library: refused with what to do, in error,
  // nothing written.
  testkit::Outcome out =
      tooltest::run(r.dir, "vokrun", {"plexmor", "VPFEXPORT", "COVER", "ws/elev", lib + "/elev2", "", "", "0", "0"});
  EXPECT_NE(
      out.out.find(" Library <" + lib + "> is tiled: export coverage <elev2> as a tile named in its tileref.aft."),
      std::string::npos)
      << out.out;
  EXPECT_EQ(importtest::last_line(out.out), "status: ERROR\n") << out.out;
  EXPECT_FALSE(fs::exists(lib + "/elev2"));
  // A tile that tileref.aft does not list ends the run in error.
  out = tooltest::run(r.dir, "vokrun",
                      {"plexmor", "VPFEXPORT", "COVER", "ws/elev", lib + "/elev2", "F/J/HB/1501", "", "0", "0"});
  EXPECT_NE(out.out.find("Tile <F/J/HB/1501> does not exist in the tileref.aft"), std::string::npos) << out.out;
  EXPECT_EQ(importtest::last_line(out.out), "status: ERROR\n") << out.out;
  EXPECT_FALSE(fs::exists(lib + "/elev2"));
}

}  // namespace

namespace {

std::string vmdump(const testkit::TempDir& dir, const std::string& option = "") {
  return testkit::run_shell("cd '" + dir.path() + "' && '" + testkit::built("vmdump") + "' ws " + option + " 2>&1").out;
}

TEST(ImportedOwnTables, BelongToTheirCoverageAndGoWithIt) {
  if (!fs::is_directory(kLibrary)) GTEST_SKIP() << "no VPF test library at " << kLibrary;
  testkit::TempDir dir("plx-own-");
  fs::create_directories(dir / "ws");
  testkit::spit(dir / "imp.ccf", "IMPORT\nTIN IGNORE\nEND\n");
  const std::string out = importtest::vokrun(
      dir, {"VPFIMPORT", "COVER", (kLibrary / "ind/f/j/hb/1500").string(), "ws/ind", dir / "imp.ccf", "0"});
  ASSERT_EQ(importtest::last_line(out), "status: AOK\n") << out;
  // Listed under the point coverage, as tables of its own; none of them
  // among the workspace's tables.
  const std::string dump = vmdump(dir);
  const std::size_t at = dump.find("coverage ws/indpnt ");
  ASSERT_NE(at, std::string::npos) << dump;
  const std::string pnt = dump.substr(at, dump.find("\ncoverage ", at + 1) - at);
  for (const char* cls : {"EXTRACTP", "OBSTRP", "PROCESSP", "STORAGEP", "TOWERP"}) {
    EXPECT_NE(pnt.find("\n  table other X" + std::string(cls) + "\n"), std::string::npos) << cls;
    EXPECT_NE(pnt.find("\n  table own " + std::string(cls) + ".XJOIN\n"), std::string::npos) << cls;
    EXPECT_EQ(dump.find("table ws!" + std::string(cls) + ".XJOIN"), std::string::npos) << cls;
    EXPECT_EQ(dump.find("table ws!INDPNT.X" + std::string(cls)), std::string::npos) << cls;
    EXPECT_TRUE(fs::exists(dir / ("ws/indpnt/" + vm::base::lower(cls) + ".xjoin.tab"))) << cls;
  }
  EXPECT_EQ(vmdump(dir, "--check"), "consistent\n");
  // The description builds the same workspace again.
  testkit::TempDir again("plx-own-again-");
  testkit::spit(again / "ws.desc", dump);
  const testkit::Outcome built = testkit::run_shell("'" + testkit::built("vmfix") + "' build '" + (again / "ws.desc") +
                                                    "' '" + again.path() + "' 2>&1");
  ASSERT_EQ(built.code, 0) << built.out;
  auto join_table = [](const std::string& d) {
    const std::size_t from = d.find("  table own EXTRACTP.XJOIN\n");
    return from == std::string::npos ? std::string() : d.substr(from, d.find("  table ", from + 1) - from);
  };
  EXPECT_NE(join_table(dump).find("    rec EXTRACTP_ID=1 PAT_ID="), std::string::npos) << join_table(dump);
  EXPECT_EQ(join_table(vmdump(again)), join_table(dump));
  // Deleting the coverage deletes them, and only them.
  ASSERT_EQ(vm::cdeletC((dir / "ws/indpnt").c_str()), 0);
  const std::string after = vmdump(dir);
  EXPECT_EQ(after.find("XJOIN"), std::string::npos) << after;
  EXPECT_EQ(after.find("INDPNT."), std::string::npos) << after;
  EXPECT_NE(after.find("coverage ws/ind "), std::string::npos);
  EXPECT_NE(after.find("  table regionpat disposea"), std::string::npos);
  EXPECT_EQ(vmdump(dir, "--check"), "consistent\n");
}

}  // namespace

namespace {

using tiletest::kTwoTiles;

// The workspace of two tiles and their tile reference built in `dir`, each
// coverage with its projection, and the tile reference's export control
// file `tref.ccf`.
void make_two_tiles(const testkit::TempDir& dir) {
  testkit::spit(dir / "tiles.vmfix", kTwoTiles);
  const testkit::Outcome b = tooltest::run(dir, "vmfix", {"build", "tiles.vmfix", "."});
  ASSERT_EQ(b.code, 0) << b.out;
  for (const char* c : {"tref", "tw", "te"})
    fs::copy_file(fs::path(VOK_SOURCE_DIR) / "tests/data/export/geo.prj", dir / ("ws/" + std::string(c) + "/prj.adf"));
  testkit::spit(dir / "tref.ccf",
                "EXPORT\nFEATURECLASS POLY tileref.aft\nFEATURECLASS ARC IGNORE\nFEATURECLASS NODE IGNORE\n"
                "FEATURECLASS POINT IGNORE\nFEATURECLASS ANNO IGNORE\nEND\n");
}

// What a coverage holds as the import gives it back: its arcs with their
// nodes and vertices, its label points, the NAME of every arc and label,
// and its texts, from the description of its workspace.
std::multiset<std::string> contents(const std::string& dump, const std::string& cov) {
  std::multiset<std::string> out;
  const std::size_t at = dump.find("coverage " + cov + " ");
  if (at == std::string::npos) return out;
  std::istringstream in(dump.substr(at, dump.find("\ncoverage ", at + 1) - at));
  std::string line, table;
  while (std::getline(in, line)) {
    if (line.rfind("  arc ", 0) == 0) out.insert(line);
    if (line.rfind("  label ", 0) == 0) {
      // The number, the polygon and the point; the label box is the
      // import's own.
      std::istringstream l(line);
      std::string w[7];
      for (std::string& s : w) l >> s;
      out.insert(w[0] + " " + w[1] + " " + w[2] + " " + w[4] + " " + w[5]);
    }
    // Of a text its string and its shape: the points after the first (the
    // annotation's own placing point); its height is the import's own.
    if (line.rfind("  anno ", 0) == 0) {
      const std::size_t colon = line.rfind(" : "), first = line.find(", ", colon);
      out.insert("anno " + line.substr(line.find('"'), colon - line.find('"')) +
                 (first == std::string::npos ? "" : line.substr(first)));
    }
    if (line.rfind("  table ", 0) == 0) table = line.substr(8);
    const std::size_t name = line.find(" NAME=\"");
    if (line.rfind("    rec ", 0) == 0 && name != std::string::npos) out.insert(table + line.substr(name));
  }
  return out;
}

TEST(TiledLibrary, TwoTilesOfItsOwnGoOutAndComeBack) {
  testkit::TempDir dir("plx-tiles-");
  std::string error;
  ASSERT_NO_FATAL_FAILURE(make_two_tiles(dir));
  testkit::spit(dir / "net.ccf",
                "EXPORT\nFEATURECLASS ARC roads.lft\nFEATURECLASS POINT wells.pft\nFEATURECLASS NODE IGNORE\nEND\n");
  const std::string lib = dir / "vdb/lib";
  struct Run {
    const char* cov;
    const char* vpf_cov;
    const char* tile;
  };
  // The tiles named in another case and with the other separator than
  // tileref.aft names them.
  for (const Run& r : {Run{"tref", "tileref", ""}, Run{"tw", "net", "w/t1"}, Run{"te", "net", "E\\T2"}}) {
    const std::string out =
        importtest::vokrun(dir, {"VPFEXPORT", "COVER", "ws/" + std::string(r.cov), lib + "/" + r.vpf_cov, r.tile,
                                 dir / (std::string(r.vpf_cov) == "net" ? "net.ccf" : "tref.ccf"), "0", "0"});
    ASSERT_EQ(importtest::last_line(out), "status: AOK\n") << r.cov << "\n" << out;
  }
  // The standard's layout: primitives per tile in the directories the tile
  // names give, feature tables in the coverage with the tile of each row.
  for (const char* f : {"net/W/T1/edg", "net/W/T1/ebr", "net/W/T1/end", "net/E/T2/edg", "net/E/T2/end", "net/roads.lft",
                        "net/wells.pft", "tileref/tileref.aft", "tileref/fbr"})
    EXPECT_TRUE(fs::exists(lib + "/" + f)) << f;
  vpf::vpf_table_rec roads = vpf::vpf_open_table(lib + "/net/roads.lft", vpf::DISK, "rb", "");
  ASSERT_EQ(roads.status, 1);
  ASSERT_EQ(roads.nrows, 3);
  const int c_tile = vpf::find_column("tile_id", roads), c_edge = vpf::find_column("edg_id", roads);
  ASSERT_GE(c_tile, 0);
  ASSERT_GE(c_edge, 0);
  EXPECT_EQ(roads.header[static_cast<std::size_t>(c_edge)].type, 'I');
  const int32_t want[3][2] = {{1, 1}, {1, 2}, {2, 1}};  // tile, edge in the tile
  for (int32_t r = 1; r <= 3; ++r) {
    vpf::row_type row = vpf::read_row_at(r, roads);
    ASSERT_TRUE(row);
    EXPECT_EQ(vpf::table_element_as_int(c_tile, row.get(), roads, 0), want[r - 1][0]) << r;
    EXPECT_EQ(vpf::table_element_as_int(c_edge, row.get(), roads, 0), want[r - 1][1]) << r;
  }
  vpf::vpf_close_table(roads);
  // Each tile imported again gives back its coverage (each into a
  // workspace of its own: the import names the join table of the text class
  // after the class alone).
  testkit::spit(dir / "imp.ccf", "IMPORT\nTIN IGNORE\nEND\n");
  for (const Run& r : {Run{"back1/bw", "", "W/T1"}, Run{"back2/be", "", "E/T2"}}) {
    fs::create_directories(fs::path(dir.path()) / fs::path(r.cov).parent_path());
    const std::string out =
        importtest::vokrun(dir, {"VPFIMPORT", "COVER", lib + "/net/" + r.tile, r.cov, dir / "imp.ccf", "0"});
    ASSERT_EQ(importtest::last_line(out), "status: AOK\n") << out;
  }
  auto dump_of = [&](const char* ws) {
    return testkit::run_shell("cd '" + dir.path() + "' && '" + testkit::built("vmdump") + "' " + ws + " 2>&1").out;
  };
  const std::string source = vmdump(dir);
  EXPECT_EQ(contents(dump_of("back1"), "back1/bw"), contents(source, "ws/tw"));
  EXPECT_EQ(contents(dump_of("back2"), "back2/be"), contents(source, "ws/te"));
  EXPECT_EQ(contents(source, "ws/tw").size(), 9u);  // two arcs, two labels, their names, a text
  // An independent reader sees both tiles.
  const std::map<std::string, ogditest::Layer> layers = ogditest::layers(lib, error);
  if (!error.empty()) GTEST_SKIP() << error << ": the export and import were checked without it";
  const struct {
    const char* layer;
    int count;
    double extent[4];
  } expected[] = {{"roads@net(*)_line", 3, {1, 1, 19, 9}},
                  {"wells@net(*)_point", 3, {2, 2, 15, 8}},
                  {"text@net(*)_text", 2, {6, 3, 16, 3}},  // the reader places a text at its last point
                  {"tileref@tileref(*)_area", 2, {0, 0, 20, 10}}};
  EXPECT_EQ(layers.size(), 4u);
  for (const auto& e : expected) {
    SCOPED_TRACE(e.layer);
    ASSERT_TRUE(layers.count(e.layer));
    const ogditest::Layer& l = layers.at(e.layer);
    EXPECT_EQ(l.count, e.count);
    ASSERT_TRUE(l.has_extent);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(l.extent[i], e.extent[i], 1e-9);
  }
  // Within the west tile only its own features.
  const auto west = ogditest::layers(lib, error, "0.5 0.5 9.5 9.5");
  ASSERT_TRUE(west.count("roads@net(*)_line"));
  EXPECT_EQ(west.at("roads@net(*)_line").count, 2);
  EXPECT_EQ(west.at("wells@net(*)_point").count, 2);
}

}  // namespace

namespace {

TEST(TiledLibrary, AFeatureIndexTableThatCannotBeWrittenEndsTheExportAndSaysWhich) {
  // The tile reference with its feature class attribute table and no index
  // table (it has no tile to index); then a tile with both; then the other
  // tile, whose edge index table is one that lacks a column: the export
  // ends in error, names the table, and leaves the library as it was.
  testkit::TempDir dir("plx-fit-");
  ASSERT_NO_FATAL_FAILURE(make_two_tiles(dir));
  testkit::spit(dir / "net.ccf", "EXPORT\nFEATURECLASS ARC roads.lft\nFEATURECLASS NODE IGNORE\nEND\n");
  const std::string lib = dir / "vdb/lib";
  auto export_tile = [&](const char* cov, const char* vpf_cov, const char* tile, const char* ccf) {
    return importtest::vokrun(
        dir, {"VPFEXPORT", "COVER", "ws/" + std::string(cov), lib + "/" + vpf_cov, tile, dir / ccf, "0", "1"});
  };
  std::string out = export_tile("tref", "tileref", "", "tref.ccf");
  ASSERT_EQ(importtest::last_line(out), "status: AOK\n") << out;
  EXPECT_TRUE(fs::exists(lib + "/tileref/fca"));
  EXPECT_TRUE(fs::exists(lib + "/tileref/fcx"));
  EXPECT_FALSE(fs::exists(lib + "/tileref/fac.fit"));
  out = export_tile("tw", "net", "W/T1", "net.ccf");
  ASSERT_EQ(importtest::last_line(out), "status: AOK\n") << out;
  ASSERT_TRUE(fs::exists(lib + "/net/edg.fit"));
  fs::remove(lib + "/net/edg.fit");
  merotest::make_table(lib + "/net/edg.fit",
                       ";x;-;id=I,1,P,a,-,-,-,:tile_id=S,1,N,b,-,-,-,:fc_id=I,1,N,c,-,-,-,:feature_id=I,1,N,d,-,-,-,:;",
                       {});
  const auto before = tooltest::tree(dir / "vdb");
  out = export_tile("te", "net", "E/T2", "net.ccf");
  EXPECT_EQ(importtest::last_line(out), "status: ERROR\n") << out;
  EXPECT_NE(out.find(" Cannot write the feature index table " + lib + "/net/edg.fit."), std::string::npos) << out;
  EXPECT_NE(out.find("Invalid FIT table ??? missing PRIM_ID"), std::string::npos) << out;
  EXPECT_NE(out.find(" Cannot write the feature index tables of <"), std::string::npos) << out;
  EXPECT_TRUE(tooltest::tree(dir / "vdb") == before);
}

}  // namespace
