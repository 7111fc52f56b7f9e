// The conversion control file reader: each statement parser over a table of
// good and refused lines, the block headers, the section structure, and the
// failures that stop the reading.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ccf_fixture.hpp"
#include "plexmor/ccf_reader.hpp"

namespace {

using plx::ccf_statement;
using plx::ConvCtrlPtr;
using vm::base::ProcessExit;
using Args = std::vector<std::string>;

struct Case {
  char where;  // 'E' export globals (line 2), 'F' a FEATURECLASS block (line 3), 'I' import globals (line 2)
  const char* line;
  int code;
  int valid;
  Args args;
  const char* message;  // a report the line must give; "" for none expected
};

class Statements : public plx::testing::CcfTest {
 protected:
  const ccf_statement* parse(const Case& c, ConvCtrlPtr& cc) {
    std::string body;
    if (c.where == 'E') body = "EXPORT\n" + std::string(c.line) + "\nEND\n";
    if (c.where == 'F') body = "EXPORT\nFEATURECLASS arc a.lft\n" + std::string(c.line) + "\nEND\n";
    if (c.where == 'I') body = "IMPORT\n" + std::string(c.line) + "\nEND\n";
    int st = 1;
    cc = read(body, st);
    EXPECT_EQ(st, 0) << c.line;
    if (!cc) return nullptr;
    const auto& list = c.where == 'E'   ? cc->export_statements
                       : c.where == 'I' ? cc->import_statements
                                        : cc->export_classes.at(0).statements;
    EXPECT_EQ(list.size(), 1u) << c.line;
    return list.empty() ? nullptr : &list.front();
  }
  void run(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
      plx::ccf_byte_order() = 0;
      ConvCtrlPtr cc;
      const ccf_statement* s = parse(c, cc);
      ASSERT_NE(s, nullptr) << c.line;
      EXPECT_EQ(s->code, c.code) << c.line;
      EXPECT_EQ(s->valid, c.valid) << c.line;
      EXPECT_EQ(s->args, c.args) << c.line;
      if (*c.message) {
        EXPECT_TRUE(said(c.message)) << c.line << "\n" << messages();
      }
      // A line that draws a report is a fault of the file, which the drivers
      // refuse; a clean one is none.
      EXPECT_EQ(plx::ccf_fault_count() > 0, *c.message != '\0') << c.line << "\n" << messages();
    }
  }
};

TEST_F(Statements, ItemBecomes) {
  run({
      {'E', "ITEMBECOMES name nam", 2, 1, {"NAME", "NAM"}, ""},
      {'E',
       "ITEMBECOMES a b t * u \"Road name\" Hv.VDT T.ati N",
       2,
       1,
       {"A", "B", "T", "*", "U", "Road name", "hv.vdt", "t.ati", "n"},
       ""},
      {'E', "ITEMBECOMES a b # # # d", 2, 1, {"A", "B", "#", "#", "#", "d"}, ""},
      {'E', "ITEMBECOMES name", 2, 0, {"NAME"}, "  ItemBecomes, line 2: argument expected. "},
      {'E', "ITEMBECOMES a b Q", 2, 1, {"A", "B", "#"}, "  ItemBecomes, line 2: Invalid VPF column type."},
      {'E', "ITEMBECOMES a b N", 2, 1, {"A", "B", "#"}, "  ItemBecomes, line 2: Invalid VPF column type."},
      {'E', "ITEMBECOMES a b c many", 2, 1, {"A", "B", "C", "#"}, " ItemBecomes, line 2: Invalid argument {count}. "},
      {'E', "ITEMBECOMES a b c 2.5", 2, 1, {"A", "B", "C", "#"}, " ItemBecomes, line 2: Invalid argument {count}. "},
      {'E',
       "ITEMBECOMES a b c 3 K",
       2,
       1,
       {"A", "B", "C", "3", "#"},
       "  ItemBecomes, line 2: Invalid argument {KeyType}."},
      {'E',
       "ITEMBECOMES a b c 3 p 12",
       2,
       1,
       {"A", "B", "C", "3", "P", "12"},
       "  ItemBecomes, line 2: Invalid argument {description}."},
      {'E',
       "ITEMBECOMES a b c 1 p d v t n extra",
       2,
       1,
       {"A", "B", "C", "1", "P", "d", "v", "t", "n"},
       " ItemBecomes, line 2: Too many arguments."},
  });
}

