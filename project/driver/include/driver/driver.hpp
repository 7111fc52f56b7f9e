// The road of a coordinate between the two sides of the projection pair:
// datum shifts (seven parameters through earth-centred coordinates, and the
// shift grids of the North American datums), the transformation driver that
// runs one point from a source system to a target system, and the routines
// that project points, arcs and boxes through the pair.
//
// Geographic coordinates are longitude and latitude in radians unless a
// routine says degrees; points are pairs of doubles, x first.
#pragma once

#include <array>
#include <span>
#include <string>
#include <vector>

namespace prj {

// ---------------------------------------------------------------- datum shifts

// Moves a point (longitude, latitude in radians) from the source datum to the
// target datum. Status 0, or 1 when a grid shift failed (its files could not
// be opened or read); the point is then as far as it got.
void DATSHT(const int& source, const int& target, std::span<double, 2> point, int& status);
// Whether the spheroids and the seven values of the two sides in the datum
// record agree (each pair within one unit of the last place).
bool datum_sides_equal();

// The grid sets, point in degrees (longitude east positive). Mode 0 opens the
// set's two files and reads its definition file, -1 closes them, 1 shifts the
// point; any other mode does nothing. A set opens itself on its first shift.
// Status 0 or -1.
void DTU(const int& mode, std::span<double, 2> point, int& status);   // NAD27 to NAD83
void DTU2(const int& mode, std::span<double, 2> point, int& status);  // NAD83 to HPGN
void DTU3(const int& mode, std::span<double, 2> point, int& status);  // CNT NAD27 to CNT NAD83
void DTU4(const int& mode, std::span<double, 2> point, int& status);  // island datums to NAD83
// The inverse shifts, by iterating the forward one.
void DTUINV(std::span<double, 2> point, int& status);
void DTUIN2(std::span<double, 2> point, int& status);
void DTUIN3(std::span<double, 2> point, int& status);
void DTUIN4(std::span<double, 2> point, int& status);

// One area of a grid set, from a 44-byte record of the definition file.
struct GridArea {
  std::string name;
  int offset = 0;  // data-file record (from 1) of the area's south-west node
  double west = 0, south = 0, east = 0, north = 0;
  int columns = 0, rows = 0;
  double dx = 0, dy = 0;
};

// Steps of a grid shift.
void DTUOPN(int& def_unit, int& dat_unit, const std::string& base, int& status);
void DTUDEF(const int& def_unit, std::vector<GridArea>& areas, int& status);
// The index of the first area that holds the point strictly inside, or -1.
void DTUDAT(const double& lon, const double& lat, const std::vector<GridArea>& areas, int& area);
void DTUSWP(const double& lon, const double& lat, const GridArea& area, int& column, int& row,
            std::array<double, 2>& corner);
void DTURDD(const int& dat_unit, const GridArea& area, const int& column, const int& row, double& dlon, double& dlat,
            int& status);
void DTUINT(const std::array<double, 4>& c, const double& fx, const double& fy, double& value);

// Steps of the seven-parameter shift.
void DT7ADJ(double& lon, double& lat);
void DT7XYZ(const std::array<double, 2>& spheroid, const std::array<double, 3>& llh, std::array<double, 3>& xyz);
void DT7TRN(const std::array<double, 7>& parms, std::array<double, 3>& xyz);
void DT7LPH(const std::array<double, 2>& spheroid, const std::array<double, 3>& xyz, std::array<double, 3>& llh);

// Forgets every grid set (closed, not yet tried): a fresh run.
void reset_grid_sets();

// ---------------------------------------------------------------- the driver

using Pair = std::span<double, 2>;
using CPair = std::span<const double, 2>;
using Parm15 = std::span<double, 15>;

// Transforms CRDIN of the source system into CRDIO of the target system.
// IFLG 0 success; 1 to 4 illegal system or unit codes; 7 and 8 illegal
// zones; the unit conversion's and the projection routines' statuses; 9 a
// datum shift that could not be made. The spheroid setting may rewrite
// slots 1 and 2 of TPARIN and TPARIO.
void GTRNZ0(CPair CRDIN, const int& INSYS, const int& INZONE, Parm15 TPARIN, const int& INUNIT, const double& INFAC,
            const int& INSPH, Pair CRDIO, const int& IOSYS, const int& IOZONE, Parm15 TPARIO, const int& IOUNIT,
            const double& IOFAC, const int& IOSPH, const int& INDAT, const int& IODAT, int& IFLG);

// The status of the driver when the datum shift failed.
inline constexpr int kDatumShiftFailed = 9;

// The further projections, codes 38 to 55: ADDPRI from projected meters to
// geographic radians, ADDPRF the other way.
void ADDPRI(int& sw, CPair in, const int& sys, const int& zone, const int& units, const int& spheroid, Parm15 parm,
            Pair out, int& status);
void ADDPRF(int& sw, CPair in, const int& sys, const int& zone, const int& units, const int& spheroid, Parm15 parm,
            Pair out, int& status);

// ------------------------------------------------- points, arcs and boxes

// Pieces of an arc: (start, count), start counted from 1.
inline constexpr int kMaxPieces = 16;
using Pieces = std::array<std::array<int, 2>, kMaxPieces>;

// An axis transformation of the pair (pair form): mode 1 before the driver,
// mode 2 after it.
void PRJAFF(const int& mode, CPair in, Pair out);
void PRJPNT(Pair point, int& status);
// `points` holds n pairs, x y x y ...
void PRJARC(std::span<double> points, const int& n, int& npieces, Pieces& pieces, int& status);
void PRJBOX(std::span<double, 4> box, double& ratio, int& status);
void PRJSCF(std::span<double, 4> box, float& scale);
// kind 1 an arc of n points, 2 a point, otherwise a box; IDIR 1 forward, 2
// inverse.
void TRNPRJ(std::span<double> coords, const int& n, const int& kind, const int& IDIR, int& npieces, Pieces& pieces,
            int& status);

// Six-term affines in map form: x' = m1 x + m3 y + m5, y' = m2 x + m4 y + m6.
void AFFAPP(const std::array<double, 6>& m, const double& x, const double& y, double& xo, double& yo);
void AFFSOL(const std::array<double, 6>& m, const double& xp, const double& yp, double& x, double& y, int& status);
void AFFNRM(const std::array<double, 6>& m, std::array<double, 6>& out, int& status);

// Box selection through a coverage's spatial bins: handed unchanged to the
// selection library's BINSL22.
void BINSL2(const std::string& cover, const std::string& cls, const int& kind, const std::array<double, 4>& box,
            int& bitmap, int& selected, int& features);

// ------------------------------------------- services of the map windows

// A setting 1 to 42 of the current map window (5 is the map type); outside
// 1 to 42 the program ends. The map library keeps these; until it sets them
// every setting is 0.
double VALMAP(const int& kinfo);
void set_map_setting(int kinfo, double value);
// The map library's own query, which VALMAP then answers through (range
// check included); nullptr goes back to the settings above.
using ValmapFn = double(const int& kinfo);
void set_valmap(ValmapFn* fn);

// The selection library's spatial-bin selection: the library installs its
// routine; without one, nothing is selected.
using Binsl22Fn = void(const std::string& cover, const std::string& cls, const int& kind,
                       const std::array<double, 4>& box, int& bitmap, int& selected, int& features);
void set_binsl22(Binsl22Fn* fn);
void BINSL22(const std::string& cover, const std::string& cls, const int& kind, const std::array<double, 4>& box,
             int& bitmap, int& selected, int& features);

}  // namespace prj
