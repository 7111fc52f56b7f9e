// The database and library header tables of a coverage export.
#pragma once

#include <span>
#include <string_view>

#include "plexmor/convctrl.hpp"

namespace plx {

int export_dht(std::string_view coverage, std::string_view database_path, const ConvCtrl* cc);
// `also`, when given, is a box in the coverage's units (xmin, ymin, xmax,
// ymax) that the library's extent must cover besides the coverage's BND.
int export_lat(std::string_view coverage, std::string_view database_path, std::string_view library_name,
               const ConvCtrl* cc, const double* also = nullptr);
int export_grt(std::string_view coverage, std::string_view library_path, int units, int spheroid, int projection,
               int datum, std::span<const double, 15> parameters, double x_shift, double y_shift, const ConvCtrl* cc);
int export_lht(std::string_view coverage, std::string_view library_path, std::string_view library_name, int level,
               const ConvCtrl* cc);
int export_cat(std::string_view coverage, std::string_view library_path, std::string_view coverage_name, int level,
               const ConvCtrl* cc, int quality);
int export_dqt(std::string_view coverage, int vpf_level, std::string_view coverage_path, std::string_view tile_path,
               int units, int level, const ConvCtrl* cc);

}  // namespace plx