TEST_F(Statements, AddColumn) {
  run({
      {'E', "ADDCOLUMN height F 1", 3, 1, {"HEIGHT", "F", "1"}, ""},
      {'E',
       "ADDCOLUMN height Float * n \"Height in m\" Hv.vdt ht.ati NAR",
       3,
       1,
       {"HEIGHT", "F", "*", "N", "Height in m", "hv.vdt", "ht.ati", "nar"},
       ""},
      {'E', "ADDCOLUMN height Q 1", 3, 0, {"HEIGHT", "Q", "1"}, " AddColumn, line 2: Invalid argument column type <Q>"},
      {'E', "ADDCOLUMN 12 F 1", 3, 0, {"12", "F", "1"}, " AddColumn, line 2: Invalid argument column name <12>"},
      {'E', "ADDCOLUMN h F many", 3, 0, {"H", "F", "many"}, " AddColumn, line 2: Invalid argument count <many>"},
      {'E', "ADDCOLUMN h F # Z", 3, 1, {"H", "F", "#", "#"}, " AddColumn, line 2: Invalid argument key type <Z>"},
      {'E', "ADDCOLUMN h F 1 f", 3, 1, {"H", "F", "1", "F"}, ""},
      {'E', "ADDCOLUMN h F", 3, 0, {"H", "F"}, " AddColumn, line 2: argument expected. "},
      {'E',
       "ADDCOLUMN h F 1 N d v t n x",
       3,
       1,
       {"H", "F", "1", "N", "d", "v", "t", "n"},
       " AddColumn, line 2: Too many arguments, discard extra."},
  });
}

TEST_F(Statements, ColumnBecomesAndAddItem) {
  run({
      {'I', "COLUMNBECOMES HEIGHT ELEV C 8", 102, 1, {"HEIGHT", "ELEV", "C", "8"}, ""},
      {'I', "COLUMNBECOMES HEIGHT ELEV # 8 2 0", 102, 1, {"HEIGHT", "ELEV", "#", "8", "2", "0"}, ""},
      {'I',
       "COLUMNBECOMES height elev q x",
       102,
       1,
       {"HEIGHT", "ELEV", "#", "#"},
       " ColumnBecomes, line 2: Invalid argument item width <x>"},
      {'I',
       "COLUMNBECOMES h e i 4 x",
       102,
       1,
       {"H", "E", "I", "4", "#"},
       " ColumnBecomes, line 2: Invalid argument item out width <x>"},
      {'I',
       "COLUMNBECOMES h e i 4 8 x",
       102,
       1,
       {"H", "E", "I", "4", "8", "#"},
       " ColumnBecomes, line 2: Invalid argument item num_decimal <x>"},
      {'I',
       "COLUMNBECOMES HEIGHT 1ELEV",
       102,
       0,
       {"HEIGHT", "1ELEV"},
       " ColumnBecomes, line 2: Invalid argument item name <1ELEV>"},
      {'I', "COLUMNBECOMES HEIGHT", 102, 0, {"HEIGHT"}, " ColumnBecomes, line 2: argument expected. "},
      {'I',
       "COLUMNBECOMES h e c 1 2 3 4",
       102,
       1,
       {"H", "E", "C", "1", "2", "3"},
       " ColumnBecomes, line 2: Too many arguments, discard extra."},
      {'I', "ADDITEM elev F 8", 103, 1, {"ELEV", "F", "8"}, ""},
      {'I', "ADDITEM ELEV f 8 12 3", 103, 1, {"ELEV", "F", "8", "12", "3"}, ""},
      {'I', "ADDITEM ELEV F 6", 103, 0, {"ELEV", "F", "6"}, " AddItem, line 2: Invalid argument width <6>"},
      {'I', "ADDITEM ELEV Q 8", 103, 0, {"ELEV", "Q", "8"}, " AddItem, line 2: Invalid argument item type <Q>"},
      {'I', "ADDITEM 1ELEV F 8", 103, 0, {"1ELEV", "F", "8"}, " AddItem, line 2: Invalid argument item name <1ELEV>"},
      {'I', "ADDITEM ELEV F 8 x", 103, 1, {"ELEV", "F", "8", "#"}, " AddItem, line 2: Invalid argument out_width <x>"},
      {'I',
       "ADDITEM ELEV F 8 9 x",
       103,
       1,
       {"ELEV", "F", "8", "9", "#"},
       " AddItem, line 2: Invalid argument num_decimal <x>"},
      {'I', "ADDITEM ELEV", 103, 0, {"ELEV"}, " AddItem, line 2: argument expected. "},
      {'I',
       "ADDITEM ELEV c 20 20 0 9",
       103,
       1,
       {"ELEV", "C", "20", "20", "0"},
       " AddItem, line 2: Too many arguments, discard extra."},
  });
}

