// The layer tool over a coverage, run as a program.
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

// The tool over a coverage: "list" with no layers, a scan with its items.
TEST(CoverageSource, ToolScansACoverage) {
  vmfix::TempWorkspace w(kCoverages);
  ASSERT_TRUE(w.ok()) << w.error();
  testkit::TempDir d;
  // The first list runs before a layer exists and the last after W is deleted, so both print the
  // same line. The query keeps depths under 100, which leaves features 2 and 3 for the scan. The
  // second create names a coverage that is not there; the commands after it must still run.
  testkit::spit(d / "script", "list\ncreate W 4 " + (w / "ws/wells") +
                                  " point\nquery W DEPTH LT 100\nscan W NAME DEPTH\nshape W 3\nextent W\n"
                                  "create W 4 x point\ndelete W\nlist\n");
  // Standard error is merged into the output, so the exact comparison below also fails on a stray
  // message.
  const auto r = testkit::run_shell(testkit::vokdev() + " lyr '" + (d / "script") + "' 2>&1");
  EXPECT_EQ(r.code, 1) << "the create of a missing coverage fails the script";
  EXPECT_EQ(r.out,
            "No layers to list\n"
            "feature 2\nNAME=centre\nDEPTH=40\n"
            "feature 3\nNAME=east\nDEPTH=75\n"
            "POINT (90 20)\n"
            "50 20 90 50\n"
            "status -1\n"
            "No layers to list\n");
}

