// End-to-end tests of the listings, item functions, SORT, DELETE, RADANG and
// the GET choosers through `vokdev zep run --picks`: macro files run on a
// fixture of workspaces, coverages, tables, files and a map library, with
// scripted popup picks and typed values on the standard input; ls and
// python3 as oracles.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "output_lines.hpp"
#include "testkit/files.hpp"
#include "testkit/programs.hpp"
#include "testkit/run_program.hpp"
#include "testkit/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using testkit::Outcome;
using testkit::TempDir;
using vokdev_test::lower;
using vokdev_test::rtrim_lines;

const std::string kVokdev = testkit::vokdev();
const std::string kOracle = std::string(VOK_SOURCE_DIR) + "/../../zep/tests/oracle/choosers_oracle.py";

// Workspace ws: polygon coverages a and c, point coverage b, a table with
// repeated and blank-holding values; grids and a stack inside it; a TIN and
// an image outside; the map library ROADS with layers and tiles; one
// VokStorm database; and plain files.
constexpr const char* kFixture = R"(
workspace ws
coverage ws/a
  arc 1 from=1 to=2 left=0 right=0 : 0 0, 1 1
  pal box=0,0,1,1 : 1 1 0
  table pat
    item ZONE C 8 8 -1
    rec ZONE="out"
    rec ZONE="r2"
    rec ZONE="r1"
    rec ZONE="r2"
coverage ws/b
  label 1 poly=0 : 0.5 0.5
  table pat
coverage ws/c
  arc 1 from=1 to=2 left=0 right=0 : 0 0, 1 1
  pal box=0,0,1,1 : 1 1 0
  table pat
table ws!CODES.LUT
  item CODE I 2 5 -1
  item NAME C 10 10 -1
  item VALUE N 8 8 2
  rec CODE=1 NAME="beta" VALUE=1.5
  rec CODE=2 NAME="x y" VALUE=2.25
  rec CODE=3 NAME="alpha" VALUE=1.5
  rec CODE=4 NAME="beta" VALUE=3
workspace maplibs
table maplibs!LIBRARIES
  item NAME C 32 32 -1
  item LOCATION C 128 128 -1
  rec NAME="ROADS" LOCATION="@DIR@/lib"
  rec NAME="GONE" LOCATION="@DIR@/nowhere"
workspace lib
coverage lib/polys
  pal box=0,0,1,1 : 1 1 0
  table pat
coverage lib/pts
  label 1 poly=0 : 1 1
  table pat
coverage lib/index
  pal box=0,0,1,1 : 1 1 0
  table pat
    item TILE-NAME C 16 16 -1
    item LOCATION C 16 16 -1
    rec TILE-NAME="outside" LOCATION="x"
    rec TILE-NAME="t1" LOCATION="t1"
    rec TILE-NAME="t2"
    rec TILE-NAME="t3" LOCATION="t3"
table lib!LAYERS
  item NAME C 16 16 -1
  item COVERAGE C 32 32 -1
  rec NAME="POLYS" COVERAGE="polys"
  rec NAME="POINTS" COVERAGE="pts"
)";

// Builds a fixture description under DIR with the vmfix tool.
bool build_fixture(const std::string& description, const TempDir& dir, std::string& err) {
  const std::string desc = dir.file("fixture.desc");
  testkit::spit(desc, description);
  TempDir out("zepchooser-fix");
  const Outcome r = testkit::run_program({testkit::built("vmfix"), "build", desc, dir.path()}, out);
  err = r.out + r.err;
  return r.code == 0;
}

std::string replace_all(std::string s, const std::string& from, const std::string& to) {
  for (std::size_t p = s.find(from); p != std::string::npos; p = s.find(from, p + to.size()))
    s.replace(p, from.size(), to);
  return s;
}