TEST_F(Statements, SetAndItsForms) {
  run({
      {'E', "SET LHT DESCRIPTION \"Road net\"", 202, 1, {"LHT", "DESCRIPTION", "Road net"}, ""},
      {'E',
       "SET LHT DESCRIPTION text TILE",
       202,
       1,
       {"LHT", "DESCRIPTION", "text"},
       " SET, line 2: {vpf_level} argument only valid for DQT table."},
      {'E',
       "SET DQT COMMENTS text",
       202,
       0,
       {"DQT", "COMMENTS", "text"},
       "Error: {vpf_level} required for SET DQT command."},
      {'E', "SET dqt COMMENTS text coverage", 202, 1, {"DQT", "COMMENTS", "text", "2"}, ""},
      {'E', "SET DQT COMMENTS text Other", 202, 1, {"DQT", "COMMENTS", "text", "other"}, ""},
      {'E', "SET LHT", 202, 0, {"LHT"}, "  Set, line 2: argument expected. "},
      {'E', "SET", 202, 0, {}, " Set, line 2: argument expected. "},
      {'E', "SET DQT C V TILE X", 202, 1, {"DQT", "C", "V", "3"}, " Set, line 2: Too many arguments."},
      {'E', "SET NARRATIVE LHT LhtNar", 2301, 1, {"lht", "lhtnar"}, ""},
      {'E', "SET NARRATIVE DQT dqtnar LIBRARY", 2301, 1, {"dqt", "dqtnar", "1"}, ""},
      {'E',
       "SET NARRATIVE DQT dqtnar",
       2301,
       0,
       {"dqt", "dqtnar"},
       "Error: {vpf_level} required for SET NARRATIVE DQT command."},
      {'E', "SET NARRATIVE DQT dqtnar other", 2301, 0, {"dqt", "dqtnar"}, "SET NARRATIVE: invalid level <other>"},
      {'E', "SET NARRATIVE LHT", 2301, 0, {"lht"}, " SetNarrative, line 2: argument expected. "},
      {'E', "SET NARRATIVE LHT n TILE x", 2301, 1, {"lht", "n"}, " SetNarrative, line 2: Too many arguments."},
      {'E', "SET DESCRIPTION LHT \"My Library\"", 2302, 1, {"lht", "My Library"}, ""},
      {'E',
       "SET DESCRIPTION DQT d",
       2302,
       0,
       {"dqt", "d"},
       "Error: {vpf_level} required for SET DESCRIPTION DQT command."},
      {'E', "SET COVDESC \"Road net\"", 2303, 1, {"Road net"}, ""},
      {'E', "SET COVDESC", 2303, 0, {}, " SetCoverDesc, line 2: argument expected. "},
      {'E', "SET COVDESC a b", 2303, 1, {"a"}, " SetCoverDesc, line 2: Too many arguments."},
      {'E', "SET NULL Roads.LFT Width 12", 2304, 1, {"roads.lft", "width", "12"}, ""},
      {'E', "SET NULL t c 1.5", 2304, 1, {"t", "c", "1.500000"}, ""},
      {'E', "SET NULL t c N/A", 2304, 1, {"t", "c", "N/A"}, ""},
      {'E', "SET NULL t", 2304, 0, {"t"}, " Set NULL, line 2: argument expected. "},
      {'I', "SET LHT DESCRIPTION imported", 202, 1, {"LHT", "DESCRIPTION", "imported"}, ""},
      // A global SET sets a header table; one of any other table would be
      // dropped without a word.
      {'E',
       "SET LHTT DESCRIPTION x",
       202,
       0,
       {"LHTT", "DESCRIPTION", "x"},
       "  Set, line 2: Can not use SET command on table <LHTT>"},
      {'I',
       "SET fcs table1 x",
       202,
       0,
       {"FCS", "table1", "x"},
       "  Set, line 2: Can not use SET command on table <FCS>"},
      {'E', "SET grt DATA_TYPE x", 202, 1, {"GRT", "DATA_TYPE", "x"}, ""},
      {'F', "SET area.aft description x", 202, 1, {"AREA.AFT", "description", "x"}, ""},
  });
}

