// Every routine of the TIN library, surface interpolation, coverage
// topology and TIN building by its name through "vokdev tin run" (the
// surface session's through "vokdev surface run"), once each with valid
// arguments, and the results of the important ones beside known values.
#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "testkit/files.hpp"
#include "testkit/programs.hpp"
#include "testkit/routine_table.hpp"
#include "testkit/run_program.hpp"
#include "testkit/temp_dir.hpp"
#include "vmbase/baseinit.hpp"
#include "vmbase/vfile.hpp"
#include "vmfeat/coverage.hpp"
#include "vmfix/vmfix.hpp"

namespace {

// Looked up once at start-up; vokdev() puts this path in front of each command.
const std::string kVokdev = testkit::vokdev();

// Callers give only the words after the program name. args is a copy, so inserting the program
// path doesn't touch the caller's list.
testkit::Outcome vokdev(const testkit::TempDir& dir, std::vector<std::string> args) {
  args.insert(args.begin(), kVokdev);
  return testkit::run_program(args, dir);
}

// The routines of the TIN library, surface interpolation and TIN building,
// group by group, with the tool that reaches them ("tin" for "vokdev tin run", "surface" for "vokdev surface run").
// Left out here (the walk hooks and step callbacks, DERIV1 and DERIV2,
// REGREP's table writers and ADNODE, and the memory channels as objects
// have tests of their own, tools/vokdev/tin/tests/cmd_tin_run_channels_test.cpp):
//  - REGREP's sort output RXAWT, which writes only inside REGPLT (its
//    refusal outside is tested with the channels);
//  - the base library's SRTFIL that PITSRT hands its callbacks to;
//  - the services of other subsystems these routines call (the projection
//    library's PRJDIR, PRJPNT, PRJBOX, CALLPRJGET, P23WRT; the lattice
//    library's LATOPR, LATHDR, LATWIN, LATGET, LATCLS, FLTNDT, LATNDF; the
//    base library's messages, bit maps and alias table, ALICRE and the
//    rest, reached by their own tools; of the attribute tables' MER
//    family, the ones the coverage files' list names are here).
struct RoutineGroup {
  // Used only in the failure message, to tell which group an uncalled routine belongs to.
  const char* group;
  // Also used only in the message. The test picks the tool when it runs a script and then searches
  // the joined output of both tools, so this value has no say in whether a routine counts as
  // called.
  const char* tool;
  // Compared letter for letter with the printed words, so BUILD and buildC are two routines and
  // each needs its own call.
  std::vector<std::string> routines;
};
// A name added here must also be called in one of the scripts, or EveryRoutineOfTheGroupsByItsName
// fails for it. Removing entries has a limit as well: that test wants more than 450 names in
// total.
const std::vector<RoutineGroup> kRoutineGroups = {
    {"TIN object and its stored form",
     "tin",
     {"TIN_OpenTin",          "TIN_SaveTin",   "TIN_CloseTin",    "TIN_Exists",      "TIN_CheckLayout",
      "TIN_ConvertMaskEdges", "TIN_PutHeader", "TIN_CreateMSK",   "TIFEXI",          "TIN_GetNodeXY",
      "TIN_PutNodeXY",        "TIN_GetNodeZ",  "TIN_PutNodeZ",    "TIN_UpdateNodeZ", "TIN_GetTriangle",
      "TIN_PutTriangle",      "TIN_GetEdges",  "TIN_PutEdges",    "TIN_GetHull",     "TIN_PutHull",
      "TIN_PutAux",           "TIN_GetAux",    "TIN_Unmasked",    "TIN_SetMask",     "TIN_SelectTriangle",
      "TIN_UnselectTriangle", "TIN_Selected",  "TIN_NoDataValue", "TIN_IsNoData",    "TIN_AddPoint",
      "TIN_InsertNode",       "TIN_GetParam",  "TIN_SetParam",    "TIN_SetOptions"}},
    {"TIN cursors and point location",
     "tin",
     {"TIN_NewCursor", "TIN_FreeCursor", "TIN_MoveCursor", "TIN_LocateCursor", "TIN_LocateDefault",
      "TIN_MoveWorkCursor", "TIN_SetCursorHooks", "TIN_TakeCursorHooks", "TIN_RefreshCursor", "TIN_VertexOpen",
      "TIN_CursorZ", "TIN_ResolveEdgeHit"}},
    {"TIN box index",
     "tin",
     {"TIN_CreateBattery", "TIN_PrimeBattery", "TIN_FreeBattery", "TIN_BoxOfPoint", "TIN_LocateInBattery",
      "TIN_InvalidateCursors", "TIN_ForgetTriangles"}},
    {"TIN handles",
     "tin",
     {"OpenTin",
      "OpenTinUpdate",
      "NewTin",
      "OpenScratchTin",
      "OpenNewTin",
      "CreateTinHandle",
      "CreateTin",
      "SetTin",
      "CloseTin",
      "EndTin",
      "SaveTin",
      "WriteTin",
      "RenderTin",
      "NotifyTinChange",
      "GetTinRecord",
      "PutTinRecord",
      "GetTinRecord2",
      "PutTinRecord2",
      "GetTinNodeXY",
      "SetTinNodeXY",
      "GetTinNodeZ",
      "SetTinNodeZ",
      "UpdateTinNodeZ",
      "PutTinHullRecord",
      "GetTinHullRecord",
      "PutTinAuxRecord",
      "GetTinAuxRecord",
      "TinMasked",
      "SetTinMask",
      "TinHasMask",
      "DropTinMask",
      "TrackTinChanges",
      "UnselectTinTriangle",
      "SetTinSwapOption",
      "ResetTinCursors",
      "TinBuildIndex",
      "LocateTinPoint",
      "GetTinZ",
      "GetTinZInTriangle",
      "TinPointOutside",
      "TinPointExitSide",
      "GetTinCursorState",
      "AddTinPoint",
      "InsertTinNode",
      "GetTinNeighbor",
      "GetTinActiveNeighbor",
      "PushTinEdge",
      "RestoreTinDelaunay",
      "BeginTinSection",
      "AddTinSectionPoint",
      "TinSectionSegment",
      "NextTinSectionPoint",
      "EndTinSection",
      "GetTinParam",
      "SetTinParam",
      "ApplyTinZFactor",
      "TinEdgeCode",
      "SplitTinEdgeCode",
      "TINNBR",
      "TINNBU"}},
    {"Point and node insertion",
     "tin",
     {"TIN_AddPointAtCursor", "TIN_InsertNodeAtCursor", "TIN_RestoreDelaunay", "TIN_InsertPendingPoints",
      "TIN_SnapCursorToVertex"}},
    {"Breakline insertion",
     "tin",
     {"TIN_AddLine", "TIN_AddLineBetweenNodes", "TIN_MarkLineSegment", "TIN_ForceLineSegment", "TIN_LinePointZ",
      "AddTinBreakline", "AddTinBreakEdge", "TIN_RecoverSegment", "TIN_DiagonalClearsSegment", "TIN_CircleCrossParam",
      "TIN_PickOnSegment"}},
    {"Vector geometry and point lists",
     "tin",
     {"Vec2Sub", "Vec2Dot", "Vec2Cross", "Vec2Scale", "Vec3Sub", "Vec3Dot", "Vec3Cross", "Vec3Scale", "CircleParam",
      "PointListPushFront", "PointListPushBack", "PointListPopFront", "PointListPopBack", "TIN_PushPointFront",
      "TIN_PushPoint", "TIN_PopPoint", "TIN_FreePoint"}},
    {"Edge swap", "tin", {"TIN_SwapDiagonal", "TIN_SwapEdges", "TIN_RenameEdgeRefs"}},
    {"Edge cursors, edge lists and the Delaunay test",
     "tin",
     {"TIN_NewEdgeList", "TIN_FreeEdgeList", "TIN_EdgeListPushFront", "TIN_EdgeListPushBack", "TIN_EdgeListPopFront",
      "TIN_EdgeListPopBack", "TIN_PushEdgeFront", "TIN_PushEdge", "TIN_PopEdgeFront", "TIN_PopEdge", "TIN_FreeEdge",
      "TIN_LoadEdgeCursor", "TIN_LoadEdgeCursorWings", "TIN_EdgeIsSwappable", "TIN_DelaunayTest"}},
    {"Sections along lines",
     "tin",
     {"TIN_BeginSection", "TIN_NewSectionPoint", "TIN_AddSectionPoint", "TIN_SectionCrossOutside",
      "TIN_NextSectionPoint", "TIN_PeekSectionPoint", "TIN_EndSection", "TIN_PointZ"}},
    {"TIN sessions and memory workspaces",
     "tin",
     {"INIWRK", "ACTWRK", "BUFWRK", "GETWRK", "PUTWRK", "RELWRK", "ENDWRK", "TINEXI", "TINSTA", "TINCLR",
      "TININI", "TINNDV", "QLDCHK", "TINOPN", "LDTNAM", "TINCLS", "TINOPI", "TINSEL", "TINRSL", "TINCLO",
      "TINNDZ", "TINGTZ", "TINEDG", "TINBLW", "TINNRM", "TINFAN", "TINOUT", "TINHUL"}},
    {"Triangle search", "tin", {"TRIINI", "TRIEND", "TRIFND", "LSTTRI", "TRIPIN", "TRINXT", "TRIINS", "TRISID"}},
    {"Segment clipping", "tin", {"CLPSEG"}},
    {"Triangle neighbours",
     "tin",
     {"TIN_Neighbor", "TIN_NeighborKind", "TIN_ActiveNeighbor", "TIN_FanEndNext", "TIN_FanEndPrev",
      "TIN_NeighborNextSide", "TIN_NeighborPrevSide"}},
    {"Point grid search structure",
     "tin",
     {"INISTR", "ENDSTR", "INSPNT", "RMVPNT", "LODSTR", "REMDUP", "CHKPNT", "XYINRG", "CELRNG", "SERDUP", "SERPNT",
      "NEARPT", "NEARSR", "CELPNT", "SAMEGR", "GRFRST", "XYSPAR"}},
    {"Surface interpolation sessions", "surface", {"ZRESET", "ZINI",   "ZCHANG", "ZRDTIN", "ZOPTIN", "ZRDLAT",
                                                   "ZPRJUN", "ZEXTNT", "ZFULEX", "ZNBRON", "ZNBROF", "ZSETIN",
                                                   "ZINT",   "ZINTNB", "ZINTR",  "ZNEAR",  "ZINFO",  "ZVALDP",
                                                   "ZSURF",  "ZINTMP", "ZGEINI", "ZGEEND", "ZGEDEL", "ZEND"}},
    {"Break-line and mass-point files", "tin", {"BFOPEN", "BFCRE",  "BFWTYP", "BFREAD", "BFRLIN", "BFRPNT", "BFSFTY",
                                                "BFWRIT", "BFWLIN", "BFWSPL", "BFWPNT", "BFCLOS", "BFDEL",  "BFEXI",
                                                "BFSFCD", "BFSFNM", "BFLNTY", "BFDLIN", "BFDPNT", "BFINIT"}},
    {"Line weeding, densifying and polygon boundaries", "tin", {"WEDLIN", "WEDXY", "FILPNT", "PALPLY", "TRIBOX"}},
    {"Proximal tolerance, progress reports and selection expressions",
     "tin",
     {"TOLTIN", "PRGINI", "PRGRPT", "PRGCNT", "PRGEND", "EXPVAL", "EXPVRB"}},
    {"Lattice interpolation", "tin", {"ZLAINI", "ZLAWIN", "ZLAINT", "ZLAEND", "SPACNG"}},
    {"Interpolation inside TIN triangles",
     "tin",
     {"LININI", "LININT", "LINEND", "BIVINI", "BIVINT", "BIVEND", "AKZINT", "INIBIV", "IDPTIP", "OKFLAT", "TROWEL",
      "CUTIN3", "IDTIP", "ZLIMIT", "LINXYZ", "BRKONE", "BRKTWO"}},
    {"Partial derivatives at TIN vertices", "tin", {"DERALL", "TRIDR1", "TRIDR2", "CALDR1", "CALDR2", "SIDIF"}},
    {"Memory channels of the base library",
     "tin",
     {"MEMCRE", "MEMXOPENCHANNEL", "MEMPUT", "MEMGET", "MEMCLS", "MEMDEL"}},
    {"Node-arc tables",
     "tin",
     {"NATINT", "NATADD", "NATVAL", "NDAGET", "NDAPUT", "NXAGET", "NXAPUT", "PTNGET", "PTNPUT", "NATNXT", "NATDEL",
      "NATBLD", "NATBLS", "NATDLG", "build_node_arc_tables", "ndagetC", "ptngetC", "natdelC"}},
    {"Coverage spatial bin index",
     "tin",
     {"BINCOV", "bincovC", "bincov_init", "bincov_add", "BINWRT", "bincov_write", "BINLAB", "BINARC", "BINPAL",
      "BINANN", "BINREG"}},
    {"Topology building by sub-programs", "tin", {"BUILD", "buildC", "FC2COD"}},
    {"Region propagation",
     "tin",
     {"regrepC", "REGREP", "REGPLT", "REG_ALCRE", "REG_ALNEW", "REG_ALGET", "REG_ALIAS", "REG_ALDEL", "REGCMP",
      "REGIDS", "SRTPAI"}},
    {"Projection description listing and bindings", "tin", {"prjuseC", "prjpntC", "prjboxC", "PRJDSC"}},
    {"TIN building driver",
     "tin",
     {"BLDTIN", "TINTRI", "TINGEN", "TINRNG", "TBIACT", "TBIEND", "ziniC", "zresetC", "zvalueC", "zintrC", "zvaldpC",
      "zprjunC", "zendC", "zqueryC"}},
    {"Loading features into a TIN",
     "tin",
     {"LODXYZ", "LODLIN", "LODPNT", "LODBF", "BOXTIN", "BRKBOX", "PNTBOX", "GETOPN", "GETVAL", "GETCLS"}},
    {"TIN modification, node-triangle index and hull",
     "tin",
     {"MODTIN", "FLGTRI", "HULCUT", "ZREPLC", "FLGMSK", "KEPNOD", "HULWRT", "NODTRI", "IDXNOD", "IDXEND", "PIPINI",
      "PIPTST", "PIPBOX", "PIPINB"}},
    {"Polygon building from arcs", "tin", {"ARCPAL", "ARCPAL_sts", "ARCPAL_new", "ARCPAL_kan"}},
    {"PIT sort channels", "tin", {"POLCRE", "POLOPN", "POLARC", "POLXRF", "POLLAB", "POLNUM", "POLALI",
                                  "POLGET", "POLCLS", "POLSAV", "POLDEL", "PITCRE", "PITOPN", "PITCLS",
                                  "PITREW", "PITDEL", "PITBGN", "PITNXT", "PITACC", "PITSAV", "PITINI",
                                  "PITSRT", "PITGET", "PITCMP", "PITPUT", "POLSRG", "POLSRC", "POLSRP"}},
    {"Polygon and label records",
     "tin",
     {"RECINI", "RECKEY", "RECLAB", "RECLABX", "RECPAL", "RECREP", "RECUID", "RECEND", "PATCRE", "WRTPAT", "PATCLS"}},
    {"Area and perimeter", "tin", {"MEASUR"}},
    {"Workspace feature listing", "tin", {"DIRFEA", "DRFEA2", "WRKSTK"}},
    {"Polygon report from arcs and labels", "tin", {"COVPAL", "covpalC", "POLREP", "POLSCN"}},
    {"Grid resampling",
     "tin",
     {"InterpSet", "InterpSetAll", "InterpAlloc", "InterpPoint", "InterpBlock", "InterpBlockBox", "InterpNearest",
      "InterpBilinear", "InterpCubic"}},
    {"Coverage files of the feature library",
     "tin",
     {"ARCOPN", "LABOPN", "PALOPN", "ANNOPN", "RXPOPN", "LABCRE", "CNTCRE", "PALCRE", "PALCRE3", "ARCCLS", "LABCLS",
      "PALCLS", "CNTCLS", "ANNCLS", "RXPCLS", "ARCREC", "LABREC", "PALREC", "ANNREC", "PALWTX",  "BNDGET", "BOXGET",
      "BOXSET", "BOXCOV", "BOXEMP", "BOXFD2", "BOXMAX", "BOXCMP", "CTYPE",  "CEXIST", "CCREAT",  "CDELET", "COPEN",
      "CENTRY", "CCLOSE", "REGEXI", "ARCRD",  "LABRD",  "PALRD",  "ANNRD",  "ARCRDR", "LABRDR",  "PALRDR", "PALRDM",
      "ARCWT",  "LABWT",  "CNTWT",  "PALWT",  "PALWTM", "MEROPN", "MERGET", "MERPUT", "MERDEC",  "MERENC", "MERCLS"}},
};

// A plane's TIN "t" (z = 7 + 2x - y over 0..100), a square polygon coverage
// with a label, text and a region, two coverages of regions to propagate,
// a lattice "lat" and a grid "g".
constexpr const char* kWorkspace = R"fix(workspace ws
coverage ws/sq precision=double
  tic 1 0 0
  arc 1 from=1 to=2 left=1 right=2 : 0 0, 0 10
  arc 2 from=2 to=3 left=1 right=2 : 0 10, 10 10
  arc 3 from=3 to=4 left=1 right=2 : 10 10, 10 0
  arc 4 from=4 to=1 left=1 right=2 : 10 0, 0 0
  label 1 : 5 5
  anno t id=1 level=1 symbol=1 gap=0 height=1 offx=0 offy=0 word=1 ppw=1 "A" : 1 1, 2 2
  rxp r 1 2
coverage ws/rgin precision=double
  tic 1 0 0
  bnd 0 0 20 20
  arc 1 from=1 to=2 left=2 right=3 : 5 0, 5 10
  arc 2 from=2 to=1 left=2 right=1 : 5 10, 0 10, 0 0, 5 0
  arc 3 from=2 to=3 left=1 right=3 : 5 10, 10 10
  arc 4 from=3 to=1 left=1 right=3 : 10 10, 10 0, 5 0
  rxp r 7 2
  rxp r 7 3
  table regionpat r
    item NAME C 8 8 -1
    rec AREA=0 PERIMETER=0 R#=7 R-ID=7 NAME="seven"
coverage ws/rgout precision=double
  tic 1 0 0
  bnd 0 0 20 20
table ws!CODES.LUT
  item CODE I 4 4 -1
  item NAME C 8 8 -1
  rec CODE=12 NAME="abc"
)fix";

