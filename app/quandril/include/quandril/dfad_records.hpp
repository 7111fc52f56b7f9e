// The records of a DFAD file.
//
// A file holds manuscripts, each made of a DSH (data set header, four words
// and a checksum word), a DSI (648 bytes of text), an ACC (2700 bytes of
// text), the feature area cut into checksum blocks of 600 words and the end of
// the manuscript; an end-of-file DSH follows the last manuscript. Coordinates
// are integers in 1/36000 degree.
//
// Readers report bad input as texts on the standard error stream (counted in
// dfad_stream::notes) and a status in the stream. Writers refuse a value that
// does not fit its field: they print why, write nothing, set status 6 and
// return 0 where they return a count.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "quandril/dfad_stream.hpp"

namespace quandril {

// The level read_dsh gives for the end-of-file DSH.
inline constexpr std::uint16_t kEndOfFileLevel = 65437;
// Each of the four end-of-file words: 63 in bits 1-6.
inline constexpr word36 kEndOfFileWord = word36{63} << 30;
// The end-of-manuscript word: 3 in bits 15-16.
inline constexpr word36 kEndOfManuscriptWord = word36{3} << 20;

inline constexpr int kDsiBytes = 648;
inline constexpr int kAccBytes = 2700;
inline constexpr int kMaxSubregions = 9;
inline constexpr int kMaxOutlineVertices = 14;

struct dsh_record {
  std::uint16_t level = 0;       // 0, 2, 5, 7; 65437 for the end of the file
  std::uint16_t wac_number = 0;  // World Aeronautical Chart number
  std::uint16_t series200_cell = 0;
  std::uint16_t series50_cell = 0;
  std::int32_t origin_lat = 0;  // south-west corner of the manuscript
  std::int32_t origin_lon = 0;
  std::uint32_t lat_extent = 0;
  std::uint32_t lon_extent = 0;

  friend bool operator==(const dsh_record&, const dsh_record&) = default;
};

// Text fields, NUL-terminated at their width. The two one-character fields
// are plain characters; a NUL one is written as a blank.
struct dsi_record {
  char SECURITY = '\0';
  char SECCONTROL[3] = {};
  char SECDESC[28] = {};
  char SERIES[6] = {};
  char DATASETREF[16] = {};
  char EDITION[3] = {};
  char MATCHMERGE = '\0';
  char MAINTDATE[5] = {};
  char MATCHMERGEDATE[5] = {};
  char MAINTDESC[5] = {};
  char PRODUCER[9] = {};
  char PRODSPECSN[10] = {};
  char PRODSPECAMEND[3] = {};
  char PRODSPECDATE[5] = {};
  char HDATUMCODE[6] = {};
  char DIGCOLLECT[11] = {};
  char COMPDATE[5] = {};
  char origin_lat[10] = {};  // DDMMSS.SH
  char origin_lon[11] = {};  // DDDMMSS.SH
  char sw_lat[10] = {};
  char sw_lon[11] = {};
  char ne_lat[10] = {};
  char ne_lon[11] = {};
  char HDATUMSOURCE[4] = {};
  char OLDESTSOURCE[5] = {};
  char NEWESTSOURCE[5] = {};

  friend bool operator==(const dsi_record&, const dsi_record&) = default;
};

// One text field of the DSI as laid out in the record.
struct dsi_field {
  const char* name;
  int offset;  // from the first byte of "DSI"
  int width;
};
// The DSI's fields in record order.
std::span<const dsi_field> dsi_layout();
// The text of field `index` of dsi_layout() (up to its NUL, at most its width).
std::string_view dsi_field_text(const dsi_record& dsi, std::size_t index);
// Stores `text` (at most the field's width) in field `index`.
void set_dsi_field(dsi_record& dsi, std::size_t index, std::string_view text);

struct acc_vertex {
  std::int16_t lat_degrees = 0;
  std::int16_t lat_minutes = 0;
  float lat_seconds = 0;
  char lat_hemisphere = 'N';
  std::int16_t lon_degrees = 0;
  std::int16_t lon_minutes = 0;
  float lon_seconds = 0;
  char lon_hemisphere = 'E';

