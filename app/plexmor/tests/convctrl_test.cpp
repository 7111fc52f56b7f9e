// The conversion control record: block lookup, the NOCAT query, the small
// code conversions and the dump layout.
#include "plexmor/convctrl.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using plx::ccf_feature_class;
using plx::ccf_statement;
using plx::ConvCtrl;

// Sets the five fields that lookup and dump tell blocks apart by; table, description, source
// table, joins and statements keep their defaults until a test fills them in. A subclass of
// std::nullopt means the block has none. The flags come in as int and are narrowed to the record's
// 16-bit fields.
ccf_feature_class block(int type, std::string name, std::optional<std::string> sub, int valid = 1, int ignore = 0) {
  ccf_feature_class b;
  b.type = type;
  b.name = std::move(name);
  b.subclass = std::move(sub);
  b.valid = static_cast<std::int16_t>(valid);
  b.ignore = static_cast<std::int16_t>(ignore);
  return b;
}

// Text, code and valid flag are taken independently and nothing is parsed, so a statement can pair
// a known code with valid 0, or an unknown word with code -1.
ccf_statement stmt(std::string text, int code, int valid, std::vector<std::string> args = {}) {
  ccf_statement s;
  s.text = std::move(text);
  s.code = code;
  s.valid = static_cast<std::int16_t>(valid);
  s.args = std::move(args);
  return s;
}

// Export blocks: two routes (subclasses bus, TRAM), an annotation without
// and one with a subclass, a section, two arc blocks; import: two LINE
// blocks and one AREA.
ConvCtrl sample() {
  ConvCtrl cc;
  cc.has_export = 1;
  // The two arc blocks differ in their ignore flag alone, 0 and then 1, so the order of this list
  // decides what feacls_ignored answers for type 2.
  cc.export_classes = {block(8, "route.bus", "bus"),       block(8, "route.TRAM", "TRAM"),
                       block(6, "anno", std::nullopt),     block(6, "anno.names", "names"),
                       block(7, "section.bus", "bus"),     block(2, "arc", std::nullopt),
                       block(2, "arc", std::nullopt, 1, 1)};
  cc.has_import = 1;
  // The second LINE block has valid 0 and is still expected among the blocks found: get_feacls
  // does not filter on the valid flag, so a caller that cares has to look at it.
  cc.import_classes = {block(2201, "LINE", std::nullopt), block(2202, "AREA", std::nullopt, 1, 1),
                       block(2201, "LINE", std::nullopt, 0)};
  return cc;
}

// Direction 0 searches the export blocks and 1 the import blocks. On the export side the subclass
// matters for types 6, 7 and 8: with "" a route or section finds nothing, while an annotation
// finds the block that has no subclass.
TEST(GetFeacls, FindsBlocksByDirectionTypeAndSubclass) {
  const ConvCtrl cc = sample();
  struct Case {
    int direction, type;
    const char* subclass;
    std::vector<std::string> names;  // in file order
  };
  const Case cases[] = {
      {0, 8, "", {}},                // a route needs its subclass
      {0, 8, "BUS", {"route.bus"}},  // compared without regard to case
      {0, 8, "tram", {"route.TRAM"}},
      {0, 8, "ferry", {}},
      {0, 6, "", {"anno"}},  // only the annotation without a subclass
      {0, 6, "Names", {"anno.names"}},
      {0, 7, "", {}},
      {0, 7, "bus", {"section.bus"}},
      {0, 2, "", {"arc", "arc"}},  // other types ignore the subclass
      {0, 2, "whatever", {"arc", "arc"}},
      {1, 2201, "", {"LINE", "LINE"}},     // every import block of the type
      {1, 2201, "sub", {"LINE", "LINE"}},  // the import side never filters
      {1, 2204, "", {}},
      {2, 2201, "", {}},  // no such direction
      {0, -99, "", {}},
  };
  for (const Case& c : cases) {
    // Starts at -1 so that a lookup which finds nothing must still store 0; a count left untouched
    // would fail the comparison below.
    int count = -1;
    const auto found = plx::get_feacls(c.direction, c.type, c.subclass, &cc, count);
    std::vector<std::string> names;
    // Names are gathered in the order returned, so the comparison checks the order of the blocks
    // as well as which ones were found.
    for (const auto* b : found) names.push_back(b->name);
    EXPECT_EQ(names, c.names) << c.direction << " " << c.type << " " << c.subclass;
    EXPECT_EQ(count, static_cast<int>(c.names.size()));
  }
  int count = -1;
  // A null record counts as one without blocks: the result is empty and the count is set to 0.
  EXPECT_TRUE(plx::get_feacls(1, 2201, "", nullptr, count).empty());
  EXPECT_EQ(count, 0);
  // The answer is the ignore flag of the block found: the AREA block of the sample carries 1.
  // Where no block has the type, as with export type 3 below, the answer is 0.
  EXPECT_EQ(plx::feacls_ignored(1, 2202, "", &cc), 1);
  EXPECT_EQ(plx::feacls_ignored(0, 2, "", &cc), 0);  // the first arc block decides
  EXPECT_EQ(plx::feacls_ignored(0, 3, "", &cc), 0);
}

