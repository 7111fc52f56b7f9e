// Helpers shared by the DFAD format tests: a private temporary directory,
// whole-file byte access, and whole files written and read through the
// record routines.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "quandril/dfad_records.hpp"
#include "testkit/files.hpp"
#include "testkit/temp_dir.hpp"

namespace dfadtest {

using Bytes = std::vector<unsigned char>;

using testkit::read_bytes;
using testkit::TempDir;
using testkit::write_bytes;

// One manuscript as the records hold it.
struct Manuscript {
  quandril::dsh_record dsh;
  quandril::dsi_record dsi;
  quandril::acc_record acc;
  std::vector<quandril::dfad_feature_record> features;  // without the end of manuscript
};

// Writes the manuscripts and the end-of-file DSH in the writer's order.
// Returns the stream status after the last record (0 when all went well).
inline int write_dfad_file(const std::string& path, const std::vector<Manuscript>& manuscripts, bool paired) {
  using namespace quandril;
  auto s = dfad_stream_open(path.c_str(), "wb");
  if (!s->file) return s->status;
  s->paired = paired ? 1 : 0;
  for (const Manuscript& m : manuscripts) {
    word36 sum = 0;
    write_dsh(m.dsh, *s);
    write_dsi(m.dsi, *s);
    write_acc(m.acc.ABSHACC, m.acc.RELHACC, m.acc.VHEIGHTACC, m.acc.subregion_count, m.acc.subregions, *s);
    s->word_counter = 0;
    for (const auto& f : m.features) {
      if (write_dfad_feature(f, *s, sum) == 0) return s->status;
    }
    end_manuscript(*s, sum);
    if (s->status != 0) return s->status;
  }
  end_dfad_file(*s);
  const int status = s->status;
  const int closed = dfad_stream_close(std::move(s));
  return status != 0 ? status : (closed != 0 ? kStatusWriteFailed : 0);
}

// Reads manuscripts in the reader's order until the end-of-file DSH or a
// status. `status` gets the stream status where reading stopped.
inline std::vector<Manuscript> read_dfad_file(const std::string& path, int& status, int* paired = nullptr) {
  using namespace quandril;
  std::vector<Manuscript> out;
  auto s = dfad_stream_open(path.c_str(), "rb");
  status = s->status;
  if (!s->file) return out;
  for (;;) {
    Manuscript m;
    m.dsh = read_dsh(*s);
    if (s->status != 0 || m.dsh.level == kEndOfFileLevel) break;
    m.dsi = read_dsi(*s);
    m.acc = read_acc(*s);
    s->word_counter = 0;
    s->block_sum = 0;
    for (;;) {
      dfad_feature_record f = read_dfad_feature(*s);
      if (s->status != 0) break;
      if (f.type == kEndOfManuscript) break;
      m.features.push_back(std::move(f));
    }
    if (s->status != 0) {
      out.push_back(std::move(m));
      break;
    }
    skip_to_block_end(*s);
    out.push_back(std::move(m));
  }
  status = s->status;
  if (paired != nullptr) *paired = s->paired;
  dfad_stream_close(std::move(s));
  return out;
}

inline quandril::dfad_feature_record feature(int fac, int type, int height, int fic, int smc, int d1, int d2, int d3,
                                             std::vector<quandril::feature_point> points) {
  quandril::dfad_feature_record f;
  f.fac_number = static_cast<std::int16_t>(fac);
  f.type = static_cast<std::int16_t>(type);
  f.height = static_cast<std::int16_t>(height);
  f.fic = static_cast<std::int16_t>(fic);
  f.smc = static_cast<std::int16_t>(smc);
  f.first_descriptor = static_cast<std::int16_t>(d1);
  f.second_descriptor = static_cast<std::int16_t>(d2);
  f.third_descriptor = static_cast<std::int16_t>(d3);
  f.point_count = static_cast<std::int16_t>(points.size());
  f.points = std::move(points);
  return f;
}

inline quandril::acc_vertex vertex(int latd, int latm, float lats, char lath, int lond, int lonm, float lons,
                                   char lonh) {
  return {static_cast<std::int16_t>(latd), static_cast<std::int16_t>(latm), lats, lath,
          static_cast<std::int16_t>(lond), static_cast<std::int16_t>(lonm), lons, lonh};
}

inline void fill_dsi(quandril::dsi_record& dsi, const char* origin_lat, const char* origin_lon) {
  using quandril::set_dsi_field;
  const char* texts[] = {"U",
                         "NC",
                         "UNCLASSIFIED HANDLING TESTS",
                         "DFAD1",
                         "DSREF0000012345",
                         "03",
                         "A",
                         "9001",
                         "9002",
                         "NONE",
                         "PRODUCER",
                         "SPEC00001",
                         "01",
                         "8905",
                         "WGS84",
                         "DIGITIZER1",
                         "8812",
                         origin_lat,
                         origin_lon,
                         "450000.0N",
                         "0070000.0E",
                         "460000.0N",
                         "0080000.0E",
                         "MAP",
                         "1985",
                         "1988"};
  for (std::size_t i = 0; i < std::size(texts); ++i) set_dsi_field(dsi, i, texts[i]);
}

// Two manuscripts covering every record kind: subregions with vertices,
// points, lines and areas, a line that crosses a checksum block, negative
// offsets and a southern-western origin.
inline std::vector<Manuscript> sample_manuscripts() {
  using namespace quandril;
  std::vector<Manuscript> ms(2);
  Manuscript& a = ms[0];
  a.dsh = {0, 123, 4, 17, 45 * 36000 - 600, 7 * 36000 - 600, 36000, 36000};
  fill_dsi(a.dsi, "445900.0N", "0065900.0E");
  a.acc.ABSHACC = 30;
  a.acc.RELHACC = 20;
  a.acc.VHEIGHTACC = 15;
  a.acc.subregion_count = 2;
  a.acc.subregions.resize(2);
  a.acc.subregions[0] = {25,
                         12,
                         4,
                         {vertex(45, 0, 0.0F, 'N', 7, 0, 0.0F, 'E'), vertex(45, 30, 5.5F, 'N', 7, 0, 0.0F, 'E'),
                          vertex(45, 30, 5.5F, 'N', 7, 30, 59.9F, 'E'), vertex(45, 0, 0.0F, 'N', 7, 30, 59.9F, 'E')}};
  a.acc.subregions[1] = {40,
                         35,
                         3,
                         {vertex(45, 40, 1.0F, 'N', 7, 40, 2.0F, 'E'), vertex(45, 50, 3.0F, 'N', 7, 45, 4.0F, 'E'),
                          vertex(45, 45, 5.0F, 'N', 7, 55, 6.0F, 'E')}};
  a.features.push_back(
      feature(1, kAreaFeature, 0, 902, 10, 0, 0, 0, {{600, 600}, {36600, 600}, {36600, 36600}, {600, 36600}}));
  a.features.push_back(feature(2, kPointFeature, -37, 45, 3, 63, 127, 100, {{1000, 2000}, {-131071, 131071}}));
  std::vector<feature_point> long_line;
  for (int i = 0; i < 700; ++i) long_line.push_back({600 + i * 50, i % 7 == 3 ? -(600 + i) : 600 + i});
  a.features.push_back(feature(3, kLineFeature, 511, 1023, 31, 3, 127, 0, long_line));
  a.features.push_back(feature(4, kAreaFeature, -511, 300, 7, 15, 15, 15, {{700, 700}, {800, -800}, {900, 700}}));
  a.features.push_back(feature(16383, kPointFeature, 12, 6, 2, 0, 0, 0, {}));

  Manuscript& b = ms[1];
  b.dsh = {7, 16383, 31, 0, -(33 * 36000) - 600, -(71 * 36000) - 600, 262143, 200000};
  fill_dsi(b.dsi, "330100.0S", "0710100.0W");
  b.acc.ABSHACC = 9999;
  b.acc.RELHACC = 0;
  b.acc.VHEIGHTACC = -999;
  b.features.push_back(feature(1, kAreaFeature, 0, 902, 10, 0, 0, 0, {{600, 600}, {1200, 600}, {1200, 1200}}));
  return ms;
}

}  // namespace dfadtest
