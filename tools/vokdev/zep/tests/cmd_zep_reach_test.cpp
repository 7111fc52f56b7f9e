// Every routine of the macro language's kernel, directives and function
// library called once by its name through "vokdev zep run --routines", with
// valid arguments: none is unknown to the tool, none is refused for its
// arguments, and each prints its line in order. And a few results checked
// against known values.
//
// Not in the table, as they are no script call: the hash-table operations
// behind the variables (create, clear, add, ... have no routine names of
// their own); `getchoice_parse` and `zep_choicelist_find`, the internal
// steps of `getchoice_prepare` and of the choice-list routines (a parse
// record and a node of the store, reached through those routines); the
// menu system's, window system's, base library's, feature, grid, TIN,
// image and projection libraries' routines that the macro language only uses
// (`SMGDEV`, `SMGDAL`, `SMGGIN`, `SMGTIM`, `SM2xxx`, `SRCMEN`, `MNOPEN`,
// `ZWMSGOPEN`, `MESxxx`, `CEXIST`, `TINOPN`, `IMGQRY`, ...; their own
// tools reach them), and the environment exchange of the program frame
// (`ZEPSND`, `ZEPRCV`, `SetNoTty`, `SetIacReply`). `PRJBRC` and `strrcv`
// read an argument file the tool has none of: they run alone below and end
// the program as they must without one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testkit/files.hpp"
#include "testkit/programs.hpp"
#include "testkit/run_program.hpp"
#include "testkit/temp_dir.hpp"

