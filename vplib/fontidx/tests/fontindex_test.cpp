/*
 * Checks the font index: reading its file, looking up fonts, names and variables, and building and
 * choosing font sets. The index and the current set belong to the process, so each test first
 * reads a new index or clears the old one, and its later calls work on that. Bad lines don't stop
 * a reading; they come out as messages, which a MessageCapture collects. The last test makes the
 * same additions by direct calls, where each refusal has its own status.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testkit/files.hpp"
#include "testkit/temp_dir.hpp"
#include "vmbase/msg.hpp"
#include "vplib/fontidx/fontidx.hpp"

namespace {

using vm::base::testing::MessageCapture;

// Keeps just the texts, in the order of the messages, so a whole run can be compared with one
// list.
std::vector<std::string> texts(const MessageCapture& cap) {
  std::vector<std::string> out;
  for (const auto& m : cap.messages()) out.push_back(m.text);
  return out;
}

// Writes the text as an index file and returns the status of reading it, which is 0 even when
// single lines were refused.
int read_index(const testkit::TempDir& dir, const std::string& text) {
  testkit::spit(dir / "fontindex", text);
  return vp::fontidx_read(dir / "fontindex");
}

TEST(FontIndex, FontsNamesVariablesAndLookups) {
  testkit::TempDir dir;
  MessageCapture cap;
  // The index names this variable both as $NAME and as ${NAME}, so it must be set before the
  // reading.
  setenv("FONTIDX_TEST_DIR", "/opt/fonts", 1);
  ASSERT_EQ(read_index(dir,
                       "/* fonts */\n"
                       "POSTSCRIPT 41 \"$FONTIDX_TEST_DIR/Sans Regular.t1\" ignored\n"
                       "postscript SansRegular\n"
                       "NAME = Sans Regular  /* its label */\n"
                       "ps-name\t=\tSans-Regular\n"
                       "TRUETYPE 'Deja Vu' ${FONTIDX_TEST_DIR}/dv.ttf\n"
                       "TRUETYPE 42\n"
                       "INTELLIFONT univers lib.fnt 5001\n"
                       "DAZ 43 daz.fnt\n"
                       "single\n"),
            0);
  // The line with the single word is passed over without a message, as is the comment line.
  EXPECT_TRUE(cap.messages().empty()) << cap.text();
  int kind = -1, number = -1;
  std::string file;
  // A name in lower case with blanks finds the font defined in capitals.
  ASSERT_EQ(vp::fontidx_find_font("sans regular", kind, file, number), 0);
  EXPECT_EQ(kind, vp::kPostscript);
  EXPECT_EQ(file, "/opt/fonts/Sans Regular.t1");
  EXPECT_EQ(number, 41);
  ASSERT_EQ(vp::fontidx_find_font("deja vu", kind, file, number), 0);
  EXPECT_EQ(file, "/opt/fonts/dv.ttf");
  EXPECT_EQ(number, 42);  // its alias is a number
  ASSERT_EQ(vp::fontidx_find_font("UNIVERS", kind, file, number), 0);
  EXPECT_EQ(kind, vp::kIntellifont);
  // For an INTELLIFONT font the number is the typeface from the end of its line, not a name made
  // of digits.
  EXPECT_EQ(number, 5001);
  EXPECT_EQ(vp::fontidx_find_font("nothing", kind, file, number), 1);

  std::string value;
  // The file writes the second key as ps-name and it is found as PS-NAME, so keys are stored in
  // capitals. Here the key must match exactly; fontidx_font_variable_at below also takes lower
  // case.
  EXPECT_EQ(vp::fontidx_get_variable("41", "NAME", value), 0);
  EXPECT_EQ(value, "Sans Regular");
  EXPECT_EQ(vp::fontidx_get_variable("41", "PS-NAME", value), 0);
  EXPECT_EQ(value, "Sans-Regular");
  EXPECT_EQ(vp::fontidx_get_variable("41", "name", value), 2);  // keys exactly
  // Status 1 means no such font, 2 a font without that variable.
  EXPECT_EQ(vp::fontidx_get_variable("99", "NAME", value), 1);

  // The list runs newest first; a font's newest name comes first.
  std::string name;
  ASSERT_EQ(vp::fontidx_font_at(0, name, kind, file, number), 0);
  EXPECT_EQ(name, "43");
  EXPECT_EQ(kind, vp::kDaz);
  // The places are 0 for DAZ 43, 1 for univers, 2 for Deja Vu and 3 for the first font of the
  // file. Its name 41 was given first, so SANSREGULAR is shown.
  ASSERT_EQ(vp::fontidx_font_at(3, name, kind, file, number), 0);
  EXPECT_EQ(name, "SANSREGULAR");
  EXPECT_EQ(vp::fontidx_font_at(4, name, kind, file, number), 1);
  EXPECT_EQ(vp::fontidx_font_variable_at(3, "ps-name", value), 0);
  EXPECT_EQ(value, "Sans-Regular");
  EXPECT_EQ(vp::fontidx_font_variable_at(3, "PS-NAM", value), 2);

  EXPECT_EQ(vp::fontidx_name_defined("SANSREGULAR"), 0);
  EXPECT_EQ(vp::fontidx_name_defined("sans regular"), 1);  // taken as given

  // The by-reference entries, by font number.
  char text[40];
  int status = -1;
  vp::FIXNAM(41, text, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(vm::FStr(text).str(), "/opt/fonts/Sans Regular.t1");
  vp::FIXLBL(41, text, status);
  EXPECT_EQ(vm::FStr(text).str(), "Sans Regular");
  vp::FIXPSN(41, text, status);
  EXPECT_EQ(vm::FStr(text).str(), "Sans-Regular");
  // Font 42 exists but has no PS-NAME, hence 2 rather than 1. The text is blanked on failure, so
  // nothing of the name before it remains.
  vp::FIXPSN(42, text, status);
  EXPECT_EQ(status, 2);
  EXPECT_EQ(vm::FStr(text).str(), "");
  vp::FIXNAM(77, text, status);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(vm::FStr(text).view(), std::string(40, ' '));
  // Trailing blanks don't count, as a fixed-length argument would carry them.
  vp::FIXNUM("univers  ", number, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(number, 5001);
}

TEST(FontIndex, LinesInErrorAreReportedWithTheirNumberAndSkipped) {
  testkit::TempDir dir;
  MessageCapture cap;
  // The lengths are ones that must be refused: 64 characters for a name or a key, 128 for a value.
  const std::string long_name(64, 'N');
  const std::string long_key(64, 'K');
  const std::string long_value(128, 'v');
  ASSERT_EQ(read_index(dir,
                       "NAME = before any font\n"       // 1
                       "POSTSCRIPT 41 a.t1\n"           // 2
                       "BOGUS 50 b.t1\n"                // 3
                       "INTELLIFONT 51 lib.fnt\n"       // 4
                       "INTELLIFONT 52 lib.fnt five\n"  // 5
                       "TRUETYPE 41 c.ttf\n"            // 6
                       "TRUETYPE SECOND\n"              // 7
                       "KEY =   \n"                     // 8
                       "TRUETYPE " +
                           long_name + " d.ttf\n" +                     // 9
                           long_key + " = x\n" +                        // 10
                           "LABEL = " + long_value + "\n" +             // 11
                           "DAZ 60 daz.fnt\n"                           // 12
                           "TRUETYPE 61 e.ttf\n"                        // 13
                           "FONTSET ALONE\n"                            // 14
                           "FONTSET S1 41 60 61\n"                      // 15
                           "FONTSET S1 41\n"                            // 16
                           "FONTSET S2 99 61\n"                         // 17
                           "FONTSET S3 41 41 41 41 41 41 41 41 61\n"),  // 18
            0);
  const std::vector<std::string> expected{
      "FONTINDEX: INVALID VARIABLE DECLARATION",
      "      1 : NAME = before any font",
      "FONTINDEX: INVALID FONT TYPE",
      "      3 : BOGUS 50 b.t1",
      "FONTINDEX: INVALID FONT DEFINITION",
      "      4 : INTELLIFONT 51 lib.fnt",
      "FONTINDEX: INVALID FONT DEFINITION",
      "      5 : INTELLIFONT 52 lib.fnt five",
      "FONTINDEX: INVALID FONT DEFINITION",
      "      6 : TRUETYPE 41 c.ttf",
      "FONTINDEX: INVALID FONT DEFINITION",
      "      7 : TRUETYPE SECOND",
      "FONTINDEX: INVALID VARIABLE DECLARATION",
      "      8 : KEY =",
      "FONTINDEX: INVALID FONT DEFINITION",
      "      9 : TRUETYPE " + long_name + " d.ttf",
      "FONTINDEX: INVALID VARIABLE DECLARATION",
      "     10 : " + long_key + " = x",
      "FONTINDEX: INVALID VARIABLE DECLARATION",
      "     11 : LABEL = " + long_value,
      "FONTINDEX: INVALID FONT SET DEFINITION",
      "     14 : FONTSET ALONE",
      "FONTINDEX: INVALID FONT SET DEFINITION",
      "     15 : FONTSET S1 41 60 61",
      "FONTINDEX: INVALID FONT SET DEFINITION",
      "     16 : FONTSET S1 41",
      "FONTINDEX: INVALID FONT SET DEFINITION",
      "     17 : FONTSET S2 99 61",
      "FONTINDEX: INVALID FONT SET DEFINITION",
      "     18 : FONTSET S3 41 41 41 41 41 41 41 41 61",
  };
  EXPECT_EQ(texts(cap), expected);
  // The good lines stay: three fonts, and the sets with the members that
  // could be had (the DAZ font is left out of S1, the unknown one out of S2,
  // the ninth member out of S3).
  EXPECT_EQ(vp::fontidx_font_count(), 3u);
  const auto sets = vp::fontidx_fontsets();
  ASSERT_EQ(sets.size(), 3u);
  EXPECT_EQ(sets[2].names, std::vector<std::string>{"S1"});
  EXPECT_EQ(sets[2].members, (std::vector<std::string>{"41", "61"}));
  EXPECT_EQ(sets[1].members, std::vector<std::string>{"61"});
  EXPECT_EQ(sets[0].members.size(), 8u);
  EXPECT_EQ(vp::fontidx_read(dir / "missing"), 2);
}

// FONTSET with one word gives the set before it a second name, so MIXED and OTHER are the same
// set.
TEST(FontIndex, FontSetsAndTheCurrentSet) {
  testkit::TempDir dir;
  MessageCapture cap;
  ASSERT_EQ(read_index(dir,
                       "POSTSCRIPT 41 a.t1\nTRUETYPE 42 b.ttf\nPOSTSCRIPT 43 c.t1\nDAZ 44 d.fnt\n"
                       "FONTSET MIXED 41 42 43\nFONTSET OTHER\n"),
            0);
  EXPECT_TRUE(cap.messages().empty()) << cap.text();
  int kind = 0, number = 0;
  std::string file;
  EXPECT_EQ(vp::fontidx_fontset_member(1, kind, file, number), 2);  // no current set yet
  const std::vector<std::string> by_set{"other"};
  // A single word may name a set, in lower case too; several words are taken as fonts that make up
  // a set of their own.
  ASSERT_EQ(vp::fontidx_select_fontset(1, by_set), 0);
  ASSERT_EQ(vp::fontidx_fontset_member(2, kind, file, number), 0);
  EXPECT_EQ(file, "b.ttf");
  // A member beyond the set's count gives its first member.
  ASSERT_EQ(vp::fontidx_fontset_member(5, kind, file, number), 0);
  EXPECT_EQ(file, "a.t1");
  // A set holds at most eight members, so 9 is refused, while 5 is a valid number that this set of
  // three doesn't fill.
  EXPECT_EQ(vp::fontidx_fontset_member(9, kind, file, number), 1);
  EXPECT_EQ(vp::fontidx_name_defined("MIXED"), 0);

  const std::vector<std::string> unknown{"43", "45"}, daz{"44"}, fonts{"43", "41"};
  // One unknown font is enough to refuse the list, although 43 exists. The statuses that follow
  // are 3 for a DAZ font and 1 for an empty choice.
  EXPECT_EQ(vp::fontidx_select_fontset(2, unknown), 2);
  EXPECT_EQ(vp::fontidx_select_fontset(1, daz), 3);
  EXPECT_EQ(vp::fontidx_select_fontset(0, fonts), 1);
  // A failure left the set as it was.
  ASSERT_EQ(vp::fontidx_fontset_member(3, kind, file, number), 0);
  EXPECT_EQ(file, "c.t1");
  ASSERT_EQ(vp::fontidx_select_fontset(2, fonts), 0);
  ASSERT_EQ(vp::fontidx_fontset_member(1, kind, file, number), 0);
  // Members follow the order of the list given, not that of the index.
  EXPECT_EQ(file, "c.t1");

  // The code set's code for a value follows the kind of its member's font.
  vp::codeset_clear();
  const std::uint8_t a = 'A', b = 'B';
  ASSERT_EQ(vp::codeset_add({&a, 1}, 1, 21, 65, 1), 0);
  ASSERT_EQ(vp::codeset_add({&b, 1}, 2, 22, 66, 1), 0);
  // This must come before the codes are asked for. In the set chosen last, 43 and 41, both members
  // are POSTSCRIPT, so B with its member 2 would give 22 instead of 66.
  ASSERT_EQ(vp::fontidx_select_fontset(1, by_set), 0);
  EXPECT_EQ(vp::codeset_font_code('A'), 21);  // POSTSCRIPT member: code 1
  EXPECT_EQ(vp::codeset_font_code('B'), 66);  // TRUETYPE member: code 2
  // A value without an entry has code 0 and falls back to member 1.
  EXPECT_EQ(vp::codeset_font_code('C'), 0);
  EXPECT_EQ(vp::codeset_member('B'), 2);
  EXPECT_EQ(vp::codeset_member('C'), 1);
}

// The clearing comes first because the statuses depend on an empty index: a variable or a second
// name needs a font before it.
TEST(FontIndex, AddingFontsVariablesAndSetsDirectly) {
  vp::fontidx_clear();
  const std::string f = "x.t1", set = "S", font = "A", daz = "D";
  EXPECT_EQ(vp::fontidx_add_variable("K", "V"), 1);
  EXPECT_EQ(vp::fontidx_add_font(4, "A", &f, 0), 5);
  // No file means a further name for the font before it, and there is none yet. The refused calls
  // leave nothing behind, so A can still be added below.
  EXPECT_EQ(vp::fontidx_add_font(1, "A", nullptr, 0), 2);
  EXPECT_EQ(vp::fontidx_add_font(1, "A", &f, 0), 0);
  EXPECT_EQ(vp::fontidx_add_font(1, "A", &f, 0), 1);
  // Now there is a font before it, but of kind 1, and a name given with kind 2 doesn't fit it.
  EXPECT_EQ(vp::fontidx_add_font(2, "B", nullptr, 0), 3);
  EXPECT_EQ(vp::fontidx_add_font(3, "D", &f, 0), 0);
  EXPECT_EQ(vp::fontidx_add_fontset(nullptr, nullptr), 1);
  // Without a set name the font joins the newest set, and none exists yet.
  EXPECT_EQ(vp::fontidx_add_fontset(nullptr, &font), 6);
  // The refused font also keeps the set from being made: S can still be added two calls later, and
  // only then is its name taken.
  EXPECT_EQ(vp::fontidx_add_fontset(&set, &daz), 4);
  EXPECT_EQ(vp::fontidx_add_fontset(&set, &set), 3);
  EXPECT_EQ(vp::fontidx_add_fontset(&set, &font), 0);
  EXPECT_EQ(vp::fontidx_add_fontset(&set, &font), 2);
  // The set has one member already, so seven more fill its eight places and the next is refused.
  // The same font may fill several places.
  for (int i = 1; i < 8; ++i) EXPECT_EQ(vp::fontidx_add_fontset(nullptr, &font), 0);
  EXPECT_EQ(vp::fontidx_add_fontset(nullptr, &font), 7);
}

}  // namespace
