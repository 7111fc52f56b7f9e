// Elevations between TINs and VPF primitives.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vmfeat/mero_file.hpp"
#include "vpf/vpf_table.hpp"

namespace plx {

using vm::feat::mero_file;

// Both 0, or -1 after the report of what kept the TIN from being read or
// made, or (export_tin_z) a primitive table from being given its elevations
// (a primitive table without elevations makes no TIN and is no failure).
int export_tin_z(std::string_view primitive_directory, std::string_view tin, int verbose);
int import_tin(std::string_view primitive_directory, std::string_view tin, int verbose);

bool tin_exists(std::string_view tin);

// Surface interpolation over one TIN at a time: true when the TIN's surface
// can be interpolated; the value at a point (the surface library's missing
// value outside the surface); the end of the interpolation.
bool open_surface(std::string_view tin);
double surface_value(double x, double y);
void close_surface();

// The three-dimensional coordinates of one VPF table opened for update,
// row by row: the column is the first of COORDINATES, COORDINATE and
// SHAPE_LINE the table has, of type Z (three floats a coordinate) or Y
// (three doubles).
struct coordinate_cursor {
  vpf::table_handle table;
  int column = -1;
  char type = 0;
  std::int32_t count = 0;  // the column's element count (-1 variable)
  std::int32_t row_number = 0;
  vpf::row_type row;
  std::vector<unsigned char> coordinates;  // the current row's, as stored
  std::size_t length = 0;                  // coordinates in the current row
  std::size_t next = 0;                    // the next one handed out
};
// True when the table opened and has a Z or Y coordinate column (a table
// that opened without one has status 1 in `table`).
bool open_coordinate_table(const std::string& path, coordinate_cursor& cursor);
// True while a further row was read (rows that cannot be read are passed).
bool next_coordinate_row(coordinate_cursor& cursor);
// The next coordinate of the current row of a Z or a Y column, or none.
std::optional<std::array<float, 3>> next_z_coordinate(coordinate_cursor& cursor);
std::optional<std::array<double, 3>> next_y_coordinate(coordinate_cursor& cursor);
// The z of the coordinate handed out last (single precision in a Z column).
void set_coordinate_z(coordinate_cursor& cursor, double z);
// Stores the row's coordinates back, rewrites the row in place and frees
// it: false when it could not be written.
bool write_coordinate_row(coordinate_cursor& cursor);
void free_coordinate_row(coordinate_cursor& cursor);
// False when what was written could not be put down.
bool close_coordinate_table(coordinate_cursor& cursor);

// Steps of the TIN import. The temporary point coverage's attribute table
// with the item ZVAL added, open for filling.
std::unique_ptr<mero_file> create_tin_pat(std::string_view workspace, std::string_view coverage_name);
// Points of the edge table's COORDINATES and the entity node table's
// COORDINATE; a coordinate without z is left out. The number added, or -1
// when a point could not be written (the rest are not tried).
int load_edge_points(const std::string& table, mero_file& pat, int label_channel, std::string_view coverage_name);
int load_node_points(const std::string& table, mero_file& pat, int label_channel, std::string_view coverage_name);
// Record and label n = records so far + 1 for the point: false when either
// could not be written (the table's or the label file's close then says
// why), the point not counted.
bool add_tin_point(double x, double y, double z, mero_file& pat, int label_channel, std::string_view coverage_name);
// The TIN of the coverage's label points with z from the item: 0, or -1
// (reported) when a step of the build fails.
int generate_tin(std::string_view coverage, std::string_view tin, std::string_view z_item);

// The MERO data file module of the TIN import, over the feature library's
// table handle (open_mero_file, create_mero_file, mero_file_add_item): the
// item definitions of the table on a channel with their count; a value or a
// text put into or got from the record buffer at the item of that exact
// name (1, or 0 with the handle's usable flag cleared); the handle's
// release, which closes its channel (0, or -1 when what was written could
// not be put down).
std::vector<vm::feat::mero_item_def> mero_file_items(int channel, int& item_count);
int mero_file_put(std::string_view item, double value, std::string_view text, mero_file& handle);
int mero_file_get(std::string_view item, double& value, std::string& text, mero_file& handle);
int mero_file_free(std::unique_ptr<mero_file> handle);

// The TIN builder's steps for the TIN import, each handing its arguments on
// by reference, texts with their lengths: the memory workspaces cleared, open
// TINs closed, a scratch TIN opened, the header values of the TIN being
// built reset, points loaded from a coverage, the builder's workspaces
// activated, the TIN built, its hull marked and written, the workspaces
// released and the TIN closed.
void iniwrk_c();
void tinclr_c();
void open_scratch_tin_c(int& handle, int density, int& status);
void tinrng_c();
void lodxyz_c(std::string_view coverage, int feature_kind, std::string_view z_item, std::string& sftype, double weed,
              double densify, const double (&clip)[4], int clip_flag, std::string_view selection, int break_unit,
              std::string_view break_file, double (&break_box)[4], float (&break_z)[2], int& break_count, int& barrier);
void tbiact_c();
void bldtin_c(std::string_view tin, double tolerance, float z_factor, int frame, int unused1, int unused2, int typed,
              int order);
void tinhul_c(int& unused);
void write_tin_c(std::string_view tin, int& status);
void endwrk_c();
void tinclo_c();

// Deletes a workspace: 0, or -1.
int wrkdelC(const char* workspace);

}  // namespace plx