namespace {

using testkit::Outcome;
using testkit::TempDir;

const std::string kVokdev = testkit::vokdev();

// The script, a routine a line; $D stands for the run's directory.
const char* const kScript[] = {
    // Life cycle, entries, messages and name tables.
    "ZEPINI",
    "SRCINI",
    "STKINI",
    "STKIN2",
    "SMGINI",
    "SMGBD",
    "SM2BD",
    "FMBD",
    "ZEPBD",
    "KYBD",
    "DIRBD",
    "FUNBD",
    "KFILBD",
    "PGTBD",
    "SRCBD",
    "UFLBD",
    "ZEPREG",
    "ZEPSDR",
    "SRCCLR",
    "ZEPCLR",
    "ZEPRST",
    "ZEPDBG 0",
    "SCNINI",
    "ZEPPRM \"Arc: \"",
    "ZEPSPR \"Temp: \"",
    "ZEPRPR",
    "ZEPDPR",
    "ZEPPRG \"ARC\"",
    "ZEPGPR",
    "ZEPEOF \"QUIT\"",
    "ZEPNTT",
    "ZEPTTD",
    "ZEPTTX",
    "ZEPCHK",
    "SMGRST",
    "ZEPMOF 0",
    "ZEPMOO",
    "ZEPMON",
    "ZEPINT 1001",
    "ZEPLOG 2001",
    "ZEPCHR 5003",
    "ZEPCHS 5003",
    "ZEPIN2 6002",
    "ZEPLO2 2004",
    "ZEPINF 1",
    "ZEPGRA",
    "ZEPOFF",
    "ZEPENV 1 \"[\" 1 \"]\" 1",
    "ZEPSFD",
    "ZEPSVR \"v1\" \"one\"",
    "show \"PIZZA\"",
    "SHOWS \"PIZZA\"",
    "SRCFNS \"m\" 1",
    "ZEPATL \"nosuchtool\"",
    "ZEPLAT \"zz\" 1",
    "ZEPMSG 0 \"a message\"",
    "ZEPUSG 3",
    "ZEPPTV",
    "ZEPPTS",
    "FUNFND \"LENGTH\"",
    "FUNNAM 2",
    // Bindings for NUL-terminated texts.
    "zepiniC",
    "zepgraC",
    "zepprgC \"ARC\"",
    "zepprmC \"Arc: \"",
    "zepsprC \"T: \"",
    "zeprprC",
    "zepinfC 2",
    "zepintC 6002",
    "zeplogC 2004",
    "zepchsC 5003",
    "zepenvC 1 \"[\" 1 \"]\" 1",
    "zeplatC \"zz\" 1",
    "zepatlC \"nosuchtool\"",
    "srcfnsC \"m\" 1",
    "funnamC 2",
    "funndxC \"LENGTH\"",
    "zepsvrC \"v2\" \"two\"",
    "zepmsgC 0 \"a C message\"",
    "zepusgC 3",
    "showC \"PIZZA\"",
    "zepgcmC \"ZEP$NOSUCH\"",
    "zeptokC \"a b c\" 1",
    "zeprrvC \"plain line\" 0",
    "evlhlpC 11 \"  padded  \"",
    "zepshoC \"&OS\"",
    "zepuflC",
    "zepuclC \"1\"",
    "zepredC \"1\"",
    "zepuwrC \"1\" \"x\"",
    "iaclinC \"&TYPE from the link\"",
    "zeplinC \"&TYPE cached\"",
    "zepfilC \"m\" \"\"",
    "zependC",
    "zepnttC",
    "zepoffC",
    "zepttdC",
    "zepttxC",
    "zepttyC",
    "zepstuC \"nosuchstartup\"",
    "rdfileC \"nosuchfile\"",
    "rdlineC 100",
    // Line reader, dispatch, substitution, sources, search paths, raw lines and blocks.
    "ZEPLIN \"&TYPE queued\"",
    "RDLINE",
    "RDLINE2",
    "ZEPRDX 0",
    "IACLIN \"&TYPE linked\"",
    "ZEPRDL",
    "ZEPSEV",
    "ZEPECO \"echoed\"",
    "ZEPTST \"tested\"",
    "ZEPECX",
    "ZEPWXY 1 2 3 1",
    "ZEPWTX \"watched\"",
    "FLTTXT 2 \"fault text\"",
    "FLTTXT 1",
    "FLTPNT 2 1 1 2.5 3.5 4 0",
    "FLTPNT 1 0 0 0 0 0 0",
    "FLTKEY 2 5",
    "FLTKEY 1 0",
    "ZEPDIR",
    "DIRTRC",
    "ZEPTCN",
    "ZEPOKD 1",
    "ADDOEX \".TRUE.\"",
    "ZEPDTX 0",
    "ZEPVAR",
    "ZEPRRV \"plain\" 0",
    "ZEPABB \"abc def\"",
    "ZEPGVR \"v1\"",
    "ZEPGT1",
    "ZEPGT2",
    "SCNCHR \",\" \"a,b,c\" 1",
    "SRCPSH",
    "SRCSPS",
    "SRCSPP",
    "SRCPOP 0",
    "SRCDFT",
    "SRCTTY",
    "SRCCSH",
    "SRCWRC \"&TYPE ring\"",
    "SRCRDC",
    "src_flush_cache_if_empty",
    "SRCCLC",
    "SRCRTN",
    "SRCFIL \"m\" \"a b\"",
    "SRCMOV 1",
    "SRCDMP \"title\"",
    "SRCTRC",
    "ZEPULS",
    "SRCGET",
    "SRCRDL",
    "SRCHIS \"history line\"",
    "MENUGT",
    "SRCRDW 0 0",
    "SRCUNC \"text /* comment\"",
    "ZEPDPS",
    "ZEPDPP",
    "STKPSD 0 2.5 @d",
    "STKPPD @d",
    "ZEPIFU",
    "ZEPSLU",
    "ZEPSKP",
    "ZEPLOC 20 \"HELLO\"",
    "ZEPLNX",
    "SRCRLS 0",
    "SRCRST 0",
    "SRCSTP",
    "SRCPTH 1 \"$D\"",
    "SRCFND \"m\" 1",
    "SRCWAT \"nosuch.wat\"",
    "SRCSTA \"nosuchstation\" \"\"",
    // Macro file units and encoded files.
    "KOPEN 0 \"$D/m.zep\" @u",
    "KREAD @u",
    "KSKIP @u 1",
    "KLOC @u \"HELLO\"",
    "KREWND @u",
    "KCLOSE @u",
    "KREMOV 1",
    "KFLSDR \"$D/m.zep\"",
    "kfopen \"$D/m.zep\"",
    "kfgets 1024",
    "kfclose",
    "ENCENC 2 \"hello world\"",
    "ENCDEC 1 \"}hello\"",
    "ENCFIL \"$D/m.zep\" \"$D/m.eaf\" \"a header\"",
    "ENCCHK \"$D/m.eaf\"",
    "ENCOPN \"$D/m.eaf\" 1 0",
    "KSET 0",
    "SRCFIL \"$D/m.eaf\" \"\"",
    "ZEPINT 1004 @unit",
    "ENCRWD @unit",
    "SRCRDL",
    "ZEPFIL \"m\" \"\"",
    "ZEPEND",
    "ZEPTTY",
    "ZEPEND",
    "ZEPSTU \"nosuchstartup\"",
    "KSET 1",
    "ZEPOKT",
    // Threads.
    "THRNAM \"worker\"",
    "THRCRE \"worker\"",
    "THRLOK \"worker\" @slot",
    "THRNEW \"other\"",
    "THRCSH \"cachethread\"",
    "THRTTY",
    "THRIAC",
    "THRSAV",
    "THRCTX @slot",
    "THRTYP 1 0",
    "THRPSH",
    "THRPOP",
    "THRFND",
    "THRMEN 0",
    "THRCUR",
    "THRMAX",
    "THRSMG \"worker\"",
    "THRUID 0",
    "THRFOK 1 \"\" 1",
    "THRMDL 0 1",
    "THRFCA",
    "THRSYN \"\" 1",
    "THRRMN",
    "THRORD 0 2 [5 6]",
    "THRDMP",
    "THRDEL \"other\"",
    "THRKIL 0",
    "THRREM 3",
    "THRABO",
    // Variables, the string pool and the internal stacks.
    "SYMINI",
    "SYMSET \"a\" \"alpha\"",
    "SYMSET \".g\" \"global\"",
    "SYMGET \"a\"",
    "SYMVAL \"a\"",
    "SYMSHW \"a\"",
    "SYMLST 1",
    "SYMSAV 1 \"\" \"%1% = %2%\" \"\"",
    "SYMDMP",
    "SYMLOC 0",
    "SYMCTX",
    "SYMNLC",
    "SYMNGL",
    "SYMLOC -2",
    "SYMDEL \"a\"",
    "RSVTOK",
    "RSVHDL \"$$$00001\"",
    "symsetC \"b\" \"beta\"",
    "symgetC \"b\"",
    "symvalC \"b\"",
    "symshwC \"b\"",
    "symsavC 1 \"\" \"%1% = %2%\" \"\"",
    "symdelC \"b\"",
    "rsvtokC",
    "rsvhdlC \"$$$00001\"",
    "strini",
    "strnew @h",
    "strput @h \"pooled\"",
    "strget @h 20",
    "strqln @h",
    "strmak \"second\" @h2",
    "strcph @h @h2",
    "strapp @h @h2",
    "strblk @h",
    "strqbl @h",
    "strputC @h \"c text\"",
    "strgetC @h 20",
    "strmakC \"third\"",
    "strlst",
    "strrel @h2",
    "ZEPCRV \"a 'quoted' b\" 0",
    "STKPSH 0 5 @s",
    "STKTOP @s",
    "STKSIZ @s",
    "STKSCN @s 1",
    "STKNXT @s -1",
    "STKEMP @s",
    "STKDMP \"s\" @s",
    "STKPOP @s",
    "STKFRE 0",
    "CLRWRD 7",
    // Screen menus and the message window.
    "SMGMNA [0 0 0 0 0 0 0] [0 0 0] \"stripe\"",
    "SMGMNI \"nosuch.menu\" \"owner\" 1",
    "SMGMNE 0 0",
    "SMGMNG 0 []",
    "SMGQON 0",
    "SMGSYN 0",
    "VALSMG 0",
    "VALSM2 3",
    "VALSMC 1",
    "SMGCHK 0 0 0 0",
    "SMGBIG",
    "SMGWEE 0 0",
    "SMGHIH",
    "SMGLOW",
    "SMGTXI [0 0 0 0 0]",
    "SMGTXT \"a line\"",
    "SMGTXE",
    "SMGFIL \"$D/m.zep\" 0 0",
    "QRYFRM \"Go on?\" \"Maybe\"",
    // Reserved variables, report blocks and the projection block.
    "ZEPGCM \"ZEP$NOSUCH\"",
    "SMGMKY 1 \"k\"",
    "SMGMKY 0",
    "SM2MKY 1 \"j\"",
    "SM2MKY 0",
    "RPTCOV \"nosuchcover\" 0",
    "RPTGRD \"nosuchgrid\" 0",
    "RPTSTK \"nosuchstack\" 0",
    "RPTTIN \"nosuchtin\" 0",
    "RPTIMG \"nosuchimage\" 0",
    "RPTINT 1",
    "RPTDBL 1",
    "RPTCHR 1",
    "RPTCH2 1",
    "RPTDSC",
    "RPGINT 1",
    "RPGDBL 1",
    "RPGCHR 1",
    "RPGDSC",
    "RPKINT 1",
    "RPKDBL 1",
    "RPKCHR 1",
    "RPKDSC",
    "RTIINT 1",
    "RTIDBL 1",
    "RTIRL 1",
    "RTICHR 1",
    "RTIDSC",
    "RPIINT 1",
    "RPIDBL 1",
    "RPICHR 1",
    "RPIDSC",
    "RPPGET \"nosuchcover\" 1",
    "PRJBSN",
    "RPPDSC",
    "RPPCHR 1",
    "RPPDBL 2.5",
    "RPPDMS 1203045.5",
    "RPPRAD 1",
    "STKDSD \"nosuchstack\"",
    "stack_describe \"nosuchstack\"",
    "PRTSTK \"stk\" 1 [10 10] [5 6] [0 0 60 50] 3 24",
    // Directive handlers, each on the current line (the graphics flag cleared first: a point directive of a
    // program with graphics raises a fault that only the line reader serves).
    "ZEPBD",
    "ADABBR",
    "ADARGS",
    "ADCALL",
    "ADTEST",
    "ADDO",
    "ADECHO",
    "ADELSE",
    "ADEND",
    "ADPAUS",
    "ADGOTO",
    "ADIF",
    "ADLABE",
    "ADLSTV 3",
    "ADMESS",
    "ADRETU",
    "ADPT",
    "ADROUT",
    "ADRUN",
    "ADRUNW",
    "ADSELE",
    "ADGETL",
    "ADSET",
    "ADWORK",
    "ADSTOP",
    "ADSYST",
    "ADTB",
    "ADTTY",
    "ADWATC",
    "ADCWTZ",
    "ADTYPE",
    "ADPATH 1",
    "ADWHEN",
    "ADOTHE",
    "ADDATA",
    "ADMENU",
    "ADTERM",
    "ADDESC",
    "ADGETP",
    "ADPUSH",
    "ADSEVE",
    "ADLSTF",
    "ADSETC",
    "ADDALI",
    "ADFULL",
    "ADLSTC",
    "ADSHOW",
    "ADFMT",
    "ADSTAT",
    "ADFLUS",
    "ADUSAG",
    "ADCOMM",
    "ADDFMT",
    "ADDELV",
    "ADPOPU",
    "ADTHRD",
    "ADENCO",
    "ADTRAN",
    "ADIACRET",
    "ADSETCPG",
    "ADENABLE",
    "KSET 1",
    // Evaluator, dispatch, string list, GETCHOICE, list and math functions, choosers, scratch lists, units and SHOW.
    "zep_set_brackets \"[\" \"]\" 1 1",
    "zep_expand_line \"x [length abc] y\"",
    "zep_next_token \"a 'b c' d\" 3",
    "zep_scan_token \"'a b' c\" 0 1 0",
    "zep_call_function \"UPCASE\" \"abc\"",
    "zep_dispatch 4 \"hello\" \"l\"",
    "EVLHLP 11 \"  padded  \"",
    "zep_strlist_put \"first\" 1",
    "zep_strlist_putC \"second\" 2 6",
    "zep_strlist_get 256 1",
    "zep_strlist_getC 2 64",
    "zep_strlist_drives 2",
    "zep_strlist_clear",
    "zep_timed_pause \"\" 0",
    "FUNQRY \"Continue?\" \".TRUE.\"",
    "getchoice_scratch",
    "getchoice_prepare \"a\" \"b\" \"c\" 1 1",
    "FUNCHC 3 1 [0 0 0 0] 0 \"Pick\"",
    "zep_getchoice_messages 1",
    "zep_choicelist_current 1 1",
    "zep_choicelist_set_current 0 1 1",
    "zep_choicelist_has_entries 1 1",
    "zep_choicelist_current_text 1 1",
    "GETVALVAR 1 1",
    "getvalvarC 1 1 64",
    "choicelist_textC 1 1 64",
    "zep_choicelist_clear 1 1",
    "zep_token_list \"a\" \"b\" \"c\" \"-COUNT\"",
    "zep_random 0",
    "zep_quote_exists \"'quoted'\"",
    "zep_access \"$D/m.zep\" \"-READ\"",
    "zep_math1 7 \"16\"",
    "zep_mb_length \"héllo\" 1",
    "zep_mb_index \"hello\" \"ll\" 1",
    "zep_mb_search \"hello\" \"lo\" 1",
    "zep_mb_substr \"hello\" 1 3 1",
    "zep_mb_charcount \"é   \" 1",
    "zep_mb_bytecount \"ab  \"",
    "zep_mb_indexF \"hello  \" \"ll \" 1",
    "zep_show_os",
    "zep_menu_extremes",
    "FUNPOS \"a\" \"-NONE\" \"b\" 4",
    "FUNASY \"-MARKER\"",
    "FUNSYM",
    "FUNVSY \"3\" 2 \"1-10\"",
    "FUNLSY 2 \"1-5\"",
    "FUNAUN \"nosuchcover\" \"-POLY\" \"AREA\"",
    "FUNUNI",
    "FUNVUN \"1\"",
    "FUNLUI \"nosuchcover\" \"\" 3 1 \"AREA\"",
    "FUNAFL \"*\" \"-FILE\"",
    "FUNFIL",
    "FUNVFL \"m.zep\"",
    "FUNLFL \"*\" 60 1 0",
    "FUNALB \"-LIBRARY\"",
    "FUNLIB",
    "FUNVLB \"nosuchlib\"",
    "FUNLLB \"*\" 10",
    "FUNLLY \"nosuchlib\" \"\" 11 1",
    "FUNALAYERS \"-ALL\"",
    "FUNLAYERS",
    "FUNLAYERCOLS \"layer\"",
    "FUNDATALAYERS \"dataset\"",
    "FUNADB \"-VSDATABASE\"",
    "FUNDBE",
    "FUNVLC \"layer\"",
    "FUNVLS \"-ALL\" \"-ALL\"",
    "FUNVDL \"dataset\"",
    "FUNLLC \"word\"",
    "FUNLDL \"two words\"",
    "FUNTOK \"word\"",
    "FUNLLS \"layer\" \"-ALL\" \"-ALL\"",
    "FUNALY",
    "FUNDEL \"$D/nosuchfile\" 1",
    "FUNRAN \"1\" 1 0",
    "scratch_alloc 10",
    "scratch_strdup \"text\"",
    "scratch_free",
    "ZEPUCL \"1\"",
    "ZEPURD \"1\"",
    "ZEPUWR \"1\" \"line\"",
    "zepcex \"$D/m.zep\"",
    "zepccr \"$D/out.txt\" @ch",
    "zepcwr @ch \"written\"",
    "zepccl @ch",
    "zepcap \"$D/out.txt\" @ch",
    "zepccl @ch",
    "zepcop \"$D/out.txt\" @ch",
    "zepcrd @ch",
    "zepccl @ch",
    "ClearNoTty",
    "ZEPSHO \"&OS\"",
    // Workers and option parsers of the functions.
    "FUNMOD \"7\" \"3\"",
    "FUNCLC \"2 + 3\"",
    "FUNRND \"2.6\"",
    "FUNTRU \"2.6\"",
    "FUNANR \"180\"",
    "FUNTYP \"12\"",
    "FUNLOC \"ABC\"",
    "FUNUPC \"abc\"",
    "FUNDIR \"$D/m.zep\"",
    "FUNMT2 2 \"3\" \"4\"",
    "FUNXY2 1 \"0\" \"0\" \"3\" \"4\"",
    "FUNTRM \"xxaxx\" 1 \"x\"",
    "FUNDAT 5",
    "FUNRSP \"Name\" \"dflt\" 1",
    "FUNGCH \"Key\" \"y\"",
    "FUNUNQ \"'a b'\" 100",
    "zep_quote \"a b\"",
    "ZEPREX 1",
    "ZEPUOP \"$D/m.zep\" 1",
    "ZEPUFL",
    "FUNENT 1 \"$D/m.zep\"",
    "FUNPTH 1 \"m.zep\"",
    "FUNCOP 2 \"$D/m.zep\" \"$D/copy.zep\"",
    "FUNJOIN 2 \"$D\" \"m.zep\"",
    "FUNREN 2 \"$D/copy.zep\" \"$D/moved.zep\"",
    "FUNSCR",
    "FUNSOR \"b\" \"a\" \"c\"",
    "FUNSORTLIST",
    "FUNTSK \"nosuchprogram\" \"\"",
    "FUNAEX \"$D/m.zep\" \"-FILE\"",
    "FUNEXI \"$D/m.zep\" \"\" 60 1",
    "FUNACV \"*\"",
    "FUNCOV",
    "FUNATN \"*\"",
    "FUNAGR \"*\"",
    "FUNASK \"*\"",
    "FUNAIM \"*\"",
    "FUNAIT \"nosuchcover\" \"-POLY\"",
    "FUNITM",
    "FUNITL \"\"",
    "FUNAFS \"$D/*.zep\" \"$D/list.txt\" \"-FILE\"",
    "FUNFLS",
    "FUNALF \"$D/*.zep\" \"-FILE\"",
    "FUNLSF",
    "FUNAII \"nosuchcover\" \"-POLY\" \"AREA\" \"-EXISTS\"",
    "FUNITI",
    "FUNAUN \"nosuchcover\" \"-POLY\" \"AREA\"",
    "FUNLUN \"\"",
    // The pool dumped and loaded, then everything released.
    "strmak \"x\"",
    "strdmp",
    "strlod",
    "strsnd",
    "SYMFRE",
    "SRCQIT",
    "STKQIT",
    "SMGEND",
    "ZEPRLS 0",
    "ZEPQIT",
    "zepqitC",
    "strfre",
};

// Runs "vokdev zep run --routines" over LINES in DIR (its current
// directory, an empty standard input), the popups cancelled and the window
// system's input WINDOW.
Outcome run_routines(const TempDir& dir, const std::vector<std::string>& lines, const std::string& window = "") {
  std::string script;
  for (std::string l : lines) {
    for (std::size_t at; (at = l.find("$D")) != std::string::npos;) l.replace(at, 2, dir.path());
    script += l + "\n";
  }
  testkit::spit(dir.file("script.txt"), script);
  testkit::spit(dir.file("window.txt"), window);
  return testkit::run_program(
      {"/bin/sh", "-c", "cd \"$1\" && exec \"$0\" zep run --picks c,c,c,c,c,c,c,c,c,c --routines script.txt </dev/null",
       kVokdev, dir.path()},
      dir, {"VMW32_INPUT=" + dir.file("window.txt")});
}

using testkit::lines_of;

// The output line of each script line, in order: the first line after the
// previous one that is the routine's name or begins with it and a blank.
// Fewer when the run stopped early.
std::vector<std::string> printed(const Outcome& r, const std::vector<std::string>& script) {
  const std::vector<std::string> out = lines_of(r.out);
  std::vector<std::string> got;
  std::size_t at = 0;
  for (const std::string& line : script) {
    const std::string name = line.substr(0, line.find(' '));
    while (at < out.size() && out[at] != name && out[at].rfind(name + " ", 0) != 0) ++at;
    if (at == out.size()) break;
    got.push_back(out[at++]);
  }
  return got;
}

void write_macro_file(const TempDir& dir) { testkit::spit(dir.file("m.zep"), "&ROUTINE HELLO\n&TYPE hi\n&RETURN\n"); }

TEST(VokdevZepReach, EveryRoutineRunsByItsName) {
  TempDir dir{"zep-reach-"};
  write_macro_file(dir);
  const std::vector<std::string> lines(std::begin(kScript), std::end(kScript));
  const Outcome r = run_routines(dir, lines, "click \"YES\"\n");
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.err.find("unknown routine"), std::string::npos) << r.err;
  for (const char* refusal : {"too few arguments", "too many arguments", "was expected", "holds nothing"})
    EXPECT_EQ(r.err.find(refusal), std::string::npos) << r.err;
  const std::vector<std::string> got = printed(r, lines);
  ASSERT_EQ(got.size(), lines.size()) << "the run stopped after " << (got.empty() ? "nothing" : got.back()) << "\n"
                                      << r.err;
}