class ZepChoosers : public ::testing::Test {
 public:
  void SetUp() override {
    std::string err;
    ASSERT_TRUE(build_fixture(replace_all(kFixture, "@DIR@", dir_.path()), dir_, err)) << err;
    for (const char* f : {"a.txt", "c.txt", "b.txt", "notes.dat"}) testkit::spit(dir_ / f, "x\n");
    fs::create_directories(dir_ / "sub");
    fs::create_directories(dir_ / "ws/g1");
    testkit::spit(dir_ / "ws/g1/hdr.adf", "");
    fs::create_directories(dir_ / "ws/s1");
    testkit::spit(dir_ / "ws/s1/stk.adf", "");
    fs::create_directories(dir_ / "tins/t1");
    testkit::spit(dir_ / "tins/t1/header.tin", "");
    fs::create_directories(dir_ / "img");
    testkit::spit(dir_ / "img/photo.bmp", "");
    testkit::spit(dir_ / "img/readme.txt", "");
    fs::create_directories(dir_ / "pdb/parcels_lib/mero");
    fs::create_directories(dir_ / "vokstorm");
    testkit::spit(dir_ / "vokstorm/parcels", "LOC " + dir_.path() + "/pdb\nN node1\nD 1\n");
  }

  // Runs the lines as a macro file with the picks and the input.
  Outcome run(const std::string& lines, const std::string& picks, const std::string& input) {
    testkit::spit(dir_ / "m.zep", lines);
    testkit::spit(out_ / "stdin.txt", input);
    std::vector<std::string> args = {"/bin/sh", "-c",  "cd \"$RUN_DIR\" && exec \"$0\" \"$@\" <\"$STDIN_FILE\"",
                                     kVokdev,   "zep", "run"};
    if (!picks.empty()) args.insert(args.end(), {"--picks", picks});
    args.push_back("m.zep");
    return testkit::run_program(
        args, out_, {"RUN_DIR=" + dir_.path(), "VOKHOME=" + dir_.path(), "STDIN_FILE=" + out_ / "stdin.txt"});
  }

  // @DIR@ stands for the fixture's directory in lower case, @RAW@ for it as
  // it is, @STOP@ for the end of a macro file after an error on line N
  // (written @STOP@N).
  std::string expected(const std::string& text) const {
    std::string t = text;
    for (std::size_t p = t.find("@STOP@"); p != std::string::npos; p = t.find("@STOP@")) {
      std::size_t e = p + 6;
      while (e < t.size() && std::isdigit(static_cast<unsigned char>(t[e]))) ++e;
      t.replace(p, e - p,
                "\\\\              line " + t.substr(p + 6, e - p - 6) + " of file " + lower(dir_.path()) + "/m.zep");
    }
    return replace_all(replace_all(t, "@DIR@", lower(dir_.path())), "@RAW@", dir_.path());
  }

  TempDir dir_{"zepchooser"};
  TempDir out_{"zepchooser-out"};
};

struct Case {
  const char* what;
  const char* lines;
  const char* picks;
  const char* input;
  const char* output;
};

void run_cases(ZepChoosers& t, const std::vector<Case>& cases);

