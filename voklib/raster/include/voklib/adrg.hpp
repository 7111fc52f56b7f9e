// ADRG distribution rectangles: the kind of a file by its name, the records
// of the general information, transmittal header and source files walked by
// their leaders, the geometry of an image, overview or legend, and its tile
// index map. Names end in eight characters, a point and a three-character
// extension.
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>

#include "voklib/imginf.hpp"

namespace vok {

struct AdrgGeometry {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  int tile_columns = 0, tile_rows = 0;
  int has_tim = 0;
};

// Packed degrees DDDMMSS.ss to radians, in place.
void DMSRAD(double& value);

// 1 .CPH, 2 .IMG, 3 .OVR, 4 legend (.Lnn); -1 otherwise.
int adrg_file_kind(std::string_view name);
int adrg_current_kind();
int adrg_skip_record(std::FILE* stream);
// Moves to the landing point (the start of the field area) and gives the
// length of the record from there; -1 for a damaged leader.
int adrg_enter_record(std::FILE* stream);
// `base` receives the base address less 3; 0, or -1 for a damaged leader.
int adrg_read_leader(std::FILE* stream, int& length, int& base, int& size_length, int& size_tag, int& size_position);
int adrg_image_geometry(std::string_view name, AdrgGeometry& geometry);
// Tile rows x tile columns entries, row by row; -1 when `entries` is smaller.
int adrg_read_tim(std::string_view name, std::span<std::int16_t> entries, int tile_rows, int tile_columns);
int adrg_parse_degrees(std::string_view text, double& value);
int adrg_zone_latitude(double& latitude, int& not_polar);
int adrg_zone();
void adrg_set_zone(int zone);

int img_file_exists(std::string_view path);
ImgMemory text_copy_n(const char* text, std::size_t n);

}  // namespace vok