// The record is built up step by step, and the answer stays 1 through a null record, a NOCAT among
// the import statements and an export section holding just a SET. It turns to 0 once NOCAT joins
// the export statements, though it is not the first of them.
TEST(WantCat, OnlyANocatStatementOfTheExportSectionSuppressesTheCat) {
  EXPECT_EQ(plx::want_cat(nullptr), 1);
  ConvCtrl cc;
  cc.import_statements = {stmt("NOCAT", plx::kNoCat, 1)};
  cc.has_import = 1;
  EXPECT_EQ(plx::want_cat(&cc), 1);
  cc.has_export = 1;
  cc.export_statements = {stmt("SET", plx::kSet, 1)};
  EXPECT_EQ(plx::want_cat(&cc), 1);
  cc.export_statements.push_back(stmt("NOCAT", plx::kNoCat, 0));  // its valid flag is not looked at
  EXPECT_EQ(plx::want_cat(&cc), 0);
}

TEST(FeatureTypeCodes, ConvertBetweenWordsCodesAndPrimitiveClasses) {
  // -99 passes through unchanged, while other codes without a primitive class, such as 2206 and 0,
  // give -1. Class 0 is a real result, for 2208, so a caller cannot test for failure by comparing
  // with zero.
  const std::pair<int, int> prim[] = {{2201, 2}, {2202, 3},  {2203, 6},  {2204, 1}, {2205, 4},
                                      {2208, 0}, {-99, -99}, {2206, -1}, {0, -1}};
  for (const auto& [type, cls] : prim) EXPECT_EQ(plx::vpf_type_to_primclass(type), cls) << type;
  struct Word {
    const char* text;
    int code;
    const char* subclass;
  };
  // The word before the first dot is matched without regard to case and gives the code; all that
  // follows that dot is the subclass, so "arc.a.b" splits into 2201 and "a.b". An unknown word
  // gives -2 but is split all the same: "route.bus" still yields "bus".
  const Word words[] = {{"epoint", 2204, ""},
                        {"POINT.wells", 2204, "wells"},
                        {"CPoint", 2205, ""},
                        {"node", 2205, ""},
                        {"LINE", 2201, ""},
                        {"arc.a.b", 2201, "a.b"},
                        {"area", 2202, ""},
                        {"POLY", 2202, ""},
                        {"polygon", 2202, ""},
                        {"TEXT", 2203, ""},
                        {"anno.names", 2203, "names"},
                        {"ANNOTATION", 2203, ""},
                        {"complex", 2208, ""},
                        {"route.bus", -2, "bus"},
                        {"", -2, ""}};
  for (const Word& w : words) {
    int code = 0;
    // Preset to a value that no case expects, so that a name without a dot must clear the subclass
    // rather than leave it alone.
    std::string sub = "x";
    // The return value is 0 even for unknown words; the failure shows in the code, as -2.
    EXPECT_EQ(plx::vpf_feature_type_code(w.text, code, sub), 0);
    EXPECT_EQ(code, w.code) << w.text;
    EXPECT_EQ(sub, w.subclass) << w.text;
  }
}

