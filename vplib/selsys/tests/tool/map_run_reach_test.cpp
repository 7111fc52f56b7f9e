// Every routine of map composition, selection sets, library scanning and
// map-library access that "vokdev map run" offers, called once by its name
// with valid arguments against a small map library: no routine is unknown
// to the tool, none is refused for its arguments, and every call prints its
// line.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "testkit/files.hpp"
#include "testkit/programs.hpp"
#include "testkit/routine_table.hpp"
#include "testkit/run_program.hpp"
#include "vmfix/vmfix.hpp"

namespace {

const std::string kVokdev = testkit::vokdev();

std::string library(const std::string& root) {
  return R"(workspace maplibs
table maplibs!LIBRARIES
  item NAME C 32 32 -1
  item LOCATION C 128 128 -1
  rec NAME="LIB1" LOCATION=")" +
         root + R"(/lib1"
workspace lib1
coverage lib1/index precision=single
  bnd 0 0 3 1
  table pat
    item ROADS C 1 1 -1
    item LOCATION C 128 128 -1
    rec ROADS="P" LOCATION="outside"
    rec ROADS="P" LOCATION="t1"
    rec ROADS="N" LOCATION="t2"
table lib1!LAYERS
  item NAME C 16 16 -1
  item COVERAGE C 32 32 -1
  rec NAME="ROADS" COVERAGE="roads"
coverage lib1/roads precision=single
  label 1 poly=0 : 1 1 0 0 0 0
  label 2 poly=0 : 2 1 0 0 0 0
  table pat
    item CODE I 4 4 -1
    rec CODE=1
    rec CODE=2
table lib1!KEYS
  item CODE I 4 4 -1
  rec CODE=2
)";
}

using Row = testkit::RoutineRow;