TEST_F(ZepChoosers, ListingsItemFunctionsSortDeleteAndRadangGiveTheirValues) {
  const std::vector<Case> cases = {
      {"listings",
       "[LISTFILE *.txt -FILE]\n[LISTFILE *.txt -FILE -FULL]\n[LISTFILE *.zzz -FILE]\n[LISTFILE ws!* -MERO]\n"
       "[LISTFILE ws!C* -MERO -FULL]\n[FILELIST *.txt nodir/out.txt -FILE]\n[FILELIST *.txt out.txt -FILE]\n"
       "[LISTFILE ws -COVERAGE]\n[LISTFILE ws -COVERAGE -POLYGON]\n[LISTFILE ws -GRID]\n[LISTFILE * -DIRECTORY]\n"
       "[LISTFILE *.txt -BOGUS]\n",
       "", "",
       "command: a.txt,b.txt,c.txt\n"
       "command: @DIR@/a.txt,@DIR@/b.txt,@DIR@/c.txt\n"
       "command: ' '\n"
       "command: A.BND,A.PAT,A.TIC,B.BND,B.PAT,B.TIC,C.BND,C.PAT,C.TIC,CODES.LUT\n"
       "command: @DIR@/ws!vok!c.bnd,@DIR@/ws!vok!c.pat,@DIR@/ws!vok!c.tic,@DIR@/ws!vok!codes.lut\n"
       "command: -1\n"
       "command: 3\n"
       "command: a,b,c\n"
       "command: a,c\n"
       "command: g1\n"
       "command: img,lib,maplibs,pdb,sub,tins,vokstorm,ws\n"
       "Error: ZEP ERROR   - Argument  >> -BOGUS <<  invalid, function LISTFILE@STOP@12\n"
       "Usage: [LISTFILE <wildcard> {option...option}]\n"
       "ZEP MESSAGE - Stopping execution of ZEP file due to ERROR condition\n"},
      {"a subclass where the class takes none", "[LISTFILE ws -COVERAGE -POINT.x]\n", "", "",
       "Error: ZEP ERROR   - Argument  >> -POINT.x <<  invalid, function LISTFILE@STOP@1\n"
       "Usage: [LISTFILE <wildcard> {option...option}]\n"
       "ZEP MESSAGE - Stopping execution of ZEP file due to ERROR condition\n"},
      {"a missing workspace", "[LISTFILE nows -COVERAGE]\n", "", "",
       "Error: Directory does not exist\n"
       "Error: ZEP ERROR   - Argument  >> nows <<  invalid, function LISTFILE@STOP@1\n"
       "Usage: [LISTFILE <wildcard> {option...option}]\n"
       "ZEP MESSAGE - Stopping execution of ZEP file due to ERROR condition\n"},
      {"items",
       "[ITEMINFO ws!CODES.LUT -MERO CODE -DEFINITION]\n[ITEMINFO ws!CODES.LUT -MERO CODE -FULLDEF]\n"
       "[ITEMINFO ws!CODES.LUT -MERO NOPE -EXISTS]\n[ITEMINFO ws!CODES.LUT -MERO NOPE]\n"
       "[ITEMINFO ws!CODES.LUT -MERO VALUE]\n[ITEMINFO ws!CODES.LUT -MERO CODE -EXISTS]\n"
       "[LISTITEM ws!CODES.LUT -MERO]\n[LISTITEM ws!CODES.LUT -MERO -NONCHARACTER]\n[LISTITEM ws/a -POLYGON]\n"
       "[LISTITEM ws!CODES.LUT -MERO -ALL items.txt]\n"
       "[LISTUNIQUE ws!CODES.LUT -MERO NAME]\n[LISTUNIQUE ws!CODES.LUT -MERO VALUE]\n"
       "[LISTUNIQUE ws/a -POLYGON ZONE]\n[LISTUNIQUE ws!CODES.LUT -MERO CODE codes.txt]\n"
       "[ITEMINFO ws!CODES.LUT -MERO CODE -BOGUS]\n",
       "", "",
       "command: 2,5,I,0\n"
       "command: 1,2,5,I,0\n"
       "command: .FALSE.\n"
       "command: ' '\n"
       "command: 8,8,N,2\n"
       "command: .TRUE.\n"
       "command: CODE NAME VALUE\n"
       "command: CODE VALUE\n"
       "command: AREA PERIMETER A# A-ID ZONE\n"
       "command: 3\n"
       "command: alpha,beta,'x y'\n"
       "command: 1.50,2.25,3.00\n"
       "command: r1,r2\n"
       "command: 4\n"
       "Error: ZEP ERROR   - Argument  >> -BOGUS <<  invalid, function ITEMINFO@STOP@15\n"
       "Usage: [ITEMINFO <dataset> <item> <option>]\n"
       "ZEP MESSAGE - Stopping execution of ZEP file due to ERROR condition\n"},
      {"a missing item", "[LISTUNIQUE ws!CODES.LUT -MERO NOPE]\n", "", "",
       "Error: Item NOPE does not exist\n"
       "Error: ZEP ERROR   - Error evaluating function LISTUNIQUE@STOP@1\n"
       "Usage: [LISTUNIQUE <dataset> <item> {option...option}]\n"
       "ZEP MESSAGE - Stopping execution of ZEP file due to ERROR condition\n"},
      {"a missing table", "[LISTUNIQUE ws!NOTABLE -MERO CODE]\n", "", "",
       "Error: Mero file ws!NOTABLE does not exist\n"
       "Error: ZEP ERROR   - Error evaluating function LISTUNIQUE@STOP@1\n"
       "Usage: [LISTUNIQUE <dataset> <item> {option...option}]\n"
       "ZEP MESSAGE - Stopping execution of ZEP file due to ERROR condition\n"},
      {"sort, delete and radang",
       "[SORT 10 9 100] [SORT 10 9 100 -NUMERIC] [SORT 10 9 100 -NUMERIC -DESCEND]\n"
       "[SORT b -ASCEND a -ASCEND] [SORT a -DESCEND c b] [SORT 'a b' '' c]\n"
       "[DELETE a.txt] [DELETE missing.txt] [DELETE sub -DIRECTORY] [DELETE ws!CODES.LUT -MERO]\n"
       "[EXISTS a.txt] [EXISTS sub -DIRECTORY] [EXISTS ws!CODES.LUT -MERO]\n"
       "[RADANG 0] [RADANG 0 -DMS -AZIMUTH] [RADANG 0 -GCC -AZIMUTH] [RADANG -1.5707963267949 -DMS]\n"
       "[RADANG 3.1415926535898 -DD -BEARING] [RADANG 3.1415926535898 -DD -NBEARING] [RADANG 1 -DMS -SAZIMUTH]\n"
       "[RADANG 4 -DMS -BEARING] [RADANG 4 -DMS -NBEARING] [RADANG 1.5707963267949 -GRAD]\n"
       "[RADANG x]\n",
       "", "",
       "command: 10,100,9 9,10,100 100,10,9\n"
       "command: -ASCEND,a,b c,b,a ' ','a b',c\n"
       "command: 0 100 0 0\n"
       "command: .FALSE. .FALSE. .FALSE.\n"
       "command: 0 N090-00-00 N100g00c00cc 270-00-00\n"
       "command: N90W N90W S212-42-15\n"
       "command: S40-49-01W N40-49-01E 100\n"
       "Error: ZEP ERROR   - Argument  >> x <<  invalid, function RADANG@STOP@8\n"
       "Usage: [RADANG <radian_angle> {-DD | -DMS | -GRAD | -GCC}\n"
       "               {-BEARING | -NBEARING |\n"
       "               -AZIMUTH | -SAZIMUTH}]\n"
       "ZEP MESSAGE - Stopping execution of ZEP file due to ERROR condition\n"},
  };
  run_cases(*this, cases);
  EXPECT_EQ(testkit::slurp(dir_ / "out.txt"), "a.txt\nb.txt\nc.txt\n");
  EXPECT_EQ(testkit::slurp(dir_ / "items.txt"), "CODE\nNAME\nVALUE\n");
  EXPECT_EQ(testkit::slurp(dir_ / "codes.txt"), "1\n2\n3\n4\n");
}