// The TIN library, its handles, slots, searches, files and interpolators.
constexpr const char* kTinScript = R"script(TINCLR
TINSTA
TININI
TINNDV
INIWRK
TINEXI "t"
TIFEXI "t" 75
OpenTin "t" 1 @h
OpenTinUpdate "t" 1 @h2
NewTin "n" 1 @h3
OpenScratchTin 1 @h4
OpenNewTin "n2" 1 @h5
CreateTinHandle "c1" 0 @h6
CreateTin "c2"
EndTin @h6
CloseTin @h5
CloseTin @h4
CloseTin @h3
SetTin @h
GetTinRecord 1 @r1
PutTinRecord @r1 1
GetTinRecord2 1 @e1
PutTinRecord2 @e1 1
GetTinNodeXY 5
SetTinNodeXY 50 50 5
GetTinNodeZ 5
SetTinNodeZ 57 5
UpdateTinNodeZ 57 5
GetTinHullRecord 1 @hr
PutTinHullRecord @hr 1
PutTinAuxRecord [0 0] 1
GetTinAuxRecord 1
TinMasked 1
TinHasMask
LocateTinPoint 25 30
GetTinZ 25 30
GetTinZInTriangle 0 25 30
TinPointOutside
TinPointExitSide
GetTinCursorState
GetTinNeighbor 1 1
GetTinActiveNeighbor 1 1
TINNBR 1 1
TINNBU 1 1
TinEdgeCode 2 1
SplitTinEdgeCode 4
GetTinParam 3
GetTinParam 6
GetTinParam 7
GetTinParam 9
GetTinParam 12
SetTinParam 0 8
ApplyTinZFactor 1
ResetTinCursors
TinBuildIndex 2
BeginTinSection
AddTinSectionPoint 10 10
AddTinSectionPoint 90 90
NextTinSectionPoint
EndTinSection
TinSectionSegment 10 10 90 90
NextTinSectionPoint
EndTinSection
TINNDZ 1
TINGTZ 1
TINEDG 4
TINBLW 3 4
TINNRM 4
TINFAN 1 1 "TINNBR"
TINOUT
TINHUL 0
INISTR [0 0 100 100]
LODSTR
TRIINI
TRIFND 25 30
LSTTRI 5 1 10
TRIPIN 25 30 5 1
TRINXT 25 30 1 5
TRIINS 25 30 1 0.001
TRISID 0 1 0 0 1 0 0
TRIEND
CLPSEG [-5 5] [5 5] [0 0 10 10]
SERPNT 50 50
NEARPT 50 50
NEARSR 50 50
CELRNG 50 50
SERDUP 1 1
CELPNT 1 1
SAMEGR 1
GRFRST 1 1
XYINRG 50 50
CHKPNT 50 50
RMVPNT 5
INSPNT 50 50 5
XYSPAR
ENDSTR
INISTR [0 0 100 100]
REMDUP 0
ENDSTR
SaveTin @h "u"
OpenTinUpdate "u" 1 @hu
SetTin @hu
AddTinPoint 30 20 57
InsertTinNode 1
PushTinEdge 1 1
RestoreTinDelaunay
AddTinBreakline 10 10 0 90 80 0 1 0
AddTinBreakEdge 1 2 1 0
SetTinMask 1
UnselectTinTriangle 1
TrackTinChanges
SetTinSwapOption
NotifyTinChange 1
RenderTin @hu 1
DropTinMask
TOLTIN 0.001
TRIBOX 1 [200 200 300 300]
WriteTin "u"
ACTWRK 2 @w
PUTWRK [1 2] 1 @w
BUFWRK 1 @w
GETWRK 1 @w
RELWRK @w
ENDWRK
TINOPN "t" 0
QLDCHK "t"
LDTNAM
TINSEL
TINRSL
TINCLS
TINOPI "t"
TINCLO
OpenTin "t" 1 @h
LININI 1
LININT 25 30
LINEND
BIVINI 1
BIVINT 25 30
AKZINT 25 30 1
INIBIV
IDPTIP 25 30
DERALL
TRIDR1 [3 5 1] 1
TRIDR2 [3 5 1] 1 [0 0] [0 0] [0 0]
SIDIF 1
BIVEND
OKFLAT [0 1 0] [0 0 1] [0 0 0] [0 0 0 0 0 0 0 0 0 0 0 0 0 0 0]
TROWEL 0.2 0.2 [0 1 0] [0 0 1] [0 0 0] [0 0 0 0 0 0 0 0 0 0 0 0 0 0 0]
CUTIN3 0.2 0.2 [0 1 0] [0 0 1] [0 0 0] [0 0 0 0 0 0 0 0 0 0 0 0 0 0 0]
IDTIP 0.2 0.2 [0 1 0] [0 0 1] [0 0 0] [0 0 0 0 0 0 0 0 0 0 0 0 0 0 0] 1
BRKONE [0 0 10] [0 10 0] [0 0 10] [2 3 1] [0 0 0 0 0 0 0 0 0 0 0 0 0 0 0] 2 3
BRKTWO [0 0 10] [0 10 0] [0 0 10] [3 1 2] [0 0 0 0 0 0 0 0 0 0 0 0 0 0 0] 2 3
ZLIMIT 25 30 27
LINXYZ 0 0 0 1 0 1 0 1 1 0.5 0.5
CALDR1 0 1 0 0 0 1 0 1 1
CALDR2 0 1 0 0 0 1 0 1 1 0 0 0
ZLAINI "lat" 3
ZLAWIN [0 0 30 20]
ZLAINT 15 5
ZLAEND
SPACNG 10 0 0 100 100
PRGINI 10 2
PRGRPT 5
PRGCNT 4
PRGEND
EXPVRB "RES AREA GT 0"
EXPVAL "ws/sq" 1 2 "AREA GT 0"
BFINIT
BFCRE "b.gen" @ch
BFWTYP @ch 1
BFWLIN @ch 1 [0 0 10 10] [1 2] 2
BFWRIT @ch 2 [0 0 10 10] [1 2] 2
BFWSPL @ch 3 [0 0 10 10] [1 2] 2
BFCLOS @ch
BFEXI "b.gen"
BFOPEN "b.gen" 1 "" "" @c
BFREAD @c
BFRLIN @c
BFSFTY @c 0
BFCLOS @c
BFCRE "p.gen" @p
BFWTYP @p 2
BFWPNT @p 1 [5 5] 3
BFCLOS @p
BFOPEN "p.gen" 2 "" "" @q
BFRPNT @q 0
BFCLOS @q
BFSFCD "MASS"
BFSFNM 1
BFLNTY 1
BFDLIN "1.0 2.0 3.0"
BFDPNT "1 1.0 2.0 3.0"
BFDEL "p.gen"
WEDLIN 3 3 [0 0 1 0.0001 2 0] [1 1 1] 0.01
WEDXY 3 3 [0 0 1 0.0001 2 0] 0.01
FILPNT [0 0 10 0] 2 20 1
MEMCRE 3 @m
MEMPUT @m 1 [1 2 3]
MEMGET @m 1
MEMCLS @m
MEMXOPENCHANNEL "NODKAN" 1 2 @m2
MEMDEL @m2
TIN_Exists "t"
TIN_OpenTin "t" [0 2] 1 @t
TIN_CheckLayout @t
TIN_ConvertMaskEdges @t
TIN_GetParam @t 0
TIN_GetParam @t 3
TIN_GetParam @t 7
TIN_SetParam @t 6 0
TIN_SetOptions @t [12 0] 1
TIN_GetNodeXY @t 5
TIN_PutNodeXY @t 5 [50 50]
TIN_GetNodeZ @t 5
TIN_PutNodeZ @t 5 57
TIN_UpdateNodeZ @t 5 57
TIN_GetTriangle @t 1 @tr
TIN_PutTriangle @t 1 @tr
TIN_GetEdges @t 1 @ed
TIN_PutEdges @t 1 @ed
TIN_GetHull @t 1 @hl
TIN_PutHull @t 1 @hl
TIN_PutAux @t 1 [0 0]
TIN_GetAux @t 1
TIN_Unmasked @t 1
TIN_SetMask @t 1 0
TIN_SelectTriangle @t 1
TIN_Selected @t 1
TIN_UnselectTriangle @t 1
TIN_NoDataValue @t
TIN_IsNoData @t 5
TIN_Neighbor @t 1 1
TIN_NeighborKind @t 1 1
TIN_ActiveNeighbor @t 1 1
TIN_FanEndNext @t 1 1
TIN_FanEndPrev @t 1 1
TIN_NeighborNextSide @t 1 2
TIN_NeighborPrevSide @t 1 2
TIN_PointZ @t [25 30]
TIN_NewCursor @t @k
TIN_MoveCursor @k [25 30]
TIN_CursorZ @k
TIN_VertexOpen @k 1
TIN_RefreshCursor @k
TIN_SnapCursorToVertex @k
TIN_ResolveEdgeHit @k 1
TIN_LocateCursor @t [25 30] @d
TIN_LocateDefault @t [25 30]
TIN_MoveWorkCursor @t [25 30] [60 40]
TIN_SetCursorHooks @t "TIN_CursorPreMove" "TIN_StopAfterStep" "TIN_CursorPostMove"
TIN_TakeCursorHooks @t
TIN_CreateBattery @t
TIN_PrimeBattery @t
TIN_BoxOfPoint @t [25 30]
TIN_LocateInBattery @t [25 30]
TIN_InvalidateCursors @t
TIN_ForgetTriangles @t [0 0 100 100] 1 2
TIN_FreeBattery @t
TIN_AddPoint @t [30 20 57]
TIN_AddPointAtCursor @k [70 20 147]
TIN_InsertNode @t 1
TIN_InsertNodeAtCursor @d 1 [0 0]
TIN_RestoreDelaunay @t
TIN_PushPoint @t [60 70 57]
TIN_PushPointFront @t [61 70 59]
TIN_InsertPendingPoints @t
TIN_PushPoint @t [62 70 61]
TIN_PopPoint @t @pp
TIN_FreePoint @pp
TIN_AddLine @t [10 10 0] [90 80 0] 1 0
TIN_AddLineBetweenNodes @t 1 0 1 2
TIN_MarkLineSegment @t [10 10 0] [90 80 0]
TIN_ForceLineSegment @t [10 10 0] [90 80 0]
TIN_LinePointZ @t
TIN_RecoverSegment @t
TIN_CircleCrossParam [2 0] [0 2]
TIN_PickOnSegment [2 0] [0 2]
Vec2Sub [3 4] [1 1]
Vec2Dot [3 4] [1 1]
Vec2Cross [1 0] [0 1]
Vec2Scale [3 4] 10
Vec3Sub [3 4 5] [1 1 1]
Vec3Dot [1 2 3] [4 5 6]
Vec3Cross [1 0 0] [0 1 0]
Vec3Scale [0 3 4] 10
CircleParam [2 0] [0 2] [1 1]
PointListPushFront 1 7 [1 2 3]
PointListPushBack 1 8 [4 5 6]
PointListPopFront 1
PointListPopBack 1 @pn
TIN_FreePoint @pn
TIN_NewEdgeList @el
TIN_EdgeListPushFront @el 5 1 1
TIN_EdgeListPushBack @el @t 1 2
TIN_EdgeListPopFront @el
TIN_EdgeListPopBack @el @er
TIN_FreeEdgeList @el
TIN_PushEdgeFront @t 1 1
TIN_PushEdge @t 1 2
TIN_PopEdgeFront @t @e1
TIN_PopEdge @t @e2
TIN_LoadEdgeCursor @e1
TIN_LoadEdgeCursorWings @e1
TIN_EdgeIsSwappable @e1
TIN_DelaunayTest @e1
TIN_DiagonalClearsSegment @e1
TIN_SwapDiagonal @e1 0
TIN_FreeEdge @e1
TIN_FreeEdge @e2
TIN_FreeEdge @er
TIN_SwapEdges @t 0
TIN_RenameEdgeRefs @t 1 1 1 1
TIN_BeginSection @t
TIN_NewSectionPoint @t
TIN_EndSection @t
TIN_BeginSection @t
TIN_AddSectionPoint @t [10 10]
TIN_AddSectionPoint @t [90 90]
TIN_PeekSectionPoint @t
TIN_NextSectionPoint @t
TIN_SectionCrossOutside @t [-10 -10] [-5 50]
TIN_EndSection @t
TIN_FreeCursor @k
TIN_PutHeader @t
TIN_SaveTin @t "t2" [] 0
TIN_SaveTin 0 "t3" [] 0
TIN_CreateMSK "t3" 70001
TIN_CloseTin @t
)script";