TEST_F(Statements, IgnoreCreateAndTheSmallStatements) {
  run({
      {'E', "IGNORE a b", 203, 1, {"A", "B"}, ""},
      {'E', "IGNORE", 203, 0, {}, "  Ignore, line 2: argument expected."},
      {'E',
       "IGNORE a1 a2 a3 a4 a5 a6 a7 a8 a9 a10",
       203,
       1,
       {"A1", "A2", "A3", "A4", "A5", "A6", "A7", "A8", "A9"},
       " Ignore, line 2: Too many arguments, Max. 9."},
      {'I', "IGNORE elev", 203, 1, {"ELEV"}, ""},
      {'E',
       "CREATE NARRATIVE coverage CovNar Notes.txt 72 \"Cov notes\"",
       2300,
       1,
       {"COVERAGE", "covnar", "Notes.txt", "72", "Cov notes"},
       ""},
      {'E', "CREATE NARRATIVE tile n f", 2300, 1, {"TILE", "n", "f", "80", "-"}, ""},
      {'E', "CREATE NARRATIVE TILE n f * d", 2300, 1, {"TILE", "n", "f", "*", "d"}, ""},
      {'E', "CREATE NARRATIVE TILE n f # d", 2300, 1, {"TILE", "n", "f", "80", "d"}, ""},
      {'E',
       "CREATE NARRATIVE planet n f",
       2300,
       0,
       {"PLANET", "n", "f", "80", "-"},
       " Invalid VPF level specified: planet"},
      {'E', "CREATE NARRATIVE TILE n", 2300, 0, {"TILE", "n"}, " SetNarrative, line 2: argument expected. "},
      {'E',
       "CREATE NARRATIVE TILE n f 1 d x",
       2300,
       1,
       {"TILE", "n", "f", "1", "d"},
       " SetNarrative, line 2: Too many arguments."},
      {'E', "CREATE", -1, 0, {}, "  prs_create, line 2: argument expected."},
      {'E', "CREATE TABLE x", -1, 0, {}, "Illegal CREATE argument <TABLE>"},
      {'E', "NOCAT", 206, 1, {}, ""},
      {'E', "NOCAT now", 206, 1, {}, " NoCAT, line 2: Too many arguments."},
      {'E', "SETVDT Area.AFT Landuse lu_codes", 208, 1, {"area.aft", "landuse", "LU_CODES"}, ""},
      {'E', "SETVDT area.aft", 208, 0, {"area.aft"}, " SetVDT, line 2: argument expected. "},
      {'E', "SETVDT a b c d", 208, 1, {"a", "b", "C"}, " SetVDT, line 2: Too many arguments."},
      {'E', "SETBYTEORDER least", 212, 1, {"LEAST"}, ""},
      {'E', "SETBYTEORDER middle", 212, 0, {"MIDDLE"}, "Invalid byte order specified: <middle>"},
      {'E', "SETBYTEORDER", 212, 0, {}, " SETBYTEORDER, line 2: argument expected. "},
      {'E', "SETBYTEORDER most x", 212, 1, {"MOST"}, " SETBYTEORDER, line 2: Too many arguments."},
      {'E', "TIN dem", 217, 1, {"DEM"}, ""},
      {'I', "TIN ignore", 217, 1, {"IGNORE"}, ""},
      // Only the whole word keeps the TIN out; an abbreviation of it is no
      // name either.
      {'I', "TIN IGNOR", 217, 0, {"IGNOR"}, " TIN, line 2: Invalid argument <IGNOR>, expected a TIN name or IGNORE."},
      // A word one letter off IGNORE (changed, put in or left out) is taken
      // for a damaged IGNORE, not for a name.
      {'I',
       "TIN IGNVRE",
       217,
       0,
       {"IGNVRE"},
       " TIN, line 2: Invalid argument <IGNVRE>, expected a TIN name or IGNORE."},
      {'I',
       "TIN IGNOREE",
       217,
       0,
       {"IGNOREE"},
       " TIN, line 2: Invalid argument <IGNOREE>, expected a TIN name or IGNORE."},
      {'I', "TIN IGORE", 217, 0, {"IGORE"}, " TIN, line 2: Invalid argument <IGORE>, expected a TIN name or IGNORE."},
      {'I', "TIN IGNITE", 217, 1, {"IGNITE"}, ""},
      {'E', "TIN", 217, 0, {}, " TIN, line 2: argument expected. "},
      {'E', "TIN a b", 217, 1, {"A"}, " TIN, line 2: Too many arguments."},
      {'E', "TIDX_TYPE Name long", 2416, 1, {"name", "LONG"}, ""},
      {'E',
       "TIDX_TYPE name big",
       2416,
       0,
       {"name", "BIG"},
       "Invalid thematic index type specified: <BIG>, expect LONG or SHORT"},
      {'E', "TIDX_TYPE name", 2416, 0, {"name"}, " TIdx_Type, line 2: argument expected. "},
      {'F', "SCHEMA A.AFT Id B.AFT Fid", 210, 1, {"a.aft", "id", "b.aft", "fid"}, ""},
      {'F', "SCHEMA a b c", 210, 0, {"a", "b", "c"}, " Schema, line 3: argument expected. "},
      {'F', "SCHEMA a b c d e", 210, 1, {"a", "b", "c", "d"}, " Schema, line 3: Too many arguments."},
  });
}

TEST_F(Statements, GroupByAddsItsItemBecomesOnlyWithoutAReport) {
  struct G {
    const char* line;
    std::size_t statements;
    const char* message;
  };
  for (const G g : {G{"GROUPBY route_id", 2, ""}, G{"GROUPBY", 1, "  prs_groupby, line 3: argument expected."},
                    G{"GROUPBY a b", 1, " Groupby, line 3: Too many arguments, Max. 9."}}) {
    int st = 1;
    auto cc = read("EXPORT\nFEATURECLASS route.bus bus.lft\n" + std::string(g.line) + "\n", st);
    ASSERT_TRUE(cc);
    const auto& list = cc->export_classes.at(0).statements;
    ASSERT_EQ(list.size(), g.statements) << g.line;
    EXPECT_EQ(list[0].code, 211);
    if (*g.message) {
      EXPECT_TRUE(said(g.message)) << messages();
    }
    if (g.statements == 2) {
      EXPECT_EQ(list[1].text, "ITEMBECOMES");
      EXPECT_EQ(list[1].code, 2);
      EXPECT_EQ(list[1].valid, 1);
      EXPECT_EQ(list[1].args, (Args{"ROUTE_ID", "ID", "I", "1", "P", "Row ID", "-", "-", "-"}));
    }
  }
}

class Blocks : public plx::testing::CcfTest {};