// A line whose chooser reports an error ends the macro file after it: such
// a case stands last in its file.
TEST_F(ZepChoosers, DatasetAndItemChoosersAnswerAPickNoneOtherAndCancel) {
  const std::vector<Case> cases = {
      {"GETCOVER",
       "[GETCOVER ws]\n[GETCOVER ws -POLYGON -NONE]\n[GETCOVER ws -OTHER]\n[GETCOVER ws # 'Which one' -OTHER]\n"
       "[GETCOVER ws -NOSORT]\n[GETCOVER ws -ADDRESS -OTHER]\n[GETCOVER ws -BOGUS]\n",
       "2,0,o,o,c,o", "c\nzz\nws/a\nzz\n",
       "popup: a,b,c\ncommand: @DIR@/ws/b\n"
       "popup: _none_,a,c\ncommand: ' '\n"
       "popup: _other_,a,b,c\ncommand: @DIR@/ws/c\n"
       "popup: _other_,a,b,c\nInvalid cover.\ncommand: @DIR@/ws/a\n"
       "popup: a,b,c\ncommand: ' '\n"
       "popup: _other_\nInvalid addres cover\n\npopup: _other_\ncommand: ' '\n"
       "Error: ZEP ERROR   - Argument  >> -BOGUS <<  invalid, function GETCOVER@STOP@7\n"
       "Usage: [GETCOVER {workspace} {option...option}]\n"
       "ZEP MESSAGE - Stopping execution of ZEP file due to ERROR condition\n"},
      {"GETTIN, GETGRID, GETSTACK, GETIMAGE",
       "[GETTIN tins]\n[GETTIN tins -OTHER]\n[GETTIN tins -NONE]\n[GETTIN tins]\n"
       "[GETGRID ws]\n[GETGRID ws -OTHER]\n[GETGRID ws -NONE]\n[GETGRID ws]\n"
       "[GETSTACK ws]\n[GETSTACK ws -OTHER]\n[GETSTACK ws -NONE]\n[GETSTACK ws]\n"
       "[GETIMAGE img]\n[GETIMAGE img -OTHER]\n[GETIMAGE img -NONE]\n[GETIMAGE img]\n",
       "1,o,0,c,1,o,0,c,1,o,0,c,1,o,0,c", "zz\nt1\nzz\ng1\nzz\ns1\nreadme.txt\nphoto.bmp\n",
       "popup: t1\ncommand: @DIR@/tins/t1\n"
       "popup: _other_,t1\nInvalid tin.\ncommand: @DIR@/tins/t1\n"
       "popup: _none_,t1\ncommand: ' '\npopup: t1\ncommand: ' '\n"
       "popup: g1\ncommand: @DIR@/ws/g1\n"
       "popup: _other_,g1\nInvalid real value grid.\ncommand: @DIR@/ws/g1\n"
       "popup: _none_,g1\ncommand: ' '\npopup: g1\ncommand: ' '\n"
       "popup: s1\ncommand: @DIR@/ws/s1\n"
       "popup: _other_,s1\nInvalid stack.\ncommand: @DIR@/ws/s1\n"
       "popup: _none_,s1\ncommand: ' '\npopup: s1\ncommand: ' '\n"
       "popup: photo.bmp\ncommand: @DIR@/img/photo.bmp\n"
       "popup: _other_,photo.bmp\nInvalid image name.\ncommand: @DIR@/img/photo.bmp\n"
       "popup: _none_,photo.bmp\ncommand: ' '\npopup: photo.bmp\ncommand: ' '\n"},
      {"GETITEM",
       "[GETITEM ws!CODES.LUT -MERO]\n[GETITEM ws!CODES.LUT -MERO -OTHER]\n[GETITEM ws!CODES.LUT -MERO -NUMERIC "
       "-NONE]\n"
       "[GETITEM ws!CODES.LUT -MERO -OTHER]\n[GETITEM ws!CODES.LUT -MERO]\n[GETITEM ws!NOTABLE -MERO]\n",
       "2,o,0,o,c", "value\nnope\ncode\n",
       "popup: CODE,NAME,VALUE\ncommand: NAME\n"
       "popup: _other_,CODE,NAME,VALUE\ncommand: VALUE\n"
       "popup: _none_,VALUE\ncommand: ' '\n"
       "popup: _other_,CODE,NAME,VALUE\nInvalid item\ncommand: CODE\n"
       "popup: CODE,NAME,VALUE\ncommand: ' '\n"
       "Error: Error opening mero file\n"
       "Error: ZEP ERROR   - Argument  >> ws!NOTABLE <<  invalid, function GETITEM@STOP@6\n"
       "Usage: [GETITEM <dataset> {option...option}]\n"
       "ZEP MESSAGE - Stopping execution of ZEP file due to ERROR condition\n"},
      {"GETUNIQUE",
       "[GETUNIQUE ws!CODES.LUT -MERO NAME]\n[GETUNIQUE ws!CODES.LUT -MERO VALUE -OTHER]\n"
       "[GETUNIQUE ws!CODES.LUT -MERO NAME -OTHER -NONE]\n[GETUNIQUE ws!CODES.LUT -MERO VALUE]\n"
       "[GETUNIQUE ws!CODES.LUT -MERO CODE]\n[GETUNIQUE ws!CODES.LUT -MERO CODE -OTHER]\n",
       "3,o,0,c,4,o", "2.250\nzz\n3\n",
       "popup: alpha,beta,x y\ncommand: 'x y'\n"
       "popup: _other_,    1.50,    2.25,    3.00\ncommand: '    2.25'\n"
       "popup: _other_,_none_,alpha,beta,x y\ncommand: ' '\n"
       "popup:     1.50,    2.25,    3.00\ncommand: ' '\n"
       "popup:     1,    2,    3,    4\ncommand: 4\n"
       "popup: _other_,    1,    2,    3,    4\nError: Invalid item value\ncommand: '    3'\n"
       "ZEP MESSAGE - Stopping execution of ZEP file due to ERROR condition\n"},
  };
  run_cases(*this, cases);
}