// The feature library's records read and written.
constexpr const char* kRecordScript = R"script(ARCOPN "ws/sq" 1 1 @au
ARCRD @au
ARCRDR @au 2
ARCCLS @au
LABOPN "ws/sq" 1 1 @lu
LABRD @lu
LABRDR @lu 1
LABCLS @lu
ANNOPN "ws/sq" "t" 1 1 @an
ANNRD @an
ANNCLS @an
CCREAT "ws/w" 2
ARCOPN "ws/sq" 2 1 @aw
ARCWT @aw [1 1 2 0 0] [0 0 10 10]
ARCCLS @aw
LABCRE "ws/w" @lc
LABWT @lc [1 0 5 5]
LABCLS @lc
CNTCRE "ws/w" @nc
CNTWT @nc [5 5] [1]
CNTCLS @nc
PALCRE "ws/w" @pc
PALWT @pc [0 0 10 10] [1 1 0]
PALWTM @pc [0 0 10 10] [2 2 0] 2
PALCLS @pc
PALOPN "ws/w" 1 1 @pu
PALRD @pu
PALRDR @pu 1
PALRDM @pu 2
PALCLS @pu
ARCOPN "ws/sq" 1 1 @ar
ARCRDR @ar 5
ARCCLS @ar
MEROPN "CODES.LUT" "ws" "VOK" 2 @m
MERGET @m 1 @rec
MERDEC @rec 12 5 8 2 -1
MERENC 1 4 3 -1 42 "" 12 @rec @rec2
MERPUT @m 2 @rec2
MERCLS @m
)script";