TEST_F(Blocks, ExportFeatureClassHeaders) {
  struct H {
    const char* line;
    int type, valid, ignore, one;
    std::optional<std::string> subclass, table, description, source;
    const char* message;
  };
  // clang-format off
  const H cases[] = {
      {"FEATURECLASS route.BUS bus.lft \"Bus routes\" ONE", 8, 1, 0, 1, "BUS", "bus.lft", "Bus routes", {}, ""},
      {"FEATURECLASS poly Lakes.AFT d Roads.PAT", 3, 1, 0, 0, {}, "lakes.aft", "d", "roads.pat", ""},
      {"FEATURECLASS anno anno.tft", 6, 1, 0, 0, {}, "anno.tft", {}, {}, ""},
      {"FEATURECLASS complex cx.cft", 99, 1, 0, 0, {}, "cx.cft", {}, {}, ""},
      {"FEATURECLASS arc IGNORE anything", 2, 1, 1, 0, {}, {}, {}, {}, "    Ignore feature class arc."},
      {"FEATURECLASS bogus x.lft", -1, 0, 0, 0, {}, "x.lft", {}, {}, "    Invalid feature class bogus."},
      {"FEATURECLASS arc bad/name.lft", 2, 0, 0, 0, {}, "bad/name.lft", {}, {},
       "Invalid VPF table name specified for FEATURECLASS statement <bad/name.lft>."},
      {"FEATURECLASS arc a.lft d s t", 2, 1, 0, 0, {}, "a.lft", "d", "s", " Featureclass, line 2: Too many argument."},
      // A legal name that the class's extension makes illegal.
      {"FEATURECLASS ROUTE.STREETS streets.", 8, 0, 0, 0, "STREETS", "streets.", {}, {},
       " Featureclass, line 2: Illegal VPF table name <streets..lft>, feature class not exported."},
      {"FEATURECLASS poly abcdefgh.a", 3, 0, 0, 0, {}, "abcdefgh.a", {}, {},
       " Featureclass, line 2: Illegal VPF table name <abcdefgh.a.aft>, feature class not exported."},
      {"FEATURECLASS section.S s.ljt", 7, 1, 0, 0, "S", "s.ljt", {}, {}, ""},
      {"FEATURECLASS complex cx", 99, 1, 0, 0, {}, "cx", {}, {}, ""},
      {"FEATURECLASS", 0, 0, 0, 0, {}, {}, {}, {}, "  rd_export, line 2: Argument expected feature class type."},
  };
  // clang-format on
  for (const H& h : cases) {
    int st = 1;
    auto cc = read("EXPORT\n" + std::string(h.line) + "\nEND\n", st);
    ASSERT_TRUE(cc) << h.line;
    ASSERT_EQ(cc->export_classes.size(), 1u);
    const auto& b = cc->export_classes[0];
    EXPECT_EQ(b.type, h.type) << h.line;
    EXPECT_EQ(b.valid, h.valid) << h.line;
    EXPECT_EQ(b.ignore, h.ignore) << h.line;
    EXPECT_EQ(b.one, h.one) << h.line;
    EXPECT_EQ(b.subclass, h.subclass) << h.line;
    EXPECT_EQ(b.table, h.table) << h.line;
    EXPECT_EQ(b.description, h.description) << h.line;
    EXPECT_EQ(b.source_table, h.source) << h.line;
    if (*h.message) {
      EXPECT_TRUE(said(h.message)) << h.line << "\n" << messages();
    }
  }
}

TEST_F(Blocks, PrimitiveAndImportClassHeaders) {
  struct P {
    const char* line;
    int type, valid;
    const char* message;
  };
  for (const P p : {P{"PRIMITIVECLASS EDG", 2, 1, ""}, P{"PRIMITIVECLASS end", 1, 1, ""},
                    P{"PRIMITIVECLASS EBR", 9, 1, ""}, P{"PRIMITIVECLASS txtfit", 2415, 1, ""},
                    P{"PRIMITIVECLASS FCA x", 2410, 1, " Featureclass, line 2: Too many argument."},
                    P{"PRIMITIVECLASS XYZ", 0, 0, "Illegal primitiveclass argument 1 XYZ"},
                    P{"PRIMITIVECLASS", 0, 0, "Argument expected for PRIMITIVECLASS.  Line 2"}}) {
    int st = 1;
    auto cc = read("EXPORT\n" + std::string(p.line) + "\nEND\n", st);
    ASSERT_TRUE(cc);
    ASSERT_EQ(cc->primitive_classes.size(), 1u);
    EXPECT_EQ(cc->primitive_classes[0].type, p.type) << p.line;
    EXPECT_EQ(cc->primitive_classes[0].valid, p.valid) << p.line;
    if (*p.message) {
      EXPECT_TRUE(said(p.message)) << p.line << "\n" << messages();
    }
  }
  struct I {
    const char* line;
    int type, valid, ignore;
    const char* name;
    const char* message;
  };
  for (const I i :
       {I{"FEATURECLASS line", 2201, 1, 0, "LINE", ""},
        I{"FEATURECLASS area ignore", 2202, 1, 1, "AREA", "    Feature class AREA Ignore "},
        I{"FEATURECLASS cpoint other", 2205, 1, 0, "CPOINT", ""}, I{"FEATURECLASS Complex", 2208, 1, 0, "COMPLEX", ""},
        I{"FEATURECLASS point", 0, 0, 0, "POINT", " Line(2) Invalid VPF feature class (point)."},
        I{"FEATURECLASS", 0, 0, 0, "", " rd_import, line 2: Argument expected feature class type."},
        I{"FEATURECLASS text ignore x", 2203, 1, 1, "TEXT", " Featureclass, line 2: Too many argument."}}) {
    int st = 1;
    auto cc = read("IMPORT\n" + std::string(i.line) + "\nEND\n", st);
    ASSERT_TRUE(cc);
    ASSERT_EQ(cc->import_classes.size(), 1u);
    const auto& b = cc->import_classes[0];
    EXPECT_EQ(b.type, i.type) << i.line;
    EXPECT_EQ(b.valid, i.valid) << i.line;
    EXPECT_EQ(b.ignore, i.ignore) << i.line;
    EXPECT_EQ(b.name, i.name) << i.line;
    if (*i.message) {
      EXPECT_TRUE(said(i.message)) << i.line << "\n" << messages();
    }
  }
}