TEST_F(ZepChoosers, FileLibrarySymbolChoiceLayerAndDatabaseChoosersAnswerAPickNoneOtherAndCancel) {
  const std::vector<Case> cases = {
      {"GETFILE",
       "[GETFILE *.txt]\n[GETFILE *.txt -FILE -NOEXTENSION -OTHER]\n[GETFILE * -DIRECTORY -NONE]\n"
       "[GETFILE * -WORKSPACE]\n[GETFILE ws!C* -MERO -OTHER]\n[GETFILE *.txt]\n[GETFILE -FILE]\n",
       "1,o,0,2,o,c", "zz\nb\ncodes.lut\n",
       "popup: a.txt,b.txt,c.txt\ncommand: @DIR@/a.txt\n"
       "popup: _other_,a,b,c\nInvalid file\ncommand: @DIR@/b.txt\n"
       "popup: _none_,img,lib,maplibs,pdb,sub,tins,vokstorm,ws\ncommand: ' '\n"
       "popup: lib,maplibs,ws\ncommand: @DIR@/maplibs\n"
       "popup: _other_,C.BND,C.PAT,C.TIC,CODES.LUT\ncommand: @DIR@/ws!vok!codes.lut\n"
       "popup: a.txt,b.txt,c.txt\ncommand: ' '\n"
       "Error: ZEP ERROR   - Argument  >> -FILE <<  invalid, function GETFILE@STOP@7\n"
       "Usage: [GETFILE <wildcard> {option...option}]\n"
       "ZEP MESSAGE - Stopping execution of ZEP file due to ERROR condition\n"},
      {"GETLIBRARY",
       "[GETLIBRARY]\n[GETLIBRARY -TILE roads -OTHER]\n[GETLIBRARY -LAYER roads -POLYGON -NONE]\n"
       "[GETLIBRARY -LAYER roads -OTHER]\n[GETLIBRARY -LIBRARY R*]\n[GETLIBRARY -TILE]\n",
       "1,o,0,o,c", "t2\nt3\npoints\n",
       "popup: ROADS\ncommand: ROADS\n"
       "popup: _other_,T1,T3\nInvalid tile\ncommand: T3\n"
       "popup: _none_,POLYS\ncommand: ' '\n"
       "popup: _other_,POINTS,POLYS\ncommand: POINTS\n"
       "popup: ROADS\ncommand: ' '\n"
       "Error: ZEP ERROR   - Invalid number of arguments, function GETLIBRARY@STOP@6\n"
       "Usage: [GETLIBRARY {prompt} {option...option}]\n"
       "ZEP MESSAGE - Stopping execution of ZEP file due to ERROR condition\n"},
      {"GETSYMBOL",
       "[GETSYMBOL -MARKER -RANGE 1-3,7]\n[GETSYMBOL -LINE -RANGE 1-10,20 -OTHER]\n[GETSYMBOL -SHADE -RANGE 2 -NONE]\n"
       "[GETSYMBOL -TEXT -RANGE 5]\n[GETSYMBOL -MARKER -RANGE 1-2000]\n",
       "4,o,0,c", "15\n1036\n20\n",
       "popup: 1,2,3,7\ncommand: 7\n"
       "popup: _other_,1,2,3,4,5,6,7,8,9,10,20\nInvalid symbol number\nInvalid symbol number\ncommand: 20\n"
       "popup: _none_,2\ncommand: ' '\n"
       "popup: 5\ncommand: ' '\n"
       "Error: ZEP ERROR   - Argument  >> 1-2000 <<  invalid, function GETSYMBOL@STOP@5\n"
       "Usage: [GETSYMBOL {prompt} {option...option}]\n"
       "ZEP MESSAGE - Stopping execution of ZEP file due to ERROR condition\n"},
      {"GETCHOICE",
       "[GETCHOICE -PAIRS a 1 b 2 -VAR x]\nx is %x%\n[GETCHOICE Red Redwood Blue]\n[GETCHOICE Red Redwood Blue]\n"
       "[GETCHOICE b a c -SORT -NONE]\n[GETCHOICE a b -OTHER]\n[GETCHOICE a b]\n[GETCHOICE -SORT a]\n",
       "2,o,o,0,o,c", "blu\nRe\nzz\nredw\nanything goes\n",
       "popup: a,b\ncommand: b\ncommand: x is 2\n"
       "popup: Red,Redwood,Blue\ncommand: Blue\n"
       "popup: Red,Redwood,Blue\nInvalid choice\nInvalid choice\ncommand: Redwood\n"
       "popup: _none_,a,b,c\ncommand: ' '\n"
       "popup: _other_,a,b\ncommand: 'anything goes'\n"
       "popup: a,b\ncommand: ' '\n"
       "Error: ZEP ERROR   - Argument >> -SORT << invalid, function GETCHOICE@STOP@8\n"
       "ZEP MESSAGE - Stopping execution of ZEP file due to ERROR condition\n"},
      {"layers",
       "[GETDEFLAYERS]\n[GETDEFLAYERS -ALL -KIVRA]\n[GETLAYERCOLS roads]\n[GETDATALAYER roads]\n[GETDEFLAYERS -FOO]\n",
       "c", "",
       "popup: Nothing to select\ncommand: ' '\npopup: Nothing to select\ncommand: ' '\n"
       "popup: Nothing to select\ncommand: ' '\npopup: Nothing to select\ncommand: ' '\n"
       "Error: ZEP ERROR   - Argument  >> -FOO <<  invalid, function GETDEFLAYERS@STOP@5\n"
       "Usage: [GETDEFLAYERS <database> {option...option}]\n"
       "ZEP MESSAGE - Stopping execution of ZEP file due to ERROR condition\n"},
      {"GETDATABASE",
       "[GETDATABASE -VSDATABASE]\n[GETDATABASE -VSDATABASE -OTHER]\n[GETDATABASE -VSDATABASE -NONE]\n"
       "[GETDATABASE -VSDATABASE]\n[GETDATABASE -VSDBMSTABLE db]\n",
       "1,o,0,c", "nosuchdb\nparcels\n",
       "popup: PARCELS\ncommand: PARCELS\n"
       "popup: _other_,PARCELS\nInvalid database\ncommand: PARCELS\n"
       "popup: _none_,PARCELS\ncommand: ' '\n"
       "popup: PARCELS\ncommand: ' '\n"
       "Error: ZEP ERROR   - Invalid number of arguments, function GETDATABASE@STOP@5\n"
       "Usage: [GETDATABASE {prompt} {option...option}]\n"
       "ZEP MESSAGE - Stopping execution of ZEP file due to ERROR condition\n"},
  };
  run_cases(*this, cases);
}

