// "vokdev hc run"'s CGM element writer: the operations the CGM driver
// calls, on an element writer of the script's own (begun with
// CGMBeginMetafile, ended with CGMEndMetafile); each prints its status.
#include <array>
#include <cstdio>
#include <functional>
#include <span>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "vplib/hardcopy/cgm_kit.hpp"
#include "hc_script.hpp"

namespace vokdev::hc_script {

namespace {

using vp::CgmKit;

// One element writer serves every routine of the table. It is created at the first call and
// returned by reference, so what CGMBeginMetafile sets up is still there for the operations that
// follow, up to CGMEndMetafile.
CgmKit& kit() {
  static CgmKit k;
  return k;
}

// An operation of N integers.
template <std::size_t N, class F>
gkscript::Routine ints(F f) {
  // The array is filled first and then unpacked into the member's parameters: with N = 4, the
  // script values 0 0 100 200 become CGMVDCExtent(0, 0, 100, 200). N has to equal the member's
  // parameter count, otherwise the table entry does not compile.
  return [f](Call& c) {
    std::array<int, N> a{};
    // The loop fixes the order of reading. N reads written as arguments of one call could be
    // evaluated in any order and swap the script's values.
    for (int& v : a) v = c.integer();
    c.out(std::apply([&](auto... x) { return std::invoke(f, kit(), x...); }, a));
  };
}
template <class F>
gkscript::Routine plain(F f) {
  return [f](Call& c) { c.out(std::invoke(f, kit())); };
}
template <class F>
gkscript::Routine real(F f) {
  // A single read may stand inside the call, as kit() takes nothing from the script and the order
  // of the two does not matter.
  return [f](Call& c) { c.out(std::invoke(f, kit(), c.num())); };
}
// [R G B] or [INDEX]
template <class F>
gkscript::Routine colour(F f) {
  return [f](Call& c) {
    const std::vector<std::int32_t> v = c.ints();
    // The number of values selects the colour form, so lists of 0, 2, 4 or more values are refused
    // before the writer is touched.
    if (v.size() != 1 && v.size() != 3) throw std::runtime_error("[R G B] or [INDEX] was expected");
    // The values are copied into a vector of int because the members take a span of const int; w
    // lives until the call has returned.
    const std::vector<int> w(v.begin(), v.end());
    c.out(std::invoke(f, kit(), std::span<const int>(w)));
  };
}
// N [XS] [YS]
template <class F>
gkscript::Routine points(F f) {
  return [f](Call& c) {
    // N comes first because it sizes both lists. Separate statements keep the x values ahead of
    // the y values.
    const int n = c.integer();
    const auto xs = counted<int>(c, n, "x values");
    const auto ys = counted<int>(c, n, "y values");
    c.out(std::invoke(f, kit(), n, xs, ys));
  };
}

}  // namespace

// The table is built once, at the first call, and the reference stays valid until the program
// ends. Operations with arguments of one simple shape use the templates above; those that mix
// text, numbers and lists have a lambda of their own.
const Table& kit_routines() {
  // clang-format off
  static const Table table{
      // CGMBeginMetafile "FILE" ENCODING 0 "NAME" BUFFER
      {"CGMBeginMetafile", [](Call& c) {
         const std::string file = c.text();
         // Declarators of one declaration are evaluated from left to right, so the encoding is
         // read before the number after it. The buffer size may be read inside the call below,
         // being the last value taken from the script.
         const int encoding = c.integer(), unused = c.integer();
         const std::string name = c.text();
         c.out(kit().CGMBeginMetafile(file, encoding, unused, name, c.integer(), stderr));
       }},
      {"CGMEndMetafile", plain(&CgmKit::CGMEndMetafile)},
      {"CGMMetafileVersion", ints<1>(&CgmKit::CGMMetafileVersion)},
      {"CGMMetafileElementList", plain(&CgmKit::CGMMetafileElementList)},
      {"CGMVdcType", ints<1>(&CgmKit::CGMVdcType)},
      // Bits (binary, character) or the clear-text range MIN MAX.
      {"CGMIntPrecision", ints<2>(&CgmKit::CGMIntPrecision)},
      {"CGMVDCIntPrecision", ints<2>(&CgmKit::CGMVDCIntPrecision)},
      {"CGMRealPrecision", [](Call& c) {
         // All four values are fetched together, and the indices 0 to 3 below depend on that
         // count.
         const std::vector<double> v = c.numbers(4);
         c.out(kit().CGMRealPrecision(v[0], v[1], v[2], v[3]));
       }},
      {"CGMIndexPrecision", ints<2>(&CgmKit::CGMIndexPrecision)},
      {"CGMColourPrecision", ints<1>(&CgmKit::CGMColourPrecision)},
      {"CGMColourIndexPrecision", ints<2>(&CgmKit::CGMColourIndexPrecision)},
      {"CGMMaxColourIndex", ints<1>(&CgmKit::CGMMaxColourIndex)},
      {"CGMColorValueExtent", ints<6>(&CgmKit::CGMColorValueExtent)},
      {"CGMBeginMetafileDef", plain(&CgmKit::CGMBeginMetafileDef)},
      {"CGMEndMetafileDef", plain(&CgmKit::CGMEndMetafileDef)},
      {"CGMBeginPicture", [](Call& c) { c.out(kit().CGMBeginPicture(c.text())); }},
      {"CGMScalingMode", [](Call& c) {
         const int mode = c.integer();
         c.out(kit().CGMScalingMode(mode, c.num()));
       }},
      {"CGMVDCExtent", ints<4>(&CgmKit::CGMVDCExtent)},
      {"CGMLineWidthSpecMode", ints<1>(&CgmKit::CGMLineWidthSpecMode)},
      {"CGMColourSelectionMode", ints<1>(&CgmKit::CGMColourSelectionMode)},
      {"CGMBeginPictureBody", plain(&CgmKit::CGMBeginPictureBody)},
      {"CGMTransparency", ints<1>(&CgmKit::CGMTransparency)},
      {"CGMTextPrecision", ints<1>(&CgmKit::CGMTextPrecision)},
      {"CGMLineWidth", ints<1>(&CgmKit::CGMLineWidth)},
      // CGMColourTable START COUNT [R G B ...]
      {"CGMColourTable", [](Call& c) {
         const int start = c.integer(), n = c.integer();
         // Each entry takes three values, so COUNT 4 asks for 12. The 3L makes the product a long,
         // which avoids an int overflow for a large COUNT where long is the wider type.
         const auto rgb = counted<int>(c, 3L * n, "colour values");
         c.out(kit().CGMColourTable(start, n, rgb));
       }},
      {"CGMLineColour", colour(&CgmKit::CGMLineColour)},
      {"CGMFillColour", colour(&CgmKit::CGMFillColour)},
      {"CGMTextColour", colour(&CgmKit::CGMTextColour)},
      {"CGMMarkerColour", colour(&CgmKit::CGMMarkerColour)},
      {"CGMPolyline", points(&CgmKit::CGMPolyline)},
      {"CGMPolygon", points(&CgmKit::CGMPolygon)},
      {"CGMPolymarker", points(&CgmKit::CGMPolymarker)},
      // CGMPolygonSet N [XS] [YS] [FLAGS]
      {"CGMPolygonSet", [](Call& c) {
         const int n = c.integer();
         const auto xs = counted<int>(c, n, "x values");
         const auto ys = counted<int>(c, n, "y values");
         // The flags run parallel to the points, one for each x, y pair, hence the same N.
         const auto flags = counted<int>(c, n, "edge flags");
         c.out(kit().CGMPolygonSet(n, xs, ys, flags));
       }},
      {"CGMFillIntStyle", ints<1>(&CgmKit::CGMFillIntStyle)},
      // CGMPatternTable INDEX NX NY PRECISION [CELLS]
      {"CGMPatternTable", [](Call& c) {
         int a[4];
         for (int& v : a) v = c.integer();
         // The four integers must be read before the cells, since the list is the last argument in
         // the script and carries no count of its own.
         c.out(kit().CGMPatternTable(a[0], a[1], a[2], a[3], all_of<int>(c, "cells")));
       }},
      {"CGMPatternIndex", ints<1>(&CgmKit::CGMPatternIndex)},
      {"CGMPatternSize", ints<4>(&CgmKit::CGMPatternSize)},
      {"CGMCharOrientation", ints<4>(&CgmKit::CGMCharOrientation)},
      {"CGMCharHeight", ints<1>(&CgmKit::CGMCharHeight)},
      {"CGMCharExpansionFactor", real(&CgmKit::CGMCharExpansionFactor)},
      {"CGMCharSpacing", real(&CgmKit::CGMCharSpacing)},
      // CGMText X Y FINAL "TEXT"
      {"CGMText", [](Call& c) {
         const int x = c.integer(), y = c.integer(), final = c.integer();
         // The text follows three integers in the script, so those are read in a statement of
         // their own first.
         c.out(kit().CGMText(x, y, final, c.text()));
       }},
      {"CGMMarkerType", ints<1>(&CgmKit::CGMMarkerType)},
      {"CGMClipIndicator", ints<1>(&CgmKit::CGMClipIndicator)},
      {"CGMLineType", ints<1>(&CgmKit::CGMLineType)},
      {"CGMHatchIndex", ints<1>(&CgmKit::CGMHatchIndex)},
      {"CGMEdgeType", ints<1>(&CgmKit::CGMEdgeType)},
      {"CGMEdgeVisbility", ints<1>(&CgmKit::CGMEdgeVisbility)},
      {"CGMClipRectangle", ints<4>(&CgmKit::CGMClipRectangle)},
      // CGMCellArray PX PY QX QY RX RY NX NY PRECISION [CELLS]
      {"CGMCellArray", [](Call& c) {
         int a[9];
         // Nine integers in script order: three corner points as a[0] to a[5], then NX, NY and the
         // precision. The cell list comes after them.
         for (int& v : a) v = c.integer();
         c.out(kit().CGMCellArray(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], all_of<int>(c, "cells")));
       }},
      {"CGMEscape", [](Call& c) {
         const int id = c.integer();
         c.out(kit().CGMEscape(id, c.text()));
       }},
  };
  // clang-format on
  return table;
}

}  // namespace vokdev::hc_script