// The topology, the TIN building, the polygon library and the resampling.
constexpr const char* kTopologyScript = R"script(NATINT
NATADD 1 1 2
NATVAL 1
NDAGET 1
NDAPUT 1 1
NXAGET 1 1
NXAPUT 1 1 0
PTNPUT 1 1 5
PTNGET 1 1
NATNXT 1
NATNXT 0
NATDEL
NATBLD "ws/sq" " "
NATBLS "ws/sq" " " 0
NATDLG 0 "ws/sq" [1 0 0] 0 0
NATDEL
build_node_arc_tables "ws/sq" " "
ndagetC 1
ptngetC 1 1
natdelC
FC2COD "POLY"
BUILD "ws/sq" "POLY"
buildC "ws/sq" "LINE"
BINCOV "ws/sq" 0
bincovC "ws/sq" 2
bincov_init 1 [0 0 10 10]
bincov_add 1 [0 0 10 10]
BINWRT "ws/sq" "" 2
bincov_write "ws/sq/none.adf" 47 2
BINLAB "ws/sq" [0 0 10 10]
BINARC "ws/sq" [0 0 10 10]
BINPAL "ws/sq" [0 0 10 10]
BINANN "ws/sq" [0 0 10 10]
BINREG "ws/sq" [0 0 10 10]
MEASUR 5 [0 0 0 10 10 10 10 0 0 0]
REG_ALCRE
REG_ALNEW
REG_ALNEW
REG_ALIAS 1 2
REG_ALGET 2
REG_ALDEL
MEMCRE 2 @pairs
MEMPUT @pairs 1 [3 1]
MEMPUT @pairs 2 [1 2]
SRTPAI @pairs 2
REGCMP "sub"
REGIDS
prjuseC 1
prjpntC [1 2]
prjboxC [0 0 1 1]
PRJDSC "ws/sq" 1 0
TBIACT
TBIEND
zresetC
ziniC "t" 1 1 1
zvalueC 25 30
zintrC 25 30
zvaldpC 1
zqueryC 1
zprjunC
zendC
ARCOPN "ws/sq" 1 1 @au
ARCREC @au
ARCCLS @au
LABOPN "ws/sq" 1 1 @lu
LABREC @lu
LABCLS @lu
PALOPN "ws/sq" 1 1 @pu
PALREC @pu
PALCLS @pu
BNDGET "ws/sq"
BOXGET "ws/sq"
BOXSET "ws/sq" [0 0 10 10]
BOXCOV "ws/sq"
BOXEMP
BOXFD2 [0 0 1 1] 2
BOXMAX [0 0 1 1] [0 0 2 2]
BOXCMP [0 0 1 1] [2 2 3 3]
CTYPE "ws/sq"
CEXIST "ws/sq"
REGEXI "ws/sq" "sub"
COPEN "ws/sq" 1 @cc
CENTRY @cc
CCLOSE @cc
CCREAT "ws/new" 2
CDELET "ws/new"
DIRFEA "ws" 1
DRFEA2 "ws"
WRKSTK "ws" 10 0
CellLayerOpen "g" @L
InterpAlloc 1
InterpSet @L 2 1 1 10 10 [0 0 20 20]
InterpSetAll @L 1 2 10
InterpPoint 5 15
InterpBlock 2 2 10 0 20 0
InterpBlockBox 2 2 10 0 20 [0 0 20 20] 0
InterpNearest 5 15
InterpBilinear 5 15
InterpCubic 5 15
CellLayerClose @L
PIPINI [0 0 0 10 10 10 10 0 0 0] 5
PIPTST 5 5
PIPBOX
PIPINB 5 5
BRKBOX [0 0 1 1] [1 2] 2 [0 0 0 0] [0 0]
PNTBOX 1 1 0 0 2 2
MEMCRE 6 @ich
MEMCRE 3 @och
MEMPUT @ich 1 [1 1 1 -1 0 0]
ARCPAL 1 2 1 @ich @och
ARCPAL_sts 1 2 1 @ich @och
ARCPAL_new 2 1 @ich @och 0
ARCPAL_kan 2 1 @ich @och 0
POLCRE "ws/sq"
POLARC 2 1 1 1 1 100 40 0 0 [0 0 10 10]
POLXRF 2 1 1 0
POLLAB 2 1
POLNUM
POLALI 1 1
POLGET 1
POLSAV "ws/sq"
POLCLS
POLOPN "ws/sq"
POLCLS
PITCRE "ws/sq" 2 @pit
PITCLS @pit
PITDEL "ws/sq" 2
PITINI
POLDEL "ws/sq"
POLCRE "ws/sq"
POLARC 2 1 1 1 1 100 40 0 0 [0 0 10 10]
POLCLS
PITOPN "ws/sq" 1 @po
PITCLS @po
PITCRE "ws/sq" 2 @p2
PITREW @p2
PITBGN @p2
PITNXT @p2
PITACC @p2 -1
PITCLS @p2
PITSAV "ws/sq"
PITCRE "ws/sq" 1 @pa
PITCRE "ws/sq" 2 @pb
PITSRT 1 @pa @pb "ws/sq" 10000
CCREAT "ws/out5" 2
PITBGN @pb
POLSCN "ws/sq" "" "ws/out5" 1 1 1 1 @pb 100000
PITGET 7
POLSRG 7
PITCMP [1 2 3 0 0 0 0] [1 2 4 0 0 0 0]
POLSRC [1 2] [1 3]
PITPUT 7 [1 2 1 2 0 0 0]
POLSRP 7 [1 3 1 2 0 0 0]
PITCLS @pb
PITDEL "ws/sq" 2
CCREAT "ws/out" 2
RECINI "ws/sq" "" "ws/out" 1 1 1 1
RECKEY 2 [1 1 0] 1
RECLAB 2 5 5 [0] 0 1 1 [0 0 0 0]
RECLABX 2 1 1 1 [0 0 0 0]
RECPAL 2 [0 0 10 10] @och 0
RECREP 2 1 1 100 40 1 2
RECEND
CCREAT "ws/out2" 2
RECINI "ws/sq" "" "ws/out2" 1 5 1 1
RECUID 1 1
RECEND
PATCRE "ws/sq" "ws/sq" 2
WRTPAT 100 40 2 1 2 2
PATCLS
COVPAL "ws/sq" 100000
covpalC "ws/sq" 100000
CCREAT "ws/out4" 2
POLCRE "ws/out4"
POLARC 2 1 1 1 1 100 40 0 0 [0 0 10 10]
POLLAB 2 1
POLCLS
POLREP "ws/sq" "" "ws/out4" 1 1 1 1 1 100000
FC2COD "POINT"
FC2COD "LINE"
INIWRK
TINCLR
OpenScratchTin 1
TINRNG
LODXYZ "ws/sq" 2 "5" "#" -1 0 [0 0 0 0] 0 "#" 0 "#"
LODXYZ "ws/sq" 1 "7" "#" -1 0 [0 0 0 0] 0 "#" 0 "b.gen"
BOXTIN
TBIACT
BLDTIN "x" 0.001 1 0 0 0 0 0
TINHUL 0
GetTinParam 3
GetTinParam 4
WriteTin "bt"
TBIEND
ENDWRK
TINCLO
INIWRK
TINCLR
OpenScratchTin 1
TINRNG
LODXYZ "ws/sq" 2 "5" "#" -1 0 [0 0 0 0] 0 "#" 0 "#"
TBIACT
TINTRI 1 0 0
TBIEND
EndTin 0
OpenScratchTin 1
TINRNG
ARCOPN "ws/sq" 1 1 @au
GETOPN "ws/sq" 2 "5" "" "" @zc
LODLIN @au 0 @zc 0 0 1 0 1 -1 0 [0 0 0 0] 0 0
ARCCLS @au
GETVAL @zc 1
GETCLS @zc
LABOPN "ws/sq" 1 1 @lu
GETOPN "ws/sq" 1 "6" "" "" @zl
LODPNT @lu @zl 0 0 [0 0 0 0] 0 0
LABCLS @lu
LODBF 0 "b.gen" 1 "#" "#" -1 [0 0 0 0] 0
TBIACT
TINGEN 3 12071981
TBIEND
EndTin 0
OpenTinUpdate "bt" 1
NODTRI "idx" 0
IDXNOD 1
IDXEND
ACTWRK 1 @w
PIPINI [0 0 0 10 10 10 10 0 0 0] 5
FLGTRI @w 0 0
ZREPLC 3
HULCUT @w [0 0 0 10 10 10 10 0 0 0] 5
FLGMSK 0 0 @w
KEPNOD @w
RELWRK @w
EndTin 0
OpenTin "bt" 1
ARCOPN "ws/sq" 1 1 @au
HULWRT @au 1 2 0 1
ARCCLS @au
PALOPN "ws/sq" 1 1 @pu
ARCOPN "ws/sq" 1 1 @au
PALPLY @pu @au 1 100 0
ARCCLS @au
PALCLS @pu
ANNOPN "ws/sq" "t" 1 1 @an
RXPOPN "ws/sq" "r" 1 1 @rx
ANNREC @an
ANNCLS @an
RXPCLS @rx
CCREAT "ws/w" 2
LABCRE "ws/w" @lc
LABCLS @lc
CNTCRE "ws/w" @nc
CNTCLS @nc
PALCRE "ws/w" @pc
PALWTX @pc 1 1 [0 0 1 1] 0 1
PALCLS @pc
PALCRE3 "ws/w" "r" @p3
PALCLS @p3
MODTIN 0 0 1 "brk" 0 [] 0
)script";

