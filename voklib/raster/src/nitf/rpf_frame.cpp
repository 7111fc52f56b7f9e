// RPF frame sections and the decoding of frame rows (MIL-STD-2411, 5.1 to
// 5.3, and the vector-quantisation of MIL-STD-2411, appendix).
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>

#include "vmbase/msg.hpp"
#include "voklib/rpf.hpp"

namespace vok {
namespace {

int g_kind = 0;

// Big-endian fields from a buffer; a field beyond its end stops every later one.
struct Bytes {
  const unsigned char* p;
  std::size_t size, at = 0;
  bool ok = true;

  bool take(std::size_t n) {
    if (!ok || n > size - at) return ok = false;
    return true;
  }
  std::uint32_t be(int n) {
    if (!take(std::size_t(n))) return 0;
    std::uint32_t v = 0;
    for (int i = 0; i < n; ++i) v = (v << 8) | p[at++];
    return v;
  }
  std::uint16_t u16() { return static_cast<std::uint16_t>(be(2)); }
  std::uint32_t u32() { return be(4); }
  std::uint8_t u8() { return static_cast<std::uint8_t>(be(1)); }
  double f64() {
    if (!take(8)) return 0;
    std::uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v = (v << 8) | p[at++];
    double d;
    std::memcpy(&d, &v, 8);
    return d;
  }
  std::string text(std::size_t n) {
    if (!take(n)) return {};
    std::string s(reinterpret_cast<const char*>(p + at), n);
    at += n;
    return s;
  }
  void copy(std::size_t n, std::vector<unsigned char>& out) {
    out.clear();
    if (!take(n)) return;
    out.assign(p + at, p + at + n);
    at += n;
  }
};

// Big-endian fields from the file; every count is checked against its size.
struct Stream {
  std::FILE* f;
  std::int64_t size;
  bool ok = true;