TEST_F(Blocks, JoinBlocksHoldTheirStatementsAndHandBackTheNextLine) {
  int st = 1;
  auto cc = read(
      "EXPORT\nFEATURECLASS route.bus bus.lft\nJOIN bus.ljt bus.jt\nITEMBECOMES a b\nIGNORE c\n"
      "SET t c v\nJOIN\nADDCOLUMN x i 1\nSETVDT a b c\nFEATURECLASS arc a.lft\nEND\n",
      st);
  ASSERT_TRUE(cc);
  ASSERT_EQ(cc->export_classes.size(), 2u);
  const auto& b = cc->export_classes[0];
  ASSERT_EQ(b.joins.size(), 2u);
  EXPECT_EQ(b.joins[0].join_table, "bus.ljt");
  EXPECT_EQ(b.joins[0].mero_table, "BUS.JT");
  EXPECT_EQ(b.joins[0].valid, 1);
  ASSERT_EQ(b.joins[0].statements.size(), 2u);
  EXPECT_EQ(b.joins[0].statements[1].code, 203);
  // A JOIN without its table reads no statements: the lines after it belong
  // to the FEATURECLASS block again.
  EXPECT_EQ(b.joins[1].valid, 0);
  EXPECT_TRUE(b.joins[1].statements.empty());
  ASSERT_EQ(b.statements.size(), 3u);
  EXPECT_EQ(b.statements[0].code, 202);  // SET, handed back by the first join
  EXPECT_EQ(b.statements[1].code, 3);
  EXPECT_EQ(b.statements[2].code, -1);  // SETVDT is not a block statement
  EXPECT_TRUE(said(" line 9: Invalid statement in export section <SETVDT>")) << messages();
  EXPECT_TRUE(said(" Join, line 7: argument expected. ")) << messages();
  // A join table that is no VPF table name is refused with its line.
  cc = read("EXPORT\nFEATURECLASS route.bus bus.lft\nJOIN bus..ljt bus.jt\nEND\n", st);
  ASSERT_TRUE(cc);
  ASSERT_EQ(cc->export_classes.at(0).joins.size(), 1u);
  EXPECT_EQ(cc->export_classes[0].joins[0].valid, 0);
  EXPECT_TRUE(said(" Join, line 3: Illegal VPF table name <bus..ljt>, join table not exported.")) << messages();
  EXPECT_EQ(plx::ccf_fault_lines(), (std::vector<std::int32_t>{3}));
}

TEST(Arguments, AddAndAppendCutToTheSlotSize) {
  ccf_statement s;
  plx::add_arg(s, 4, "abcdef");
  plx::add_arg(s, 10, nullptr);
  EXPECT_EQ(s.args, (Args{"abc", ""}));
  plx::append_arg(s, 4, 3, "xyz");  // the count raised by two: the slot between stays empty
  EXPECT_EQ(s.args, (Args{"abc", "", "", "xy"}));
  plx::append_arg(s, 1, 9, "first");
  EXPECT_EQ(s.args, (Args{"first"}));
}

class Sections : public plx::testing::CcfTest {};

TEST_F(Sections, TopLevelStatusesAndSectionOrder) {
  struct S {
    const char* body;
    int status;
    int has_export, has_import;
    const char* message;
  };
  // clang-format off
  const S cases[] = {
      {"\n\nITEMBECOMES a b\n", -2, 0, 0, " Expected a EXPORT or IMPORT, got something else."},
      {"", -2, 0, 0, " Expected a EXPORT or IMPORT, got something else."},
      {"EXPORT\nNOCAT\nIMPORT\nTIN x\nEND\nSTOP\n", 0, 1, 1, "   Reading Import Section..."},
      {"IMPORT\nTIN x\nEXPORT\nNOCAT\n", 0, 1, 1, "   Reading Export Section..."},
      {"EXPORT\nNOCAT\nEND\nFOO\n", -2, 0, 0, " Expected a EXPORT or IMPORT, got something else."},
      {"EXPORT\nNOCAT\nEND\n\nEND\nIMPORT\n", 0, 1, 1, ""},
      {"IMPORT\nFEATURECLASS line\n", 0, 0, 1, ""},  // no END at the end of the file
      {"EXPORT\nSTOP\nNOCAT\n", 0, 1, 0, "rd_export, line 2: Invalid statement in export section <STOP>"},
  };
  // clang-format on
  for (const S& s : cases) {
    int st = 1;
    auto cc = read(s.body, st);
    EXPECT_EQ(st, s.status) << s.body;
    ASSERT_EQ(cc != nullptr, s.status == 0) << s.body;
    if (cc) {
      EXPECT_EQ(cc->has_export, s.has_export) << s.body;
      EXPECT_EQ(cc->has_import, s.has_import) << s.body;
    }
    if (*s.message) {
      EXPECT_TRUE(said(s.message)) << s.body << "\n" << messages();
    }
  }
}