// Fills a fresh directory with the inputs that the scripts name by relative path: the workspace
// ws, the TIN t, the lattice lat, the grid g and the break record file brk. It returns void
// because the ASSERT macros need that. A failed ASSERT leaves only this function, so the calling
// test still runs on and reports its own failures after the one from here.
void make_fixtures(const testkit::TempDir& dir) {
  std::string error;
  // ws/rgout gets only its tic and bnd here; the region test copies arcs, polygons and regions
  // into it later. CODES.LUT starts with a single record, which the MER calls read, change and
  // extend.
  ASSERT_TRUE(vmfix::build(kWorkspace, dir.path(), error)) << error;
  // The four corners and the centre of a square, with heights on the plane z = 7 + 2x - y: 100 0
  // gives 207, 0 100 gives -93 and 50 50 gives 57. The scripts count on the centre being node 5
  // when they write 50 50 and 57 back to it, so the order of these lines matters.
  testkit::spit(dir / "p.xyz", "0 0 7\n100 0 207\n0 100 -93\n100 100 107\n50 50 57\n");
  ASSERT_EQ(vokdev(dir, {"tin", "insert", dir / "p.xyz", dir / "t"}).code, 0);
  // Four columns by three rows, 10 apart, with the top row first. The values 1 to 12 are all
  // different, so a result shows which points it came from: around 15 5 lie 6 and 7 above, 10 and
  // 11 below.
  testkit::spit(
      dir / "l.xyz",
      "0 20 1\n10 20 2\n20 20 3\n30 20 4\n0 10 5\n10 10 6\n20 10 7\n30 10 8\n0 0 9\n10 0 10\n20 0 11\n30 0 12\n");
  ASSERT_EQ(vokdev(dir, {"lattice", "from-xyz", dir / "l.xyz", dir / "lat"}).code, 0);
  // The upper left four values of the lattice above, as a grid of two columns by two rows. The
  // resampling calls open it as "g".
  testkit::spit(dir / "g.xyz", "0 20 1\n10 20 2\n0 10 5\n10 10 6\n");
  ASSERT_EQ(vokdev(dir, {"grid", "from-xyz", dir / "g.xyz", dir / "g"}).code, 0);
  // An empty break record file for MODTIN.
  int st = 0, unit = 0;
  // The break record file is made in the test's own process through the library, not by the tool,
  // so BASEINIT runs before the channel is created.
  vm::BASEINIT(st);
  vm::VCREAT(vm::CFStr(dir / "brk"), 2, 1, 2, 0, 0, unit, st);
  // By now st holds the result of VCREAT. Stopping here on a failure keeps VCLOSE from being given
  // a unit that was never opened.
  ASSERT_EQ(st, 0);
  // The channel is released before any script runs, as the tool opens "brk" by name from a process
  // of its own.
  vm::VCLOSE(unit, st);
}