// Routines that need an argument file the tool has not opened: each ends
// the program with its own message.
TEST(VokdevZepReach, ArgumentFileReadersEndWithoutAFile) {
  TempDir dir{"zep-reach-"};
  const struct {
    const char* routine;
    const char* message;
  } cases[] = {{"PRJBRC", "End of SFILE (PRJBRC)"}, {"strrcv", "Cannot read from string environment file"}};
  for (const auto& c : cases) {
    const Outcome r = run_routines(dir, {c.routine});
    EXPECT_NE(r.code, 0) << c.routine;
    EXPECT_EQ(r.err.find("unknown routine"), std::string::npos) << r.err;
    EXPECT_NE((r.out + r.err).find(c.message), std::string::npos) << c.routine << ":\n" << r.out << r.err;
  }
}

// Results of important routines: each line's printed outputs.
TEST(VokdevZepReach, RoutinesGiveTheirResults) {
  TempDir dir{"zep-reach-"};
  write_macro_file(dir);
  const struct {
    const char* line;
    const char* shown;  // nullptr: not checked
  } cases[] = {
      {"SYMSET \"a\" \"alpha\"", "SYMSET 0"},
      {"SYMVAL \"a\"", "SYMVAL \"alpha\" 5 1"},
      // Names are folded by the callers of SYMGET.
      {"SYMGET \"a\"", "SYMGET 0"},
      {"SYMGET \"A\" @h", nullptr},
      {"strget @h 3", "strget \"alp\" 3"},
      {"SYMSET \":PROGRAM\" \"x\"", "SYMSET -1"},
      {"STKPSH 0 5 @s", "STKPSH 1"},
      {"STKPSH @s 7 @s", "STKPSH 2"},
      {"STKSIZ @s", "STKSIZ 2"},
      {"STKSCN @s 1 @p", "STKSCN -2"},
      {"STKNXT @s @p", "STKNXT -1 5"},
      {"STKPOP @s", "STKPOP 1 7"},
      {"FUNFND \"LOG\"", "FUNFND 94"},
      {"FUNFND \"LO\"", "FUNFND -1"},
      {"FUNNAM 2", "FUNNAM \"LENGTH\""},
      {"zep_dispatch 2 \"hello\"", "zep_dispatch 0 \"5\""},
      {"zep_call_function \"INDEX\" \"hello\" \"ll\"", "zep_call_function 1 \"3\""},
      {"zep_expand_line \"x [upcase abc] y\"", "zep_expand_line 0 \"x ABC y\" 7"},
      {"zep_next_token \"a 'b c' d\" 2", "zep_next_token 8 \"'b c'\" 5 2"},
      {"zep_math1 7 \"16\"", "zep_math1 0 \"4\""},
      {"zep_token_list \"a\" \"b\" \"c\" \"-COUNT\"", "zep_token_list \"3\" 0"},
      {"FUNMT2 3 \"3\" \"4\"", "FUNMT2 \"4\" 0"},
      {"FUNXY2 1 \"0\" \"0\" \"3\" \"4\"", "FUNXY2 \"5\" 0"},
      {"RPPDMS 1203045.5", "RPPDMS \"120 30 45.5000\""},
      {"ENCENC 1 \"hello\" @e", "ENCENC \"}hello\" 6"},
      {"ENCDEC 1 \"}hello\"", "ENCDEC \"hello\" 5"},
      {"KOPEN 0 \"$D/m.zep\" @u", "KOPEN 1 0 0"},
      {"KLOC 1 \"HELLO\"", "KLOC 1"},
      {"KSKIP 1 1", "KSKIP 0"},
      {"KREAD 1", "KREAD \"&TYPE hi\" 8 0"},
      {"zepgcmC \"ZEP$NOSUCH\"", "zepgcmC 0 \"\" 0"},
      {"VALSMG 0", "VALSMG 1"},
      {"getchoice_prepare \"a\" \"bb\" \"c\" 1 1", "getchoice_prepare 0 3 2 [0 0 0 0] 0 \"\""},
      // -NONE is flag 1; -NOSORT takes the sorting away.
      {"FUNPOS \"a\" \"-NONE\" \"b\" \"-NOSORT\" 4", "FUNPOS 0 [1 3] 1"},
      {"FUNJOIN 2 \"/x\" \"m.zep\"", "FUNJOIN \"/x/m.zep\" 0"},
      {"zep_strlist_put \"abcdef\" 1", "zep_strlist_put"},
      {"zep_strlist_get 3 1", "zep_strlist_get \"abc\""},
      {"FUNRAN \"1\" 1 0", "FUNRAN \"57.2957795131\" 0"},
  };
  std::vector<std::string> lines;
  for (const auto& c : cases) lines.push_back(c.line);
  const Outcome r = run_routines(dir, lines);
  ASSERT_EQ(r.code, 0) << r.err;
  const std::vector<std::string> shown = printed(r, lines);
  ASSERT_EQ(shown.size(), lines.size()) << r.out << r.err;
  for (std::size_t k = 0; k < shown.size(); ++k) {
    if (cases[k].shown) {
      EXPECT_EQ(shown[k], cases[k].shown) << cases[k].line;
    }
  }
}

