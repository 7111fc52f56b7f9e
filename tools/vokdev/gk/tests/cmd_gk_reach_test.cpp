// Every graphics-kernel routine that "vokdev gk run" offers, called once by
// its name through the tool on the recording test device: none is unknown
// to the tool, none is refused for its arguments, and every call prints its
// line. And "gk capdump" dumps a capture file as "capture dump" does.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testkit/files.hpp"
#include "testkit/programs.hpp"
#include "testkit/routine_table.hpp"
#include "testkit/run_program.hpp"
#include "testkit/temp_dir.hpp"

namespace {

const std::string kVokdev = testkit::vokdev();

using Row = testkit::RoutineRow;

const Row kRows[] = {
    {"IGLERR", "0 0"},
    {"IERRNM", "1"},
    {"ERRCNV", "1 1"},
    {"DUMTRM", ""},
    {"VALOF", "1"},
    {"DDCNTL", "1 1 [1 1 1 1]"},
    {"DDGRPH", "1 1 [1 1 1 1]"},
    {"DDSEND", ""},
    {"NEWPAG", ""},
    {"CLRNUL", ""},
    {"WINDOW", "0 100 0 100"},
    {"VWPORT", "0 1 0 1"},
    {"MTRAN", "[1 0 0 1 0 0] 0"},
    {"PIVOT", "1 1"},
    {"TRIDNT", "1"},
    {"TRANSL", "1 1"},
    {"ROTATE", "1 1"},
    {"IGLPGU", "1"},
    {"INCHES", ""},
    {"TRAN2", "1 1"},
    {"TRAN3", "1 [1 1 1 1] [1 1 1 1]"},
    {"REVTRN", "1 1"},
    {"WHERE", ""},
    {"DS2GDU", "1"},
    {"GETTRN", ""},
    {"GETTRR", ""},
    {"CLIP", ""},
    {"NOCLIP", ""},
    {"CLIP2", "1 1 1 1"},
    {"CLIPAN", "1 [1 1 1 1] [1 1 1 1] 1 1"},
    {"SKIP", ""},
    {"MOVE", "1 1"},
    {"DRAW", "1 1"},
    {"DASHPT", "1"},
    {"LINCLR", "[65536 0 0]"},
    {"MRKCLR", "[65536 0 0]"},
    {"PENSIZ", "1 1"},
    {"PENCAP", "1"},
    {"PENLJN", "1"},
    {"GRPBEG", ""},
    {"GRPEND", ""},
    {"LINE", "1 [1 1 1 1] [1 1 1 1]"},
    {"LINE2", "1 [1 1 1 1]"},
    {"POLY", "3 [5 7 6] [1 1 3]"},
    {"PANEL", "3 [5 7 6] [1 1 3]"},
    {"SHDCLR", "[65536 0 0]"},
    {"TILBCL", "[65536 0 0]"},
    {"FILPAN", "1 1"},
    {"TILPAN", "1 1"},
    {"TILSIZ", "1 1"},
    {"POLSTR", ""},
    {"POLEDG", "1 1"},
    {"POLCHK", ""},
    {"POLEND", ""},
    {"SVEALL", "119"},
    {"SVETXT", "220"},
    {"RESTOR", "[1 1 1 1]"},
    {"TXFONT", "1"},
    {"TXSIZE", "1 1 1"},
    {"TXANGL", "1"},
    {"TXSLNT", "1"},
    {"TXGAP", "1 1"},
    {"TXCONS", ""},
    {"TXPROP", ""},
    {"TXKRN1", ""},
    {"TXKRN2", ""},
    {"TXTCLR", "[65536 0 0]"},
    {"TXTMSK", "1 1 [65536 0 0]"},
    {"TXICUR", "1"},
    {"TXTDIR", "1"},
    {"MARGIN", "1"},
    {"TX2GDU", "1 1 1 1 1"},
    {"TXENVT", ""},
    {"TEXT", "1 \"x\""},
    {"TYPSET", "1 \"x\""},
    {"TXBOX", "1 \"x\""},
    {"ATEXT", "1 [1 1 1 1]"},
    {"EMTEXT", "2 [65 66]"},
    {"ATYPST", "2 [65 66]"},
    {"INIFNT", ""},
    {"ADDFNT", "[1 1 1 1 1 1 1 1]"},
    {"AADDCH", "1 1 1 [1 1 1 1]"},
    {"ADDCHR", "1 \"x\" 1 [1 1 1 1]"},
    {"ADELCH", "1 1"},
    {"DELCHR", "1 \"x\""},
    {"DELFNT", "1"},
    {"DEVFNT", "1 1"},
    {"TXTPAG", "1 1"},
    {"INIFIL", "\"x\" 1 1"},
    {"WTFONT", "\"x\" 1 1 1"},
    {"ARC3PT", "1 1 1 1"},
    {"DPOLAR", "1 1"},
    {"ARC", "1 1 1"},
    {"NEWDEV", "99 1"},
    {"BAUDRT", "1"},
    {"CLRMAP", "1 [1 1 1 1]"},
    {"BKGCLR", "1"},
    {"HOME", ""},
    {"HDCOPY", ""},
    {"BELL", ""},
    {"GRANUL", ""},
    {"CLRNUL2", ""},
    {"TILDLD", "1 1 1 1 [1 1 1 1]"},
    {"EPSSTR", "1 1 1 [1 1 1 1]"},
    {"EPSDAT", "1 [1 1 1 1]"},
    {"EPSEND", ""},
    {"DEVESC", "1 \"x\""},
    {"CHGFIL", "1 \"x\""},
    {"PASSGN", "1 1"},
    {"VALPIC", "1"},
    {"REPORT", "1"},
    {"FATLIN", "1 [1 1 1 1] [1 1 1 1] 1 1 1"},
    {"PENTYP", "1 1"},
    {"ATXESC", "1"},
    {"TXESC", "\"x\""},
    {"TXSCRN", ""},
    {"TXWORL", ""},
    {"TXFCUR", "1"},
    {"TXQUAL", "1"},
    {"PNQUAL", "1"},
    {"PATERN", "1 1 1"},
    {"VECABS", ""},
    {"VECREL", ""},
    {"GDUNIT", ""},
    {"MILLIM", ""},
    {"DAZ_RASTER", ""},
    {"RADIAN", ""},
    {"DEGREE", ""},
    {"GRADS", ""},
    {"PIRAD", ""},
    {"VIEWT", ""},
    {"SETGIN", "1"},
    {"HOSTVW", ""},
    {"ASPECT", ""},
    {"UIOINI", ""},
    {"UIOOPN", "1 \"x\" 1 1 1"},
    {"UIOCLS", "1 1"},
    {"UIOKEY", "1 \"x\""},
    {"UIORDL", "1 1"},
    {"UIOWRL", "1 1 \"x\""},
    {"UIORDU", "1 1"},
    {"UIOWRU", "1 1 [1 1 1 1]"},
    {"UIORDR", "1 1"},
    {"UIOWRR", "1 1 [1 1 1 1]"},
    {"UIOITA", "1 1"},
    {"UIOATI", "3 [49 50 51]"},
    {"UIOSTI", "1 \"x\""},
    {"UIOITS", "1 [1 1 1 1]"},
    {"UIOFLS", ""},
    {"FDWPLT", "\"x\" 1 1 1 1"},
    {"REPLAY", "\"x\" 1 1 1 1"},
    {"GRAPLT", "\"x\" 1 1 1"},
    {"GRAEXI", "\"x\""},
    {"GRAEXT", "\"x\""},
    {"GRAPLM", "1 1"},
    {"GRAPL2", "[1 1 1 1] 1"},
    {"GRAPL1", "1 1"},
    {"cgmplt", "\"x\" 1 1 1 1"},
    {"PICPLT", "\"x\""},
    {"epsbox", "\"x\""},
    {"fexist", "\"x\""},
    {"PIESTA", ""},
    {"PICEXI", "\"x\""},
    {"PICENT", "1"},
    {"PICNAM", "\"x\""},
    {"PICGNM", ""},
    {"PLTINI", ""},
    {"PLTOPN", "\"x\""},
    {"PLTCLS", ""},
    {"PLTBEG", ""},
    {"PLTPLT", "1 1 1"},
    {"PLTPEN", "1"},
    {"PLTSYM", "1 1 1 \"x\" 1 1"},
    {"VALOFS", "1"},
    {"DDOUT", "1 1 [1 1 1 1] [1 1 1 1]"},
    {"PSCAP", "1 1 [1 1 1 1] 1 [1 1 1 1]"},
    {"EMDASH", "1 1 1 1"},
    {"SVEGRA", "60"},
    {"SVETRN", "60"},
    {"UIOMRK", ""},
    {"DC014", "17 0 []"},
    {"DG014", "1 2 [0.5 0.5]"},
    {"UTDLOD", "1 1"},
    {"UTDCTL", "17 0 []"},
    {"UTDGRA", "2 2 [0.5 0.5]"},
    {"UTDOUT", "1 0 [] []"},
    {"UTDINP", "1 1"},
    {"UTDSND", ""},
    {"LINSIZ2", "3 [65 66 67] -1"},
    {"ringclean_int", "[0 0 1 0 1 1 0 0] 1 1 1 1"},
    {"ringclean_real", "[0 0 1 0 1 1 0 0] 1 1 1 1"},
    {"IMGREP", "1"},
    {"polydice_begin", ""},
    {"polydice_addpt", "0 0"},
    {"polydice_addpt", "10 0"},
    {"polydice_addpt", "10 10"},
    {"polydice_close", ""},
    {"polydice_output", "0"},
    {"polydice_end", ""},
    {"polydice_shade", "1"},
    {"rectclip_polygon", "[0 0 10 0 10 10 0 0] [2 2 5 5] 0"},
    {"rectclip_rings", "[0 0 10 0 10 10 0 0] [0 4] [2 2 5 5]"},
    {"rectclip_point_inside", "[0 0 10 0 10 10 0 0] [0 4] 5 1"},
    {"rectclip_copy_bounds", "[0 0 10 0 10 10]"},
    {"trapezoids_from_deltas", "1 [4] [0 10 0 -10] [0 0 10 0]"},
    {"trapezoids_from_rings", "1 [4] [0 10 10 0] [0 0 10 10]"},
    {"picture_query", ""},
    {"picture_begin", "1 1 1 [1 1 2 2] 1 1 1"},
    {"picture_data", "1 [1094861636]"},
    {"picture_end", ""},
};

// The lines the calls printed (the test device's requests left out).
std::vector<std::string> calls(const std::string& out) { return testkit::lines_without(out, {"DEV "}); }

}  // namespace

