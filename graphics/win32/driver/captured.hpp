// The records of captured features that the feature-capture module owns and
// the display driver reads: covers, their classes, the display list of each
// class with one display window per canvas, the features with their command
// streams, and the trees of features a display window's query found.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace wsys {

struct CapturedFeature {
  std::int32_t recno = 0;
  std::int32_t longest = 0;  // longest segment, captured units
  std::int32_t selected = 1;
  std::int32_t coordKind = 0;  // 0 scaled with the map, 1 and 2 at captured size
  std::int32_t miny = 0, minx = 0, maxy = 0, maxx = 0;
  // The first word is the stream's size; commands follow until a 0 word.
  std::vector<std::int32_t> commands{2, 0};
};

struct FeatureTreeNode {
  CapturedFeature* feature = nullptr;
  int side = 0;  // 0 root, 1 left child, 2 right child
  FeatureTreeNode* parent = nullptr;
  FeatureTreeNode* left = nullptr;
  FeatureTreeNode* right = nullptr;
};

struct DisplayWindow {
  std::int32_t ymin = 0, xmin = 0, ymax = 0, xmax = 0;
  FeatureTreeNode* root = nullptr;
};

struct DisplayList {
  int windowCount = 0;
  DisplayWindow* window = nullptr;
  // Every feature, by record number.
  std::vector<CapturedFeature*> features;
};

struct CapturedClass {
  std::string name, subclass;
  DisplayList* list = nullptr;
  CapturedClass* next = nullptr;
};

struct CapturedCover {
  std::int32_t id = 0;
  std::string name, subclass;
  std::int32_t kind = 0;       // index into the kind names
  std::int32_t classCode = 0;  // the code the selection services take
  std::int32_t displayed = 1;
  CapturedClass* classes = nullptr;
  CapturedCover* next = nullptr;
};

}  // namespace wsys