TEST_F(Sections, LinesWithoutAKeywordArePassedOverInTheExportAndReportedInTheImport) {
  int st = 1;
  auto cc = read(
      "EXPORT\nfoo bar\n/* a note\nNOCAT\nFEATURECLASS arc a.lft\nwhatever\nIGNORE x\n"
      "PRIMITIVECLASS EDG\nmore text\nIGNORE left_face\nEND\n",
      st);
  ASSERT_TRUE(cc);
  EXPECT_EQ(cc->export_statements.size(), 1u);
  EXPECT_EQ(cc->export_classes.at(0).statements.size(), 1u);
  EXPECT_EQ(cc->primitive_classes.at(0).statements.size(), 1u);
  // In the export global part and in its blocks a line whose first word is
  // no keyword is passed over without a report: no fault of the file.
  EXPECT_FALSE(said("Invalid statement in export section")) << messages();
  EXPECT_EQ(plx::ccf_fault_count(), 0);
  EXPECT_TRUE(plx::ccf_fault_lines().empty());
  // In the import section such a line is refused and reported.
  cc = read("IMPORT\nfoo bar\nFEATURECLASS line\nfoo\nIMPORT\nEND\n", st);
  ASSERT_TRUE(cc);
  EXPECT_EQ(cc->import_statements.size(), 1u);
  EXPECT_EQ(cc->import_statements[0].code, -1);
  EXPECT_TRUE(said("  rd_import, line 2: Invalid statement in import section <foo>")) << messages();
  EXPECT_TRUE(said("  rd_import, line 4: Invalid statement in import section <foo>")) << messages();
  EXPECT_TRUE(said("    Ignore <IMPORT> in IMPORT.")) << messages();
  EXPECT_EQ(plx::ccf_fault_count(), 2);
  EXPECT_EQ(plx::ccf_fault_lines(), (std::vector<std::int32_t>{2, 4}));
}

// Statements the export could not carry out as written are refused when
// the file is read, each with its line: a value the column cannot hold,
// two classes written into one feature table, a line the reader cuts.
TEST_F(Sections, ValuesOutsideTheirDomainSharedTablesAndCutLinesAreRefused) {
  struct R {
    std::string body;
    std::int32_t line;
    const char* message;
  };
  const std::string long_line = "SET LHT DESCRIPTION \"x\"" + std::string(1100, ' ') + "NOCAT";
  const R refused[] = {
      {"EXPORT\nSET CAT LEVEL 99\n", 2,
       "  Set, line 2: <99> is no value of CAT LEVEL, which takes an integer from 0 to 3."},
      {"EXPORT\nSET CAT LEVEL -1\n", 2, "<-1> is no value of CAT LEVEL"},
      {"EXPORT\nSET CAT LEVEL 4\n", 2, "<4> is no value of CAT LEVEL"},
      {"EXPORT\nSET CAT LEVEL two\n", 2, "<two> is no value of CAT LEVEL"},
      {"EXPORT\nSET CAT FUZZY_STUS 3\n", 2, "which takes 1 (verified) or 2 (unverified)."},
      {"EXPORT\nNOCAT\nSET LHT SECURITY_CLASS \"Q\"\n", 3, "which takes one of T, S, C, R, U."},
      {"EXPORT\nSET DHT DOWNGRADING maybe\n", 2, "which takes YES or NO."},
      {"EXPORT\nSET LHT SCALE 50k\n", 2, "<50k> is no value of LHT SCALE, which takes an integer."},
      {"EXPORT\nSET LHT SOURCE_DATE 1976\n", 2, "which takes a date YYYYMMDDHHMMSS.SSSSS."},
      {"EXPORT\nSET LAT XMIN 181\n", 2, "which takes a longitude from -180 to 180."},
      {"EXPORT\nSET GRT UNITS furlongs\n", 2, "which takes a VPF units code or name."},
      {"EXPORT\nSET GRT GEO_DATUM_CODE XYZ\n", 2, "which takes a VPF geodetic datum code."},
      {"EXPORT\nSET LHT PRODUCT_TYPE \"VMap LEVEL 2 and more\"\n", 2, "which takes a text of at most 12 characters."},
      {"EXPORT\nFEATURECLASS ROUTE.STREETS line.lft \"Streets\" ONE\n", 2,
       " Featureclass, line 2: Feature table <line.lft> is already that of the coverage's ARC features: feature "
       "class ROUTE.STREETS refused."},
      {"EXPORT\nFEATURECLASS ARC arcs.lft\nFEATURECLASS REGION.A lakes\nFEATURECLASS REGION.B Lakes.AFT\n", 4,
       " Featureclass, line 4: Feature table <lakes.aft> is already that of feature class REGION.A (line 3): "
       "feature class REGION.B refused."},
      {"EXPORT\nFEATURECLASS ROUTE.LINE\n", 2, "Feature table <line.lft> is already that of the coverage's ARC"},
      {"EXPORT\nFEATURECLASS POLY x.aft \"d\" roads.pat\nFEATURECLASS ANNO.X x.tft\nFEATURECLASS REGION.X x\n", 4,
       "Feature table <x.aft> is already that of feature class POLY (line 2)"},
      {"EXPORT\n" + long_line + "\n", 2,
       " Line 2 is longer than 1,024 characters: its end is cut off, and the statement with it."},
  };
  for (const R& r : refused) {
    SCOPED_TRACE(r.body);
    int st = 1;
    auto cc = read(r.body + "END\n", st);
    ASSERT_TRUE(cc);
    EXPECT_TRUE(said(r.message)) << messages();
    EXPECT_EQ(plx::ccf_fault_lines(), (std::vector<std::int32_t>{r.line}));
  }
  // Values in their domains, a class's own table renamed or ignored, and a
  // line whose overflow is only blanks read cleanly.
  const char* const clean[] = {
      "EXPORT\nSET CAT LEVEL 0\nSET CAT LEVEL 3\nSET LHT SECURITY_CLASS \"U\"\nSET LHT DOWNGRADING \"NO\"\n"
      "SET LHT SOURCE_DATE \"19760000000000.00000\"\nSET LHT SCALE \"50000\"\nSET GRT UNITS \"M\"\n"
      "SET GRT GEO_DATUM_CODE \"WGE\"\nSET LAT YMAX -90\nSET DQT COMMENTS \"any text\" COVERAGE\n",
      "EXPORT\nFEATURECLASS ARC IGNORE\nFEATURECLASS ROUTE.STREETS line.lft \"Streets\" ONE\n",
      "EXPORT\nFEATURECLASS ROUTE.STREETS line.lft ONE\nFEATURECLASS ARC arcs.lft\n",
      "EXPORT\nFEATURECLASS REGION.A a.aft\nSET bus.lft description x\n",
  };
  for (const char* body : clean) {
    int st = 1;
    auto cc = read(std::string(body) + "END\n", st);
    ASSERT_TRUE(cc);
    EXPECT_EQ(plx::ccf_fault_count(), 0) << body << "\n" << messages();
  }
  int st = 1;
  auto cc = read("EXPORT\nNOCAT" + std::string(1100, ' ') + "\nEND\n", st);
  ASSERT_TRUE(cc);
  EXPECT_EQ(plx::ccf_fault_count(), 0) << messages();
}

