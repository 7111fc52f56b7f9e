// Coverages and their feature files. A coverage is a directory holding
// tic.adf (single precision) or dbltic.adf (double precision) inside a
// workspace; its attribute tables are external tables of the workspace's
// MERO directory whose data files lie in the coverage directory.
//
// Feature records in memory are the layouts the callers use, 4-byte words
// counted from 1 with 8-byte reals; on disk the coordinates are 4-byte
// reals in a single-precision coverage and 8-byte reals in a double one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "vmbase/ftext.hpp"

namespace vm {

inline constexpr int kArcMaxVertices = 500;
inline constexpr int kPalBlock = 10000;
inline constexpr int kAnnoMaxPoints = 520;
inline constexpr int kAnnoMaxChars = 320;
inline constexpr int kAnnoMaxSkips = 20;
inline constexpr int kAnnoMaxArrows = 5;
inline constexpr int kCntMaxLabels = 100;

struct ArcRecord {
  std::int32_t id, fnode, tnode, lpoly, rpoly, n;
  double xy[2 * kArcMaxVertices];
};
static_assert(offsetof(ArcRecord, xy) == 24);

struct LabRecord {
  std::int32_t id, poly;
  double d[6];  // x, y and four more
};
static_assert(sizeof(LabRecord) == 56);

struct PalRecord {
  double box[4];
  std::int32_t n;
  std::int32_t e[3 * kPalBlock];  // (arc, node, adjacent polygon) triples
};
static_assert(offsetof(PalRecord, n) == 32 && offsetof(PalRecord, e) == 36);

struct CntRecord {
  double x, y;
  std::int32_t n;
  std::int32_t labels[kCntMaxLabels];
};
static_assert(offsetof(CntRecord, n) == 16);

struct AnnoRecord {
  std::int32_t id;
  std::int32_t level;
  float gap;
  std::int32_t symbol;
  std::int32_t npts;
  std::int32_t nskip;
  std::int32_t nchar;
  std::int32_t narrow;
  std::int16_t skip[kAnnoMaxSkips];
  std::int16_t ppw[kAnnoMaxSkips];
  double height;
  double offx, offy;
  char text[kAnnoMaxChars];
  double arrows[2 * kAnnoMaxArrows];
  std::int32_t word;
  std::int32_t pad;
  double pts[2 * kAnnoMaxPoints];
};
static_assert(offsetof(AnnoRecord, npts) == 16 && offsetof(AnnoRecord, nchar) == 24);
static_assert(offsetof(AnnoRecord, height) == 112 && offsetof(AnnoRecord, pts) == 544);
static_assert(sizeof(AnnoRecord) == 8864);

struct RxpRecord {
  std::int32_t region, poly;
};

struct TicRecord {
  double x, y;
  std::int32_t id;
};

struct SectionRecord {
  std::int32_t routelink, arclink;
  double fmeas, tmeas, fpos, tpos;
  std::int32_t num, id;
};

namespace feat {

// Feature classes (the attribute table kinds use the same numbers).
enum FeatureClass {
  kPointClass = 1,
  kArcClass = 2,
  kPolyClass = 3,
  kNodeClass = 4,
  kTicClass = 5,
  kAnnoClass = 6,
  kSectionClass = 7,
  kRouteClass = 8,
  kRegionClass = 11,
  kBndClass = 12
};

// 1 single, 2 double, -1 when `cov` is not a coverage.
int coverage_precision(const std::filesystem::path& cov);
std::filesystem::path coverage_workspace(const std::filesystem::path& cov);
// Table name of an attribute table ("ROADS.PAT", "ROADS.TATSTREETS"); empty
// when the kind is unknown or the name would not fit 32 characters.
std::string attribute_table_name(const std::filesystem::path& cov, int kind, std::string_view sub);
// Its data file in the coverage directory.
std::filesystem::path attribute_data_file(const std::filesystem::path& cov, int kind, std::string_view sub);
// The default precision of CCREAT without one.
void set_default_precision(int precision);
// The workspace's entries for the tables whose data lay in the coverage
// directory `cov`, which is gone (removed otherwise than by CDELET, which
// takes them with it): each erased, as it names data that is gone too. The
// names erased, in the directory's order; none when `cov` is there.
std::vector<std::string> drop_tables_of_gone_coverage(const std::filesystem::path& cov);

// Clears what killed imports of this user left in workspace `ws`: the
// coverages they were making (each one's `.unfinished` marker this user's
// own and its process gone) with the tables whose data lay in them, and,
// after such a coverage or a killed table import (the marker
// `mero/.tables-unfinished`), the table files no entry of the
// workspace's directory names; and the temporary files of rewrites of
// its table folder that runs no longer running left. Anything else is
// left alone, named in a warning. Safe beside a live import: its markers name a running process,
// and its directory lock is waited for before any table file goes.
void clear_killed_imports(const std::filesystem::path& ws);
// Inside an import batch on `ws`: writes the marker
// `mero/.tables-unfinished`,
// removed once the batch has named everything it made, so that a table
// import killed part way is cleared by the next run. False (errno set)
// when it cannot be written.
bool mark_tables_unfinished(const std::filesystem::path& ws);
// After an import batch on `ws` whose end could not name what it made (a
// full disk): the table files of this user's that no entry of the
// workspace's directory names go, and this run's marker of the table
// folder with them; the workspace is as its directory says.
void discard_unnamed_tables(const std::filesystem::path& ws);

// Feature file names.
std::filesystem::path feature_file(const std::filesystem::path& cov, int cls, std::string_view sub);

}  // namespace feat

// ---- coverages ----
int CEXIST(CFStr path, int& flag);
int cexistC(const char* path);
void CCREAT(CFStr cov, const int& precision, int& st);
void CCREAT(CFStr cov, int& st);
int ccreatC(const char* cov, int precision = 0);
void CDELET(CFStr cov, int& st);
int cdeletC(const char* cov);
int CTYPE(CFStr cov);
int ctypeC(const char* cov);
void CMODEC(CFStr cov);
// Subclasses of a class (6 annotation, 7 section, 8 route, 11 region).
void COPEN(CFStr cov, const int& cls, int& ch, int& st);
int copenC(const char* cov, int cls);
// cls 0 at the end; sub the subclass name, attr 1 when it has an attribute table.
void CENTRY(const int& ch, int& cls, FStr sub, int& attr);
int centryC(int ch, char* sub33, int* attr);
void CCLOSE(const int& ch);
void ccloseC(int ch);
// 1 when the subclass (or any, with "*") of a region class exists.
int REGEXI(CFStr cov, CFStr sub);
// <0 no coverage, 0 absent, 1 present, 2 present with an attribute table.
int CFCEXI(CFStr cov, const int& cls, CFStr sub);
int cfcexiC(const char* cov, int cls, const char* sub);
int cfcnrecC(const char* cov, int cls, const char* sub);

// ---- boxes and tolerances ----
void BNDGET(CFStr cov, double (&box)[4], int& st);
void BOXGET(CFStr cov, double (&box)[4], int& st);
int boxgetC(const char* cov, double* box);
int bndgetC(const char* cov, double* box);
void BOXSET(CFStr cov, const double (&box)[4], int& st);
int boxsetC(const char* cov, const double* box);
// The box of the coverage's features (arcs, labels, annotation).
void BOXCOV(CFStr cov, double (&box)[4], int& st);
int boxcovC(const char* cov, double* box);
// The box of the coverage's arcs alone (the empty box when it has none).
void BOXARC(CFStr cov, double (&box)[4], int& st);
int boxarcC(const char* cov, double* box);
// n tolerances by code (1..10): their status (1 verified) and value.
void TOLGET(CFStr cov, const int& n, const int* codes, int* status, double* values, int& st);
void TOLSET(CFStr cov, const int& n, const int* codes, const int* status, const double* values, int& st);
int tolgetC(const char* cov, int n, const int* codes, int* status, double* values);
int tolsetC(const char* cov, int n, const int* codes, const int* status, const double* values);
void TOLCPY(CFStr from, CFStr to, int& st);

// ---- attribute tables ----
void MERCOV(CFStr cover, const int& kind, CFStr sub, FStr table, int& st);
int mercovC(const char* cover, int kind, const char* sub, char* table);
// Creates (or opens, when it exists) the standard attribute table of a
// kind, or with the items of the table on `model`, and opens it in mode 2.
void MERCAT(CFStr cov, const int& kind, CFStr sub, const int& model, int& ch, int& st);
int mercatC(const char* cov, int kind, const char* sub, int model);
void MEROAT(CFStr cov, const int& kind, CFStr sub, const int& mode, int& ch, int& nrec, int& reclen);
int meroatC(const char* cov, int kind, const char* sub, int mode, int* ch, int* nrec, int* reclen);
int MEREAT(CFStr cov, const int& kind, CFStr sub);
int mereatC(const char* cov, int kind, const char* sub);

// ---- feature files ----
// Open: access 1 read, 2 read and write; the kind word is accepted as the
// callers pass it. unit < 1 and st != 0 on failure. Reads: st 0, non-zero at
// the end (RD) or -1 no such record and < -1 an error (RDR). Closes (the C
// forms): 0, or -1 when what was written could not be put down (reported
// with the file and the system's reason).

// Arcs (ArcRecord)
void ARCOPN(int& unit, CFStr cov, const int& access, const int& kind, int& st);
int arcopnC(const char* cov, int access = 1, int kind = 1);
void ARCCRE(int& unit, CFStr cov, int& st);
int arccreC(const char* cov, int a = 1, int b = 1);
void ARCCLS(const int& unit);
int arcclsC(int unit);
void ARCREC(const int& unit, int& count);
int arcrecC(int unit);
void ARCRD(const int& unit, int& n, ArcRecord& rec, int& st);
int arcrdC(int unit, int* n, ArcRecord* rec);
void ARCRDR(const int& unit, const int& n, ArcRecord& rec, int& st);
int arcrdrC(int unit, int n, ArcRecord* rec);
void ARCWT(const int& unit, int& n, const ArcRecord& rec);
int arcwtC(int unit, int* n, const ArcRecord* rec);
void ARCWTR(const int& unit, const int& n, const ArcRecord& rec, int& st);
int arcwtrC(int unit, int n, const ArcRecord* rec);
void ARCREW(const int& unit);
void arcrewC(int unit);
int ARCEXI(CFStr cov);
int arcexiC(const char* cov);

// Label points (LabRecord)
void LABOPN(int& unit, CFStr cov, const int& access, const int& kind, int& st);
int labopnC(const char* cov, int access = 1, int kind = 1);
void LABCRE(int& unit, CFStr cov, int& st);
int labcreC(const char* cov, int a = 1, int b = 1);
void LABCLS(const int& unit);
int labclsC(int unit);
void LABREC(const int& unit, int& count);
int labrecC(int unit);
void LABRD(const int& unit, int& n, LabRecord& rec, int& st);
int labrdC(int unit, int* n, LabRecord* rec);
void LABRDR(const int& unit, const int& n, LabRecord& rec, int& st);
int labrdrC(int unit, int n, LabRecord* rec);
void LABWT(const int& unit, int& n, const LabRecord& rec);
int labwtC(int unit, int* n, const LabRecord* rec);
void LABWTR(const int& unit, const int& n, const LabRecord& rec, int& st);
int labwtrC(int unit, int n, const LabRecord* rec);
void LABREW(const int& unit);
void labrewC(int unit);
int LABEXI(CFStr cov);
int labexiC(const char* cov);

// Polygons (PalRecord, exchanged in blocks)
void PALOPN(int& unit, CFStr cov, const int& access, const int& kind, int& st);
int palopnC(const char* cov, int access = 1, int kind = 1);
void PALCRE(int& unit, CFStr cov, int& st);
int palcreC(const char* cov, int a = 1, int b = 1);
void PALCLS(const int& unit);
int palclsC(int unit);
void PALREC(const int& unit, int& count);
int palrecC(int unit);
void PALRD(const int& unit, int& n, PalRecord& rec, int& st);
int palrdC(int unit, int* n, PalRecord* rec);
void PALRDR(const int& unit, const int& n, PalRecord& rec, int& st);
int palrdrC(int unit, int n, PalRecord* rec);
void PALWT(const int& unit, int& n, const PalRecord& rec);
int palwtC(int unit, int* n, const PalRecord* rec);
void PALWTR(const int& unit, const int& n, const PalRecord& rec, int& st);
int palwtrC(int unit, int n, const PalRecord* rec);
void PALREW(const int& unit);
void palrewC(int unit);
int PALEXI(CFStr cov);
int palexiC(const char* cov);

// Polygon centroids (CntRecord)
void CNTOPN(int& unit, CFStr cov, const int& access, const int& kind, int& st);
int cntopnC(const char* cov, int access = 1, int kind = 1);
void CNTCRE(int& unit, CFStr cov, int& st);
int cntcreC(const char* cov, int a = 1, int b = 1);
void CNTCLS(const int& unit);
int cntclsC(int unit);
void CNTREC(const int& unit, int& count);
int cntrecC(int unit);
void CNTRD(const int& unit, int& n, CntRecord& rec, int& st);
int cntrdC(int unit, int* n, CntRecord* rec);
void CNTRDR(const int& unit, const int& n, CntRecord& rec, int& st);
int cntrdrC(int unit, int n, CntRecord* rec);
void CNTWT(const int& unit, int& n, const CntRecord& rec);
int cntwtC(int unit, int* n, const CntRecord* rec);
void CNTWTR(const int& unit, const int& n, const CntRecord& rec, int& st);
int cntwtrC(int unit, int n, const CntRecord* rec);
void CNTREW(const int& unit);
void cntrewC(int unit);
int CNTEXI(CFStr cov);
int cntexiC(const char* cov);

// Region cross-references and annotation are per subclass ("" the default
// annotation, txt.adf).
void RXPOPN(int& unit, CFStr cov, CFStr sub, const int& access, const int& kind, int& st);
int rxpopnC(const char* cov, const char* sub, int access = 1, int kind = 1);
void RXPCRE(int& unit, CFStr cov, CFStr sub, int& st);
int rxpcreC(const char* cov, const char* sub);
void RXPCLS(const int& unit);
int rxpclsC(int unit);
int rxprecC(int unit);
void RXPRD(const int& unit, int& n, RxpRecord& rec, int& st);
int rxprdC(int unit, int* region, int* poly);
void RXPRDR(const int& unit, const int& n, RxpRecord& rec, int& st);
void RXPWT(const int& unit, int& n, const RxpRecord& rec);
int rxpwtC(int unit, int region, int poly);
void RXPDEL(CFStr cov, CFStr sub, int& st);

void ANNOPN(int& unit, CFStr cov, CFStr sub, const int& access, const int& kind, int& st);
int annopnC(const char* cov, const char* sub, int access = 1, int kind = 1);
void ANNCRE(int& unit, CFStr cov, CFStr sub, int& st);
int anncreC(const char* cov, const char* sub, int a = 1, int b = 1);
void ANNCLS(const int& unit);
int annclsC(int unit);
void ANNREC(const int& unit, int& count);
int annrecC(int unit);
void ANNRD(const int& unit, int& n, AnnoRecord& rec, int& st);
int annrdC(int unit, int* n, AnnoRecord* rec);
void ANNRDR(const int& unit, const int& n, AnnoRecord& rec, int& st);
int annrdrC(int unit, int n, AnnoRecord* rec);
void ANNWT(const int& unit, int& n, const AnnoRecord& rec);
int annwtC(int unit, int* n, const AnnoRecord* rec);
void ANNWTR(const int& unit, const int& n, const AnnoRecord& rec, int& st);
int annwtrC(int unit, int n, const AnnoRecord* rec);
void ANNREW(const int& unit);
void annrewC(int unit);
int ANNEXI(CFStr cov, CFStr sub);
int annexiC(const char* cov, const char* sub);

// PAL records longer than one block: PALWTM writes the next block of the
// last record written (its count is the running total), PALRDM reads the
// block that starts at the given entry of the last record read.
void PALWTM(const int& unit, const PalRecord& rec, int& st);
int palwtmC(int unit, const PalRecord* rec);
void PALRDM(const int& unit, const int& first, PalRecord& rec, int& st);
int palrdmC(int unit, int first, PalRecord* rec);
// Region polygon file of a subclass (<sub>.pal).
void PALCRE3(int& unit, CFStr cov, CFStr sub, int& st);
void PALOPN3(int& unit, CFStr cov, CFStr sub, const int& access, int& st);
void PALDEL(CFStr cov, const int& code, int& st);
void CNTDEL(CFStr cov, int& st);

// Tics: the records of the coverage's TIC table (id, x, y).
int ticopnC(const char* cov, int access = 1, int kind = 1);
int ticwtC(int ch, int* n, const TicRecord* rec);
int ticrdrC(int ch, int n, TicRecord* rec);
int TICREC(const int& ch);
void TICCLS(const int& ch);
void ticclsC(int ch);

// Sections of a route subclass, over its section table.
void SECOPN2(int& unit, CFStr cov, CFStr sub, const int& access, int& st);
void SECRDR2(const int& unit, const int& n, SectionRecord& rec, int& st);
void SECWTR2(const int& unit, const int& n, const SectionRecord& rec, int& st);
int SECREC2(const int& unit);
void SECCLS2(const int& unit);

}  // namespace vm

namespace vm {
// Component copies between coverages (record by record, so the target's
// precision applies): the arcs; the PAL (palcpyC: pal.adf to pal.adf,
// palcpy2C: the region PAL <sub>.pal of `from` to that of `to`); the
// cross-references of a region subclass. 0, or -1 on failure.
int arccpyC(const char* from, const char* to);
int palcpyC(const char* from, const char* to, const char* sub);
int palcpy2C(const char* from, const char* to, const char* sub);
int rxpcpyC(const char* from, const char* to, const char* sub);
}  // namespace vm
