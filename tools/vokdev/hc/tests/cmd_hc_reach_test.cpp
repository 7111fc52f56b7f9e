// Every routine of the hardcopy drivers called once by its name through
// "vokdev hc run": the update-driver switch, the PostScript driver and its
// image writer, output channels and line builder, the option and layout
// files, the colour tables, the CGM driver and its element writer, the
// metafile driver, the storage-tube terminals and the plot-file colours.
// None is unknown to the tool, none is refused for its arguments, and
// every call prints its line. Then a few answers checked against known
// values, and short arrays refused rather than read beyond.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "testkit/files.hpp"
#include "testkit/programs.hpp"
#include "testkit/routine_table.hpp"
#include "testkit/run_program.hpp"
#include "testkit/temp_dir.hpp"

namespace {

using Row = testkit::RoutineRow;

// In the order of a script that can run: options first, then each driver
// between its open and its end.
const Row kRows[] = {
    // Device option and layout files.
    {"opt_clear", ""},
    {"opt_add_line", "\"SCALE 1\""},
    {"opt_read_file", "\"%D/opt.txt\""},
    {"opt_read_stdin", ""},
    {"opt_read_file", "\"%D/opt.txt\""},
    {"opt_get", "\"PEN\" 0 0 0"},
    {"opt_get_text", "\"NOTE\""},
    {"opt_get_int", "\"UCR\""},
    {"opt_get_real", "\"SCALE\""},
    {"opt_get_pen", "-1"},
    {"opt_get_pass", ""},
    {"opt_get_font_kind", "1"},
    {"opt_ask_int", ""},
    {"lay_open", "\"%D/layout.txt\""},
    {"lay_section_line", "\"*PAPER\" 0"},
    {"lay_paper", "\"A4\""},
    {"lay_screen", "300 1"},
    {"lay_close", ""},
    {"OPTSTD", ""},
    {"OPTCLR", ""},
    {"OPTFIL", "\"%D/opt.txt\""},
    {"OPTLIN", "\"UCR 1\""},
    {"OPTGET", "\"PEN\" 0 0 0"},
    {"OPTCHR", "\"NOTE\""},
    {"OPTINT", "\"UCR\""},
    {"OPTREL", "\"SCALE\""},
    {"OPTPEN", "-1"},
    {"OPTPAS", ""},
    {"OPTFNT", "1"},
    {"OPTASK", ""},
    {"LAYOPN", "\"%D/layout.txt\""},
    {"LAYLIN", "\"*PAPER\" 0"},
    {"LAYPAP", "\"A4\""},
    {"LAYSCR", "300 1"},
    {"LAYCLS", ""},
    {"OPTCLR", ""},
    // Colour tables.
    {"cal_read_file", "\"%D/cal.txt\""},
    {"cal_apply_cmyk", "10 20 30 40"},
    {"cal_curve_value", "2 [0 0 100 50] 50"},
    {"CALRDF", "\"%D/cal.txt\""},
    {"CALCMY", "10 20 30 40"},
    {"CALCRV", "2 [0 0 100 50] 50"},
    {"pen_read_table", "\"%D/pens.txt\""},
    {"pen_read_file", "\"%D/pens.txt\""},
    {"pen_define", "0 5 255 0 0"},
    {"pen_define_once", "0 5 255 0 0"},
    {"pen_send", "5"},
    {"pen_send_list", "1 [5]"},
    {"pen_map_colour", "1 [65536 0 0]"},
    {"pen_map_colour_low", "1 [65536 0 0]"},
    {"cgm_rgb_of_colour", "[65536 0 0]"},
    {"CFLCMY", "\"RED\" 100"},
    {"CFLNAM", "[65536 0 0]"},
    {"CFLSPC", "[65536 0 0]"},
    {"CFLDSC", "[65536 0 0]"},
    {"CFLNRM", "\"Deep-Blue sea\""},
    {"CFLCHK", ""},
    // The update-driver switch on a PostScript page.
    {"UPDOPN", "2 \"%D/switch.ps\""},
    {"UPDBGN", ""},
    {"UPDFLG", "0"},
    {"UPDPAG", ""},
    {"UPDFLS", ""},
    {"UPDCLR", ""},
    {"UPDCLT", "1 [65536 0 0]"},
    {"UPDGRB", ""},
    {"UPDLCL", "[65536 0 0]"},
    {"UPDLWD", "3"},
    {"UPDCAP", "1"},
    {"UPDJON", "1"},
    {"UPDDSH", "1"},
    {"UPDLIN", "2 [0 0 300 300]"},
    {"UPDGRE", ""},
    {"UPDFCL", "[65536 0 0]"},
    {"UPDPNB", "1"},
    {"UPDPLG", "3 [0 0 300 0 300 300]"},
    {"UPDFPT", "2"},
    {"UPDTLD", "3 8 2 [255 0 0 0 129 0 0 0]"},
    {"UPDSTL", "3 8 2 [65536 0 0] [65536 0 0]"},
    {"UPDTXT", "\"AB\" 2 2 0 30 30 0 0 1 [65536 0 0] 100 100"},
    {"UPDFNT", "0"},
    {"UPDMRK", "10 10 1 0 0"},
    {"UPDCLP", "0 0 600 600"},
    {"UPDHTX", "0 0 10 10"},
    {"UPDINQ", "1"},
    {"UPDIMB", "0 2 1 20 10 50 50"},
    {"UPDIMG", "0 0 0 0 2 1 [0 4294967040]"},
    {"UPDDOT", "50 50 6 [65536 0 0]"},
    {"UPDEPB", "10 10 1 0"},
    {"UPDEPD", "\"%!PS\""},
    {"UPDEPE", ""},
    {"UPDESC", "10304 \"x\""},
    {"UPDBOX", "0"},
    {"UPDNOP", ""},
    {"UPDINT", "1"},
    {"UPDCWD", "[65536 0 0]"},
    {"UPDCIN", "1"},
    {"UPDANY", ""},
    {"UPDEND", ""},
    // The PostScript driver's own entries.
    {"PSTOPN", "2 \"%D/direct.ps\""},
    {"PSTBGN", ""},
    {"PSTBOX", "0"},
    {"PSTHDR", ""},
    {"PSTWRT", "0 \"% a line\" 8"},
    {"PSTINC", "\"%D/none.eps\" 0"},
    {"PSTBPT", "10 10"},
    {"PSTGRB", ""},
    {"PSTLWD", "3"},
    {"PSTCAP", "1"},
    {"PSTJON", "1"},
    {"PSTLCL", "[65536 0 0]"},
    {"PSTLIN", "2 [0 0 300 300]"},
    {"PSTGRE", ""},
    {"PSTFCL", "[65536 0 0]"},
    {"PSTFPT", "2"},
    {"PSTPNB", "1"},
    {"PSTPLG", "3 [0 0 300 0 300 300]"},
    {"PSTRNG", "3 [0 300 300] [0 0 300]"},
    {"PSTTLD", "3 8 2 [255 0 0 0 129 0 0 0]"},
    {"PSTSTL", "3 8 2 [65536 0 0] [65536 0 0]"},
    {"PSTCLP", "0 0 600 600"},
    {"PSTCLA", ""},
    {"PSTDOT", "50 50 6 [65536 0 0]"},
    {"PSTCOL", "[65536 0 0]"},
    {"PSTCEQ", "[65536 0 0] [65536 0 0]"},
    {"PSTFNM", "0"},
    {"PSTFRS", "\"Times-Roman\""},
    {"PSTFIN", "0"},
    {"PSTFNT", "0"},
    {"PSTKRN", "\"AB\" 2 2 0 30 30 0 1"},
    {"PSTTXT", "\"AB\" 2 2 0 30 30 0 0 1 [65536 0 0] 100 100"},
    {"PSTHTX", "0 0 10 10"},
    {"PSTGLY", "2 [0 0 10 10] 2 [0 1]"},
    {"PSTBBX", "2 [0 0 10 10] 2 [0 1]"},
    {"PSTPFL", "[65535 65535] 1 2 [65536 0 0] 10 10"},
    {"psout_octal", "200"},
    {"ps_text_matrix", "0 1 2 1"},
    {"ps_matrix_mul", "[1 0 0 1 0 0] [2 0 0 2 1 1]"},
    {"PSTIMB", "0 2 1 20 10 50 50"},
    {"PSTIMG", "2 1 [0 4294967040]"},
    {"PSTEPB", "10 10 1"},
    {"PSTEPD", "2 [1094861636 1162233672]"},
    {"PSTEPE", ""},
    {"psimg_channels", "[1]"},
    {"psimg_begin", "10 10 20 10 2 1 0 0 50 0 8"},
    {"psimg_rows", "2 1 [0 4294967040]"},
    {"psimg_packbits", "[1 1 1 1 2 3]"},
    {"psimg_mask", "0 0 8 2 8 2 [255 129] 0"},
    {"psimg_tile", "4 8 2 [255 0 0 0 129 0 0 0]"},
    {"psimg_put", "0 [1 2 3]"},
    {"psimg_side_open", ""},
    {"psimg_side_begin", "10 10 20 10 2 1 0"},
    {"psimg_side_rows", "2 1 [0 4294967040]"},
    {"psimg_side_close", ""},
    {"imgres_set", "1"},
    {"imgres_value", "4"},
    {"PSTEND", ""},
    // Output channels and the line builder.
    {"psout_open", "\"%D/chan.txt\" @ch"},
    {"psout_write", "@ch \"ab\" 2"},
    {"psout_write_line", "@ch \"cd\" 2"},
    {"psout_line_chan", "@ch \"ef\" 2"},
    {"psout_tell", "@ch"},
    {"psout_seek", "@ch 0 0"},
    {"psout_line_all", "\"all\""},
    {"psout_close", "@ch"},
    {"psline_reset", ""},
    {"psline_real", "1.5 2"},
    {"psline_int", "7"},
    {"psline_token", "\"m\""},
    {"psline_get", ""},
    // The CGM driver.
    {"cgm_open", "5 \"%D/direct.cgm\""},
    {"cgm_prologue", ""},
    {"cgm_begin", ""},
    {"cgm_ensure_open", ""},
    {"cgm_colour_table", "1 [65536 0 0]"},
    {"cgm_line_colour", "[65536 0 0]"},
    {"cgm_line_width", "2"},
    {"cgm_polyline", "2 [0 0 300 300]"},
    {"cgm_panel_begin", "1"},
    {"cgm_fill_colour", "[65536 0 0]"},
    {"cgm_fill_pattern", "2"},
    {"cgm_polygon", "3 [0 0 300 0 300 300]"},
    {"cgm_load_tile", "3 8 2 [255 0 0 0 129 0 0 0]"},
    {"cgm_select_tile", "3 8 2 [65536 0 0] [65536 0 0]"},
    {"cgm_text", "\"AB\" 2 2 0 30 30 0 0 1 [65536 0 0] 100 100"},
    {"cgm_font", "1"},
    {"cgm_marker", "10 10 1"},
    {"cgm_marker_colour", "[65536 0 0]"},
    {"cgm_clip_rect", "0 0 600 600"},
    {"cgm_clip_indicator", "1"},
    {"cgm_image", "0 0 20 10 2 1 [0 4294967040]"},
    {"cgm_escape", "10304 \"x\""},
    {"cgm_end", ""},
    // The CGM element writer.
    {"CGMBeginMetafile", "\"%D/kit.cgm\" 4 0 \"\" 40000"},
    {"CGMMetafileVersion", "1"},
    {"CGMMetafileElementList", ""},
    {"CGMVdcType", "0"},
    {"CGMIntPrecision", "-32767 32767"},
    {"CGMRealPrecision", "-32768 32767 2 0"},
    {"CGMIndexPrecision", "0 255"},
    {"CGMColourPrecision", "255"},
    {"CGMColourIndexPrecision", "0 255"},
    {"CGMMaxColourIndex", "256"},
    {"CGMColorValueExtent", "0 0 0 255 255 255"},
    {"CGMBeginMetafileDef", ""},
    {"CGMVDCIntPrecision", "-32767 32767"},
    {"CGMEndMetafileDef", ""},
    {"CGMBeginPicture", "\"\""},
    {"CGMScalingMode", "1 0.0635"},
    {"CGMVDCExtent", "0 0 3400 4400"},
    {"CGMLineWidthSpecMode", "0"},
    {"CGMColourSelectionMode", "1"},
    {"CGMBeginPictureBody", ""},
    {"CGMTransparency", "1"},
    {"CGMTextPrecision", "2"},
    {"CGMLineWidth", "2"},
    {"CGMColourTable", "1 1 [255 0 0]"},
    {"CGMLineColour", "[255 0 0]"},
    {"CGMFillColour", "[255 0 0]"},
    {"CGMTextColour", "[255 0 0]"},
    {"CGMMarkerColour", "[255 0 0]"},
    {"CGMPolyline", "2 [0 10] [0 10]"},
    {"CGMPolygon", "3 [0 10 10] [0 0 10]"},
    {"CGMPolygonSet", "3 [0 10 10] [0 0 10] [1 1 3]"},
    {"CGMFillIntStyle", "1"},
    {"CGMPatternTable", "1 1 1 255 [255 0 0]"},
    {"CGMPatternIndex", "1"},
    {"CGMPatternSize", "0 8 8 0"},
    {"CGMCharOrientation", "0 1 1 0"},
    {"CGMCharHeight", "10"},
    {"CGMCharExpansionFactor", "1"},
    {"CGMCharSpacing", "0"},
    {"CGMText", "5 5 1 \"AB\""},
    {"CGMMarkerType", "1"},
    {"CGMClipIndicator", "1"},
    {"CGMLineType", "1"},
    {"CGMHatchIndex", "1"},
    {"CGMEdgeType", "1"},
    {"CGMEdgeVisbility", "1"},
    {"CGMPolymarker", "1 [5] [5]"},
    {"CGMClipRectangle", "0 0 100 100"},
    {"CGMCellArray", "0 0 10 10 10 0 1 1 255 [255 0 0]"},
    {"CGMEscape", "10304 \"x\""},
    {"CGMEndMetafile", ""},
    // The metafile driver.
    {"WMFOPN", "8 \"%D/direct.emf\""},
    {"WMFBGN", ""},
    {"WMFLCL", "[65536 0 0]"},
    {"WMFLWD", "3"},
    {"WMFCAP", "1"},
    {"WMFJON", "1"},
    {"WMFLIN", "2 [0 0 300 300]"},
    {"WMFFCL", "[65536 0 0]"},
    {"WMFSFP", "2"},
    {"WMFPLG", "3 [0 0 300 0 300 300]"},
    {"WMFLTL", "3 8 2 [255 0 0 0 129 0 0 0]"},
    {"WMFSTL", "3 8 2 [65536 0 0] [65536 0 0]"},
    {"WMFDOT", "50 50 6 [65536 0 0]"},
    {"WMFTXT", "\"AB\" 2"},
    {"WMFFNT", "1"},
    {"WMFIMG", "0 0 20 10 2 1 [0 4294967040]"},
    {"WMFEXT", "600 600"},
    {"WMFPFL", "[255 255] 1 1 [65536 0 0] 10 10"},
    // The metafile writer's own steps.
    {"wmf_make_pen", ""},
    {"wmf_make_brush", ""},
    {"wmf_make_pattern_brush", "8 2 [255 0 129 0]"},
    {"wmf_polyline", "2 [0 0 300 300]"},
    {"wmf_polygon", "3 [0 0 300 0 300 300]"},
    {"wmf_dot", "50 50 6"},
    {"wmf_image", "0 0 20 10 2 1 [0 4294967040]"},
    {"wmf_bitmap_lines", "[255 255] 1 1 255 10 10"},
    {"wmf_set_extent", "600 600"},
    {"wmf_clip", "0 600 600 0"},
    {"wmf_colorref", "[65536 0 0]"},
    {"graexi_c", "\"%D/switch.ps\""},
    {"graext_c", "\"%D/none.eps\""},
    {"graplt_c", "\"%D/none.eps\" 1 0 0"},
    {"WMFEND", ""},
    {"wmf_create", "\"%D/direct.emf\""},
    {"wmf_close", ""},
    // The storage-tube terminals, each made the kernel's device first.
    {"UIOINI", ""},
    {"NEWDEV", "4014 2"},
    {"DDBUFF", "3 [65 66 67] 0"},
    {"XY014", "10 10 0"},
    {"DO014", "1 2 [65 66] []"},
    {"DC014", "17 0 []"},
    {"DG014", "1 2 [0.5 0.5]"},
    {"DI014", "0 1"},
    {"COMMIN", "2"},
    {"DDELAY", "0.01 3"},
    {"DS014", ""},
    {"NEWDEV", "4010 1"},
    {"XY010", "10 10 0"},
    {"DO010", "1 2 [65 66] []"},
    {"DC010", "17 0 []"},
    {"DG010", "1 2 [0.5 0.5]"},
    {"DI010", "0 1"},
    {"DS010", ""},
    // The plot-file workstation colours.
    {"DEVCLI", ""},
    {"DEVCLD", "1 [65536 0 0]"},
    {"DEVCLX", "[65536 0 0]"},
    {"devcl_bytes_on", ""},
    {"devcl_bytes_off", ""},
    {"devcl_disable", ""},
};

// Leaves the lines that answer a routine call. The bytes sent to a terminal ("LINE ...") and the
// driver's error numbers come in between and would shift the comparison of answers by position; a
// test that wants the terminal's bytes has to search the raw output instead.
std::vector<std::string> lines_of(const std::string& out) { return testkit::lines_without(out, {"LINE ", "error "}); }

// Runs the script in the test's folder, each "%D" that folder.
testkit::Outcome run(const testkit::TempDir& dir, std::string script) {
  // The script is a copy, so the caller's text stays as it was. Each search resumes where the
  // folder's path was just put in, which relies on the path holding no "%D" of its own. Other uses
  // of the per cent sign, such as "%!PS" or "% a line", are left alone.
  for (std::size_t at = 0; (at = script.find("%D", at)) != std::string::npos;) script.replace(at, 2, dir.path());
  // In the folder: the image writer's side files go to the current one.
  return testkit::run_routines(dir, "hc", script);
}

}  // namespace

