// The manuscript description table and the text description file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "description.hpp"
#include "quandril.hpp"
#include "projectsys/prjcall.hpp"
#include "testkit/files.hpp"
#include "testkit/temp_dir.hpp"
#include "vmbase/calltable.hpp"
#include "vmfeat/mero.hpp"
#include "vmfix/vmfix.hpp"

namespace {

using namespace quandril;

acc_vertex vertex(int ld, int lm, float ls, char lh, int od, int om, float os, char oh) {
  acc_vertex v;
  v.lat_degrees = static_cast<std::int16_t>(ld);
  v.lat_minutes = static_cast<std::int16_t>(lm);
  v.lat_seconds = ls;
  v.lat_hemisphere = lh;
  v.lon_degrees = static_cast<std::int16_t>(od);
  v.lon_minutes = static_cast<std::int16_t>(om);
  v.lon_seconds = os;
  v.lon_hemisphere = oh;
  return v;
}

acc_subregion subregion(int abs, int rel, std::vector<acc_vertex> outline) {
  acc_subregion r;
  r.ABSHACC = static_cast<std::int16_t>(abs);
  r.RELHACC = static_cast<std::int16_t>(rel);
  // The count has to be taken before the outline is moved from; afterwards its size can no longer
  // be relied on.
  r.vertex_count = static_cast<std::int16_t>(outline.size());
  r.vertices = std::move(outline);
  return r;
}

manuscript_description sample(const std::string& dir) {
  manuscript_description d;
  d.dsh.level = 7;
  d.dsh.wac_number = 1234;
  d.dsh.series200_cell = 17;
  d.dsh.series50_cell = 3;
  const auto layout = dsi_layout();
  for (std::size_t i = 0; i < layout.size(); ++i) {
    const std::string name = layout[i].name;
    // The text is the first three letters of the name and an X, so NEWESTSOURCE becomes NEWX.
    // Entries with a blank in their name keep their defaults.
    if (name.find(' ') == std::string::npos) set_dsi_field(d.dsi, i, name.substr(0, 3) + "X");
  }
  // These two have to follow the loop, which would otherwise overwrite them with its made-up
  // texts.
  d.dsi.SECURITY = 'S';
  d.dsi.MATCHMERGE = 'B';
  d.acc.ABSHACC = 50;
  d.acc.RELHACC = 30;
  d.acc.VHEIGHTACC = 20;
  // The outlines differ in length, 4 and 3 vertices, and in hemispheres, so rows credited to the
  // wrong subregion would show. subregion_count below is set by hand and must match this list.
  d.acc.subregions = {subregion(60, 40,
                                {vertex(45, 7, 5.5f, 'N', 10, 0, 0, 'E'), vertex(45, 0, 0, 'N', 10, 15, 0, 'E'),
                                 vertex(45, 15, 0, 'N', 10, 15, 0, 'E'), vertex(45, 15, 0, 'N', 10, 0, 59.9f, 'W')}),
                      subregion(70, 45,
                                {vertex(1, 2, 3, 'S', 4, 5, 6, 'W'), vertex(7, 8, 9, 'S', 10, 11, 12, 'W'),
                                 vertex(13, 14, 15, 'S', 16, 17, 18, 'W')})};
  d.acc.subregion_count = 2;
  d.directory = dir;
  d.table = "DS01L.DES";
  return d;
}

// The rows of a description table, as "IDENTIFIER=VALUE".
std::vector<std::string> rows(const std::string& dir, const std::string& table) {
  std::vector<std::string> out;
  // Records count from 1. A table that does not open gives a null handle, which ends the loop
  // before it is used and leaves the result empty.
  auto t = open_mero_file(dir, table, 1);
  for (int r = 1; t && r <= t->record_count; ++r) {
    std::string id, value;
    read_des_row(id, value, *t, r);
    out.push_back(id + "=" + value);
  }
  return out;
}

// A table of the given rows, written as they are.
void make_table(const std::string& dir, const std::string& table,
                const std::vector<std::pair<std::string, std::string>>& r) {
  const std::vector<mero_item_def> items{{"IDENTIFIER", 0, 20, 2, -1, 20}, {"VALUE", 0, 30, 2, -1, 30}};
  auto t = create_mero_file(dir, table, 2, items);
  // A fatal assertion needs a function returning void and leaves only that function, so after a
  // failure here the calling test still runs on.
  ASSERT_TRUE(t && t->usable);
  for (const auto& [id, value] : r) write_des_text_row(id, value, *t);
}

TEST(DescriptionTable, WrittenRowsAndReadingBack) {
  vmfix::TempWorkspace w("workspace ws\n");
  ASSERT_TRUE(w.ok());
  const manuscript_description d = sample(w / "ws");
  ASSERT_EQ(write_des_table(d), 1);
  const auto r = rows(w / "ws", "DS01L.DES");
  // 27 fixed rows, then per subregion its accuracies and its outline.
  ASSERT_EQ(r.size(), 27u + 2 + 4 + 2 + 3);
  EXPECT_EQ(r[0], "LEVEL=7");
  EXPECT_EQ(r[3], "WAG50CELL=3");
  EXPECT_EQ(r[4], "SECURITY=S");
  EXPECT_EQ(r[10], "MATCHMERGE=B");
  EXPECT_EQ(r[23], "NEWESTSOURCE=NEWX");
  EXPECT_EQ(r[26], "VHEIGHTACC=20");
  // Rows 27 and 28 hold the accuracies of subregion 1 and 29 to 32 its outline; 33 and 34 hold
  // those of subregion 2 and 35 to 37 its outline.
  EXPECT_EQ(r[27], "ABSHACC1=60");
  // Degrees take two digits in a latitude and three in a longitude, with minutes and seconds run
  // on: 45, 7, 5.5 N becomes 450705.5N.
  EXPECT_EQ(r[29], "COORD1=450705.5N 0100000.0E");
  EXPECT_EQ(r[32], "COORD1=451500.0N 0100059.9W");
  EXPECT_EQ(r[35], "COORD2=010203.0S 0040506.0W");

  dsh_record dsh;
  dsi_record dsi;
  acc_record acc;
  ASSERT_EQ(read_des_table(dsh, dsi, acc, w / "ws", "DS01L.DES"), 1);
  EXPECT_EQ(dsh.level, 7);
  EXPECT_EQ(dsh.wac_number, 1234);
  EXPECT_EQ(dsh.series200_cell, 17);
  EXPECT_EQ(dsi, d.dsi);
  // The seconds pass through text with one decimal, so a sample value finer than a tenth would not
  // compare equal here.
  EXPECT_EQ(acc, d.acc);
  EXPECT_EQ(acc.subregions[0].vertices[0], vertex(45, 7, 5.5f, 'N', 10, 0, 0, 'E'));
}

// DSI texts are fixed-width fields: blanks in front of a value are part of
// it, and come back from the table where they were.
TEST(DescriptionTable, DsiTextsKeepTheirLeadingBlanks) {
  vmfix::TempWorkspace w("workspace ws\n");
  ASSERT_TRUE(w.ok());
  manuscript_description d = sample(w / "ws");
  const auto layout = dsi_layout();
  // Some texts hold blanks inside as well as in front, so both trimming and squeezing on the way
  // to the table or back would show.
  const std::pair<const char*, const char*> texts[] = {{"SECCONTROL", " X"},
                                                       {"SECDESC", "  RELEASE  TO  TESTS"},
                                                       {"DATASETREF", "   E1234  8901"},
                                                       {"PRODUCER", " P"},
                                                       {"COMPDATE", "  12"},
                                                       {"NEWESTSOURCE", "   8"}};
  for (const auto& [name, text] : texts) {
    for (std::size_t i = 0; i < layout.size(); ++i)
      if (std::string(layout[i].name) == name) set_dsi_field(d.dsi, i, text);
  }
  ASSERT_EQ(write_des_table(d), 1);
  dsh_record dsh;
  dsi_record dsi;
  acc_record acc;
  ASSERT_EQ(read_des_table(dsh, dsi, acc, w / "ws", "DS01L.DES"), 1);
  EXPECT_EQ(std::string(dsi.SECCONTROL), " X");
  EXPECT_EQ(std::string(dsi.SECDESC), "  RELEASE  TO  TESTS");
  EXPECT_EQ(std::string(dsi.DATASETREF), "   E1234  8901");
  EXPECT_EQ(std::string(dsi.COMPDATE), "  12");
  // This also covers PRODUCER and NEWESTSOURCE, which are not checked by name above.
  EXPECT_EQ(dsi, d.dsi);
}

TEST(DescriptionTable, RowsAreRecognisedByIdentifierAndBadRowsSkipped) {
  vmfix::TempWorkspace w("workspace ws\n");
  ASSERT_TRUE(w.ok());
  // COORD2 comes before ABSHACC2 and before the rows of subregion 1, so the number in the
  // identifier, not the row order, picks the subregion. Identifiers are case-sensitive, which
  // makes "security" a bad row, whereas the value c of SECURITY is stored as a capital.
  std::vector<std::pair<std::string, std::string>> r = {
      {"COORD2", "010203.0S 0040506.0W"},
      {"SECDESC", "A SECURITY TEXT OF MORE THAN 27 CHARACTERS"},
      {"security", "c"},
      {"SECURITY", "c"},
      {"ABSHACC2", "15"},
      {"LEVEL", "5"},
      {"ABSHACC0", "1"},   // no subregion 0
      {"RELHACC10", "1"},  // nor a tenth
      {"COORD12", "010203.0S 0040506.0W"},
      {"NOSUCH", "x"},
  };
  for (int i = 0; i < 16; ++i) r.emplace_back("COORD1", "450000.0N 0100000.0E");  // the 16th is one too many
  make_table(w / "ws", "T.DES", r);
  dsh_record dsh;
  dsi_record dsi;
  acc_record acc;
  // The notes are read from standard error, so the capture has to start before the read.
  testing::internal::CaptureStderr();
  ASSERT_EQ(read_des_table(dsh, dsi, acc, w / "ws", "T.DES"), 1);
  const std::string notes = testing::internal::GetCapturedStderr();
  EXPECT_EQ(dsh.level, 5);
  EXPECT_EQ(std::string(dsi.SECDESC), std::string("A SECURITY TEXT OF MORE THAN 27 CHARACTERS").substr(0, 27));
  EXPECT_EQ(dsi.SECURITY, 'C');
  // The bad rows numbered 0, 10 and 12 must not raise the count. The assertion is fatal because
  // the lines below index both subregions.
  ASSERT_EQ(acc.subregion_count, 2);
  // This reader keeps 15 vertices; the cut to the 14 of a manuscript belongs to
  // read_pair_description.
  EXPECT_EQ(acc.subregions[0].vertex_count, 15);
  EXPECT_EQ(acc.subregions[1].ABSHACC, 15);
  EXPECT_EQ(acc.subregions[1].vertices, std::vector<acc_vertex>{vertex(1, 2, 3, 'S', 4, 5, 6, 'W')});
  for (const char* line : {"Invalid identifier string in DFAD description file: security c\n",
                           "Invalid identifier string in DFAD description file: ABSHACC0 1\n",
                           "Invalid identifier string in DFAD description file: RELHACC10 1\n",
                           "Invalid identifier string in DFAD description file: COORD12 010203.0S 0040506.0W\n",
                           "Invalid identifier string in DFAD description file: NOSUCH x\n"})
    EXPECT_NE(notes.find(line), std::string::npos) << line << notes;
  // The vertex row beyond a full subregion's 15 is skipped without a word.
  EXPECT_EQ(notes.find("COORD1 "), std::string::npos) << notes;

  // An empty table: zeros, empty texts, no subregions; one that cannot be
  // opened (missing here, damaged as well) or whose rows cannot be read is
  // no description: 0.
  make_table(w / "ws", "E.DES", {});
  // The three records still hold the values of the previous table, so the zeros and empty texts
  // below show that reading resets them.
  ASSERT_EQ(read_des_table(dsh, dsi, acc, w / "ws", "E.DES"), 1);
  EXPECT_EQ(dsh.level, 0);
  EXPECT_EQ(dsi, dsi_record{});
  EXPECT_EQ(acc, acc_record{});
  EXPECT_EQ(read_des_table(dsh, dsi, acc, w / "nowhere", "E.DES"), 0);
  const auto md = vm::feat::mero_dir_of(w / "ws");
  const auto tables = vm::feat::list_tables(md, "vok", "E.DES");
  ASSERT_EQ(tables.size(), 1u);
  // The table stays listed but is cut to 10 bytes, so the failure differs from that of the
  // directory that does not exist.
  std::filesystem::resize_file(vm::feat::table_file(md, "vok", tables[0].number, "nit"), 10);
  EXPECT_EQ(read_des_table(dsh, dsi, acc, w / "ws", "E.DES"), 0);
}

TEST(TextDescription, WrittenAndReadBack) {
  testkit::TempDir dir{"quandril-desc-"};
  manuscript_description d = sample("");
  // For the text form, `directory` holds the path of the file itself.
  d.directory = dir / "ms.txt";
  ASSERT_EQ(write_text_description(d), 1);
  const std::string text = testkit::slurp(d.directory);
  // The five lines take 10, 8, 15, 14 and 12 characters, 59 in all, and the last three are the DSH
  // that starts the closing line.
  EXPECT_EQ(text.substr(0, 62), "DSH BEGIN\nLEVEL 7\nWAGNUMBER 1234\nWAG200CELL 17\nWAG50CELL 3\nDSH");
  // Unlike the table's ABSHACC1, the text form puts no number in its identifiers; the enclosing
  // SUBREG block tells which subregion a line belongs to.
  EXPECT_NE(text.find("SUBREG BEGIN\nABSHACC 60\nRELHACC 40\nCOORD 450705.5N 0100000.0E\n"), std::string::npos);
  dsh_record dsh;
  dsi_record dsi;
  acc_record acc;
  ASSERT_EQ(read_text_description(dsh, dsi, acc, d.directory), 1);
  EXPECT_EQ(dsh.wac_number, 1234);
  EXPECT_EQ(dsi, d.dsi);
  EXPECT_EQ(acc, d.acc);
  // Unknown tokens are reported and skipped.
  testkit::spit(dir / "bad.txt", "DSH BEGIN\nLEVEL 2\nBOGUS 1\nDSH FOO\nDSH END\nACC BEGIN\nVHEIGHTACC 9\nACC END\n");
  testing::internal::CaptureStderr();
  // Bad lines do not make the read fail. LEVEL stands before them and VHEIGHTACC after, so both
  // values arriving shows that reading went on.
  ASSERT_EQ(read_text_description(dsh, dsi, acc, dir / "bad.txt"), 1);
  const std::string notes = testing::internal::GetCapturedStderr();
  EXPECT_EQ(dsh.level, 2);
  EXPECT_EQ(acc.VHEIGHTACC, 9);
  EXPECT_NE(notes.find("Invalid token for DSH in DFAD description file: BOGUS\n"), std::string::npos) << notes;
  EXPECT_NE(notes.find("Invalid string in DFAD description file: DSH FOO\n"), std::string::npos) << notes;
  EXPECT_EQ(read_text_description(dsh, dsi, acc, dir / "missing.txt"), 0);
  testing::internal::CaptureStderr();
  d.directory = dir / "no/such/dir.txt";
  EXPECT_EQ(write_text_description(d), 0);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Error creating DFAD information file"), std::string::npos);
}

TEST(QuandrilProjection, ItsOwnBuildOfTheReaderAndWriterIsRegistered) {
  // The table is emptied first so that a filled slot can only come from this registration, and the
  // status starts at 1 so that the 0 must have been set.
  vm::PROJECT_Call().clear_all();
  int st = 1;
  quandril::PRJREG(st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(prj::parser_build().cleared_parameter3, 0.0);
  EXPECT_TRUE(prj::parser_build().drop_rest_in_every_mode);
  for (int slot : {prj::kCallPrjgetSlot, prj::kPrjgetCSlot})
    EXPECT_NE(vm::CALL_GetCall<prj::PrjgetFn>(vm::PROJECT_Call(), slot), nullptr);
  for (int slot : {prj::kCallPrjcreSlot, prj::kPrjcreCSlot})
    EXPECT_NE(vm::CALL_GetCall<prj::PrjcreFn>(vm::PROJECT_Call(), slot), nullptr);
  // PRJREG leaves its settings in force for the whole process, so they and the call table are
  // reset for the tests that run afterwards.
  prj::parser_build() = {};
  vm::PROJECT_Call().clear_all();
}

}  // namespace
