// Whole CADRG and CIB frames made from MIL-STD-2411, laid out as outside
// producers lay them out: the header section in the file header's user
// data; the location, coverage, colour and image description sections in
// the image subheader's; the image data beginning with the mask subsection
// (which doubles as the NITF mask table), the display parameters, the
// compression section with its four look-up tables, then the subframes.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "nitf_fixture.hpp"

namespace rpf_fixture {

inline std::string be(std::uint64_t v, int bytes) {
  std::string s;
  for (int i = bytes - 1; i >= 0; --i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
  return s;
}
inline std::string be_double(double d) {
  std::uint64_t v;
  std::memcpy(&v, &d, 8);
  return be(v, 8);
}

struct FrameParts {
  bool cib = false;
  int absent = -1;             // a subframe left out (0 to 35), -1 none
  int transparent_code = 216;  // the colour index of transparent pixels
  int transparent_kernel = 7;  // a code whose kernel is transparent (table 0)
  bool reversed = true;        // subframes stored last first
};

// Look-up table t (0 to 3) gives code c the colour indices of its four pixels.
inline int lookup(const FrameParts& p, int t, int c, int j) {
  if (t == 0 && c == p.transparent_kernel) return p.transparent_code;
  return (c * 3 + t * 5 + j * 11) % 216;
}
// Colour i of the colour table: CADRG's red, green, blue and a byte not
// used, CIB's grey.
inline int colour(const FrameParts& p, int i, int band) {
  if (p.cib) return (i * 5 + 3) % 256;
  return band == 0 ? (i * 7) % 256 : band == 1 ? 255 - i : (i * 3 + 40) % 256;
}
// The code of kernel k (0 to 4095) of subframe s.
inline int code(int s, int k) { return (s * 131 + k * 17 + k / 64 * 5) % 4096; }

inline std::string frame(const FrameParts& p) {
  using nitf_fixture::Fields;
  const int entries = 216, element = p.cib ? 1 : 4;
  // The subframes and their offsets from the first.
  std::vector<std::uint32_t> offsets(36, 0xFFFFFFFFu);
  std::string spatial;
  for (int n = 0; n < 36; ++n) {
    const int s = p.reversed ? 35 - n : n;
    if (s == p.absent) continue;
    offsets[std::size_t(s)] = std::uint32_t(spatial.size());
    for (int k = 0; k < 4096; k += 2) {
      const unsigned a = unsigned(code(s, k)), b = unsigned(code(s, k + 1));
      spatial += static_cast<char>(a >> 4);
      spatial += static_cast<char>(((a & 15) << 4) | (b >> 8));
      spatial += static_cast<char>(b & 255);
    }
  }
  std::string masks;
  for (std::uint32_t o : offsets) masks += be(o, 4);
  const std::string mask = be(4, 2) + be(4, 2) + be(8, 2) + be(std::uint64_t(p.transparent_code), 1) + masks + masks;
  const std::string display = be(64, 4) + be(64, 4) + be(12, 1);
  const std::string compression = be(1, 2) + be(4, 2) + be(0, 2);
  std::string lookups = be(6, 4) + be(14, 2);
  for (int t = 0; t < 4; ++t)
    lookups += be(std::uint64_t(t + 1), 2) + be(4096, 4) + be(4, 2) + be(8, 2) + be(62 + t * 16384, 4);
  for (int t = 0; t < 4; ++t)
    for (int c = 0; c < 4096; ++c)
      for (int j = 0; j < 4; ++j) lookups += static_cast<char>(lookup(p, t, c, j));

  // The colour section: one table of four-byte elements, no histogram, no
  // converter.
  const std::string colour_header = be(1, 1) + be(0, 1) + std::string(12, ' ');
  std::string colours = be(6, 4) + be(17, 2) + be(1, 2) + be(std::uint64_t(entries), 4) +
                        be(std::uint64_t(element), 1) + be(0, 2) + be(23, 4) + be(0, 4);
  for (int i = 0; i < entries; ++i)
    for (int b = 0; b < element; ++b) colours += static_cast<char>(b < 3 ? colour(p, i, b) : 0);
  const std::string description = be(1, 2) + be(36, 2) + be(1, 2) + be(1, 2) + be(6, 2) + be(6, 2) + be(256, 4) +
                                  be(256, 4) + be(7, 4) + be(7 + 144, 4);
  std::string coverage;
  for (double d : {44.0, -76.0, 43.8, -76.0, 44.0, -75.75, 43.8, -75.75, 10.0, 10.0, 0.2 / 1536, 0.25 / 1536})
    coverage += be_double(d);

  // Where everything goes: the file header, then the image subheader.
  std::string rpfhdr = "RPFHDR00048";
  auto header = [&](std::uint32_t location) {
    return "000" + rpfhdr + be(0, 1) + be(48, 2) + std::string(p.cib ? "000AAAAA.I42" : "000AAAAA.ON5") +
           std::string(1, '\0') + "MIL-C-89038    " + "19941006" + "U" + "US" + "  " + be(location, 4);
  };
  const int components = 13;
  auto location_section = [&](const std::vector<std::pair<int, std::pair<std::uint32_t, std::uint32_t>>>& list,
                              std::uint32_t aggregate) {
    std::string s = be(14 + 10 * components, 2) + be(14, 4) + be(components, 2) + be(10, 2) + be(aggregate, 4);
    for (const auto& [id, where] : list) s += be(std::uint64_t(id), 2) + be(where.first, 4) + be(where.second, 4);
    return s;
  };
  const std::string rpfimg_body_sample =
      std::string(14 + 10 * components, '\0') + coverage + colour_header + colours + description;
  auto udid = [&](const std::string& body) {
    char len[8];
    std::snprintf(len, sizeof len, "%05zu", body.size());
    return "000RPFIMG" + std::string(len) + body;
  };
  nitf_fixture::SubheaderParts sp;
  sp.iid = p.cib ? "CIB" : "CADRG";
  sp.ic = "M4";
  sp.comrat = "0.75";
  sp.irep = p.cib ? "MONO" : "RGB/LUT";
  sp.nluts = p.cib ? "1" : "3";
  char nelut[8];
  std::snprintf(nelut, sizeof nelut, "%05d", entries);
  sp.nelut = nelut;
  for (int b = 0; b < (p.cib ? 1 : 3); ++b)
    for (int i = 0; i < entries; ++i) sp.luts += static_cast<char>(colour(p, i, b));
  sp.nbpr = sp.nbpc = 6;
  sp.rows = sp.columns = 1536;
  sp.nppbh = sp.nppbv = 256;
  sp.igeolo = "440000N0760000W440000N0754500W434800N0754500W434800N0760000W";
  sp.udid = udid(rpfimg_body_sample);
  const std::string sub_sample = nitf_fixture::image_subheader(sp);
  const std::string data_sample = be(0, 4) + mask + display + compression + lookups + spatial;
  nitf_fixture::HeaderParts hp;
  hp.udhd = header(0);
  hp.images = {{long(sub_sample.size()), long(data_sample.size())}};
  const std::string head_sample = nitf_fixture::file_header(hp);
  // Offsets in the file.
  const std::uint32_t sub_at = std::uint32_t(head_sample.size());
  const std::uint32_t body_at = sub_at + std::uint32_t(sub_sample.find("RPFIMG") + 11);
  const std::uint32_t coverage_at = body_at + 14 + 10 * components;
  const std::uint32_t colour_at = coverage_at + 96, colours_at = colour_at + 14;
  const std::uint32_t description_at = colours_at + std::uint32_t(colours.size());
  const std::uint32_t data_at = sub_at + std::uint32_t(sub_sample.size());
  const std::uint32_t mask_at = data_at + 4, display_at = mask_at + std::uint32_t(mask.size());
  const std::uint32_t compression_at = display_at + 9, lookups_at = compression_at + 6;
  const std::uint32_t spatial_at = lookups_at + std::uint32_t(lookups.size());
  const std::uint32_t header_at = std::uint32_t(head_sample.find(rpfhdr) + 11);
  const std::vector<std::pair<int, std::pair<std::uint32_t, std::uint32_t>>> list = {
      {128, {48, header_at}},
      {129, {14 + 10 * components, body_at}},
      {130, {96, coverage_at}},
      {131, {6, compression_at}},
      {132, {std::uint32_t(lookups.size()), lookups_at}},
      {134, {14, colour_at}},
      {135, {std::uint32_t(colours.size()), colours_at}},
      {136, {28, description_at}},
      {137, {9, display_at}},
      {138, {std::uint32_t(mask.size()), mask_at}},
      {140, {std::uint32_t(spatial.size()), spatial_at}},
      {141, {10, spatial_at + std::uint32_t(spatial.size())}},
      {142, {0, spatial_at + std::uint32_t(spatial.size()) + 10}},
  };
  std::uint32_t aggregate = 0;
  for (const auto& c : list) aggregate += c.second.first;
  sp.udid = udid(location_section(list, aggregate) + coverage + colour_header + colours + description);
  hp.udhd = header(body_at);
  const std::string data = be(spatial_at - data_at, 4) + mask + display + compression + lookups + spatial;
  const std::string attributes(10, '\0');
  hp.images = {{long(sub_sample.size()), long(data.size() + attributes.size())}};
  return nitf_fixture::file_header(hp) + nitf_fixture::image_subheader(sp) + data + attributes;
}

}  // namespace rpf_fixture