TEST(Dump, LaysOutSectionsBlocksJoinsAndStatements) {
  ConvCtrl cc;
  cc.file_name = "a.ccf";
  cc.directory = "/d/";
  cc.has_export = 1;
  // These five statements take the different paths of the dump: with arguments, without, a known
  // code that has no word in the dump, an unknown word, and an empty text, which is shown under
  // "stmt_dump:" instead.
  cc.export_statements = {stmt("ITEMBECOMES", plx::kItemBecomes, 1, {"NAME", "NAM", "T"}),
                          stmt("NOCAT", plx::kNoCat, 1), stmt("TIN", plx::kTin, 1, {"DEM"}), stmt("FOO", -1, 0),
                          stmt("", -1, 0)};
  ccf_feature_class area = block(3, "poly", std::nullopt);
  area.table = "area.aft";
  area.description = "Areas";
  area.source_table = "#";
  // With valid 0 the line keeps its word and arguments and gains a "*" in front, so the mark and
  // the "invalid statement" text are separate things.
  area.statements = {stmt("IGNORE", plx::kIgnore, 0, {"AREA", "PERIMETER"})};
  plx::ccf_join_block j;
  j.join_table = "roads.ljt";
  j.mero_table = "ROADS.JT";
  j.valid = 1;
  j.statements = {stmt("ADDCOLUMN", plx::kAddColumn, 1, {"X", "I", "1"})};
  area.joins = {j};
  ccf_feature_class route = block(8, "route.bus", "bus");
  route.table = "bus.lft";
  // With this flag set the dump prints ONE where the source table would stand, so the name
  // assigned next must not appear in the expected text.
  route.one = 1;
  route.source_table = "ignored";
  // The annotation is both invalid and ignored, which shows in two places: "*" before FeatureClass
  // and IGNORE after the name.
  cc.export_classes = {area, route, block(6, "anno", std::nullopt, 0, 1)};
  cc.primitive_classes.resize(1);  // not dumped
  cc.has_import = 1;
  cc.import_statements = {stmt("COLUMNBECOMES", plx::kColumnBecomes, 1, {"H", "ELEV", "#"})};
  cc.import_classes = {block(2202, "AREA", std::nullopt, 1, 1)};
  // The comparison is exact, including the blanks at line ends and the two before "[ Type". Each
  // line begins with its newline, so the text opens with one and a further newline closes it.
  const std::string expected =
      "\n ---------------- Dump ConvCtrl Structure -----------------------"
      "\n CCF file name: <a.ccf> "
      "\n CCF path name: </d/> "
      "\n Export: "
      "\n    Global Block:    5 statements "
      "\n       ItemBecomes NAME NAM T "
      "\n       NoCAT "
      // A valid statement without a word of its own shows as invalid,
      // with the valid mark.
      "\n       TIN  ** invalid statement ** "
      "\n      *FOO  ** invalid statement ** "
      "\n      *stmt_dump: ** invalid statement **"
      "\n    FeatureClass poly area.aft <Areas> #  [ Type 3 ]"
      "\n      *Ignore AREA PERIMETER "
      "\n       Join Block roads.ljt ROADS.JT"
      "\n          AddColumn X I 1 "
      "\n    FeatureClass route.bus bus.lft ONE  [ Type 8  SubCls=bus ]"
      "\n   *FeatureClass anno IGNORE  [ Type 6 ]"
      "\n Import: "
      "\n    Global Block:    1 statements "
      "\n       ColumnBecomes H ELEV # "
      "\n    FeatureClass AREA IGNORE  [ Type 2202 ]"
      "\n End"
      "\n ----------------------------------------------------------------\n";
  EXPECT_EQ(plx::convctrl_dump_text(&cc), expected);
  EXPECT_EQ(plx::convctrl_dump_text(nullptr), "");
  // A copy goes to the heap because free_convctrl takes the owning pointer by reference and leaves
  // it null, which lets the second call below run on the same variable.
  plx::ConvCtrlPtr owned = std::make_unique<ConvCtrl>(cc);
  EXPECT_EQ(plx::free_convctrl(owned), 0);
  EXPECT_EQ(owned, nullptr);
  EXPECT_EQ(plx::free_convctrl(owned), 0);  // a null record is accepted
}

}  // namespace