// In order: a call may rely on what an earlier one opened (channels and
// bit maps are kept outputs: @name).
const Row kRows[] = {
    // state records
    {"CANINI", ""},
    {"PGEINI", ""},
    {"GRAINI", ""},
    {"MAPINI", ""},
    {"TRNINI", ""},
    {"DVIBD", ""},
    {"TRNCLR", "2"},
    {"TRNCPY", "2"},
    // page and map set-up
    {"PGESIZ", "10 8"},
    {"MAPEXT", "[0 0 3 1]"},
    {"PGECHK", ""},
    {"MAPSET", ""},
    {"IGLRESIZE", "100 80 9999"},
    // window selection and transformations
    {"TRNKUR", "1"},
    {"CANCUR", "9999"},
    {"CANKUR", "1"},
    {"PGEKUR", "1"},
    {"GRAKUR", "1"},
    {"TRNMAP", "1 1 1"},
    {"TRNPGE", "1 1 0"},
    {"TRNPGS", "1 [1 1] 0"},
    {"TRNPG2", "1 [1 1] 0"},
    {"TRNDIS", "1"},
    {"CANSBX", "[0 0 3 1]"},
    {"CANRBX", ""},
    {"CANGBX", ""},
    // queries
    {"VALMAP", "9"},
    {"VALPGE", "1"},
    {"VALPGS", "1"},
    {"VALCAN", "1"},
    // plot recording hold and the plot file
    {"PLTHLD", "1"},
    {"PLTRHL", ""},
    {"PLTQHL", ""},
    {"PLTSCL", "1"},
    {"PLTGNM", ""},
    {"PLTQDR", ""},
    {"PLTQD2", ""},
    // the kernel set-up
    {"CMAP", ""},
    {"CMAPPG", ""},
    {"CMAPMP", ""},
    {"CMAPGR", ""},
    {"MMULT", "[1 0 0 1 0 0] [2 0 0 2 1 1]"},
    {"SCALE", "1 1"},
    {"EDGE", "0 10 0 8"},
    {"NEWTRN", ""},
    {"MODELT", ""},
    // canvas windows
    {"CANCRE", "\"c2\" 0 [-99999 0] [0 0] 1 \"REDRAW\""},
    {"CANSP2", "\"c3\" 0 [-99999 0] [0 0] 0 0 3 1 1 \"REDRAW\""},
    {"CANCIN", "555 1"},
    {"CANCLR", "555"},
    {"CANCOT", "5"},
    {"CANWIN", "9999"},
    {"CANFND", "\"c2\""},
    {"CANUNI", "3 1"},
    {"CANGZM", "1"},
    {"CANGUI", "1"},
    {"CANSBD", "3 [0 0 2 2]"},
    {"GTOBND", "3"},
    {"CANPN2", "0 1 1"},
    {"CANZM2", "0 1 [0 0 2 1]"},
    {"CANS12", "0 0 1 1"},
    {"CANINF", "0 \"main\""},
    {"CANIN2", "0"},
    {"CANLOP", "0"},
    {"CANKUR", "1"},
    // map and page setters
    {"MAPKUR", "1"},
    {"MAPLMT", "0 0 5 5"},
    {"MAPEXT", "0 0 3 1"},
    {"MAPPOS", "1 0 0 1 0 0"},
    {"MAPCLP", "0"},
    {"MAPSCL", "-1"},
    {"MAPSHT", "1 0 0"},
    {"MAPCPY", ""},
    {"PGEEXT", "0 0 10 8"},
    {"PGELMT", "0 0 0 0"},
    {"PGECPY", ""},
    {"CVIS", "[0 0 1 1]"},
    {"TRNRAS", ""},
    {"TRNRST", ""},
    {"SYMSCL", "1"},
    {"PGECHK", ""},
    {"MAPSET", ""},
    // graphs, map images and hardcopy values
    {"GRASET", ""},
    {"TRNGPH", "1 1 1"},
    {"MAPIMG", "0"},
    {"VALHC", "1"},
    // symbol windows
    {"SYWINI", ""},
    {"SYWOPN", "1 \"1-2\" 1 2 9999"},
    {"SYWSET", "1 \"1\" 1 2 9999"},
    {"SYWCEL", "1 0 1 1"},
    {"SYWLAY", "1"},
    {"SYWDRW", "9999"},
    {"SYWDRP", "0 1 9999"},
    {"SYWRDR", "0"},
    {"SYWMRK", "1 -1"},
    {"SYWKUR", "9999"},
    {"SYWSEL", "9999 1"},
    {"SYWBOX", "9999 1"},
    {"SYWPCK", "9999 0.1 0.1"},
    {"SYWEXI", "1 0"},
    {"SYWCLS", "9999"},
    // entries by value and map boxes
    {"redrawC", "1"},
    {"valcanC", "1"},
    {"cansp2C", "\"c4\" 2 [-99999 0] [0 0] [0 0 3 1] 1"},
    {"caninfC", "0 \"main\""},
    {"cankurC", "1"},
    {"sywopnC", "1 \"1\" 1 2 9999"},
    {"sywsetC", "1 \"1\" 1 2 9999"},
    {"gtobndC", "1"},
    {"cancinC", "556 1"},
    {"cancotC", "6"},
    {"cancurC", "9999"},
    {"cangbxC", ""},
    {"cansbdC", "1 [0 0 1 1]"},
    {"mapkurC", "1"},
    {"rdwcanC", "1"},
    {"maplmtC", "0 0 5 5"},
    {"cansbxC", "[0 0 3 1]"},
    {"canwinC", "9999"},
    {"mapextC", "0 0 3 1"},
    {"canzm2C", "0 1 0 0 2 1"},
    {"canpn2C", "0 1 1"},
    {"mapposC", "1 0 0 1 0 0"},
    {"canuniC", "3 1"},
    {"mapclpC", "0"},
    {"mapiniC", ""},
    {"caniniC", ""},
    {"mapsetC", ""},
    {"cunitsC", "1"},
    {"candrwC", "1"},
    {"mapcpyC", ""},
    {"mapsclC", "-1"},
    {"mapshtC", "1 0 0"},
    {"pgechkC", ""},
    {"pgecpyC", ""},
    {"pgeextC", "0 0 10 8"},
    {"pgeiniC", ""},
    {"pgesizC", "10 8"},
    {"valpgeC", "1"},
    {"cvisC", "[0 0 1 1]"},
    {"valmapC", "9"},
    {"affinvC", "[2 0 0 2 1 1]"},
    {"trnrasC", ""},
    {"trnrstC", ""},
    {"mmultC", "[1 0 0 1 0 0] [1 0 0 1 0 0]"},
    {"GETMAPE", ""},
    {"GETMAPL", ""},
    {"QFailed", ""},
    // current symbols and symbol contexts
    {"CTXSYM", "1"},
    {"CTXEXI", "1"},
    {"CTXGSZ", "1"},
    {"CTXSCL", "1"},
    {"CMKSCL", "1"},
    {"CMKROT", "0"},
    {"VALCTX", "4"},
    {"VALCTS", "4"},
    {"CTXIGL", ""},
    {"CTXPOS", "1"},
    {"CTXSIZ", "0.1 0.1"},
    {"CTXFNT", "1"},
    {"CTXCLR", "1"},
    {"CTEXT3", "2 \"ab\""},
    {"PENGET", ""},
    {"CSHTCL", ""},
    {"FNTCHK", "1"},
    {"CSHSYM", "0"},
    {"CMKSYM", "0"},
    {"CLNSYM", "0"},
    {"CSHEXI", "1"},
    {"CMKEXI", "1"},
    {"CLNEXI", "1"},
    {"CSHGSZ", "1"},
    {"CMKGSZ", "1"},
    {"CLNGSZ", "1"},
    {"CSHSCL", "1"},
    {"CLNSCL", "1"},
    {"VALCSH", "1"},
    {"VALCLN", "3"},
    {"VALCMK", "4"},
    {"VALCSS", "1"},
    {"VALCNS", "3"},
    {"VALCKS", "4"},
    // symbolised drawing and the draping hooks
    {"CPOLY", "4 [0 1 1 0] [0 0 1 1]"},
    {"CMARK", "1 1 0"},
    {"CLINE", "2 [0 0 1 1]"},
    {"CMARK2", "1 1 0"},
    {"CMKDRW", "1 1 [1 65 1 0 0 0.1 0.1]"},
    {"DRPSET", "1"},
    {"DRPLIN", "[0 0 1 1] 2 1 0"},
    {"DRPMRK", "[1 1 -9999]"},
    {"DRPTXT", "[1 1 0] \"ab\""},
    {"DRPPLY", "2 [0 1] [0 1]"},
    {"DRPPGE", "[0 0 10 8]"},
    {"DRPVAL", "9"},
    // colour words and colour models
    {"HDWCLR", "5"},
    {"CLRHDW", "[327680 0 0]"},
    {"RGBCLR", "255 0 127.5 0"},
    {"CMYKCLR", "-1 0 0 100 0"},
    {"CLRCMYK", "[-320 0 2097152000]"},
    {"hlsrgbC", "120 0.5 1"},
    {"rgbhlsC", "1 0 0"},
    {"hsvrgbC", "0 1 1"},
    {"hsvcmyC", "0 1 1"},
    {"rgbhsvC", "0 1 0"},
    {"rgbclrC", "255 0 0 100"},
    {"cmyclrC", "10 20 30 100"},
    {"clrcmyC", "[-65536 0 0]"},
    {"clrcmykC", "[-65536 0 0]"},
    {"clrrgbC", "[-65536 0 0]"},
    {"hdwclrC", "3"},
    // the named-colour file
    {"clrfile_cmyk_by_name", "\"red\" 100"},
    {"clrfile_color_name", "[458752 0 0]"},
    {"clrfile_color_spec", "[458752 0 0]"},
    {"clrfile_color_describe", "[458752 0 0]"},
    {"clrfile_check_env", ""},
    {"clrfile_open", ""},
    {"clrfile_parse_line", "\"0 100 100 0 red\""},
    {"clrfile_names_equal", "\"Red\" \"RED\""},
    {"clrfile_normalize_name", "\"Dark Red\""},
    {"clrfile_name_by_cmyk", "[0 100 100 0]"},
    // the device colour switch and the colour module of device 1041
    {"device_colors_ready", ""},
    {"set_color_device", "9999"},
    {"get_device_color_model", ""},
    {"set_image_color_factor", "0.5"},
    {"get_image_color_factor", ""},
    {"allocate_device_image_colors", "2 [255 0] [0 255] [0 0] 1"},
    {"color1041_model", ""},
    {"color1041_image_colors", "2 [255 0] [0 255] [0 0]"},
    {"map_device_palette_indices", "2 [1 2]"},
    {"strip_device_color_flags", "2 [255 65280]"},
    {"COLOR1041OPEN", "2 2 0 0"},
    {"COLOR1041DEFINE", "3 [-65536 0 0]"},
    {"COLOR1041FIND", "[-65536 0 0]"},
    {"COLOR1041RGB", "255"},
    {"COLOR1041DISABLE", ""},
    {"set_color_device", "9999"},
    // symbolised lines and batching
    {"CLINE2", "2 [0 0 1 1]"},
    {"CLNDRW", "[1 1 0 0 0 0.01] \"\" 2 [0 0 1 1]"},
    {"CLNBAT", "1"},
    {"BATDRW", "1"},
    {"CLNBAT", "0"},
    // drawing position and units
    {"CMOVE", "1 1"},
    {"CWHERE", ""},
    {"CUNITS", "1"},
    {"CANDRW", "1"},
    {"RGLINI", ""},
    {"RGLEND", ""},
    // shade drawing
    {"CPOLY2", "4 [0 1 1 0] [0 0 1 1]"},
    {"CSHDRW", "4 [0 1 1 0] [0 0 1 1] [8 0 1 0 0] \"\""},
    {"CSHTLD", "\"NONE\""},
    // overposting and overflow text
    {"OVPINI", ""},
    {"OVPRST", "1 \"\""},
    {"OVPTMP", ""},
    {"QOVPST", ""},
    {"OVPMRK", "1 1 0.1 0.1 0"},
    {"OVPTXT", "5 [0 1 1 0 0] [0 0 1 1 0]"},
    {"OVPTX2", "5 [0 1 1 0 0] [0 0 1 1 0]"},
    {"LDRPNT", "[0 0 1 1]"},
    {"VALOVF", "1"},
    {"SYMDEF", "TEXT 4 size-pair=0.2,0.2 colour=2"},
    {"CTXSYM", "4"},
    {"OVFTXT", "1 1 1 \"ab\""},
    {"OVPGRDINIT", ""},
    {"OVPGRDCREATE", "\"g\" [0 0 10 8] 1"},
    {"OVPGRDMARK", "\"g\" 4 [1 2 2 1] [1 1 2 2]"},
    {"OVPGRDTEST", "\"g\" 4 [1 2 2 1] [1 1 2 2] 0 0"},
    {"OVPGRDTSTBOX", "\"g\" 2 1 4 [1 2 2 1] [1 1 2 2]"},
    {"OVPGRDPLACE", "\"g\" 1 1 4 [1 2 2 1] [1 1 2 2]"},
    {"OVPGRDUNMARK", "\"g\" 4 [1 2 2 1] [1 1 2 2]"},
    {"OVPGRDFLAG", "1"},
    {"OVPGRDCLEAR", "\"g\""},
    {"OVPGRDCLRALL", ""},
    {"OVPGRDDELETE", "\"g\""},
    {"OVPGRDDELALL", ""},
    // stubs and coverage polygon shading
    {"DUMEXI", "0 \"CODE\""},
    {"VALAED", "1"},
    {"CSHPAL", "\"lib1/roads\" 1 1"},
    {"CSHPLS", "0 0 1"},
    {"CSHPGS", "1"},
    {"CSHOFS", "1"},
    {"CSHPLD", "0 0 1 [8 0 1 0 0] \"\""},
    {"VM_PANEL", "3 [0 1 1] [0 0 1]"},
    {"VM_CLIPAN", "3 [0 1 1] [0 0 1] 0.5 0"},
    // selected sets and the current set
    {"SELINI", ""},
    {"SELMEM", "\"lib1/roads\" 1 \"\""},
    {"SELGET", "\"lib1/roads\" 1"},
    {"SELRD2", "\"lib1/roads\" 1 \"\" 2"},
    {"SELRD", "\"lib1/roads\" 1 2"},
    {"SELWRT", ""},
    {"SELNXT", ""},
    {"QSELCT", "1"},
    {"SELBIT", ""},
    {"BITCRE", "@map"},
    {"BITSET", "1 1 @map"},
    {"BITGET", "1 @map"},
    {"SELUBM", "\"lib1/roads\" 1 \"\" @map 1 2"},
    {"SELUBW", "\"lib1/roads\" 1 \"\" \"w.sel\" @map 1 2"},
    {"RBMLM0", "\"lib1/roads\" 1 \"\""},
    {"SELSAV", "@state"},
    {"SELRST", "@state"},
    {"SELCL1", "\"lib1/roads\" 1 \"\""},
    {"SELCLC", "\"lib1/roads\""},
    {"SELCLS", "1"},
    {"SELCLR", ""},
    {"SELGAG", "0"},
    {"SELOPR", "0"},
    // logical selection, joins and messages
    {"SELSEL", "\"lib1/roads\" 1 \"\" 1 \"CODE = 2\""},
    {"SELJOIN", "\"lib1/roads\" 1 \"\" 1 0 0 0"},
    {"SELMSG", "\"lib1/roads\" 1 \"\" 1 2"},
    {"SELRPT", "\"lib1/roads\" 1 \"\" 1 2"},
    // spatial selection by box
    {"SELBOX", "\"lib1/roads\" 1 \"\" 1 [0 0 3 3]"},
    {"SELBX2", "\"lib1/roads\" 1 \"\" [0 0 3 3]"},
    {"SLLBOX", "\"lib1/roads\" 1 [0 0 3 3]"},
    {"SLPBOX2", "\"lib1/roads\" 3 1 \"\" [0 0 3 3]"},
    {"SLTBX2", "\"lib1/roads\" 2 \"\" [0 0 3 3]"},
    {"SELSEG", "0 0 2 2 [1 1 3 3]"},
    // sorted-id lists
    {"APSINI", ""},
    {"APSSEK", "\"lib1/roads\" 1 \"\""},
    {"APSGET", ""},
    {"APSNXT", "1 2 @map"},
    {"APSCLR", "\"lib1/roads\" 1 \"\""},
    {"APSOLD", "\"pat\" \"lib1/roads\" \"\" 0"},
    {"APSEND", ""},
    // entries by value
    {"selbitC", ""},
    {"seliniC", ""},
    {"selselC", "\"lib1/roads\" 1 \"\" 1 \"CODE = 1\""},
    {"selendC", ""},
    {"seliniC", ""},
    {"selgetC", "\"lib1/roads\" 1"},
    {"selrd2C", "\"lib1/roads\" 1 \"\" 2"},
    {"selwtfC", "\"v.sel\""},
    {"selrdfC", "\"v.sel\" 1"},
    {"selsavC", "@cstate"},
    {"selrstC", "@cstate"},
    {"selwrtC", ""},
    {"selubmC", "\"lib1/roads\" 1 \"\" @map 1 2"},
    {"selboxC", "\"lib1/roads\" 1 \"\" 1 [0 0 3 3]"},
    {"selnxtC", ""},
    {"selmemC", "\"lib1/roads\" 1 \"\""},
    {"qselctC", "1"},
    {"selclrC", ""},
    {"selgagC", "0"},
    {"rbmlm0C", "\"lib1/roads\" 1 \"\""},
    {"selcl1C", "\"lib1/roads\" 1 \"\""},
    {"MEROPN", "\"KEYS\" \"lib1\" \"\" 1 @keys"},
    {"selkeyC", "\"lib1/roads\" 1 \"\" \"CODE\" 1 @keys \"CODE\" @map"},
    {"selwtsC", "\"s.sel\""},
    {"seloprC", "0"},
    {"VCREAT", "\"c.sel\" -1 @ch"},
    {"selwt3C", "@ch 0 \"\" 1 \"\" 0"},
    {"selwt4C", "@ch 1 \"lib1/roads\" 1 \"\" 0"},
    {"VCLOSE", "@ch"},
    {"VOPEN", "\"c.sel\" 1 @rch"},
    {"selrdf2C", "@rch 1 2"},
    {"selrdfmrg2C", "@rch 1 2 0 0"},
    {"VCLOSE", "@rch"},
    {"selcpyC", "\"lib1/roads\" 1 \"\" 0 1"},
    {"seljoinC", "\"lib1/roads\" 1 \"\" 1 0 1 0"},
    {"selclcC", "\"lib1/roads\""},
    {"selclsC", "1"},
    {"selmsgC", "\"lib1/roads\" 1 \"\" 1 2"},
    {"selrdfmrgC", "\"v.sel\" 1 0 0"},
    {"selrptC", "\"lib1/roads\" 1 \"\" 1 2"},
    // selection files
    {"SELWTF", "\"f.sel\""},
    {"SELWTS", "\"t.sel\""},
    {"SELWTF2", "\"f2.sel\" \"lib1/roads\" 1 \"\""},
    {"SELWTS2", "\"t2.sel\" \"lib1/roads\" 1 \"\""},
    {"VCREAT", "\"d.sel\" -1 @dch"},
    {"SELWT3", "@dch 0 \"\" 1 \"\" 0"},
    {"SELWT4", "@dch 1 \"lib1/roads\" 1 \"\" 0"},
    {"GBYWRT", "@dch"},
    {"gbywrtC", "@dch"},
    {"VCLOSE", "@dch"},
    {"SELRDF", "\"f.sel\" 1"},
    {"VOPEN", "\"d.sel\" 1 @ech"},
    {"SELRDF2", "@ech 1 2"},
    {"SELRDFMRG2", "@ech 1 2 0 0"},
    {"SELLST2", "@ech 2 1"},
    {"GBYRD", "@ech"},
    {"VCLOSE", "@ech"},
    {"SELRDFMRG", "\"f.sel\" 1 0 0"},
    {"SELLST", "\"f.sel\""},
    {"SELSWP", "\"\""},
    // key-file selection and set operations
    {"SELKEY", "\"lib1/roads\" 1 \"\" \"CODE\" 1 @keys \"CODE\" @map"},
    {"SELIID", "@keys 1 [1 4 1 0] 2 1 @map @map"},
    {"SELKYL", "\"lib1/roads\" 1 \"\" 1 \"lib1/roads\" 1 \"\" \"CODE\" \"CODE\""},
    {"LEQSEL", "\"lib1/roads\" 1 \"\" 1 \"CODE = 1\""},
    {"SELSET", "\"lib1/roads\" 1 \"\" 1 @map"},
    {"SELSTW", "\"lib1/roads\" 1 \"\" 1 @map"},
    {"SELSHW", "\"lib1/roads\" \"\" 1"},
    {"SELCPY", "\"lib1/roads\" 1 \"\" 0 1"},
    // drawing and listing selected features of library layers
    {"LDWPNT", "\"lib1/roads\" 0"},
    {"LDWARC", "\"lib1/roads\" 0"},
    {"LDWPOL", "\"lib1/roads\""},
    {"LDWNOD", "\"lib1/roads\" 0 \"\""},
    {"LDWREG", "\"lib1/roads\" \"r\""},
    {"LDWSLN", "\"lib1/roads\" \"r\" \"\" \"\" \"\" \"\""},
    {"LDWRLN", "\"lib1/roads\" \"r\" \"\" \"\" \"\" \"\""},
    {"LANTXT", "\"lib1/roads\" \"\" \"\" 1 1 0 1 0"},
    {"LDWSLN2", "\"lib1/roads\" \"r\" \"\" \"\" \"\" \"\""},
    {"LDWRLN2", "\"lib1/roads\" \"r\" \"\" \"\" \"\" \"\""},
    {"LANTXT2", "\"lib1/roads\" \"\" \"\" 1 1 0 1 0"},
    {"LLISTI", "\"lib1/roads\" 1 \"\" \"CODE\" 1 1"},
    {"APSLST", "0"},
    {"REMOVE", ""},
    {"APPEAR", ""},
    // group-by rules
    {"GBYINI", ""},
    {"GBYADD", "\"lib1/roads\" 1 \"\" \"CODE\" 0"},
    {"GBYGET", "1 \"lib1/roads\" 1 \"\""},
    {"GBYFMT", "\"lib1/roads\" 1 \"\" \"CODE\""},
    {"GBYSEL", "\"lib1/roads\" 1 \"\" 1 1"},
    {"GBYLST", "\"lib1/roads\" 1 \"\" \"\" \"CODE\" 1 1 [1 2]"},
    {"GBYTXT", "\"lib1/roads\" 1 \"\""},
    {"GBYTXA", "\"a\""},
    {"GBYTXQ", "1"},
    {"GBYTXS", "1 1 1 \"ab\""},
    {"GBYTXD", "1"},
    {"GBYTXE", ""},
    {"GBYDEL", "\"lib1/roads\" 1 \"\""},
    {"apssekC", "\"lib1/roads\" 1 \"\""},
    {"apsgetC", ""},
    {"gbyiniC", ""},
    {"gbyaddC", "\"lib1/roads\" 1 \"\" \"CODE\" 0"},
    {"gbygetC", "1 \"lib1/roads\" 1 \"\""},
    {"gbyselC", "\"lib1/roads\" 1 \"\" 1 1"},
    {"gbydelC", "\"lib1/roads\" 1 \"\""},
    {"gbyclrC", ""},
    {"GBYCLR", ""},
    // map libraries
    {"LIBINI", ""},
    {"libfinC", ""},
    {"libiniC", ""},
    {"LIBALL", "\"lib1\""},
    {"LIBCLS", "\"lib1\""},
    {"liballC", "\"lib1\""},
    {"libclsC", "\"lib1\""},
    {"liballC", "\"lib1\""},
    {"LIBPRS", "\"lib1.roads\" 1"},
    {"libprsC", "\"lib1.roads\" 1"},
    {"LIBPRL", "\"lib1.roads\""},
    {"LIBPRQ", "\"lib1.roads\""},
    {"LIBSLT", "\"lib1\""},
    {"LIBLOC", "\"lib1\""},
    {"LIBSNM", "\"lib1\""},
    {"LIBLCN", "\"lib1\""},
    {"LIBFUL", "\"lib1.roads\""},
    {"LIBLNM", "\"lib1.roads\""},
    {"LIBKIND", "\"lib1.roads\""},
    {"libkindC", "\"lib1.roads\""},
    {"LFCEXI", "\"lib1.roads\" 1 \"\""},
    {"lfcexiC", "\"lib1.roads\" 1 \"\""},
    {"LIBVAL", "9"},
    {"libvalC", "9"},
    {"LIBVL2", "12 1 \"\""},
    {"libvl2C", "9 1 \"\""},
    // tile scans
    {"LIBSTA", "\"lib1.roads\""},
    {"LIBEQS", "\"CODE = 1\" 1 \"\""},
    {"libeqsC", "\"CODE = 1\" 1 \"\""},
    {"LIBKYS", "1 \"\" \"CODE\" @keys \"CODE\" @map"},
    {"libkysC", "1 \"\" \"CODE\" @keys \"CODE\" @map"},
    {"LIBBXS", "[0 0 3 1]"},
    {"libbxsC", "[0 0 3 1]"},
    {"LIBUBM", "@map"},
    {"libubmC", "@map"},
    {"LIBMAPE", ""},
    {"libmapeC", ""},
    {"BITCRE", "@none"},
    {"LIBT2I", "@none"},
    {"libt2iC", "@none"},
    {"QLIBSL", ""},
    {"qlibslC", ""},
    {"LIBNXT", "0 0"},
    {"LIBNXS", ""},
    {"LIBEND", ""},
    {"libstaC", "\"lib1.roads\""},
    {"libnxtC", "1 1"},
    {"libnxsC", ""},
    {"libendC", ""},
    {"MERCLS", "@keys"},
    // layer scans, their keys, feature-id scans, sets and files
    {"lsliniC", ""},
    {"liballC", "\"lib1\""},
    {"lslsta1C", "\"LIB1.ROADS\" 1 \"\""},
    {"lslnxtC", ""},
    {"lslnxt_optC", "0 0 0"},
    {"lslctlC", "1 0"},
    {"lsltypeC", "1"},
    {"lslboxC", "[0 0 3 1] 0"},
    {"lsleqsC", "\"CODE = 1\" 1 \"\" 0"},
    {"lslqselC", ""},
    {"lslendC", ""},
    {"lslstaC", "\"LIB1.ROADS\" 1 \"\" 0"},
    {"lslendC", ""},
    {"lslsta_addC", "\"LIB1.ROADS\" 1 \"\""},
    {"lslendC", ""},
    {"lslsetoptC", "0"},
    {"lsllockreqC", ""},
    {"lslsetlockmodeC", "\"LIB1.ROADS\" 0"},
    {"lslqlockmodeC", "\"LIB1.ROADS\""},
    {"LSLSTA", "\"LIB1.ROADS\" 1 \"\""},
    {"LSLNXT", ""},
    {"LSLEND", ""},
    {"KEYLIST_Create", "@lk"},
    {"lslsetkeysC", "\"LIB1.ROADS\" 1 \"\" 0 @lk 0"},
    {"S_LSL_Find", "\"LIB1.ROADS\" 1 \"\" 0"},
    {"lslkeyopnC", "\"lib1/roads\" 1 \"\" 0 @kc"},
    {"lslkeyaddC", "@kc 1"},
    {"lslkeyexiC", "@kc 1"},
    {"lslkeyfirstC", "@kc"},
    {"lslkeynxtC", "@kc"},
    {"lslkeydelC", "@kc 1"},
    {"lslkeyclsC", "@kc"},
    {"lslfidstaC", "\"lib1/roads\" 1 \"\" 0 1"},
    {"lslfidnxtC", "1"},
    {"lslfidendC", "1"},
    {"LEQSEL", "\"LIB1.ROADS\" 1 \"\" 2 \"CODE = 1\""},
    {"lslselcntC", "\"LIB1.ROADS\" 1 \"\""},
    {"lslselwtfC", "\"roads.sel\" 1 \"LIB1.ROADS\" 1 \"\" 0"},
    {"lslselrdfC", "\"roads.sel\" 0"},
    {"lslsellstC", "\"roads.sel\""},
    {"lslselcpyC", "\"LIB1.ROADS\" 1 \"\" 1"},
    {"lslselclrC", "0 \"LIB1.ROADS\" 1 \"\" 0"},
    {"lslfinC", ""},
    {"LSLINI", ""},
    {"liballC", "\"lib1\""},
    {"LSLSETOPT", "0"},
    {"LSLSTA", "\"LIB1.ROADS\" 1 \"\""},
    {"LSLBOX", "[0 0 3 1] 0"},
    {"LSLMAPE", ""},
    {"LSLEQS", "\"CODE = 1\" 1 \"\" 0"},
    {"LSLKYS", "1 \"\" \"CODE\" @keys \"CODE\" @map 0"},
    {"LSLTYPE", "1"},
    {"LSLQSEL", ""},
    {"LSLNXT2", "0 0 0"},
    {"LSLEND", ""},
    {"LSLADD", "\"LIB1.ROADS\" 1 \"\""},
    {"LSLEND", ""},
    {"LSLCTL", "1 0 \"\""},
    {"LEQSEL", "\"LIB1.ROADS\" 1 \"\" 2 \"CODE = 2\""},
    {"LSLSELGET", "\"LIB1.ROADS\" 1 \"\" 0"},
    {"LSLSELCLR", "0 \"LIB1.ROADS\" 1 \"\" 0"},
    {"LSLSELCPY", "\"LIB1.ROADS\" 1 \"\" 1"},
    {"LSLSELOR", "\"LIB1.ROADS\" 1 \"\" 1 0"},
    {"LSLSELAND", "\"LIB1.ROADS\" 1 \"\" 1 0"},
    {"LSLSELDIF", "\"LIB1.ROADS\" 1 \"\" 1 0"},
    {"LSLSELXOR", "\"LIB1.ROADS\" 1 \"\" 1 0"},
    {"LSLSELCNT", "\"LIB1.ROADS\" 1 \"\""},
    {"LSLSELCNTU", "\"LIB1.ROADS\" 1 \"\""},
    {"LSLSELCNT2", "\"LIB1.ROADS\" 1 \"\""},
    {"LSLSUBSAV", "\"LIB1.ROADS\" 1 \"\""},
    {"LSLSUBCNT", "\"LIB1.ROADS\" 1 \"\""},
    {"LSLSUBDEL", "\"LIB1.ROADS\" 1 \"\""},
    {"LSLSELWTF", "\"r2.sel\" 1 \"LIB1.ROADS\" 1 \"\" 0"},
    {"LSLSELRDF", "\"r2.sel\" 0"},
    {"LSLSELRDFM", "\"r2.sel\" 0 0 0"},
    {"LSLSELLST", "\"r2.sel\""},
    {"LSLWTLOPN", "\"w2.sel\""},
    {"LSLWTLWRT", "\"LIB1.ROADS\" 1 \"\" 0"},
    {"LSLWTLCLS", ""},
    {"LSLGETTILES", "0 \"LIB1.ROADS\" 1 \"\" 0"},
    {"LSLKEYOPN", "\"lib1/roads\" 1 \"\" 0"},
    {"LSLKEY", "\"lib1/roads\" 1 \"\" \"CODE\" 0"},
    {"LSLKEYADD", "1 1"},
    {"LSLKEYEXI", "1 1"},
    {"LSLKEYNXT", "1"},
    {"LSLKEYDEL", "1 1"},
    {"LSLKEYCLS", "1"},
    {"LSLFIDSTA", "\"lib1/roads\" 1 \"\" 0 1 @fc"},
    {"LSLFIDNXT", "@fc"},
    {"LSLFIDEND", "@fc"},
    {"LSLLOCKREQ", ""},
    {"VSREADLOCKS", "\"LIB1.ROADS\""},
    {"S_LSL_Create", "\"lib1/roads\" 1 \"\" 3 @lk @six"},
    {"S_LSL_Clone", "@six 4"},
    {"S_LSL_GetUniverseSet", "@six 0"},
    {"S_LSL_GetInverseSet", "@six 0"},
    {"S_LSL_CountUniverseSet", "@six 0"},
    {"S_LSL_Keys2FID", "@six 0 @map @lk"},
    {"S_LSL_FID2Keys", "@six 0 @map 1 1 @lk"},
    {"S_LSL_GetTiles", "@six 0 1 @lk"},
    {"S_LSL_GetAllKeysInTile", "@six 0 @lk 1"},
    {"S_LSL_Destroy", "@six"},
    {"lsltabopnC", "\"LIB1.ROADS\" 1"},
    {"lsltabclsC", "0 0"},
    {"lslmapeC", ""},
    {"lslkysC", "1 \"\" \"CODE\" @keys \"CODE\" @map 0"},
    {"lslfidfinC", ""},
    {"lslwtl_openC", "\"w3.sel\""},
    {"lslwtl_writeC", "\"LIB1.ROADS\" 1 \"\" 0"},
    {"lslwtl_closeC", ""},
    {"lslselrdfmC", "\"roads.sel\" 0 0 0"},
    {"VOPEN", "\"roads.sel\" 1 @lch"},
    {"S_LSL_ReadR", "@lch 1 0 0 0 0"},
    {"VCLOSE", "@lch"},
    {"VCREAT", "\"e.sel\" -1 @wch"},
    {"lslentwrC", "@wch 1 0"},
    {"VCLOSE", "@wch"},
    {"lslselgetC", "\"LIB1.ROADS\" 1 \"\" 0"},
    {"lslselorC", "\"LIB1.ROADS\" 1 \"\" 1 0"},
    {"lslselandC", "\"LIB1.ROADS\" 1 \"\" 1 0"},
    {"lslseldifC", "\"LIB1.ROADS\" 1 \"\" 1 0"},
    {"lslselxorC", "\"LIB1.ROADS\" 1 \"\" 1 0"},
    {"lslselcntvC", "\"LIB1.ROADS\" 1 \"\""},
    {"lslselcntuC", "\"LIB1.ROADS\" 1 \"\""},
    {"lslsubsavC", "\"LIB1.ROADS\" 1 \"\""},
    {"lslsubcntC", "\"LIB1.ROADS\" 1 \"\""},
    {"lslsubdelC", "\"LIB1.ROADS\" 1 \"\""},
    {"lslgettilesC", "0 \"LIB1.ROADS\" 1 \"\" 0"},
    {"LSLFIN", ""},
    // hidden features
    {"HIDINI", ""},
    {"HIDON", ""},
    {"hidoffC", ""},
    {"hidonC", ""},
    {"HIDSET", "1"},
    {"HIDCHK", "5"},
    {"HIDINF", "1"},
    {"HIDOFF", ""},
    // spatial bins
    {"BINSL22", "\"lib1/roads\" \"\" 1 [0 0 3 3]"},
    {"BINSL2", "\"lib1/roads\" \"\" 1 [0 0 3 3]"},
    {"BINSEL", "\"lib1/roads\" 1 [0 0 3 3]"},
    {"BINOPN", "\"lib1/roads/none\""},
    {"BINHDR", "0"},
    {"BINSEA", "[] 0 [0 0 3 3] @map"},
    {"BINCLO", ""},
    // cross-tile index channels
    {"CTIINI", ""},
    {"CTIEXI", "\"lib1.roads\" 1 \"\" \"CODE\""},
    {"CTITIM", "\"lib1.roads\" 1 \"\" \"CODE\""},
    {"CTIOPN", "\"lib1.roads\" 1 \"\" \"CODE\" 2 0"},
    {"CTITOP", "1"},
    {"CTISEEK", "1 1 \"\" 1"},
    {"CTINEXT", "1"},
    {"CTITOPMS", "1"},
    {"CTISEEKMS", "1 1 \"\" 1"},
    {"CTINEXTMS", "1"},
    {"CTIFORCEMS", "1 \"\""},
    {"CTINRECSMS", "1"},
    {"S_CTICHECKMS", "1"},
    {"CTICLS", "1"},
    {"CTIFIN", ""},
    {"ctiiniC", ""},
    {"ctiexiC", "\"lib1.roads\" 1 \"\" \"CODE\""},
    {"ctiopnC", "\"lib1.roads\" 1 \"\" \"CODE\" 2 0"},
    {"ctitopC", "1"},
    {"ctitopmsC", "1"},
    {"ctiseekC", "1 1 \"\" 1"},
    {"ctiseekmsC", "1 1 \"\" 1"},
    {"ctinextC", "1"},
    {"ctinextmsC", "1"},
    {"ctiforcemsC", "1 \"\""},
    {"ctinrecsmsC", "1"},
    {"cticlsC", "1"},
    {"ctifinC", ""},
    // key lists
    {"KEYLIST_Create", "@a"},
    {"KEYLIST_Create", "@b"},
    {"KEYLIST_AddKey", "@a 4"},
    {"KEYLIST_AddKey", "@a 2"},
    {"KEYLIST_AddKey", "@b 2"},
    {"KEYLIST_DeleteKey", "@b 9"},
    {"KEYLIST_ContainsKey", "@a 4"},
    {"KEYLIST_Count", "@a"},
    {"KEYLIST_IsSorted", "@a"},
    {"KEYLIST_Sort", "@a"},
    {"KEYLIST_Open", "@a"},
    {"KEYLIST_Next", "@a"},
    {"KEYLIST_Close", "@a"},
    {"KEYLIST_Clone", "@a"},
    {"KEYLIST_Union", "@a @b"},
    {"KEYLIST_Intersect", "@a @b"},
    {"KEYLIST_Diff", "@a @b"},
    {"KEYLIST_SymDiff", "@a @b"},
    {"KEYLIST_WriteR", "\"k.rec\" 1 @a"},
    {"KEYLIST_ReadR", "\"k.rec\" 1"},
    {"KEYLIST_Purge", "@a"},
    {"KEYLIST_Inverse", "@b"},
    {"KEYLIST_IsInverse", "@b"},
    {"KEYLIST_Universe", "@b"},
    {"KEYLIST_IsUniverse", "@b"},
    {"KEYLIST_Empty", "@b"},
    {"KEYLIST_IsEmpty", "@b"},
    {"KEYLIST_Destroy", "@b"},
    {"KEYLIST_DestroyAll", ""},
    // AKA channels and display-accelerator flags
    {"AKAMGR", "1 1"},
    {"VXSDLS", "0"},
    {"BITCLS", "@map"},
    {"LIBFIN", ""},
    {"SELEND", ""},
};

