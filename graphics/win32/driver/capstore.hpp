// The least of the feature-capture module that the display driver needs
// while that module is elsewhere: covers, classes and features held here,
// the commands that append to the current feature, the display windows'
// queries and the selection marks. The hooks of driver/callbacks reach it.
#pragma once
#include <cstdint>

#include "driver/captured.hpp"

namespace wsys {

// Number of display windows of every new display list.
constexpr int kMaxDisplayWindows = 20;

// The head record whose next link is the first cover.
CapturedCover* CaptureStoreHead();
CapturedCover* CaptureStoreAddCover(const char* name, const char* subclass, int kind, int class_code);
CapturedClass* CaptureStoreAddClass(CapturedCover* cover, const char* name, const char* subclass);
CapturedFeature* CaptureStoreAddFeature(CapturedClass* cls, int recno);
// The feature later commands go to (none: they fail).
void CaptureStoreSetCurrent(CapturedFeature* feature);
// Frees every record (also the display lists' trees).
void CaptureStoreReset();

int CaptureSimpleCommand(int code, int value);
int CaptureTwoPointCommand(int code, int x1, int y1, int x2, int y2);
int CaptureMultiPointCommand(int code, int count, const std::int32_t* points);
int WindowQuery(DisplayList* list, int window, const std::int32_t (&box)[4]);
FeatureTreeNode* CreateSingleFeatureTree(DisplayList* list, int recno);
void single_feature_tree_free(FeatureTreeNode* tree);
int SelectFeature(DisplayList* list, int recno);
int SetAllSelections(DisplayList* list, int flag);

}  // namespace wsys
