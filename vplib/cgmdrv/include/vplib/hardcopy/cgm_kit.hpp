// Our CGM element writer (ISO 8632): the elements the metafile driver
// writes, in the binary (part 3), character (part 2) and clear-text (part 4)
// encodings, with integer VDC. Every operation returns 0; only the begin
// answers -1 when the file cannot be created.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vp {

class CgmKit {
 public:
  // Encoding codes of CGMBeginMetafile.
  static constexpr int kBinary = 0, kCharacter = 3, kClearText = 4;

  CgmKit();
  ~CgmKit();
  CgmKit(const CgmKit&) = delete;
  CgmKit& operator=(const CgmKit&) = delete;

  // "stdout" writes the standard output stream.
  int CGMBeginMetafile(std::string_view file, int encoding, int unused, std::string_view name, int buffer,
                       std::FILE* errors);
  int CGMEndMetafile();
  int CGMMetafileVersion(int version);
  int CGMMetafileElementList();
  int CGMVdcType(int type);
  // Bits (binary, character) or the clear-text range.
  int CGMIntPrecision(int bits_or_min, int max = 0);
  int CGMVDCIntPrecision(int bits_or_min, int max = 0);
  int CGMRealPrecision(double a, double b, double c, double d = 0);
  int CGMIndexPrecision(int bits_or_min, int max = 0);
  int CGMColourPrecision(int bits_or_max);
  int CGMColourIndexPrecision(int bits_or_min, int max = 0);
  int CGMMaxColourIndex(int index);
  int CGMColorValueExtent(int r0, int g0, int b0, int r1, int g1, int b1);
  int CGMBeginMetafileDef();
  int CGMEndMetafileDef();
  int CGMBeginPicture(std::string_view name);
  int CGMScalingMode(int mode, double factor);
  int CGMVDCExtent(int x1, int y1, int x2, int y2);
  int CGMLineWidthSpecMode(int mode);
  int CGMColourSelectionMode(int mode);
  int CGMBeginPictureBody();
  int CGMEndPicture();
  int CGMTransparency(int on);
  int CGMTextPrecision(int precision);
  int CGMLineWidth(int width);
  int CGMColourTable(int start, int count, std::span<const int> rgb);
  // Direct colour (three values) or one index, by the colour selection mode.
  int CGMLineColour(std::span<const int> colour);
  int CGMFillColour(std::span<const int> colour);
  int CGMTextColour(std::span<const int> colour);
  int CGMMarkerColour(std::span<const int> colour);
  int CGMPolyline(int n, std::span<const int> xs, std::span<const int> ys);
  int CGMPolygon(int n, std::span<const int> xs, std::span<const int> ys);
  int CGMPolygonSet(int n, std::span<const int> xs, std::span<const int> ys, std::span<const int> flags);
  int CGMFillIntStyle(int style);
  // Cells: R, G, B triples (direct) or indices, row by row.
  int CGMPatternTable(int index, int nx, int ny, int precision, std::span<const int> cells);
  int CGMPatternIndex(int index);
  int CGMPatternSize(int hx, int hy, int wx, int wy);
  int CGMCharOrientation(int upx, int upy, int basex, int basey);
  int CGMCharHeight(int height);
  int CGMCharExpansionFactor(double factor);
  int CGMCharSpacing(double spacing);
  int CGMText(int x, int y, int final, std::string_view text);
  int CGMMarkerType(int type);
  int CGMPolymarker(int n, std::span<const int> xs, std::span<const int> ys);
  int CGMClipRectangle(int x1, int y1, int x2, int y2);
  int CGMClipIndicator(int on);
  int CGMLineType(int type);
  int CGMHatchIndex(int index);
  int CGMEdgeType(int type);
  int CGMEdgeVisbility(int on);
  int CGMCellArray(int px, int py, int qx, int qy, int rx, int ry, int nx, int ny, int precision,
                   std::span<const int> cells);
  int CGMEscape(int id, std::string_view text);

  bool open() const { return out_ != nullptr; }

  // One parameter of an element, kept until the element is written.
  struct Param;

 private:
  void element(int cls, int id, std::string_view keyword, std::vector<Param> params);
  void write(std::string_view bytes);
  int colour_element(int cls, int id, std::string_view keyword, std::span<const int> colour);

  std::FILE* out_ = nullptr;
  bool owns_ = false;
  int encoding_ = kBinary;
  // The binary precisions in force.
  int int_bits_ = 16, vdc_bits_ = 16, index_bits_ = 16, colour_bits_ = 8, colour_index_bits_ = 8;
  bool direct_ = false;
  bool picture_open_ = false;
  // Clear-text colour index precision and the character encoding's bits of
  // a direct colour component.
  int colour_max_ = 255;
  // Elements held for METAFILE DEFAULTS REPLACEMENT (binary and character).
  bool in_defaults_ = false;
  std::string defaults_;
  std::string scratch_;  // the parameters of the element being encoded
};

}  // namespace vp