// The whole table becomes one script for a single run, so what a row opens or sets is still there
// for the rows after it: UPDOPN opens the page on which the UPD rows draw until UPDEND, and
// psout_open stores the channel that later rows use as @ch. A new row therefore belongs between
// the open and the end of its driver. Just the rows in the table are checked, so a routine added
// to the tool needs a row here to be covered.
TEST(HcRunReach, EveryRoutineIsCalledByItsName) {
  testkit::TempDir dir("hc-reach-");
  // Supplies the keys that the option rows ask for: NOTE as text, UCR as a whole number, SCALE as
  // a real, and a PEN and a FONT line. The rows also name cal.txt, pens.txt and none.eps, which
  // the test does not write; those calls meet an absent file, and it is enough here that they
  // print their line.
  testkit::spit(dir / "opt.txt", "NOTE hello\nUCR 1\nSCALE 1.5\nPEN 1 0 100 100 0 0 red\nFONT 1 CONTOUR\n");
  // The section and entry names match the layout rows: lay_section_line asks for "*PAPER",
  // lay_paper for "A4", and lay_screen for 300 1, the two numbers that begin the line under
  // *SCREEN. Keep the file and the rows in step when either changes.
  testkit::spit(dir / "layout.txt", "300 1 WORD 2\n*PAPER\nA4 0 0 595 842\n*SCREEN\n300 1 1 2 3 4 5 6 7 8 9 10\n");
  const std::string script = testkit::routine_script(kRows);
  const testkit::Outcome r = run(dir, script);
  // Comes before the exit code and does not stop the test, so a routine that is unknown or refused
  // for its arguments is reported by itself even when the run then fails as a whole.
  EXPECT_EQ(testkit::refusal_in(r.err), "") << r.err;
  // Stops here on failure, because a run that broke off would make the rows behind the break look
  // silent and the files of later drivers look empty.
  ASSERT_EQ(r.code, 0) << r.err;
  const std::vector<std::string> out = lines_of(r.out);
  // An empty answer means that no row went without its line; otherwise the string tells which row
  // to look at first. What the line says is not judged here, so a call that answers with an error
  // status still counts as reached.
  EXPECT_EQ(testkit::first_silent_row(kRows, out), "") << "printed no line";
  // Each driver wrote its file.
  for (const char* f : {"switch.ps", "direct.ps", "direct.cgm", "kit.cgm", "direct.emf", "chan.txt"})
    EXPECT_FALSE(testkit::slurp(dir / f).empty()) << f;
}