// A short array is an argument error with a message, never a read past its
// end; a routine the tool does not know stops the run with its name.
TEST(VokdevZepReach, BadLinesAreRefusedWithAMessage) {
  TempDir dir{"zep-reach-"};
  const struct {
    const char* line;
    const char* message;
  } cases[] = {
      {"SMGMNA [1 2 3] [0 0 0] \"s\"", "SMGMNA positions: an array of 7 numbers was expected"},
      {"SMGTXI [1 2]", "SMGTXI: an array of 5 numbers was expected"},
      {"THRORD 0 3 [1 2]", "THRORD: an array of 3 numbers was expected"},
      {"SMGMNG 2 [1]", "SMGMNG: an array of 2 numbers was expected"},
      {"zep_next_token \"abc\" 9", "a position in the line was expected"},
      {"ZEPENV 1 \"[\" 5 \"]\" 1", "a length is beyond its text"},
      {"kfgets 100", "no file is open (kfopen)"},
      {"SYMVAL", "too few arguments"},
      {"NOSUCHROUTINE 1", "unknown routine NOSUCHROUTINE"},
  };
  for (const auto& c : cases) {
    const Outcome r = run_routines(dir, {c.line});
    EXPECT_EQ(r.code, 1) << c.line;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.line << ":\n" << r.err;
  }
}

}  // namespace
