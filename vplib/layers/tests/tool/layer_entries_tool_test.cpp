// The layer manager's fixed-width-text entries and the source drivers'
// routines called by their names through "vokdev lyr", over the wells
// coverage and a shape file made from it.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "../coverage_source_fixture.hpp"
#include "testkit/files.hpp"
#include "testkit/programs.hpp"
#include "testkit/run_program.hpp"
#include "testkit/temp_dir.hpp"
#include "vmfix/vmfix.hpp"

using covsrctest::kCoverages;

namespace {

using Rows = std::vector<std::pair<std::string, std::string>>;

// Runs the calls in order and checks each printed its expected line (the
// lines of other output in between are skipped).
void expect_lines(const testkit::TempDir& d, const std::string& prologue, const Rows& rows) {
  std::string script = prologue;
  for (const auto& [call, line] : rows) script += call + "\n";
  testkit::spit(d / "script", script);
  const auto r = testkit::run_program({testkit::vokdev(), "lyr", d / "script"}, d);
  ASSERT_EQ(r.code, 0) << r.err;
  std::istringstream in(r.out);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  std::size_t at = 0;
  for (const auto& [call, line] : rows) {
    while (at < lines.size() && lines[at] != line) ++at;
    ASSERT_LT(at, lines.size()) << call << " did not print: " << line << "\n" << r.out;
    ++at;
  }
}

// The wells coverage and the shape file the script makes of it.
struct Wells {
  vmfix::TempWorkspace w{kCoverages};
  testkit::TempDir d;
  std::string cov = w / "ws/wells", shp = d / "w.shp";
};

}  // namespace

// The entries' documented answers: an undefined layer's class 0; the kind
// filter "-shape" lists only the shape-file layer and the list ends with
// status 1; items one by one and by name without regard to case; the held
// shape's points, -1 one past its count and once released; a search by
// another layer's feature reads back as shape type 10 with no points; the
// MERO item definitions of a text and of a BLOB.
TEST(LayerEntries, EntriesGiveTheirDocumentedResults) {
  const Wells w;
  ASSERT_TRUE(w.w.ok()) << w.w.error();
  const std::string &cov = w.cov, &shp = w.shp;
  expect_lines(w.d, "cover2shp " + cov + " point " + shp + "\n",
               {
                   {"LYRFCL \"NONE\"", "LYRFCL 0"},
                   {"LYRCRE \"W\" 4 \"" + cov + "\" \"\" \"point\"", "LYRCRE 0"},
                   {"LYRCRE \"S\" 2 \"" + shp + "\" \"\" \"point\"", "LYRCRE 0"},
                   {"LYRFCL \"w\"", "LYRFCL 1"},
                   {"LYRLST 0 \"-shape\" \"\"", "LYRLST 0 \"S\""},
                   {"LYRLST 1 \"-shape\" \"\"", "LYRLST 1 \"\""},
                   {"LYRLST 0 \"\" \"point\"", "LYRLST 0 \"W\""},
                   {"LYRLST 1 \"\" \"point\"", "LYRLST 0 \"S\""},
                   {"LYRITM \"W\" 0", "LYRITM 0 \"AREA\""},
                   {"LYRITM \"W\" 1", "LYRITM 0 \"PERIMETER\""},
                   {"LYRIDF \"W\" \"depth\"", "LYRIDF 0 2 4"},
                   {"LYRIDF \"W\" \"NOPE\"", "LYRIDF 1 0 0"},
                   {"LYRALL 1", "LYRALL 0 2 \"W\""},
                   {"LYRQRY \"W\" \"DEPTH LT 100\"", "LYRQRY 0"},
                   {"LYRGQY \"W\" \"\"", "LYRGQY 0 \"DEPTH LT 100\""},
                   {"LYROPN \"W\" 2 \"NAME,DEPTH\"", "LYROPN 0 0"},
                   {"LYRFST 0", "LYRFST 0 2"},
                   {"LYRGET 0 \"NAME\" 8", "LYRGET 0 5 0 \"centre\" 6"},
                   {"LYRCIT 0 5", "LYRCIT 0 2 [5 2] [12 4] \"NAME,DEPTH\""},
                   {"LYRGSH 0 10 0", "LYRGSH 0 1 [50 50 50 50] 0 1 [50 50]"},
                   {"LYRGPT 5 1", "LYRGPT 0 [50 50]"},
                   {"LYRGPT 5 2", "LYRGPT -1 []"},
                   {"LYRCEN", "LYRCEN -2 0 0"},
                   {"LYRNXT 0", "LYRNXT 0 3"},
                   {"LYRGET 0 \"DEPTH\" 8", "LYRGET 0 2 75 \"\" 0"},
                   {"LYRNXT 0", "LYRNXT 1 0"},
                   {"LYRCLS 0", "LYRCLS 0"},
                   {"LYRGPT 5 1", "LYRGPT -1 []"},
                   {"LYRSFT \"W\" 1 0 \"S\" 2", "LYRSFT 0"},
                   {"LYRGSR \"W\" 10", "LYRGSR 0 1 0 10 0 [] \"S\" 2"},
                   {"LYRMTY 5 20 5", "LYRMTY [1 20 2 0 20]"},
                   {"LYRMTY 3 0 1", "LYRMTY [1 4 6 3 0]"},
                   {"LYRMTY 6 20 5", "LYRMTY [0 0 0 0 0]"},
                   {"LYRDEL \"S\"", "LYRDEL 0"},
                   {"LYRFCL \"S\"", "LYRFCL 0"},
                   {"LYREND", "LYREND 0"},
               });
}

// The driver operations of a layer kind reach that kind's source, as the
// source's own routines do: the shape file's first record is the north
// well; an operation only the database source serves answers -10 for the
// others.
TEST(LayerEntries, DriverOperationsReachTheKindsSource) {
  const Wells w;
  ASSERT_TRUE(w.w.ok()) << w.w.error();
  const std::string &cov = w.cov, &shp = w.shp;
  expect_lines(w.d, "cover2shp " + cov + " point " + shp + "\n",
               {
                   {"shpsrc_exists \"" + shp + "\"", "shpsrc_exists 1"},
                   {"exists 2 \"" + shp + "\"", "exists 1"},
                   {"shpsrc_open_name \"" + shp + "\"", "shpsrc_open_name 0 0"},
                   {"first 2 0", "first 0 1"},
                   {"get_item 2 0 \"NAME\"", "get_item 0 5 0 \"north\""},
                   {"shpsrc_next 0", "shpsrc_next 0 2"},
                   {"shpsrc_shape 0", "shpsrc_shape 0 \"POINT (50 50)\""},
                   {"shpsrc_close 0", "shpsrc_close 0"},
                   {"covsrc_open_name \"" + cov + "\" \"point\"", "covsrc_open_name 0 0"},
                   {"first 4 0", "first 0 1"},
                   {"covsrc_shape 0", "covsrc_shape 0 \"POINT (10 10)\""},
                   {"count_selection 2 \"sel\"", "count_selection -10 0"},
                   {"SHPOPN \"" + shp + "\"", "SHPOPN 0 0"},
                   {"SHPFST 0", "SHPFST 0 1"},
                   {"SHPGET 0 \"DEPTH\"", "SHPGET 0 2 120 \"\" 0"},
                   {"GAPDST [0 0] [3 4]", "GAPDST 5"},
                   {"GAPREV [1 2 3 4 5 6]", "GAPREV [5 6 3 4 1 2]"},
               });
}
