// Route systems: the section table of a route system read through section
// channels 1 to 30, routes sought by number, and measure intervals turned
// into arc portions, point lines and measure ranges.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "vmbase/ftext.hpp"
#include "voklib/route_state.hpp"

namespace vok {

// One row of a section table: the six fields the routines use, and the row
// as it lies in the table (further items are carried along).
struct SecRecord {
  std::int32_t route = 0;
  std::int32_t arc = 0;
  float fmeas = 0, tmeas = 0;  // route measures at the section's start and end
  float fpos = 0, tpos = 0;    // positions along the arc, percent of its length
  std::string row;
};

inline constexpr int kSectionRowBytes = 4096;
// Points an arc portion may hold: an arc's vertices and the two end points.
inline constexpr int kPortionPoints = 502;

// Opens the section table of route system RTESYS of COVER: status 0, or -1
// (no free channel: "Not enough SECSYS channels"; no such table, silently).
void SECOPN(int& chan, vm::CFStr cover, vm::CFStr rtesys, const int& access, int& status);
void SECCLS(const int& chan);
void SECREC(const int& chan, int& n);
// Record REC: status 0, -1 beyond the table; a failing read is the fatal
// error "ERROR READING SECTION FILE (SECRDR2)".
void SECRDR(const int& chan, const int& rec, SecRecord& record, int& status);
// The next record; -1 at the end of the route the filter admits.
void SECRD(const int& chan, int& rec, SecRecord& record, int& status);
// The steps the four above go through: the channel's open, close, read by
// number and sequential read (the feature library's SECOPN2 family is
// another table's).
void SECOPN2(int& chan, vm::CFStr cover, vm::CFStr rtesys, const int& access, int& status);
void SECCLS2(const int& chan);
void SECRDR2(const int& chan, const int& rec, SecRecord& record, int& status);
void SECRD2(const int& chan, int& rec, SecRecord& record, int& status);
// Positions the channel before the first section of ROUTE and sets the
// route filter: 0; -1 no such route ("Unable to find sections for route
// %1%"); -2 a failed read.
void RTESEK(const int& chan, const int& route, int& first, int& status);
void EVTSEC(const float& m1, const float& m2, const float& p1, const float& p2, const float& from, const float& to,
            float& posa, float& posb, float& mlo, float& mhi, int& status);
// The points of the portion of arc ARCID between two positions: 0; 1 no
// points (or an arc of two identical points); the arc read's status. A
// portion of length 0 gives three points: the arc vertices before and after
// the location around the location itself.
void SECPTS(const int& arcchn, const int& arcid, const float& posa, const float& posb, std::span<double> points, int& n,
            double& length, int& status);
void SECEX2(const int& chan, const int& route, float& mlo, float& mhi, int& status);
// BITMAP: a bit map over section record numbers, 0 for every section.
void EVTINT(const int& chan, const int& route, const float& from, const float& to, const float& gap, const int& bitmap,
            float& low, float& high, int& status);
void EVTRST();
// POINTS has room for 500 points (1000 reals).
void EVTPTS(const int& chan, const int& arcchn, const int& route, const float& from, const float& to, const int& join,
            const double& tol, const int& bitmap, float& mlo, float& mhi, std::span<double> points, int& n,
            double& length, int& status);
void RTEPTS(const int& chan, const int& arcchn, const int& route, const int& join, const double& tol, const int& bitmap,
            float& mlo, float& mhi, std::span<double> points, int& n, double& length, int& status);
void RTERST();
// One section against BOX, on the arc read through ARCCHN (ARCMAP as below):
// RESULT 1 when it meets the box (MODE 0) or lies inside it (MODE 1); an arc
// outside the map gives 0, a failed arc read its status.
void SECVIS(const SecRecord& s, int arcchn, int arcmap, int mode, const double (&box)[4], int& result, int& status);
// Tests the sections of ROUTE against BOX; ARCMAP a bit map over arc numbers
// (0 for every arc). MODE 0: found when any section touches the box; 1: only
// when every section lies inside.
void RTEVIS2(const int& chan, const int& arcchn, const int& arcmap, const int& route, const int& mode,
             const double (&box)[4], int& result, int& status);

}  // namespace vok
