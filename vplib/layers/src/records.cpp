/*
 * Turns numeric layer codes into display texts, clips a layer's extent to a window, and converts
 * numbered feature flags to packed bytes and back. Codes outside the known set get a fallback
 * text.
 */
#include "vplib/layers/records.hpp"

#include <algorithm>

namespace vp {

std::string_view kind_label(int kind) {
  switch (kind) {
    case kKivraSource: return "KIVRA Layer";
    case kShapeSource: return "Shape File";
    case kCoverSource: return "VOK/MERO Coverage";
    case kStormSource: return "VokStorm Layer";
    case kLibrarianSource: return "Librarian Layer";
    default: return "Invalid";
  }
}

std::string_view kind_word(int kind) {
  switch (kind) {
    case kKivraSource: return "KIVRA";
    case kShapeSource: return "SHAPE";
    case kCoverSource:
    case kStormSource:
    case kLibrarianSource: return "COVER";
    default: return "Unknown";
  }
}

std::string_view class_label(int code) {
  switch (code) {
    case 1: return "Point";
    case 2: return "Line";
    case 3: return "Polygon";
    case 6: return "Annotation";
    default: return "Invalid";
  }
}

// Returns false, leaving active untouched, when the extent lies wholly within the window and
// nothing needs clipping. An x extent of 0 to 10 against a window of 5 to 20 gives 5 to 10.
bool clip_window(const LayerRecord& layer, const double (&w)[4], double (&active)[4]) {
  const double* e = layer.extent;
  if (e[0] >= w[0] && e[1] >= w[1] && e[2] <= w[2] && e[3] <= w[3]) return false;
  active[0] = std::max(w[0], e[0]);
  active[1] = std::max(w[1], e[1]);
  active[2] = std::min(w[2], e[2]);
  active[3] = std::min(w[3], e[3]);
  return true;
}

std::vector<unsigned char> FeatureBits::packed(int size) const {
  std::vector<unsigned char> out(static_cast<std::size_t>(size + 7) / 8 + 1, 0);
  // Feature numbers start at 1, so feature 10 is bit 1 of byte 1, lowest bit first.
  for (int n = 1; n <= size; ++n)
    if (get(n)) out[static_cast<std::size_t>(n - 1) / 8] |= static_cast<unsigned char>(1u << ((n - 1) % 8));
  return out;
}

void FeatureBits::unpack(const std::vector<unsigned char>& bytes, int size) {
  reset(size);
  for (int n = 1; n <= size; ++n) {
    const std::size_t at = static_cast<std::size_t>(n - 1) / 8;
    // The size check lets a short array be read: features beyond its end are not set.
    if (at < bytes.size() && (bytes[at] >> ((n - 1) % 8)) & 1) set(n);
  }
}

}  // namespace vp
