// Annotation records as the mapping library places them: the checks made
// before a record read from a file is used, and the outline that an
// annotation's text covers.
#pragma once

#include <span>
#include <string>

#include "vmfeat/coverage.hpp"

namespace vp {

// Words of a record of N points: the fixed part and four words a point.
inline constexpr int annotation_words(int points) { return 136 + 4 * points; }

// True when the record's counts lie within the record (points 0..520,
// pieces 0..20, characters 0..320, leader points -5..5) and every piece's
// first point lies within its points; else false and MESSAGE says why.
bool annotation_record_ok(const vm::AnnoRecord& rec, std::string& message);

// The closed outline, MARGIN map units around the text, of every piece
// (PIECE 0 or less) or of piece PIECE alone: COUNT points into POINTS (x, y
// pairs; the outline stops at the room POINTS has) and their box (xmin,
// ymin, xmax, ymax; all 0 and COUNT 0 when nothing was compiled). The
// record is read only; the current text symbol and alignment are kept.
void ANNCPL(const vm::AnnoRecord& rec, const double& margin, const int& piece, int& count, std::span<double> points,
            std::span<double, 4> box);

// Makes ANNCPL the outline that the selection of annotation by area uses.
void install_annotation_outline();

}  // namespace vp
