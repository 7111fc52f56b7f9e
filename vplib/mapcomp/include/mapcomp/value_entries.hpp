// Map composition's routines for callers that pass values (the window
// system, the display capture, feature sources, the metafile drivers): each
// entry takes integers and doubles by value and texts as NUL-terminated
// strings, hands pointers to outputs, boxes and matrices through, and calls
// the routine it wraps. Beside them: the map box of the current canvas for
// the display list and the display capture, and the display list's quadtree
// failure mark.
#pragma once

#include <array>

#include "mapcomp/mapcomp.hpp"

namespace mc {

void redrawC(int canvas);
int valcanC(int code);
void cansp2C(const char* title, int length, const int* position, const int* size, double x1, double y1, double x2,
             double y2, int cls, EventRoutine event, int* window_id);
void caninfC(int window_id, const char* title);
int cankurC(int canvas);
// The symbol window of WINDOW_ID opened or changed; the status.
int sywopnC(int kind, const char* list, int mode, int numbering, int window_id);
int sywsetC(int kind, const char* list, int mode, int numbering, int window_id);
void gtobndC(int cls, double* x1, double* y1, double* x2, double* y2);
int cancinC(int window_id, int cls, EventRoutine event, int* canvas);
int cancotC(int canvas);
int cancurC(int window_id);
void cangbxC(double* box);
void cansbdC(int cls, const double* box);
void mapkurC(int window);
void rdwcanC(int canvas);
void maplmtC(double x1, double y1, double x2, double y2);
int cansbxC(const double* box);
int canwinC(int window_id);
void mapextC(double x1, double y1, double x2, double y2);
void canzm2C(int window_id, int mode, double x1, double y1, double x2, double y2);
void canpn2C(int window_id, double x, double y);
void mapposC(int map_code, double mx, double my, int page_code, double px, double py);
void canuniC(int cls, int interface_type);
void mapclpC(int flag);
void mapiniC();
void caniniC();
int mapsetC();
int cunitsC(int units);
void candrwC(int flag);
void mapcpyC();
void mapsclC(double scale);
void mapshtC(int type, double dx, double dy);
void pgechkC(int* status);
void pgecpyC();
void pgeextC(double x1, double y1, double x2, double y2);
void pgeiniC();
void pgesizC(double width, double height);
float valpgeC(int code);
int cvisC(const double* box);
double valmapC(int code);
int affinvC(const double* matrix, double* out);
void trnrasC(double* matrix, int* kernel_arg);
void trnrstC(double* window, double* kernel, int* a, int* b);
void mmultC(const double* a, const double* b, double* r);

// The map-unit box the whole device area of the current canvas shows.
void GETMAPE(double (&box)[4]);
// The map extent of the current map (map codes 9 to 12 with clipping on).
void GETMAPL(double& x1, double& y1, double& x2, double& y2);
// 1 once after a quadtree routine of the display list failed, else 0.
int QFailed();
// Set by the quadtree routines when they are called with a missing argument.
void QSetFailed();

}  // namespace mc