  friend bool operator==(const acc_vertex&, const acc_vertex&) = default;
};

struct acc_subregion {
  std::int16_t ABSHACC = 0;
  std::int16_t RELHACC = 0;
  std::int16_t vertex_count = 0;
  std::vector<acc_vertex> vertices;  // vertex_count entries

  friend bool operator==(const acc_subregion&, const acc_subregion&) = default;
};

struct acc_record {
  std::int16_t ABSHACC = 0;
  std::int16_t RELHACC = 0;
  std::int16_t VHEIGHTACC = 0;
  std::int16_t subregion_count = 0;
  std::vector<acc_subregion> subregions;  // subregion_count entries

  friend bool operator==(const acc_record&, const acc_record&) = default;
};

struct feature_point {
  std::int32_t longitude = 0;  // offsets from the DSH origin
  std::int32_t latitude = 0;

  friend bool operator==(const feature_point&, const feature_point&) = default;
};

// Feature types.
inline constexpr int kPointFeature = 0;
inline constexpr int kLineFeature = 1;
inline constexpr int kAreaFeature = 2;
inline constexpr int kEndOfManuscript = 3;

struct dfad_feature_record {
  std::int16_t fac_number = 0;
  std::int16_t type = 0;
  std::int16_t height = 0;
  std::int16_t fic = 0;
  std::int16_t smc = 0;
  std::int16_t first_descriptor = 0;   // orientation, directivity or structures per km2
  std::int16_t second_descriptor = 0;  // length, width or tree cover
  std::int16_t third_descriptor = 0;   // width, zero or roof cover
  std::int16_t point_count = 0;
  // Empty, or point_count entries of which those after a read failure or a
  // checksum mismatch are zero.
  std::vector<feature_point> points;

  friend bool operator==(const dfad_feature_record&, const dfad_feature_record&) = default;
};

dsh_record read_dsh(dfad_stream& stream);
void write_dsh(dsh_record dsh, dfad_stream& stream);

dsi_record read_dsi(dfad_stream& stream);
void write_dsi(const dsi_record& dsi, dfad_stream& stream);

acc_record read_acc(dfad_stream& stream);
// Returns 2700, or 0 when the record was refused or not written.
int write_acc(int abshacc, int relhacc, int vheightacc, int subregion_count, std::span<const acc_subregion> subregions,
              dfad_stream& stream);

// `words_read`, when given, gets the number of the feature's words read (its
// two header words included), so that a caller can go past the rest.
dfad_feature_record read_dfad_feature(dfad_stream& stream, int* words_read = nullptr);
// After a checksum word that disagreed inside a feature: reads past the rest
// of the feature's words (keeping the block accounting, whatever the further
// checksum words say). Status 0, or 3 when the file ends first.
void skip_dfad_feature_rest(dfad_stream& stream, const dfad_feature_record& feature, int words_read);
// Returns the bits written divided by 8, or 0 when the record was refused or
// a write failed. `block_sum` is the caller's running sum of the block.
int write_dfad_feature(int fac_number, int type, int height, int fic, int smc, int first_descriptor,
                       int second_descriptor, int third_descriptor, int point_count,
                       std::span<const feature_point> points, dfad_stream& stream, word36& block_sum);
int write_dfad_feature(const dfad_feature_record& feature, dfad_stream& stream, word36& block_sum);

void end_manuscript(dfad_stream& stream, word36& block_sum);
void end_dfad_file(dfad_stream& stream);

// Upper-cases the text in place, up to its NUL.
void upcase_text(std::span<char> text);
// Characters first..last (0-based, inclusive); empty when last < first.
std::string substring(std::string_view text, int first, int last);

}  // namespace quandril