// Answers of the switch, the PostScript driver's colours and matrices, the
// line builder, the option table, the colour tables and the terminals,
// against known values.
TEST(HcRunReach, RoutinesAnswerAsTheDriversDo) {
  // A fresh folder makes the two graexi_c answers certain: page.ps is there because UPDEND has
  // ended the page before the question, and "none" has never been written.
  testkit::TempDir dir("hc-reach-");
  // Each group prepares its own state before it asks: opt_clear empties the option table before
  // SCALE is added, psline_reset starts the line that psline_get returns, and NEWDEV makes the
  // 4014 the device before DDBUFF. The groups can be moved as blocks, but the calls inside them
  // cannot, and the list of wanted answers has to follow the same order.
  const testkit::Outcome r =
      run(dir,
          "UPDOPN 2 \"%D/page.ps\"\nUPDBGN\nUPDPAG\nUPDFNT 0\nUPDEND\ngraexi_c \"%D/page.ps\"\ngraexi_c \"%D/none\"\n"
          "ps_text_matrix 0 10 20 1\nps_matrix_mul [1 0 0 1 5 5] [2 0 0 2 0 0]\n"
          "psout_octal 10\npsline_reset\npsline_real 1.256 2\npsline_int 7\n"
          "psline_token \"m\"\npsline_get\nopt_clear\nopt_add_line \"SCALE 2.5\"\n"
          "opt_get_real \"SCALE\"\nopt_get_int \"MISSING\"\nCFLNRM \"Deep-Blue sea_x\"\n"
          "cal_curve_value 2 [0 0 100 50] 50\npsimg_packbits [7 7 7 7 1 2]\n"
          "UIOINI\nNEWDEV 4014 2\nDDBUFF 3 [65 66 67] 1\n");
  ASSERT_EQ(r.code, 0) << r.err;
  // Some answers worked out: the matrix product applies the first matrix first, so the shift by 5
  // 5 is doubled to 10 10. Byte 10 is 012 in octal. The curve from 0,0 to 100,50 gives 25 at 50.
  // In PackBits a run of four is coded as 257 - 4 = 253 followed by the 7, and the two literals as
  // 1 (their count less one) followed by 1 2, five bytes in all. For the option calls the first
  // number is the status, 0 for SCALE and 1 for the key that was not set.
  const std::vector<std::string> want = {
      "UPDOPN 0",
      "UPDBGN [",  // checked below
      "UPDPAG 0 0 8.5 11",
      "UPDFNT 0",
      "UPDEND",
      "graexi_c 4",
      "graexi_c 0",
      "ps_text_matrix [1 0 0 1 10 20]",
      "ps_matrix_mul [2 0 0 2 10 10]",
      "psout_octal \"\\012\"",
      "psline_reset",
      "psline_real",
      "psline_int",
      "psline_token",
      "psline_get \"1.26 7 m\"",
      "opt_clear",
      "opt_add_line 0",
      "opt_get_real 0 2.5",
      "opt_get_int 1 0",
      "CFLNRM \"DEEPBLUESEAX\"",
      "cal_curve_value 25",
      "psimg_packbits 5 [253 7 1 1 2]",
      "UIOINI",
      "NEWDEV 4014",
      "DDBUFF",
  };
  const std::vector<std::string> got = lines_of(r.out);
  // Has to stop the test on a mismatch: the loop below reads got at each index of want, and got[1]
  // is used again after it. The raw output is shown because one line too many or too few shifts
  // all the answers behind it.
  ASSERT_EQ(got.size(), want.size()) << r.out << r.err;
  // rfind with position 0 can match at the start of the line and nowhere else, so this is a test
  // for a prefix. Entries may therefore stop early: "psline_real" asks for the name alone, and
  // "UPDBGN [" leaves the values to the check further down.
  for (std::size_t i = 0; i < want.size(); ++i) EXPECT_EQ(got[i].rfind(want[i], 0), 0u) << got[i] << " / " << want[i];
  // A page description of type 2 and its 17 device values: 300 units an
  // inch by default, page output, true colour.
  EXPECT_EQ(testkit::slurp(dir / "page.ps").rfind("%!PS-Adobe", 0), 0u);
  // The blank in front makes 300 a whole value rather than the tail of a longer number, and the
  // bracket ties the last 1 to the end of the array. The pattern covers the last 15 of the 17
  // values and leaves the first two open.
  EXPECT_NE(got[1].find(" 300 0 1 0 1 1 1 1 1 0 0 0 0 1400 1]"), std::string::npos) << got[1];
  // The terminal's bytes: the buffer's prefix (escape, 8: the character
  // size) and the three bytes.
  EXPECT_NE(r.out.find("LINE 27 56 65 66 67\n"), std::string::npos) << r.out;
}