TEST_F(Sections, ASecondSectionReplacesTheFirstAndTheByteOrderHolds) {
  int st = 1;
  auto cc = read("EXPORT\nSETBYTEORDER LEAST\nNOCAT\nEND\nEXPORT\nSETBYTEORDER MOST\nEND\n", st);
  ASSERT_TRUE(cc);
  ASSERT_EQ(cc->export_statements.size(), 1u);
  EXPECT_EQ(cc->export_statements[0].valid, 0);
  EXPECT_EQ(plx::ccf_byte_order(), 2);
  EXPECT_TRUE(said("Error: multiple SETBYTEORDER commands found"));
  // The order is never reset, also not by a later reading.
  cc = read("EXPORT\nNOCAT\nEND\n", st);
  EXPECT_EQ(plx::ccf_byte_order(), 2);
}

TEST_F(Sections, EmptyNameUnreadableFileAndRefusedStatementsInTheRecord) {
  int st = 1;
  EXPECT_EQ(plx::ccf::ConvCtrl("", st), nullptr);
  EXPECT_EQ(st, 0);
  st = 1;
  try {
    plx::ccf::ConvCtrl(dir_ / "missing.ccf", st);
    ADD_FAILURE() << "an unreadable file ends the run";
  } catch (const ProcessExit&) {
  }
  EXPECT_EQ(st, -1);
  EXPECT_TRUE(said(" Unable to read from " + (dir_ / "missing.ccf") + "."));
  EXPECT_EQ(cap_.messages().back().severity, vm::base::Severity::Error);
  auto cc = read("EXPORT\nFOO\nCOLUMNBECOMES a b\nEND\n", st, "x.ccf");
  ASSERT_TRUE(cc);
  EXPECT_EQ(cc->file_name, "x.ccf");
  EXPECT_EQ(cc->directory, dir_.path());
  ASSERT_EQ(cc->export_statements.size(), 1u);
  EXPECT_EQ(cc->export_statements[0].text, "COLUMNBECOMES");
  EXPECT_EQ(cc->export_statements[0].code, -1);
  EXPECT_TRUE(cc->export_statements[0].args.empty());
  cc = read("IMPORT\nITEMBECOMES a b\nEND\n", st);
  EXPECT_TRUE(said("  rd_import, line 2: Invalid statement in import section <ITEMBECOMES>"));
  // A word of the file is reported as written, never read as a template.
  cc = read("EXPORT\nFEATURECLASS arc/&x\nEND\n", st);
  EXPECT_TRUE(said("    Invalid feature class arc/&x.")) << messages();
}

}  // namespace