void run_cases(ZepChoosers& t, const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    const Outcome r = t.run(c.lines, c.picks, c.input);
    EXPECT_EQ(r.code, 0) << c.what << "\n" << r.err;
    EXPECT_EQ(rtrim_lines(r.out), rtrim_lines(t.expected(c.output))) << c.what << "\n" << r.err;
  }
}

TEST_F(ZepChoosers, WithoutATerminalTypeAChooserRefusesAndListingsMatchLs) {
  const Outcome r = run("[GETCOVER ws]\n", "", "");
  EXPECT_EQ(rtrim_lines(r.out),
            expected("Error: ZEP ERROR   - Terminal type has not been set with the &TERMINAL directive@STOP@1\n"
                     "ZEP MESSAGE - Stopping execution of ZEP file due to ERROR condition\n"));
  // ls in the C locale lists what LISTFILE lists, in the same order (the
  // names are sorted as they are spelt, then written in lower case).
  for (const char* f : {"Zeta.txt", "alpha.txt", "m_1.txt", "m-2.txt"}) testkit::spit(dir_ / f, "");
  const Outcome ls = testkit::run_shell("cd '" + dir_.path() + "' && LC_ALL=C ls -1 -- *.txt | tr 'A-Z' 'a-z'");
  const Outcome z = run("[LISTFILE *.txt -FILE]\n", "", "");
  std::string joined;
  std::istringstream in(ls.out);
  for (std::string l; std::getline(in, l);) joined += (joined.empty() ? "" : ",") + l;
  EXPECT_EQ(z.out, "command: " + joined + "\n");
}

