// Data-source layers: the records the layer manager and its source drivers
// share, and the operations every driver provides.
//
// A layer is a named view of one feature class of a coverage, a shape file
// or a spatial-database layer, with an optional attribute query, spatial
// search and spatial filter. Results: 0 success, 1 no (more) feature, below
// 0 an error.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vp {

enum SourceKind { kKivraSource = 1, kShapeSource = 2, kCoverSource = 4, kStormSource = 5, kLibrarianSource = 6 };

// The list label and the describe word of a kind.
std::string_view kind_label(int kind);
std::string_view kind_word(int kind);
// "Point", "Line", "Polygon", "Annotation" or "Invalid".
std::string_view class_label(int code);

// Geometry of a search shape, a filter shape or a feature. Types: 1 point,
// 2 line, 3 polygon of one ring, 4 polygon of several rings, 5 box (two
// points, the minimum and the maximum corner). The rings of a type-4 shape
// follow one another, each closed, every ring after the first followed by
// a repetition of the shape's first point; outer_count is the first ring's
// length. An empty array is none.
struct LayerShape {
  int type = 0;
  int count = 0;
  double xmin = 0, ymin = 0, xmax = 0, ymax = 0;
  double zmin = 0, zmax = 0, mmin = 0, mmax = 0;
  int outer_count = 0;
  double centre_x = 0, centre_y = 0;
  std::vector<double> points;  // count (x, y) pairs
  std::vector<double> z, m;    // count values each, or empty
};
using ShapeRef = std::unique_ptr<LayerShape>;

// The answer of a scan's first operation when the layer's query cannot be
// resolved: nothing passes (the query's own error is reported where it is
// read).
inline constexpr int kQueryFailed = -31;

inline constexpr int kLayerNameWidth = 128, kSourceWidth = 256, kServerWidth = 128, kClassWidth = 128,
                     kQueryWidth = 1024, kShapeLayerWidth = 64;

struct LayerRecord {
  std::string name;  // unique without regard to case
  int kind = 0;
  std::string source;           // as passed in
  std::string resolved_source;  // kinds 4, 5, 6: the coverage path read
  std::string server;           // kind 1: the dataset connected at creation
  std::string class_text;       // as passed in
  std::string subclass;
  int class_code = 0;
  std::string query;        // empty: no query
  int search_relation = 0;  // 0 none, 1 to 15
  std::string search_layer;
  int search_feature = 0;
  double search_distance = 0;
  ShapeRef search_shape;
  int filter_relation = 0;
  std::string filter_layer;
  int filter_feature = 0;
  int filter_truth = 0;  // 1: passes when the relation holds
  double filter_distance = 0;
  ShapeRef filter_shape;
  int extent_known = 0;
  double extent[4] = {};  // xmin, ymin, xmax, ymax
};

// Item types: 1 SMALLINT, 2 INTEGER, 3 FLOAT, 4 DOUBLE, 5 STRING, 6 BLOB,
// 7 DATE, 0 any other.
struct ItemDef {
  std::string name;
  int type = 0;
  int width = 0;
};

struct LayerDate {
  int years = 0;  // since 1900
  int month = 0;  // 0 to 11
  int day = 0;
};

// One item of the current feature. The text and bytes belong to the
// driver's channel and stay valid until its next read.
struct ItemValue {
  int type = 0;
  double number = 0;
  const char* text = nullptr;
  int length = 0;
  const LayerDate* date = nullptr;
};

// xmin, ymin, xmax, ymax, zmin, zmax, mmin, mmax.
using LayerExtent = std::array<double, 8>;

// What a source driver provides. An operation a kind does not have answers
// -10.
class SourceDriver {
 public:
  virtual ~SourceDriver() = default;
  virtual int init() = 0;
  virtual int term() = 0;
  virtual int exists(const std::string& source) = 0;
  virtual int class_exists(const std::string& source, int code, const std::string& subclass) = 0;
  virtual int items(const LayerRecord& layer, std::vector<ItemDef>& out) = 0;
  virtual int feature_shape(const LayerRecord& layer, int feature, ShapeRef& out) = 0;
  virtual int extent(LayerRecord& layer, LayerExtent& out) = 0;
  // Channels.
  virtual int open(LayerRecord& layer, const std::vector<std::string>& items, int& channel) = 0;
  virtual int close(int channel) = 0;
  virtual int channel_items(int channel, std::vector<ItemDef>& out) = 0;
  virtual int near_point(int channel, double x, double y, double distance, int& feature) = 0;
  virtual int window(int channel, double xmin, double ymin, double xmax, double ymax) = 0;
  virtual int first(int channel, int& feature) = 0;
  virtual int first_for_update(int channel, int& feature) = 0;
  virtual int next(int channel, int& feature) = 0;
  virtual int shape(int channel, ShapeRef& out) = 0;
  virtual int get_item(int channel, const std::string& item, ItemValue& out) = 0;
  virtual int put_item(int channel, const std::string& item, double value, const std::string& text) = 0;
  // Loading into the source: a source that takes no loads answers -10 (the
  // layer manager loads shape files itself).
  virtual int load_open(LayerRecord&, int) { return -10; }
  virtual int load_close() { return -10; }
};

// The window operation every driver shares: fills the layer's extent the
// first time, then gives the window clipped to the extent, or false when
// the extent lies wholly inside the window (no active window).
bool clip_window(const LayerRecord& layer, const double (&window)[4], double (&active)[4]);

// Bit maps of passing features (bit n for feature n).
class FeatureBits {
 public:
  void reset(int size) { bits_.assign(static_cast<std::size_t>(size) + 1, 0); }
  void set(int n, bool on = true) {
    if (n >= 1 && n < static_cast<int>(bits_.size())) bits_[static_cast<std::size_t>(n)] = on;
  }
  bool get(int n) const { return n >= 1 && n < static_cast<int>(bits_.size()) && bits_[static_cast<std::size_t>(n)]; }
  // The first member at or after n; 0 when none.
  int next(int n) const {
    for (int i = std::max(n, 1); i < static_cast<int>(bits_.size()); ++i)
      if (bits_[static_cast<std::size_t>(i)]) return i;
    return 0;
  }
  // The bytes of a map of `size` bits (bit (n-1) % 8 of byte (n-1) / 8).
  std::vector<unsigned char> packed(int size) const;
  void unpack(const std::vector<unsigned char>& bytes, int size);

 private:
  std::vector<unsigned char> bits_;
};

}  // namespace vp