// The routines that printed a line: a status-line text ("Loading ...",
// taken back with backspaces) may stand before the name; outputs are
// numbers, [arrays] and "texts".
std::set<std::string> names_printed(std::string out) {
  // Backspaces, tabs, carriage returns and line breaks all lie below 32 and become blanks, so a
  // name printed straight after the backspaces of a status text still stands as a separate word.
  // The cast matters where char is signed: a byte of 200 would count as negative and be blanked
  // out too.
  for (char& ch : out)
    if (static_cast<unsigned char>(ch) < 32) ch = ' ';
  // Repeated calls of a routine collapse into one entry, since the reach test asks only whether a
  // name was printed at all.
  std::set<std::string> names;
  std::istringstream in(out);
  // Extraction with >> never yields an empty word, so w[0] exists. A word starting with a digit, a
  // minus sign, a bracket or a quote is an output and is dropped. Words of a status text, such as
  // Loading, do get in, which is harmless because the set is only searched for names from the
  // table.
  for (std::string w; in >> w;)
    if (std::isalpha(static_cast<unsigned char>(w[0])) || w[0] == '_') names.insert(w);
  return names;
}

// Each printed line by the routine that printed it (the first word).
std::map<std::string, std::vector<std::string>> lines_by_name(const std::string& out) {
  // Unlike names_printed, this keeps whole lines, so that the results can be compared along with
  // the names.
  std::map<std::string, std::vector<std::string>> m;
  std::istringstream in(out);
  for (std::string l; std::getline(in, l);) {
    // For "GetTinZ 27" this gives GetTinZ. A line without a blank, such as a routine that prints
    // nothing but its name, makes find return npos, and substr then takes the whole line.
    const std::string name = l.substr(0, l.find(' '));
    // Lines of one routine stay in the order of the calls, which is what lets a test ask for the
    // second GetTinZ or the fourth MERGET. The first line of a name creates its empty list.
    m[name].push_back(l);
  }
  return m;
}