TEST(GkRunReach, EveryRoutineIsCalledByItsName) {
  testkit::TempDir dir("gk-reach-");
  const testkit::Outcome r = testkit::run_routines(dir, "gk", testkit::routine_script(kRows));
  EXPECT_EQ(testkit::refusal_in(r.err), "") << r.err;
  EXPECT_EQ(r.signal, 0) << "ended by a signal\n" << r.err;
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(testkit::first_silent_row(kRows, calls(r.out)), "") << "printed no line";
}

// The arguments as the kernel's routines take them: UIOATI's codes as an
// array (a text too), ADDFNT's eight integers one by one.
TEST(GkRunReach, ArgumentsInTheRoutinesForms) {
  testkit::TempDir dir("gk-reach-");
  testkit::spit(dir / "script.txt",
                "UIOATI 7 [32 32 45 49 50 51 120]\nUIOATI 3 \"123\"\nADDFNT 5 0 0 6 0 11 32 126\n"
                "ADDFNT [6 0 0 6 0 11 32 126]\n");
  const testkit::Outcome r = testkit::run_program({kVokdev, "gk", "run", dir / "script.txt"}, dir);
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(calls(r.out),
            (std::vector<std::string>{"UIOATI -123 7", "error 31221", "UIOATI 123 4", "ADDFNT", "ADDFNT"}));
  testkit::spit(dir / "bad.txt", "UIOATI 4 [49 50]\n");
  const testkit::Outcome b = testkit::run_program({kVokdev, "gk", "run", dir / "bad.txt"}, dir);
  EXPECT_EQ(b.code, 1);
  EXPECT_NE(b.err.find("fewer codes than N"), std::string::npos) << b.err;
}

