// The set-up files of a coverage made from a VPF coverage: boundary, tics,
// projection, tolerances and log, each from one or two VPF tables.
#pragma once

namespace plx {

// BND from the tile's face in the tile reference coverage, or from the
// library's extent when `tile` is null or empty. 0, -1, -3.
int import_bnd(const char* library_path, const char* tile, const char* coverage);
// Four tics at the corners of the BND. 0, -1, -2.
int import_tic(const char* coverage);
// The projection file from the library's geographic reference table. 0, -1
// (no table), -2 (the file not written).
int import_grt(const char* library_path, const char* coverage);
// Non-zero when the database header names the 1992 edition of DCW (also -1
// when the table cannot be opened).
int is_dcw_edition(const char* database_dir);
// TOL from the tolerance columns of the library's coverage attribute table.
// 0, -1, -2, -3 (the file not written).
int import_tol(const char* library_path, const char* vpf_coverage_name, const char* coverage);
// The log file from the narrative table of the data quality table. 0, -1
// (either table there and not readable, reported), -2, -3, -8, -9 (the
// file not written).
int implog(const char* primitive_dir, const char* coverage);

}  // namespace plx