// Runs a script that is expected to succeed and returns what it printed. The checks are EXPECTs,
// so after a failure the output is still returned and the caller goes on to name the routines that
// are absent from it. name is only a label for the failure message.
std::string run_ok(const testkit::TempDir& dir, const char* tool, const std::string& name, const std::string& script) {
  const auto r = testkit::run_routines(dir, tool, script);
  // The message shows at most the last 2000 characters, where a stopped script left off: with 5000
  // characters it starts at 3000. The size test comes first because the subtraction is unsigned
  // and would wrap round for shorter output.
  EXPECT_EQ(r.code, 0) << name << "\n" << r.err << "\n" << r.out.substr(r.out.size() > 2000 ? r.out.size() - 2000 : 0);
  // This and the next check look for two kinds of mistake in the script itself, a misspelt name
  // and a wrong argument list, so that they show up under their own message and not just as an
  // exit code.
  EXPECT_EQ(r.err.find("unknown routine"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("arguments"), std::string::npos) << r.err;
  return r.out;
}

// Runs all scripts in one directory and joins their output, then looks up each name of
// kRoutineGroups in it. The runs build on each other's files, so their order is part of the test.
// What the routines return is left to ResultsOfTheImportantRoutines; here a call only has to run
// and print its name.
TEST(TinRunReach, EveryRoutineOfTheGroupsByItsName) {
  testkit::TempDir dir;
  make_fixtures(dir);
  // Must come before the topology script, which loads "b.gen": this script writes that file with
  // BFCRE and deletes only "p.gen". It saves the TIN as "u" before inserting points and breaklines
  // through the handles, and saves the TIN of the TIN_ calls as "t2" and "t3".
  std::string out = run_ok(dir, "tin", "tin.txt", kTinScript);
  // This script has an order of its own: it writes the TIN "bt" with WriteTin before NODTRI,
  // FLGTRI and HULWRT work on it, and it ends with MODTIN, which takes the "brk" file from
  // make_fixtures. Scratch TINs are ended before the next one is opened.
  out += run_ok(dir, "tin", "topology.txt", kTopologyScript);
  // Region propagation on prepared copies, as the import prepares them.
  out += run_ok(dir, "tin", "covpal.txt", "covpalC \"ws/rgin\" 100000\n");
  // The copy calls run in this process, so they get full paths under the temporary directory,
  // while the scripts go on naming the same coverages relative to it.
  const std::string in = dir / "ws/rgin", rg = dir / "ws/rgout";
  // Arcs, then polygons, then the regions r are copied, after covpalC has worked on ws/rgin. Each
  // copy is asserted, because propagation on a half-filled ws/rgout would fail in ways that hide
  // the real cause.
  ASSERT_EQ(vm::arccpyC(in.c_str(), rg.c_str()), 0);
  ASSERT_EQ(vm::palcpyC(in.c_str(), rg.c_str(), ""), 0);
  ASSERT_EQ(vm::rxpcpyC(in.c_str(), rg.c_str(), "r"), 0);
  // REGPLT handles one named region subclass, r, while REGREP and regrepC are given no subclass
  // name. All three write to the same prepared ws/rgout, so they are kept in one script and in
  // this order.
  out += run_ok(dir, "tin", "regions.txt",
                "REGPLT \"ws/rgin\" \"\" \"ws/rgout\" \"r\"\nREGREP \"ws/rgin\" \"\" \"ws/rgout\" 2\n"
                "regrepC \"ws/rgin\" \"\" \"ws/rgout\" 2\n");
  // Run after the topology script, because it writes a further arc to ws/sq, which starts with
  // arcs 1 to 4, and then asks for arc 5 with ARCRDR. It also puts a second record into CODES.LUT.
  out += run_ok(dir, "tin", "records.txt", kRecordScript);
  // The only run through the other tool. It holds two sessions, the first on the lattice and the
  // second on the TIN "t", with a ZEND after each. ZNBRON comes before ZINTNB and ZNBROF after it,
  // and ZGEINI opens what ZINTMP uses until ZGEEND.
  out += run_ok(
      dir, "surface", "surface.txt",
      "ZRESET\nZCHANG \"lat\" 2 3 1\nZINI \"lat\" 2 3 1\nZRDLAT \"lat\" 3\nZPRJUN\nZSETIN 3\nZINT 25 5\n"
      "ZNBRON 1\nZINTNB 25 5\nZNBROF\nZINTR 25 5\nZNEAR 25 5\nZINFO 1\nZVALDP 1\nZSURF\n"
      "ZEXTNT [0 0 30 20]\nZFULEX\nZGEINI 5\nZINTMP\nZGEEND\nZGEDEL\nZEND\nZRDTIN \"t\" 1\nZOPTIN \"t\"\nZEND\n");
  // One set for all runs, built only after the last of them, so it doesn't matter which script
  // called a routine.
  const auto called = names_printed(out);
  std::size_t n = 0;
  for (const RoutineGroup& g : kRoutineGroups)
    for (const std::string& r : g.routines) {
      // Counts table entries and not calls, so the size check after the loop measures the table
      // itself.
      ++n;
      // An EXPECT and not an ASSERT, so a single run lists every routine that still needs a call.
      EXPECT_TRUE(called.count(r)) << r << " (" << g.group << ") was not called through \"" << g.tool << " run\"";
    }
  // Guards the table: if groups were dropped from it, the loop above would still pass with fewer
  // names to look for.
  EXPECT_GT(n, 450u);
}

// Results of the important routines on the plane's TIN and the square,
// beside the plane's values and results worked out by hand.
TEST(TinRunReach, ResultsOfTheImportantRoutines) {
  // A directory of its own, because the reach test's scripts change the TIN, the square and the
  // table whose exact values are compared here.
  testkit::TempDir dir;
  make_fixtures(dir);
  // The order of the calls is fixed by the checks below. bincov_add and BINWRT stand first because
  // they must fail while no index has been started. Where a routine is called more than once, the
  // checks pick its lines by position, so inserting another call of GetTinZ, MERGET, MERPUT or
  // MERDEC shifts their indexes.
  const std::string out = run_ok(dir, "tin", "r.txt", R"(bincov_add 1 [0 0 1 1]
BINWRT "ws/sq" "" 2
OpenTin "t" 1 @h
GetTinZ 25 30
GetTinZ 80 10
TIN_PointZ @h [60 20]
LocateTinPoint 50 50
GetTinParam 12
TinEdgeCode 2 1
SplitTinEdgeCode 4
TINOUT
TRIINI
INISTR [0 0 100 100]
LODSTR
TRIFND 99 1
NEARPT 49 52
ENDSTR
INISTR [0 0 100 100]
REMDUP 0
ENDSTR
TRIEND
LININI 1
LININT 30 60
LINEND
BIVINI 1
BIVINT 30 60
BIVEND
CircleParam [2 0] [0 2] [1 1]
Vec3Cross [1 0 0] [0 1 0]
MEASUR 5 [0 0 0 10 10 10 10 0 0 0]
CLPSEG [-5 5] [5 5] [0 0 10 10]
NATBLD "ws/sq" " "
NATVAL 1
PTNGET 1 1
PTNGET 2 1
BFCRE "x.gen" @c
BFWTYP @c 1
BFWLIN @c 1 [0 0 3 4 6 8] [1 2 3] 3
BFCLOS @c
BFOPEN "x.gen" 1 "" "" @r
BFREAD @r
BFCLOS @r
ZLAINI "lat" 3
ZLAINT 15 5
ZLAEND
CellLayerOpen "g" @L
InterpSetAll @L 1 1 10
InterpBlock 2 2 10 0 20 0
InterpPoint 5 15
CellLayerClose @L
MEROPN "CODES.LUT" "ws" "VOK" 2 @m
MERGET @m 1 @rec
MERDEC @rec 12 5 8 2 -1
MERENC 1 4 3 -1 42 "" 12 @rec @rec2
MERPUT @m 1 @rec2
MERPUT @m 2 "  77xyz"
MERGET @m 1 @back
MERDEC @back 12 1 4 3 -1
MERGET @m 2 @back2
MERDEC @back2 12 5 8 2 -1
MERGET @m 3
MERCLS @m
MEMCRE 2 @pairs
MEMPUT @pairs 1 [9 1]
MEMPUT @pairs 2 [4 2]
MEMPUT @pairs 3 [6 3]
SRTPAI @pairs 3
MEMGET @pairs 1
BRKTWO [0 0 10] [0 10 0] [1 21 31] [1 2 3] [2 3 0 0 0 2 3 0 0 0 2 3 0 0 0] 0.5 0.5
)");
  const auto l = lines_by_name(out);
  // Gives line k of a routine, counted from 0. A routine that printed nothing, or fewer lines than
  // asked for, gives "(none)", so the comparison fails with readable text and nothing is read past
  // the end of the list. find is used because l is const and operator[] would have to insert.
  auto first = [&](const std::string& name, std::size_t k = 0) {
    const auto it = l.find(name);
    return it == l.end() || k >= it->second.size() ? std::string("(none)") : it->second[k];
  };
  // Before bincov_init: refused, not a crash.
  EXPECT_EQ(first("bincov_add"), "bincov_add -1");
  EXPECT_EQ(first("BINWRT"), "BINWRT -1");
  EXPECT_EQ(first("GetTinZ", 0), "GetTinZ 27");   // 7 + 50 - 30
  EXPECT_EQ(first("GetTinZ", 1), "GetTinZ 157");  // 7 + 160 - 10
  // The same plane through the object interface: 7 + 120 - 20 = 107 at 60 20.
  EXPECT_EQ(first("TIN_PointZ"), "TIN_PointZ 107");
  // The point 50 50 is the node in the middle, where several triangles meet, so any of them is a
  // fair answer. Only the first 15 characters are compared, the name and its blank, which shows
  // that the call was made and printed a result.
  EXPECT_EQ(first("LocateTinPoint").substr(0, 15), "LocateTinPoint ");
  // 7.01 has no exact 32-bit float; these are the nine digits of the nearest one.
  EXPECT_EQ(first("GetTinParam"), "GetTinParam 7.01000023");  // version 70001 as 7.01
  // Checked together with the next line as a pair that undoes itself: 2 and 1 pack into 4, and 4
  // splits back into 2 and 1. That agrees with three codes per triangle, (2 - 1) * 3 + 1 = 4.
  EXPECT_EQ(first("TinEdgeCode"), "TinEdgeCode 4");
  EXPECT_EQ(first("SplitTinEdgeCode"), "SplitTinEdgeCode 2 1");
  // Only the last number of the line is compared. The blank in front of the 4 keeps a value such
  // as 14 from passing.
  EXPECT_EQ(first("TINOUT").substr(first("TINOUT").size() - 2), " 4");
  // From 49 52 the centre is about 2.2 away, while each corner is more than 60 away, so there is
  // no tie.
  EXPECT_EQ(first("NEARPT"), "NEARPT 5");    // the node at 50 50
  // The second number still counts all five nodes, so REMDUP must leave a set without duplicates
  // as it is.
  EXPECT_EQ(first("REMDUP"), "REMDUP 0 5");  // five distinct nodes
  EXPECT_EQ(first("LININT"), "LININT 7");    // 7 + 60 - 60
  EXPECT_EQ(first("BIVINT"), "BIVINT 7");    // a plane stays a plane
  EXPECT_EQ(first("CircleParam"), "CircleParam 2");
  EXPECT_EQ(first("Vec3Cross"), "Vec3Cross [0 0 1]");
  // The ring repeats its first point, hence 5 points for a square. It runs clockwise and the area
  // comes out positive: 10 * 10 = 100, with a perimeter of 4 * 10 = 40 and the box last. Each 3000
  // equals 6 * 100 * 5, six times the area times the centre's coordinate.
  EXPECT_EQ(first("MEASUR"), "MEASUR 100 40 3000 3000 [0 0 10 10]");
  // The segment from -5 5 to 5 5 starts outside the box 0..10, so its start moves along the line
  // to 0 5, while the end, already inside, stays at 5 5.
  EXPECT_EQ(first("CLPSEG"), "CLPSEG [0 5] [5 5] [1 0] 0 [1 0] [1 0]");
  EXPECT_EQ(first("NATVAL"), "NATVAL 4");
  // A round trip: the line goes out through @c, the file is closed and opened again, and the three
  // points come back with their six coordinates, their three heights and the count 3.
  EXPECT_EQ(first("BFREAD"), "BFREAD 1 [0 0 3 4 6 8] [1 2 3] 3 0");
  // The point 99 1 lies inside the square near the corner 100 0, so the search must not answer
  // with zeros. Which triangle it names depends on how the TIN numbered them, so that is left
  // open.
  EXPECT_NE(first("TRIFND"), "TRIFND 0 0 0");
  // 15 5 lies halfway between the columns and the rows, so all four weigh the same: (6 + 7 + 10 +
  // 11) / 4 = 8.5.
  EXPECT_EQ(first("ZLAINT"), "ZLAINT 8.5");  // bilinear among 6, 7, 10 and 11
  // Nearest cells of the grid, as "vokdev resample g 1 10 0 20 2 2" gives them.
  EXPECT_EQ(first("InterpBlock"), "InterpBlock [1065353216 1073741824 1084227584 1086324736] [1 2 5 6]");
  // The first array shows a cell as its raw 32-bit word, the second as a number: 1086324736 is
  // 0x40C00000, the IEEE float 6. The words of InterpBlock above read the same way, 1065353216
  // being 1.
  EXPECT_EQ(first("InterpPoint"), "InterpPoint [1086324736] [6]");
  // The table's record as bytes: CODE "  12", NAME "abc     ".
  EXPECT_EQ(first("MERGET"), "MERGET [32 32 49 50 97 98 99 32 32 32 32 32] 0");
  // The field starts at byte 5, counted from 1, and is 8 wide, just behind the 4 bytes of CODE.
  // The text comes back without its trailing blanks, and the number beside it stays 0.
  EXPECT_EQ(first("MERDEC", 0), "MERDEC 0 \"abc\" 0");
  // Only the first 4 bytes change: 42 is written right-aligned as two blanks and the characters 52
  // and 50. The other 8 bytes are carried over from @rec, so NAME is still abc.
  EXPECT_EQ(first("MERENC"), "MERENC [32 32 52 50 97 98 99 32 32 32 32 32] 0");
  // Index 1 is the second MERPUT, which stores the 7 characters "  77xyz" as record 2 of a table
  // whose records are 12 bytes long.
  EXPECT_EQ(first("MERPUT", 1), "MERPUT 0");  // a text padded to the record length
  // Record 1 is read back after the first MERPUT, so CODE has gone from 12 to 42 in the table and
  // not just in the script's copy. The blank at the end of the prefix rules out 420.
  EXPECT_EQ(first("MERDEC", 1).substr(0, 10), "MERDEC 42 ");
  // In "  77xyz" the first 4 characters fall into CODE and xyz starts at byte 5, so NAME reads xyz
  // once the padding is taken off.
  EXPECT_EQ(first("MERDEC", 2), "MERDEC 0 \"xyz\" 0");
  // Index 3 is the fourth MERGET, which asks for record 3 when only records 1 and 2 exist. The
  // buffer comes back as 12 blanks, and the status is -1 where a good read gives 0.
  EXPECT_EQ(first("MERGET", 3), "MERGET [32 32 32 32 32 32 32 32 32 32 32 32] -1");  // past the end
  // The pairs go in as 9 1, 4 2 and 6 3. Record 1 is now 4 2, so the sort goes by the first word
  // and moves the second one with it.
  EXPECT_EQ(first("MEMGET"), "MEMGET [4 2] 0");
  // Near the corner of two soft sides, the plane 1 + 2x + 3y of the corner.
  EXPECT_EQ(first("BRKTWO").substr(first("BRKTWO").size() - 6), " 1 3.5");
}

// Arrays shorter than their counts, a workspace not taken, a channel the
// script did not make, and a cursor of a closed TIN are argument errors with
// a message: the script stops there, exit 1, no crash.
TEST(TinRunReach, BadArgumentsAreRefusedBeforeTheRoutineReads) {
  // One set of fixtures serves all cases. A case must not count on handles from another, so each
  // script opens or creates what it needs, and the rest fail for want of just that.
  testkit::TempDir dir;
  make_fixtures(dir);
  // Each script has one wrong call, placed last, after the valid calls it needs. MEASUR, for
  // example, is told of 5 points but gets 4 numbers where 10 are needed, and PITGET is asked for 8
  // words when 1 to 7 are allowed.
  const struct {
    // Lines are ended with \n as in a script file. Text arguments keep their quotes, hence the
    // escapes.
    const char* script;
    // A fragment that must occur somewhere in the error output. It names the broken rule, so a
    // script that stops for some other reason doesn't pass by its exit code alone.
    const char* message;
  } cases[] = {
      {"MEASUR 5 [0 0 1 1]\n", "at least 10 numbers"},
      {"BFCRE \"y.gen\" @c\nBFWTYP @c 1\nBFWLIN @c 1 [0 0 1 1] [1] 2\n", "2 points need"},
      {"PUTWRK [1 2] 1 5\n", "workspace 5 is not active"},
      {"ACTWRK 3 @w\nPUTWRK [1 2] 1 @w\n", "records of 3 words"},
      {"MEMGET 1 1\n", "was not made by this script"},
      {"TIN_OpenTin \"t\" [] 0 @t\nTIN_NewCursor @t @k\nTIN_CloseTin @t\nTIN_CursorZ @k\n", "is closed"},
      {"GetTinNodeXY 1\n", "no current TIN"},
      {"SERPNT 1 1\n", "no point grid"},
      {"TIN_OpenTin \"t\" [17 0] 1\n", "takes an address"},
      {"InterpPoint 1 1\n", "no layer prepared"},
      {"NXAGET 3 1\n", "END is 1 or 2"},
      {"OpenTin \"t\" 1 @h\nTIN_PushEdge @h 1 9\nTIN_SwapEdges @h 0\n", "a side is 1, 2 or 3"},
      {"OpenTin \"t\" 1\nTINFAN 1 1 \"OTHER\"\n", "TINNBR"},
      {"BRKONE [0 0 10] [0 10 0] [0 0 10] [1 1 3] [0 0 0 0 0 0 0 0 0 0 0 0 0 0 0] 2 3\n", "permutation of 1, 2 and 3"},
      {"MEROPN \"CODES.LUT\" \"ws\" \"VOK\" 2 @m\nMERPUT @m 1 [1 2 3]\n", "a record of 12 bytes"},
      {"MEROPN \"CODES.LUT\" \"ws\" \"VOK\" 2 @m\nMERPUT @m 1 \"a text that is too long\"\n", "at most 12 characters"},
      {"MERENC 1 4 3 -1 1 \"\" 4 [1 2 3 300]\n", "from 0 to 255"},
      {"MERDEC [32 32 49 50] 20 1 4 3 -1\n", "a record of 20 bytes"},
      {"MEMCRE 3 @c\nSRTPAI @c 1\n", "2-word records"},
      {"SRTPAI 5 1\n", "was not made by this script"},
      {"PITGET 8\n", "1 to 7 words"},
      {"PITPUT 3 [1 2]\n", "at least 3 numbers"},
  };
  for (const auto& c : cases) {
    // run_ok can't be used here, since it expects exit code 0 and no complaint about arguments.
    const auto r = testkit::run_routines(dir, "tin", c.script);
    // The code must be exactly 1 and not merely nonzero, which sets a refused argument apart from
    // other ways for a process to end. The script is added to the message because all cases share
    // this line.
    EXPECT_EQ(r.code, 1) << c.script << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.script << r.err;
  }
}

}  // namespace