// Calls that end the run by design in any state a script reaches: each runs
// alone and must end with its own message.
struct Ending {
  const char* script;
  const char* message;
};
const Ending kEndings[] = {
    {"AKAMGR 1 1\nAKAGET 1 1\n", "AKA channel 1 not valid"},
};

using testkit::lines_of;

// "vokdev map run" of SCRIPT in the workspace W, the installation at W.
testkit::Outcome map_run(const vmfix::TempWorkspace& w, const std::string& script) {
  testkit::spit(w / "script.txt", script);
  const testkit::TempDir caught("map-run-");
  return testkit::run_program_in(w.path().string(), {kVokdev, "map", "run", "script.txt"}, caught,
                                 {"VOKHOME=" + w.path().string()});
}

}  // namespace

TEST(MapRunReach, EveryRoutineIsCalledByItsName) {
  vmfix::TempWorkspace w;
  ASSERT_TRUE(w.ok()) << w.error();
  std::string err;
  ASSERT_TRUE(vmfix::build(library(w.path().string()), w.path(), err)) << err;
  const testkit::Outcome r = map_run(w, testkit::routine_script(kRows));
  const std::string& errors = r.err;
  EXPECT_EQ(testkit::refusal_in(errors), "") << errors;
  std::string calls;  // the script's own lines, without the device's
  for (const std::string& l : testkit::lines_without(r.out, {"DEV "})) calls += l + "\n";
  EXPECT_EQ(r.signal, 0) << "ended by a signal\n" << errors;
  EXPECT_EQ(r.code, 0) << errors << calls.substr(calls.size() > 600 ? calls.size() - 600 : 0);
  // Every row printed its line, in order.
  const std::vector<std::string> out = lines_of(r.out);
  EXPECT_EQ(testkit::first_silent_row(kRows, out), "") << "printed no line; errors: " << errors;
}

