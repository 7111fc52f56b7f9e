// The spatial bin index of a coverage: per feature kind (1 label points,
// 2 arcs, 3 polygons, 4 each annotation subclass, 5 each region subclass) a
// record file that sorts the features' boxes into the nodes of a binary
// space-partitioning tree over the coverage's extent.
//
// The record file's type is the component code (46, 47, 48, 49, 93),
// negated for a double-precision coverage. Record 1 is the directory (per
// node 1..N: its first feature record and its feature count), records 2 on
// hold up to 100 entries (packed bin box, feature number) each, and the last
// record is the header: the feature count and the extent X0, Y0, X1, Y1
// (4-byte reals, or 8-byte reals for double precision). Words big-endian.
#pragma once

#include <string>

#include "vmbase/ftext.hpp"

namespace gen {

// Builds the indexes of one kind, or of all for kind 0. Status 0, -1 no
// such coverage, -2 an index that could not be built or whose features are
// missing.
void BINCOV(vm::CFStr coverage, const int& kind, int& status);
int bincovC(const char* coverage, int kind);
// The same build for a caller that goes on only when what it asked for was
// made: 0 built, or nothing of the kind to index (warned); -1 no such
// coverage, or an index that could not be made or written (reported).
int bincov_made(const char* coverage, int kind);

// The builders of one kind over the coverage's EXTENT (X0, Y0, X1, Y1):
// label points, arcs, polygons, and each subclass of annotation or of
// regions. Status 0; -1 no source (for annotation and regions: the
// subclass list cannot be opened); -2 the index (for annotation and
// regions: a subclass's) could not be set up or written; -3 (polygons) arcs
// without polygon topology.
void BINLAB(vm::CFStr coverage, const float (&extent)[4], int& status);
void BINARC(vm::CFStr coverage, const float (&extent)[4], int& status);
void BINPAL(vm::CFStr coverage, const float (&extent)[4], int& status);
void BINANN(vm::CFStr coverage, const float (&extent)[4], int& status);
void BINREG(vm::CFStr coverage, const float (&extent)[4], int& status);

// The steps, one build at a time: set up for a feature count and extent,
// file each feature's box (-1 before any set-up), then write the file.
int bincov_init(int count, const float (&extent)[4]);
int bincov_add(int feature, const double (&box)[4]);
void BINWRT(vm::CFStr coverage, vm::CFStr subclass, const int& kind, int& status);
// BINWRT's writer: the index file FILE of kind word CODE (negated for
// PRECISION 2) from the features filed since bincov_init; 0, or -1 when
// nothing was set up or the file cannot be made or written.
int bincov_write(const std::string& file, int code, int precision);

// Tree depth for a feature count (10 to 17).
int bincov_depth(int count);
// The packed bin box of a feature box in an extent.
unsigned bincov_bins(const double (&box)[4], const float (&extent)[4]);

}  // namespace gen
