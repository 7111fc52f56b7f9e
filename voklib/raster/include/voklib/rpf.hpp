// RPF frames (MIL-STD-2411): the sections that CADRG and CIB frames carry in
// their NITF header data and image subheader data and at the places their
// location section names, and the decoding of frame rows from the 12-bit
// vector-quantisation codes of 4 x 4 pixel kernels.
//
// A frame is 1536 x 1536 pixels in 6 x 6 subframes of 256 x 256. Binary
// numbers are big-endian in the file and kept in machine order.
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "voklib/nitf.hpp"

namespace vok {

inline constexpr int kRpfFrameSide = 1536;

struct RpfComponent {
  std::uint16_t id = 0;
  std::uint32_t length = 0, location = 0;
};

struct RpfLookupRecord {
  std::uint16_t table_id = 0;
  std::uint32_t records = 0;
  std::uint16_t values_per_record = 0, bit_length = 0;
  std::uint32_t offset = 0;
};

struct RpfColourRecord {
  std::uint16_t table_id = 0;
  std::uint32_t records = 0;
  std::uint8_t element_length = 0;
  std::uint16_t histogram_record_length = 0;
  std::uint32_t table_offset = 0, histogram_offset = 0;
};

struct RpfConverterRecord {
  std::uint16_t table_id = 0;
  std::uint32_t records = 0, table_offset = 0, source_offset = 0, target_offset = 0;
};

struct RpfFrame {
  // Header section.
  int header_flag = 1;
  std::uint16_t header_length = 0;
  std::string file_name, indicator, specification, specification_date, classification, country, release;
  std::uint32_t location_section = 0;
  // Location section.
  std::uint16_t location_length = 0;
  std::uint32_t component_table_offset = 0;
  std::uint16_t component_count = 0, component_record_length = 0;
  std::uint32_t aggregate_length = 0;
  std::vector<RpfComponent> components;
  // Coverage section (component 130): the corners' latitudes and longitudes
  // (north-west, south-west, north-east, south-east), the resolutions and
  // the intervals.
  bool has_coverage = false;
  double coverage[12] = {};
  // Compression section (component 131).
  std::uint16_t algorithm = 1, lookup_count = 0, parameter_count = 0;
  std::uint32_t lookup_table_offset = 0;
  std::uint16_t lookup_record_length = 0;
  std::vector<RpfLookupRecord> lookups;
  std::vector<std::vector<unsigned char>> lookup_tables;
  // Colour and grey-scale section.
  std::uint8_t colour_count = 0, converter_count = 0;
  std::string external_colour_file;
  std::uint32_t colour_offset_table_offset = 0;
  std::uint16_t colour_offset_record_length = 0;
  std::vector<RpfColourRecord> colours;
  std::vector<std::vector<unsigned char>> colour_tables, histograms;
  std::uint32_t converter_offset_table_offset = 0;
  std::uint16_t converter_offset_record_length = 0, converter_record_length = 0;
  std::vector<RpfConverterRecord> converters;
  std::vector<std::vector<std::uint32_t>> converter_tables;
  // Image description.
  std::uint16_t spectral_groups = 0, subframe_tables = 0, band_tables = 0, band_lines = 0, subframes_ew = 0,
                subframes_ns = 0;
  std::uint32_t subframe_columns = 0, subframe_rows = 0, subframe_mask_offset = 0, transparency_mask_offset = 0;
  // Mask subsection (component 138); offsets by [group][subframe row][column],
  // 0xFFFFFFFF for an absent subframe.
  std::uint16_t subframe_sequence_length = 0, transparency_sequence_length = 0, transparent_code_length = 0;
  std::vector<unsigned char> transparent_code;
  std::vector<std::uint32_t> subframe_mask, transparency_mask;
  // Image display parameters (component 137).
  std::uint32_t image_rows = 0, codes_per_row = 0;
  std::uint8_t code_bit_length = 0;
};

// The kind of the product open: 1 CIB, 2 CADRG (set by identification).
int rpf_product_kind();
void rpf_set_product_kind(int kind);

int rpf_reset(RpfFrame& frame);
int rpf_free(RpfFrame& frame);
int rpf_read_sections(NitfFile* file, RpfFrame& frame);
int rpf_read_header_section(const NitfFile* file, RpfFrame& frame);
int rpf_read_image_sections(const NitfImageSubheader& subheader, RpfFrame& frame);
int rpf_read_compression_section(NitfFile* file, RpfFrame& frame);
int rpf_read_mask_subsection(NitfFile* file, RpfFrame& frame);
int rpf_read_display_parameters(NitfFile* file, RpfFrame& frame);
// The last location record of component `id`, or null.
const RpfComponent* rpf_component(const RpfFrame& frame, std::uint16_t id);

// Frame row `row` (0 to 1535) into `count` planes (1 or 3) of 1536 bytes;
// plane k takes byte selection[k] of the colour table's elements.
int cadrg_read_frame_row(std::FILE* stream, const RpfFrame& frame, int row, int count, const int (&selection)[3],
                         std::span<unsigned char> buffer);
// One plane of grey values.
int cib_read_frame_row(std::FILE* stream, const RpfFrame& frame, int row, std::span<unsigned char> buffer);

}  // namespace vok
