// Gap lines of polygons: a polygon cut by a family of parallel lines, the
// stretches of each line inside it delivered line by line, in the frame of
// the lines (x' = x cos + y sin, y' = y cos - x sin). The lines are YSEP
// apart, shifted by YOFF and anchored at the map display's origin so that
// the lines of neighbouring polygons continue one another. Only the part of
// the polygon inside the current map window is cut.
#pragma once

namespace vp {

// Set-up for the current polygon of a layer search channel: status 0, or
// the layer entry's.
void GAPLYR(const int& index, const double& band, const double& ysep, const double& angle, const double& yoff,
            const float& pen, double& rotated_xmin, int& status);
// The next segment: status 0, or -1 when no line is left.
void GAPNXT(const int& index, double& x1, double& x2, double& y, int& status);
// The next segment with touching neighbours on its line joined.
void GAPMRG(const int& index, double& x1, double& x2, double& y, int& status);
// The label point of the channel's current polygon: status 0, or -1.
void GAPLAB(const int& index, double (&point)[2], int& status);
// The largest box of the label's proportions inside the polygon (x1, x2,
// y1, y2): status 0, or -1.
void GAPBOX(const int& index, const double& width, const double& height, const double& spacing, double (&box)[4],
            int& status);
// The crossing array of one band: status 0, or -2 when no line meets the
// polygon.
void GAPLBD(const int& index, const double& line, const double& top, const double& ysep, const double& band,
            const int& sub_count, const double& sub_step, const double& cs, const double& sn, int& count, int& status);
// The coverage form: set-up for polygon `polygon` of the polygon file
// (pal_channel -1: the closed arc of that number), and the crossing array
// of one band from the polygon's arcs, cut to the map's window on the
// page. GAPNXT then drives GAPBLD.
void GAPCOV(const int& arc_channel, const int& pal_channel, const int& polygon, const double& band, const double& ysep,
            const double& angle, const double& yoff, const float& pen, double& rotated_xmin, int& status);
void GAPBLD(const int& arc_channel, const int& pal_channel, const double& line, const double& top, const double& ysep,
            const double& band, const int& sub_count, const double& sub_step, const double& cs, const double& sn,
            int& count, int& status);
// Clips a run of points to the window (xmin, ymin, xmax, ymax).
void GAPCLP(const double (&window)[4], const double* points, const int& count, int& inside, int& parts, int* ends,
            int* sides, double* border, int& border_count);
// Appends to the crossing array, from its next free position (counted in
// values from 1; given back past the last written), the crossings of the
// parts (part k of the points up to ends[k]) with the band's lines from
// LINE below TOP, each line with its sub-lines: (y', x') pairs in the line
// frame. Status 0, or -1 for counts, ends or a position that do not fit.
void GAPCRS(const double& line, const double& top, const double* points, const int& count, const double& ysep,
            const int& parts, const int* ends, const int& sub_count, const double& sub_step, int& position,
            int& status);
void SRTGAP(const int& count);
void ROTBX(const double (&box)[4], double (&rotated)[4], const double& cs, const double& sn);
double GAPNDG(const double& value, const int& direction);
void GAPXVT(const double& low, const double& high, const double* p, const double* q, const double& line,
            double (&out)[2], int& found);
void GAPXHZ(const double& low, const double& high, const double* p, const double* q, const double& line,
            double (&out)[2], int& found);
void GAPTGL(int& inside, int& parts);
void GAPREV(double* points, const int& count);
double GAPDST(const double* a, const double* b);
int GAPPOL();
void GAPCLR();

}  // namespace vp