// The existence test of a library's tiles reads the tile index (a row
// without a LOCATION is no tile) and that of a library layer the layer list.
TEST_F(ZepChoosers, TileAndLayerExistenceFollowTheLibrarysIndexAndLayerList) {
  testkit::spit(dir_ / "s.txt",
                "FUNEXI \"ROADS\" \"T1\" 11 1\nFUNEXI \"roads\" \"t3\" 11 1\nFUNEXI \"ROADS\" \"T2\" 11 1\n"
                "FUNEXI \"ROADS\" \"NOPE\" 11 1\nFUNEXI \"GONE\" \"T1\" 11 1\nFUNEXI \"ROADS\" \"POLYS\" 21 1\n"
                "FUNEXI \"ROADS\" \"NOPE\" 21 1\nFUNEXI \"ROADS.POLYS\" \"\" 22 3\n");
  const Outcome r = testkit::run_program(
      {"/bin/sh", "-c", "cd \"$RUN_DIR\" && exec \"$0\" zep run --routines s.txt </dev/null", kVokdev}, out_,
      {"RUN_DIR=" + dir_.path(), "VOKHOME=" + dir_.path()});
  EXPECT_EQ(r.out, "FUNEXI 1\nFUNEXI 1\nFUNEXI 0\nFUNEXI 0\nFUNEXI 0\nFUNEXI 1\nFUNEXI 0\nFUNEXI 1\n") << r.err;
}