// Every layer-manager routine by its name, once each, over the wells
// coverage: none unknown or refused for its arguments, each prints its line,
// and the answers agree with the short commands (the centre and east wells
// under a depth of 100, the extent, the shape of feature 3).
TEST(CoverageSource, EveryManagerRoutineByItsName) {
  // The script runs the rows from top to bottom, so their order carries state: init and create
  // come first, lyr_search_open precedes the calls that use @ix, and close, delete and term end
  // it.
  vmfix::TempWorkspace w(kCoverages);
  ASSERT_TRUE(w.ok()) << w.error();
  testkit::TempDir d;
  const std::string cov = w / "ws/wells", sel = d / "sel";
  // Each pair is a script line and the start of the line it must print. A start such as
  // "lyr_create 0" fixes the status too, while one that ends in a space after the name accepts any
  // result. That space also keeps similar names apart, as with lyr_search_first and
  // lyr_search_first_for_update. Before the search opens, the filter feature is set again with
  // zeros and an empty name, and the search shape goes back to the 200 by 200 square.
  const std::vector<std::pair<std::string, std::string>> rows = {
      {"lyr_init", "lyr_init 0"},
      {"lyr_create \"W\" 4 \"" + cov + "\" \"\" \"point\"", "lyr_create 0"},
      {"lyr_find \"W\"", "lyr_find 1"},
      {"lyr_exists \"W\"", "lyr_exists "},
      {"lyr_summary \"W\"", "lyr_summary 0 4 "},
      {"lyr_all", "lyr_all \"W\""},
      {"lyr_stamp", "lyr_stamp "},
      {"lyr_set_query \"W\" \"DEPTH LT 100\"", "lyr_set_query 0"},
      {"lyr_get_query \"W\"", "lyr_get_query 0 \"DEPTH LT 100\""},
      {"lyr_set_search_shape \"W\" 1 0 \"POLYGON ((0 0, 200 0, 200 200, 0 200, 0 0))\"", "lyr_set_search_shape "},
      {"lyr_set_filter_shape \"W\" 1 0 \"POINT (90 20)\" 1", "lyr_set_filter_shape "},
      {"lyr_set_search_feature \"W\" 1 0 \"W\" 2", "lyr_set_search_feature "},
      {"lyr_set_filter_feature \"W\" 1 0 \"W\" 2 1", "lyr_set_filter_feature "},
      {"lyr_get_search \"W\"", "lyr_get_search "},
      {"lyr_get_filter \"W\"", "lyr_get_filter "},
      {"lyr_describe \"W\"", "lyr_describe "},
      {"lyr_save \"" + (d / "layers") + "\"", "lyr_save 0"},
      {"lyr_items \"W\"", "lyr_items "},
      {"lyr_feature_shape \"W\" 3", "lyr_feature_shape 0 \"POINT (90 20)\""},
      {"lyr_extent \"W\"", "lyr_extent 0 ["},
      {"lyr_selection_write \"W\" \"" + sel + "\"", "lyr_selection_write "},
      {"lyr_selection_count \"W\" \"" + sel + "\"", "lyr_selection_count "},
      {"lyr_selection_read \"W\" \"" + sel + "\" 1", "lyr_selection_read "},
      {"lyr_selection_delete \"W\" \"" + sel + "\"", "lyr_selection_delete "},
      {"lyr_lock \"W\" 1 [0 0 1 1] 1", "lyr_lock "},
      {"lyr_set_access \"W\" 1", "lyr_set_access "},
      {"lyr_load_mode \"W\"", "lyr_load_mode "},
      {"lyr_release_log \"W\" \"log\"", "lyr_release_log "},
      {"lyr_annotation_begin \"W\" \"TEXT\"", "lyr_annotation_begin "},
      {"lyr_annotation_put \"W\" [1 2 3]", "lyr_annotation_put "},
      {"lyr_annotation_end \"W\"", "lyr_annotation_end "},
      {"lyr_load_annotation \"W\" 1 1", "lyr_load_annotation "},
      {"lyr_set_filter_feature \"W\" 0 0 \"\" 0 1", "lyr_set_filter_feature "},
      {"lyr_set_search_shape \"W\" 1 0 \"POLYGON ((0 0, 200 0, 200 200, 0 200, 0 0))\"", "lyr_set_search_shape "},
      {"lyr_search_open \"W\" \"NAME,DEPTH\" @r @ix", "lyr_search_open 0 "},
      {"lyr_search_kind @ix", "lyr_search_kind "},
      {"lyr_search_items @ix", "lyr_search_items "},
      {"lyr_search_window @ix [0 0 200 200]", "lyr_search_window "},
      {"lyr_search_first @ix", "lyr_search_first 0 2"},
      {"lyr_search_get @ix \"NAME\"", "lyr_search_get 0 5 0 \"centre"},
      {"lyr_search_shape @ix", "lyr_search_shape "},
      {"lyr_search_next @ix", "lyr_search_next "},
      {"lyr_search_near @ix 90 20 1", "lyr_search_near "},
      {"lyr_search_first_for_update @ix", "lyr_search_first_for_update "},
      {"lyr_search_put @ix \"NAME\" 0 \"x\"", "lyr_search_put "},
      {"lyr_search_close @ix", "lyr_search_close 0"},
      {"lyr_delete_feature \"W\" 1", "lyr_delete_feature "},
      {"lyr_delete_selected \"W\"", "lyr_delete_selected "},
      {"lyr_list", "lyr_list "},
      {"lyr_delete \"W\"", "lyr_delete 0"},
      {"lyr_term", "lyr_term 0"},
  };
  std::string script;
  for (const auto& [call, line] : rows) script += call + "\n";
  testkit::spit(d / "script", script);
  const auto r = testkit::run_program({testkit::vokdev(), "lyr", d / "script"}, d);
  // Only the wording of refused calls is looked for, not the exit code, so a routine may answer
  // with a failing status and still pass here.
  EXPECT_EQ(r.err.find("was expected"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("too "), std::string::npos) << r.err;
  std::vector<std::string> lines;
  std::istringstream in(r.out);
  // Keeps just the lines that begin with lyr_; rfind with position 0 tests the start of the line
  // and nothing further on.
  for (std::string l; std::getline(in, l);)
    if (l.rfind("lyr_", 0) == 0) lines.push_back(l);
  // This position only moves forward, so answers must come in the order of the rows, though
  // unmatched lines in between are skipped. For the two lyr_set_search_shape rows, the second has
  // to find a later line than the first.
  std::size_t at = 0;
  for (const auto& [call, line] : rows) {
    while (at < lines.size() && lines[at].rfind(line, 0) != 0) ++at;
    // When no line fits, the position has run to the end and no later row could match either, so
    // the test stops here and names the first call without an answer.
    ASSERT_LT(at, lines.size()) << call << " gave no line " << line << "\n" << r.out << r.err;
    // Uses up the matched line, so that one line cannot answer two rows.
    ++at;
  }
}