// The ring clean-up on the lists a polygon arrives in: a square with a
// square hole linked back to the first point gives the outer ring first
// and clockwise, the hole counter-clockwise; a triangle keeps or drops its
// closing point; a ring given twice is two rings (the second, not the
// outer one, turned counter-clockwise); a list that never
// returns gives none; a repeated point is removed, or without the removal
// is a loop of one point and dropped; of boxes 10 x 2 and 5 x 5 the
// strictly taller second becomes the outer ring.
TEST(GkRunReach, RingCleanUpCutsOrdersAndOrientsRings) {
  struct Case {
    std::string line, want;
  } cases[] = {
      {"ringclean_int [0 0 0 10 10 10 10 0 0 0 2 2 8 2 8 8 2 8 2 2 0 0] 1 1 1 1",
       "ringclean_int 2 [5 5] [0 0 10 10 0 2 8 8 2 2] [0 10 10 0 0 2 2 8 8 2]"},
      {"ringclean_int [0 0 0 4 4 0 0 0] 1 1 1 1", "ringclean_int 1 [4] [0 0 4 0] [0 4 0 0]"},
      {"ringclean_int [0 0 0 4 4 0 0 0] 1 0 1 1", "ringclean_int 1 [3] [0 0 4] [0 4 0]"},
      {"ringclean_int [0 0 0 4 4 0 0 0 0 4 4 0 0 0] 1 1 1 1",
       "ringclean_int 2 [4 4] [0 0 4 0 0 4 0 0] [0 4 0 0 0 0 4 0]"},
      {"ringclean_int [0 0 1 0 2 0] 1 1 1 1", "ringclean_int 0 [] [] []"},
      {"ringclean_int [0 0 0 4 0 4 4 0 0 0] 1 1 1 1", "ringclean_int 1 [4] [0 0 4 0] [0 4 0 0]"},
      {"ringclean_int [0 0 0 4 0 4 4 0 0 0] 0 1 1 1", "ringclean_int 1 [4] [0 0 4 0] [0 4 0 0]"},
      {"ringclean_real [0 0 0 2 10 2 10 0 0 0 20 0 20 5 25 5 25 0 20 0] 1 1 1 1",
       "ringclean_real 2 [5 5] [20 20 25 25 20 0 10 10 0 0] [0 5 5 0 0 0 0 2 2 0]"},
  };
  testkit::TempDir dir("gk-reach-");
  std::string script;
  std::vector<std::string> want;
  for (const Case& c : cases) script += c.line + "\n", want.push_back(c.want);
  testkit::spit(dir / "script.txt", script);
  const testkit::Outcome r = testkit::run_program({kVokdev, "gk", "run", dir / "script.txt"}, dir);
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(calls(r.out), want);
}