TEST_F(ZepChoosers, SortNumericListuniqueAndRadangAgreeWithPython) {
  if (std::system("command -v python3 >/dev/null 2>&1") != 0) GTEST_SKIP() << "python3 is not installed";
  const Outcome r = testkit::run_program({"/usr/bin/env", "python3", kOracle, kVokdev, dir_.path()}, out_);
  EXPECT_EQ(r.code, 0) << r.out << r.err;
}

TEST_F(ZepChoosers, DamagedInputGivesMessagesNeverAnEnd) {
  // A choice file of 100,000 lines is offered whole.
  std::string big;
  for (int k = 1; k <= 100000; ++k) big += "line" + std::to_string(k) + "\n";
  testkit::spit(dir_ / "big.txt", big);
  // A table whose item definitions are cut short.
  std::string err;
  ASSERT_TRUE(build_fixture("table ws!BROKEN\n  item A I 4 4 -1\n  item B C 8 8 -1\n  rec A=1 B=\"x\"\n", dir_, err))
      << err;
  // Its item file is the newest of the workspace's: cut it inside the
  // second item.
  fs::path items;
  for (const auto& e : fs::directory_iterator(dir_ / "ws/mero"))
    if (e.path().extension() == ".nit" && e.path() > items) items = e.path();
  ASSERT_FALSE(items.empty());
  fs::resize_file(items, 200);
  const std::vector<Case> cases = {
      {"a choice file of 100,000 lines", "[GETCHOICE -FILE big.txt]\n", "100000", "", "command: line100000\n"},
      {"items that cannot be read", "[LISTITEM ws!BROKEN -MERO]\n", "", "",
       "Error: Damaged item file: ws/mero/@NIT@ (MEROPN)\nError: Error opening mero file\n"
       "Error: ZEP ERROR   - Argument  >> ws!BROKEN <<  invalid, function LISTITEM@STOP@1\n"
       "Usage: [LISTITEM <dataset> {option...option}]\n"
       "ZEP MESSAGE - Stopping execution of ZEP file due to ERROR condition\n"},
      {"a chooser on it", "[GETITEM ws!BROKEN -MERO]\n", "1", "",
       "Error: Damaged item file: ws/mero/@NIT@ (MEROPN)\nError: Error opening mero file\n"
       "Error: ZEP ERROR   - Argument  >> ws!BROKEN <<  invalid, function GETITEM@STOP@1\n"
       "Usage: [GETITEM <dataset> {option...option}]\n"
       "ZEP MESSAGE - Stopping execution of ZEP file due to ERROR condition\n"},
      {"its unique values", "[LISTUNIQUE ws!BROKEN -MERO B]\n", "", "",
       "Error: Damaged item file: ws/mero/@NIT@ (MEROPN)\nError: Mero file ws!BROKEN does not exist\n"
       "Error: ZEP ERROR   - Error evaluating function LISTUNIQUE@STOP@1\n"
       "Usage: [LISTUNIQUE <dataset> <item> {option...option}]\n"
       "ZEP MESSAGE - Stopping execution of ZEP file due to ERROR condition\n"},
  };
  for (const Case& c : cases) {
    const Outcome r = run(c.lines, c.picks, c.input);
    EXPECT_EQ(r.code, 0) << c.what << "\n" << r.err;
    const std::string want = replace_all(expected(c.output), "@NIT@", items.filename().string());
    const std::string got = rtrim_lines(r.out);
    // The popup line of 100,000 entries is long: only the answer counts.
    if (std::string(c.what).rfind("a choice", 0) == 0) EXPECT_NE(got.find(want), std::string::npos) << c.what;
    else EXPECT_EQ(got, rtrim_lines(want)) << c.what;
  }
}

}  // namespace
