// The display driver's side of the display list of captured features:
// redrawing a display window's features straight into the current canvas
// with thinning, drawing single features, the per-canvas redraw flags, the
// selected marks, the cover lists, and the origin and scale of captured
// units.
#pragma once
#include <cstddef>

#include "driver/capture_view.hpp"
#include "xlib/error.hpp"

namespace wsys {

Status DrawDisplayWindow(int window, const double box[4], int unused, int clear);
Status DrawFeatureTree(const CaptureTreeNode* tree, int kind, int unused);
Status DrawCapturedFeature(const char* name, int kind, const char* subclass, int recno);
void MarkDisplayListsDirty();
void ResetDisplayListFlags();
void RequeryDisplayWindow(int window, const double box[4]);
// The texts go into `buffer` of `size` bytes, terminated; an entry that
// would not fit whole is left out.
void ListCoversText(char* buffer, std::size_t size);
void ListDisplayedCoversText(char* buffer, std::size_t size);
void PrintCovers();
void PrintDisplayedCovers();
void SetAllCoversDisplayed(int flag);
void SetCoverDisplayed(int id, int flag, int& status);
void CoverExists(int id, int& status);
void SetThinResolution(int resolution);
void GetThinResolution(int& resolution);
void SelectAllCapturedFeatures();
void SelectClassFeatures(const char* name, int code, const char* subclass);
void SyncAllSelections();
void SyncCoverSelection(const char* name, int code, const char* subclass);
void SetDisplayListOrigin(double xmin, double ymin, double xmax, double ymax);
void SetDisplayListScale(double scale);
// The capture list the redraws, lists and selections work on (none: an
// empty list); the view stays the caller's.
void SetDisplayListCovers(CaptureView* view);
Status InitTraverseFeatures(const CaptureDisplayList* list, int window);
// The next feature of the traversal in record order, none at its end.
const CaptureFeatureEntry* NextFeature();
// Draws the features of the running traversal into the current canvas: m
// pixels per captured unit, p the canvas scale, f = m / p, (cx0, cy0) the
// captured lower-left corner of the box shown, (sx0, sy1) its pixel, y
// counted up from the bottom; kind is the cover's feature kind.
void DrawFeatures(float m, float p, float f, float cx0, float cy0, float sx0, float sy1, int kind);

// The redraw flag of a canvas slot; -1 without flags.
int DisplayListRedrawFlag(int slot);
void DisplayListResetForTest();

}  // namespace wsys