// The polygon interfaces' answers: the dicer's statuses, a square clipped
// to a box, the point test on a ring's edge and outside it, the box
// enlarged by 0.0012781 of each side, one trapezoid of a square; and rings
// or counts that do not match their points are refused, not read beyond.
TEST(GkRunReach, PolygonInterfacesAnswer) {
  testkit::TempDir dir("gk-reach-");
  testkit::spit(dir / "script.txt",
                "polydice_begin\npolydice_addpt 0 0\npolydice_close\n"
                "rectclip_polygon [0 0 10 0 10 10 0 10 0 0] [2 2 5 5] 0\n"
                "rectclip_point_inside [0 0 10 0 10 10 0 10 0 0] [0 5] 10 5\n"
                "rectclip_point_inside [0 0 10 0 10 10 0 10 0 0] [0 5] 15 5\n"
                "rectclip_copy_bounds [0 0 10 0 10 10]\n"
                "trapezoids_from_rings 1 [4] [0 10 10 0] [0 0 10 10]\n");
  const testkit::Outcome r = testkit::run_program({kVokdev, "gk", "run", dir / "script.txt"}, dir);
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(calls(r.out),
            (std::vector<std::string>{
                "polydice_begin 0", "polydice_addpt 0", "polydice_close 0", "rectclip_polygon 5 [2 2 2 5 5 5 5 2 2 2]",
                "rectclip_point_inside 1", "rectclip_point_inside 0",
                "rectclip_copy_bounds 3 [0 0 10 0 10 10] [-0.012781 -0.012781 10.012781 10.012781]",
                "trapezoids_from_rings 0 1 [0 10 10 0] [0 0 10 10]"}));
  for (const char* bad : {"trapezoids_from_rings 2 [4] [0 10 10 0] [0 0 10 10]\n",
                          "trapezoids_from_deltas 1 [9] [0 10 0 -10] [0 0 10 0]\n",
                          "rectclip_rings [0 0 10 0] [0 9] [2 2 5 5]\n", "picture_data 3 [1 2]\n"}) {
    testkit::spit(dir / "bad.txt", bad);
    const testkit::Outcome b = testkit::run_program({kVokdev, "gk", "run", dir / "bad.txt"}, dir);
    EXPECT_EQ(b.code, 1) << bad;
    EXPECT_EQ(b.err.find("unknown routine"), std::string::npos) << b.err;
  }
}

TEST(GkRunReach, CapdumpDumpsLikeCaptureDump) {
  testkit::TempDir dir("gk-reach-");
  testkit::spit(dir / "draw.txt", "MOVE 1 1\nDRAW 2 2\n");
  ASSERT_EQ(testkit::run_program({kVokdev, "gk", "run", "--capture", dir / "pic", dir / "draw.txt"}, dir).code, 0);
  const testkit::Outcome a = testkit::run_program({kVokdev, "gk", "capdump", dir / "pic.GRA"}, dir);
  const testkit::Outcome b = testkit::run_program({kVokdev, "capture", "dump", dir / "pic.GRA"}, dir);
  ASSERT_EQ(a.code, 0) << a.err;
  EXPECT_NE(a.out.find("op 0 0 0"), std::string::npos) << a.out;
  EXPECT_EQ(a.out, b.out);
}