TEST(MapRunReach, RoutinesThatEndTheRunReportWhy) {
  vmfix::TempWorkspace w;
  ASSERT_TRUE(w.ok()) << w.error();
  for (const Ending& e : kEndings) {
    testkit::spit(w / "script.txt", e.script);
    const testkit::Outcome r =
        testkit::run_shell("cd " + w.path().string() + " && " + kVokdev + " map run script.txt 2>&1");
    EXPECT_NE(r.out.find(e.message), std::string::npos) << e.script << r.out;
    EXPECT_EQ(r.out.find("unknown routine"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("arguments"), std::string::npos) << r.out;
  }
}

// Overposted text while overposting is off (no program turns it on): the
// polygon comes back as it was with status 0; a polygon of fewer points than
// its count is refused with the line's message.
TEST(MapRunReach, OverpostedTextIsLeftAsItIsWhileOverpostingIsOff) {
  vmfix::TempWorkspace w;
  ASSERT_TRUE(w.ok()) << w.error();
  const testkit::Outcome r =
      map_run(w, "OVPINI\nOVPTXT 5 [0 1 1 0 0] [0 0 1 1 0]\nOVPTX2 3 [2 3 3] [1 1 2]\nOVPTXT 5 [0 1] [0 1]\n");
  const std::vector<std::string> out = testkit::lines_without(r.out, {"DEV "});
  EXPECT_NE(std::find(out.begin(), out.end(), "OVPTXT [0 1 1 0 0] [0 0 1 1 0] 0"), out.end()) << r.out;
  EXPECT_NE(std::find(out.begin(), out.end(), "OVPTX2 [2 3 3] [1 1 2] 0"), out.end()) << r.out;
  EXPECT_EQ(r.code, 1) << r.err;
  EXPECT_NE(r.err.find("line 4: OVPTXT: fewer coordinates than points"), std::string::npos) << r.err;
}

// A run that leaves map libraries set ends normally: what the libraries
// hold is released when the run returns, not after the stores it lies in
// are gone.
TEST(MapRunReach, ARunThatLeavesLibrariesSetEndsNormally) {
  vmfix::TempWorkspace w;
  ASSERT_TRUE(w.ok()) << w.error();
  std::string err;
  ASSERT_TRUE(vmfix::build(library(w.path().string()), w.path(), err)) << err;
  const char* scripts[] = {
      "liballC \"LIB1\"\n",
      "liballC \"LIB1\"\nlibkindC \"LIB1.ROADS\"\nLIBFIN\nliballC \"LIB1\"\n",
  };
  for (const char* script : scripts) {
    const testkit::Outcome r = map_run(w, script);
    EXPECT_EQ(r.signal, 0) << script << "ended by a signal\n" << r.err;
    EXPECT_EQ(r.code, 0) << script << r.err;
    EXPECT_NE(r.out.find("liballC"), std::string::npos) << script << r.out;
  }
}
