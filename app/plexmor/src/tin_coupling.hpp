// Elevations between TINs and VPF primitives.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "vmfeat/mero_file.hpp"

namespace plx {

using vm::feat::mero_file;

// Both 0, or -1 after the report of what kept the TIN from being read or
// made, or (export_tin_z) a primitive table from being given its elevations
// (a primitive table without elevations makes no TIN and is no failure).
int export_tin_z(std::string_view primitive_directory, std::string_view tin, int verbose);
int import_tin(std::string_view primitive_directory, std::string_view tin, int verbose);

bool tin_exists(std::string_view tin);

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

// Deletes a workspace: 0, or -1.
int wrkdelC(const char* workspace);

}  // namespace plx