// Counts larger than their arrays and texts are argument errors that name
// what is short; none reads beyond.
TEST(HcRunReach, ShortArraysAreRefused) {
  // No script here opens a driver first. The argument readers compare count and array while they
  // collect the arguments and throw before the routine is called, so the refusal does not depend
  // on a page or a device being open.
  testkit::TempDir dir("hc-reach-");
  // Each call is short by its own measure. UPDLIN with 3 vertices needs 6 coordinates and gets 4.
  // The 8 x 4 tile of UPDTLD has rows padded to 4 bytes, so it needs 4 * 4 = 16 and gets 4. UPDIMG
  // needs 2 * 2 = 4 pixels and gets 3. CGMColourTable needs three components for each of 2 colours
  // and gets 3 values. UPDTXT and psout_write state length 3 for a text of two characters.
  for (const char* bad :
       {"UPDLIN 3 [0 0 1 1]", "UPDTLD 1 8 4 [255 0 0 0]", "UPDIMG 0 0 0 0 2 2 [1 2 3]",
        "UPDTXT \"AB\" 3 2 0 1 1 0 0 1 [1 0 0] 0 0", "PSTRNG 3 [0 1 2] [0 1]", "PSTPFL [1] 2 2 [1 0 0] 0 0",
        "psout_write 1 \"ab\" 3", "PSTGLY 1 [0 0] 2 [0]", "UPDEPD 3 [1 2]", "CALCRV 3 [0 0 1 1] 5", "DDBUFF 4 [1 2] 1",
        "CGMColourTable 1 2 [1 2 3]", "CGMPolyline 3 [0 1 2] [0 1]", "WMFPFL [1 2] 1 2 [1 0 0] 0 0",
        "pen_send_list 2 [1]", "psimg_mask 0 0 8 2 8 2 [1] 0"}) {
    // One run for each call, since a refused call makes its run fail; put together in one script,
    // the first refusal could hide the others. The checks below do not stop the loop, and each
    // carries the call in its message, so one pass shows all the calls that misbehave.
    const testkit::Outcome r = run(dir, std::string(bad) + "\n");
    EXPECT_EQ(r.code, 1) << bad;
    // A misspelt routine name would be an error too, and this keeps it from passing as a refused
    // array.
    EXPECT_EQ(r.err.find("unknown routine"), std::string::npos) << bad << ": " << r.err;
    // The two words come from the shared readers: "fewer vertices than N" and "fewer ... than
    // given" for arrays, "a length beyond the text" for texts. Rewording those messages means
    // changing this check with them.
    EXPECT_TRUE(r.err.find("fewer") != std::string::npos || r.err.find("beyond") != std::string::npos)
        << bad << ": " << r.err;
  }
}
