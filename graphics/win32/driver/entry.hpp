// The entry points through which the graphics code reaches the window
// system. Every argument is passed by reference; a text is its address
// followed by its length, handed to the body as a terminated string and
// back to the caller blank-padded. Results go into the arguments marked
// out; an entry returns nothing unless noted.
#pragma once
#include <cstdint>

#include "driver/callbacks.hpp"
#include "xlib/error.hpp"

namespace wsys {

// ---- numbering, classes and options ----
int WindowNumberOfCanvas(int id);
int CanvasIdOfWindowNumber(int number);
// Each gives 1 when the value was converted, 0 when passed on unchanged.
int ClassToCanvasKind(int canvas_class, int& kind);
int CanvasKindToClass(int kind, int& canvas_class);
int CoordModeToFlag(int setting, int& flag);

int GetCanvasColorOption();
int GetBackingStoreOption();
int GetDrawBufferOption();
int GetMaxBufPointsOption();
int GetMaxBufArcsOption();
int GetMdiAppOption();
int GetPenOption();
int GetDynamicPanOption();
COLORREF GetCrosshairColorOption();
int GetPanZoomOption();
int GetWindowStatsOption();
void SetEmbeddedCanvasColor(int colour);
int GetVisibleDisplay();

// ---- start-up and close ----
void VMWININIT(int& kind, int& status);
void VMWINCLOSE(int& flag);
// 1 from VMWININIT until a VMWINCLOSE that closes the windows, else 0.
int WindowSystemStarted();
void VMWINSTATS(int& a, int& b);
void set_visible_display(int& show);
void SETALWAYSONTOP(int& flag);

// ---- canvas management ----
void CREATECANVAS(char* title, int title_length, int& reserved, int (&place)[7], int (&size)[3], int& canvas_class,
                  int& mode, CanvasRedrawRoutine callback, int& winno, int& status);
void CREATEPIXMAP(char* title, int title_length, int& reserved, int (&place)[7], int (&size)[3], int& canvas_class,
                  int& mode, CanvasRedrawRoutine callback, int& winno, int& status);
void DISABLEZOOM(int& canvas_class, int& flag);
void ZOOMMENU(int& canvas_class, int& flag);
void DESTROYCANVAS(int& winno, int& status);
void SELECTCANVAS(int& winno, int& status);
void SETCALLBACK(int& winno, int& reserved, CanvasRedrawRoutine callback, int& status);
void GETWINLABEL(int& winno, char* label, int label_length);
void GETFRAME4LABEL(char* label, int label_length, int& reserved, int& winno);
void GETXWINID(int& winno, char* text, int text_length);
void GETWINSIZE(int& winno, int& width, int& height);
void GETWINPOS(int& winno, int& x, int& y);
void GETTITLEBAR(int& height);
void GETBORDERWIDTH(int& width);
void WINDOWUNITS(int& canvas_class, int& mode);
void STARTPOSITION(double& x, double& y);
void UPDATEPOSITION(double& x, double& y);
void ENDPOSITION();
void CURSORCIRCLE(int& mode, double& radius);
void WINDOWBEGIN(double& x, double& y);
void WINDOWDONE();
void WINDOWCIRCLE();
void WINDOWLINES();
void WINDOWBOXES();
void WINDOWPOLY(double& x1, double& y1, double& x2, double& y2);
void WINDOWPARA(double& x1, double& y1, double& x2, double& y2);
void WINDOWLINE(double& x1, double& y1, double& x2, double& y2);
void WINDOWRATIO(double& x, double& y, double& ratio);
void WINDOWCURSOR(int& shape);
void SCRSIZ(int& width, int& height);
void GETPICKLOCATION(int& button, float& x, float& y, int& winno);
void GETGFAC(float& gfac);
void GETZRAST(int& winno, float& zoom);
void GEVTHN(int& winno);
void FLUSHPOINTSBUFFER();
void DISPLAYSYNC();
void SETSYMBOLBOX(int& flag, int& winno, float& x1, float& y1, float& x2, float& y2);
void SETWINDOWHEIGHT(int& winno, float& height);
void SETCANVASHEIGHT(int& winno, float& height);
void REDRAWCANVAS(int& winno);
void TRACKVE(int& on);
void DRAGVE();
void PANVE();
void SETBRUSH();
void DOBRUSH(int& maximum, int& count, double* xs, double* ys, int& button);
void SCROLLFIRSTDRAW(int& winno);
// Arms the kinds on every canvas and moves the main canvas's bands to the
// last anchor.
Status StartRubberBand(std::int16_t kinds);
// The cursor id of a shape number of the graphics code.
std::int16_t WindowCursorId(int shape);

// ---- drawing ----
void IGLTRANS(float* forward, float* inverse);
void MAPTRANS(double& f11, double& f12, double& f13, double& f21, double& f22, double& f23, double& i11, double& i12,
              double& i13, double& i21, double& i22, double& i23);
void DRAWLINE(int& x1, int& y1, int& x2, int& y2);
void DRAWBOX(int& x1, int& y1, int& x2, int& y2);
void DRAWLINES(int& n, float* xy);
void FILLPOLYGON(int& n, float* xy);
void TILEPOLYGON(int& n, float* xy);
void DRAWDOT(int& x, int& y, int& size, std::int32_t* colour);
void SETLINECOLOR(std::int32_t* colour);
void SETFILLCOLOR(std::int32_t* colour);
void SETBRUSHCOLOR(std::int32_t* colour);
void SETFILLPIXEL(int& pixel);
void RESETFILLPIXEL();
void CLEARVIEW();
void MAKECURRENT();
void GRACONTEXTRESET();
void SETFILLPAT(int& index);
void SETLINEWIDTH(int& width);
void SETVMLINECAP(int& cap);
void SETVMLINEJOIN(int& join);
void DRAGMODE(int& on);
void GETDRAGMODE(int& on);
void PANMODE(int& value);
void DRAWBATCHING(int& on);
void GETBWID(double& width, int& status);
void GETDYNPAN(int& on);
void SETTILEPAT(int& pattern, int& rows, int& columns);
void SETTILEFILLLCOLOR(std::int32_t* set_colour, std::int32_t* clear_colour);
void SETCLIPEDGE(int& xmin, int& xmax, int& ymin, int& ymax);
int RASINI(int& status);

// Routines called with plain values.
void WINDOWWAIT(int enable);
void setxorline(int mode, int width);
int GetXKeyStroke(int& key, int& flag);
int rasdsp(const std::uint16_t* bits, int width, int height, const std::int16_t* colour, int x, int y, int reserved);
void SetCaptureMode(int on);
void SetCaptureFeature(int on);
void SetCaptureExtent(int width, int height);
int SaveAreaUnderBox(const double* box, int* size);
int RestoreAreaAtPoint(const double* point);
int PointToPixelsAndRoom(const double* point, int& x, int& y, int& right, int& below);
COLORREF CanvasBackgroundRGB();

// State of the drawing primitives (capture and tile pattern).
struct DrawingState {
  int capture = 0;
  int newFeature = 0;
  int extentWidth = 0, extentHeight = 0;
  std::int32_t tilePattern = 0, tileRows = 0, tileColumns = 0;
  int tileMode = 0;
};
DrawingState& drawing_state();
// While capture is on: a segment in pixels, a polyline of N points in kernel
// units (captured in pixels of the capture area) and a polygon of N points
// in pixels, recorded into the current captured feature after its header.
void CaptureLine(int x1, int y1, int x2, int y2);
void CapturePolyline(int n, const float* xy);
void CapturePolygon(int n, const float* xy);

// The drawing batch: device contexts of the current canvas kept open with
// its pen, brush, palette and raster operation selected.
struct DrawBatchState {
  HWND window = nullptr;
  HDC windowDC = nullptr;
  win32::HPALETTE windowPalette = nullptr, memoryPalette = nullptr;
  HDC memoryDC = nullptr;
  HGDIOBJ windowPen = nullptr, memoryPen = nullptr;
  std::int16_t rop = 0;
  int backingStore = 0;
  int xorAtStart = 0;
  win32::HBITMAP bitmap = nullptr;
  HGDIOBJ windowBrush = nullptr, memoryBrush = nullptr;
  HGDIOBJ memoryBitmap = nullptr;
};
Status BeginDrawBatch(HWND window, HPEN pen, int backing_store, win32::HBITMAP bitmap, HBRUSH brush);
Status EndDrawBatch();
Status GetDrawBatch(DrawBatchState& state);
int IsDrawBatchActive();

// ---- display list of captured features ----
void DRAWDISPLAYLIST(int& window, double* box, int& reserved, int& clear);
void MARKDISPLAYLISTS();
void RESETDISPLAYLISTS();
void LISTCAPTUREDCOVERS(char* text, int text_length);
void LISTDISPLAYEDCOVERS(char* text, int text_length);
void SHOWCAPTUREDCOVERS();
void SHOWDISPLAYEDCOVERS();
void SETALLCOVERSDISPLAY(int& flag);
void SETCOVERDISPLAY(int& cover, int& flag, int& status);
void FINDCAPTUREDCOVER(int& cover, int& status);
void DRAWCAPTUREDFEATURE(char* name, int name_length, int& name_used, int& kind, char* subclass, int sub_length,
                         int& sub_used, int& recno);
void SETDISPLAYTHINNING(int& resolution);
void GETDISPLAYTHINNING(int& resolution);
void SELECTALLCAPTURED();
void SELECTCOVERFEATURES(char* name, int name_length, int& name_used, int& code, char* subclass, int sub_length,
                         int& sub_used);
void SYNCALLSELECTIONS();
void SYNCCOVERSELECTION(char* name, int name_length, int& name_used, int& code, char* subclass, int sub_length,
                        int& sub_used);

// Back to the state at program start (for tests).
void EntryResetForTest();

}  // namespace wsys