  bool seek(std::int64_t at) {
    if (!ok || at < 0 || at > size || ::fseeko(f, at, SEEK_SET) != 0) ok = false;
    return ok;
  }
  std::int64_t left() const {
    const std::int64_t at = ::ftello(f);
    return at < 0 ? 0 : size - at;
  }
  std::uint32_t be(int n) {
    unsigned char b[4] = {0, 0, 0, 0};
    if (!ok || std::fread(b, 1, std::size_t(n), f) != std::size_t(n)) {
      ok = false;
      return 0;
    }
    std::uint32_t v = 0;
    for (int i = 0; i < n; ++i) v = (v << 8) | b[i];
    return v;
  }
  void bytes(std::int64_t n, std::vector<unsigned char>& out) {
    out.clear();
    if (!ok || n < 0 || n > left()) {
      ok = false;
      return;
    }
    out.resize(std::size_t(n));
    if (n && std::fread(out.data(), 1, out.size(), f) != out.size()) ok = false;
  }
};

void force_cib(RpfFrame& r) {
  r.spectral_groups = 1;
  r.subframe_tables = 36;
  r.band_tables = 1;
  r.band_lines = 1;
  r.subframes_ew = 6;
  r.subframes_ns = 6;
  r.subframe_columns = 256;
  r.subframe_rows = 256;
}

// Masks of groups x rows x columns offsets; false when the file cannot hold them.
bool read_mask(Stream& in, const RpfFrame& r, std::vector<std::uint32_t>& out) {
  const std::int64_t n = std::int64_t{r.spectral_groups} * r.subframes_ns * r.subframes_ew;
  if (n * 4 > in.left()) return in.ok = false;
  out.resize(std::size_t(n));
  for (std::uint32_t& v : out) v = in.be(4);
  return in.ok;
}

}  // namespace

int rpf_product_kind() { return g_kind; }
void rpf_set_product_kind(int kind) { g_kind = kind; }

int rpf_reset(RpfFrame& r) {
  const RpfFrame old = r;
  r = RpfFrame{};
  if (g_kind == 1) {
    force_cib(r);
  } else if (g_kind != 2) {
    r.spectral_groups = old.spectral_groups;
    r.subframe_tables = old.subframe_tables;
    r.band_tables = old.band_tables;
    r.band_lines = old.band_lines;
    r.subframes_ew = old.subframes_ew;
    r.subframes_ns = old.subframes_ns;
    r.subframe_columns = old.subframe_columns;
    r.subframe_rows = old.subframe_rows;
  }
  return 0;
}

int rpf_free(RpfFrame& r) {
  r.components.clear();
  r.lookups.clear();
  r.lookup_tables.clear();
  r.colours.clear();
  r.colour_tables.clear();
  r.histograms.clear();
  r.converters.clear();
  r.converter_tables.clear();
  r.transparent_code.clear();
  r.subframe_mask.clear();
  r.transparency_mask.clear();
  return 0;
}

const RpfComponent* rpf_component(const RpfFrame& r, std::uint16_t id) {
  const RpfComponent* found = nullptr;
  for (const RpfComponent& c : r.components)
    if (c.id == id) found = &c;
  return found;
}

int rpf_read_header_section(const NitfFile* nf, RpfFrame& r) {
  if (!nf || nf->user_header.empty()) return -1;
  Bytes in{nf->user_header.data(), nf->user_header.size()};
  if (in.text(6) != "RPFHDR" || in.text(5) != "00048" || in.u8() != 0 || !in.ok) return -1;
  r.header_length = in.u16();
  r.file_name = in.text(12);
  r.indicator = in.text(1);
  r.specification = in.text(15);
  r.specification_date = in.text(8);
  r.classification = in.text(1);
  r.country = in.text(2);
  r.release = in.text(2);
  r.location_section = in.u32();
  if (!in.ok) return -1;
  r.header_flag = 1;
  return 0;
}

int rpf_read_image_sections(const NitfImageSubheader& s, RpfFrame& r) {
  if (s.user_data.empty()) return -1;
  Bytes in{s.user_data.data(), s.user_data.size()};
  if (in.text(6) != "RPFIMG") return -1;
  in.text(5);
  r.location_length = in.u16();
  r.component_table_offset = in.u32();
  r.component_count = in.u16();
  r.component_record_length = in.u16();
  r.aggregate_length = in.u32();
  std::uint64_t sum = 0;
  for (int i = 0; in.ok && i < r.component_count; ++i) {
    RpfComponent c;
    c.id = in.u16();
    c.length = in.u32();
    c.location = in.u32();
    if (c.id == 130) r.has_coverage = true;
    sum += c.length;
    r.components.push_back(c);
  }
  if (!in.ok || sum != r.aggregate_length) return -1;
  if (r.has_coverage)
    for (double& v : r.coverage) v = in.f64();
  r.colour_count = in.u8();
  r.converter_count = in.u8();
  r.external_colour_file = in.text(12);
  r.colour_offset_table_offset = in.u32();
  r.colour_offset_record_length = in.u16();
  for (int i = 0; in.ok && i < r.colour_count; ++i) {
    RpfColourRecord c;
    c.table_id = in.u16();
    c.records = in.u32();
    c.element_length = in.u8();
    c.histogram_record_length = in.u16();
    c.table_offset = in.u32();
    c.histogram_offset = in.u32();
    r.colours.push_back(c);
  }
  for (const RpfColourRecord& c : r.colours) {
    r.colour_tables.emplace_back();
    in.copy(std::size_t(c.records) * c.element_length, r.colour_tables.back());
  }
  for (const RpfColourRecord& c : r.colours) {
    r.histograms.emplace_back();
    in.copy(std::size_t(c.records) * c.histogram_record_length, r.histograms.back());
    // Each record is a big-endian number of its length.
    if (c.histogram_record_length > 1)
      for (std::size_t k = 0; k + c.histogram_record_length <= r.histograms.back().size();
           k += c.histogram_record_length)
        std::reverse(r.histograms.back().begin() + std::ptrdiff_t(k),
                     r.histograms.back().begin() + std::ptrdiff_t(k + c.histogram_record_length));
  }
  // Frames without converter records carry no converter subsection.
  if (r.converter_count > 0) {
    r.converter_offset_table_offset = in.u32();
    r.converter_offset_record_length = in.u16();
    r.converter_record_length = in.u16();
    for (int i = 0; in.ok && i < r.converter_count; ++i) {
      RpfConverterRecord c;
      c.table_id = in.u16();
      c.records = in.u32();
      c.table_offset = in.u32();
      c.source_offset = in.u32();
      c.target_offset = in.u32();
      r.converters.push_back(c);
    }
    for (const RpfConverterRecord& c : r.converters) {
      r.converter_tables.emplace_back();
      if (!in.take(std::size_t(c.records) * 4)) break;
      for (std::uint32_t k = 0; k < c.records; ++k) r.converter_tables.back().push_back(in.u32());
    }
  }
  r.spectral_groups = in.u16();
  r.subframe_tables = in.u16();
  r.band_tables = in.u16();
  r.band_lines = in.u16();
  r.subframes_ew = in.u16();
  r.subframes_ns = in.u16();
  r.subframe_columns = in.u32();
  r.subframe_rows = in.u32();
  if (g_kind == 1) force_cib(r);
  r.subframe_mask_offset = in.u32();
  r.transparency_mask_offset = in.u32();
  return in.ok ? 0 : -1;
}

int rpf_read_compression_section(NitfFile* nf, RpfFrame& r) {
  const RpfComponent* c = rpf_component(r, 131);
  if (!nf || !nf->file || !c) return -1;
  Stream in{nf->file, nf->file_size};
  if (!in.seek(c->location)) return -1;
  r.algorithm = static_cast<std::uint16_t>(in.be(2));
  r.lookup_count = static_cast<std::uint16_t>(in.be(2));
  r.parameter_count = static_cast<std::uint16_t>(in.be(2));
  r.lookup_table_offset = in.be(4);
  r.lookup_record_length = static_cast<std::uint16_t>(in.be(2));
  r.lookups.clear();
  for (int i = 0; in.ok && i < r.lookup_count; ++i) {
    RpfLookupRecord l;
    l.table_id = static_cast<std::uint16_t>(in.be(2));
    l.records = in.be(4);
    l.values_per_record = static_cast<std::uint16_t>(in.be(2));
    l.bit_length = static_cast<std::uint16_t>(in.be(2));
    l.offset = in.be(4);
    r.lookups.push_back(l);
  }
  r.lookup_tables.clear();
  for (const RpfLookupRecord& l : r.lookups) {
    r.lookup_tables.emplace_back();
    in.bytes(std::int64_t{l.records} * (l.bit_length / 8) * l.values_per_record, r.lookup_tables.back());
  }
  return in.ok ? 0 : -1;
}

int rpf_read_mask_subsection(NitfFile* nf, RpfFrame& r) {
  const RpfComponent* c = rpf_component(r, 138);
  if (!nf || !nf->file || !c) return -1;
  Stream in{nf->file, nf->file_size};
  if (!in.seek(c->location)) return -1;
  r.subframe_sequence_length = static_cast<std::uint16_t>(in.be(2));
  r.transparency_sequence_length = static_cast<std::uint16_t>(in.be(2));
  r.transparent_code_length = static_cast<std::uint16_t>(in.be(2));
  if (!in.ok || (r.transparent_code_length != 0 && r.transparent_code_length != 8)) return -1;
  if (r.transparent_code_length == 8) in.bytes(1, r.transparent_code);
  if (in.ok && r.subframe_sequence_length != 0) read_mask(in, r, r.subframe_mask);
  if (in.ok && r.transparency_sequence_length != 0) read_mask(in, r, r.transparency_mask);
  if (!in.ok) {
    r.transparent_code.clear();
    r.subframe_mask.clear();
    r.transparency_mask.clear();
    return -1;
  }
  return 0;
}

int rpf_read_display_parameters(NitfFile* nf, RpfFrame& r) {
  const RpfComponent* c = rpf_component(r, 137);
  if (!nf || !nf->file || !c) return -1;
  Stream in{nf->file, nf->file_size};
  if (!in.seek(c->location)) return -1;
  r.image_rows = in.be(4);
  r.codes_per_row = in.be(4);
  r.code_bit_length = static_cast<std::uint8_t>(in.be(1));
  return in.ok ? 0 : -1;
}

int rpf_read_sections(NitfFile* nf, RpfFrame& r) {
  rpf_reset(r);
  if (rpf_read_header_section(nf, r) != 0) return -1;
  NitfImageSubheader s;
  if (nitf_read_image_subheader(0, nf, s) != 0) return -1;
  if (rpf_read_image_sections(s, r) != 0 || rpf_read_compression_section(nf, r) != 0) {
    rpf_free(r);
    return -1;
  }
  // A frame cut short holds less than its sections: it is no frame (its
  // rows would decode as blank where the file ends).
  std::int64_t end = 0;
  for (const RpfComponent& c : r.components) end = std::max(end, std::int64_t{c.location} + c.length);
  if (end > nf->file_size) {
    vm::MESINT(static_cast<int>(std::min<std::int64_t>(nf->file_size, INT32_MAX)));
    vm::MESINT(static_cast<int>(std::min<std::int64_t>(end, INT32_MAX)));
    vm::NONFTL("RPF frame cut short: %1% bytes, its sections end at byte %2%");
    rpf_free(r);
    return -1;
  }
  rpf_read_mask_subsection(nf, r);
  rpf_read_display_parameters(nf, r);
  return 0;
}

namespace {

int read_frame_row(std::FILE* stream, const RpfFrame& r, int row, int count, const int (&sel)[3], bool grey,
                   std::span<unsigned char> buffer) {
  if (!stream || row < 0 || row >= kRpfFrameSide || (count != 1 && count != 3) ||
      buffer.size() < std::size_t(count) * kRpfFrameSide)
    return -1;
  const RpfComponent* spatial = rpf_component(r, 140);
  if (!spatial) return -1;
  const int srow = row / 256, kernel_row = (row / 4) % 64, table = row % 4;
  const bool transparent = r.transparent_code_length != 0 && !r.transparent_code.empty();
  const std::vector<unsigned char>* lut =
      std::size_t(table) < r.lookup_tables.size() ? &r.lookup_tables[table] : nullptr;
  const std::size_t lut_record = std::size_t(table) < r.lookups.size()
                                     ? std::size_t(r.lookups[table].bit_length / 8) * r.lookups[table].values_per_record
                                     : 0;
  const std::vector<unsigned char>* colours = r.colour_tables.empty() ? nullptr : &r.colour_tables[0];
  const std::size_t element = r.colours.empty() ? 0 : r.colours[0].element_length;
  unsigned char codes[96];
  for (int i = 0; i < 6; ++i) {
    std::int64_t start = spatial->location;
    bool absent = false;
    if (!r.subframe_mask.empty()) {
      const std::size_t at = std::size_t(srow) * r.subframes_ew + std::size_t(i);
      const std::uint32_t offset =
          at < r.subframe_mask.size() && i < r.subframes_ew ? r.subframe_mask[at] : 0xFFFFFFFFu;
      absent = offset == 0xFFFFFFFFu;
      start += offset;
    } else {
      start += std::int64_t{i + 6 * srow} * 6144;
    }
    if (absent) {
      for (int p = 0; p < count; ++p) std::fill_n(buffer.begin() + p * kRpfFrameSide + i * 256, 256, 0);
      continue;
    }
    if (::fseeko(stream, start + kernel_row * 96, SEEK_SET) != 0 || std::fread(codes, 1, 96, stream) != 96) return -1;
    for (int g = 0; g < 32; ++g) {
      const unsigned b0 = codes[3 * g], b1 = codes[3 * g + 1], b2 = codes[3 * g + 2];
      const unsigned pair[2] = {b0 * 16 + b1 / 16, (b1 % 16) * 256 + b2};
      for (int h = 0; h < 2; ++h) {
        const int k = 2 * g + h;
        for (int j = 0; j < 4; ++j) {
          // Codes, tables and indices beyond what the frame holds give 0.
          const std::size_t at = std::size_t(pair[h]) * lut_record + std::size_t(j);
          const unsigned index = lut && std::size_t(j) < lut_record && at < lut->size() ? (*lut)[at] : 0;
          const int column = i * 256 + k * 4 + j;
          const bool clear = transparent && index == r.transparent_code[0];
          for (int p = 0; p < count; ++p) {
            const std::size_t byte = grey ? 0 : std::size_t(sel[p]);
            const std::size_t e = std::size_t(index) * element + byte;
            buffer[std::size_t(p * kRpfFrameSide + column)] =
                !clear && colours && byte < element && e < colours->size() ? (*colours)[e] : 0;
          }
        }
      }
    }
  }
  return 0;
}

}  // namespace

int cadrg_read_frame_row(std::FILE* stream, const RpfFrame& r, int row, int count, const int (&sel)[3],
                         std::span<unsigned char> buffer) {
  for (int p = 0; p < count && p < 3; ++p)
    if (sel[p] < 0) return -1;
  return read_frame_row(stream, r, row, count, sel, false, buffer);
}

int cib_read_frame_row(std::FILE* stream, const RpfFrame& r, int row, std::span<unsigned char> buffer) {
  static const int kGrey[3] = {0, 0, 0};
  return read_frame_row(stream, r, row, 1, kGrey, true, buffer);
}

}  // namespace vok
