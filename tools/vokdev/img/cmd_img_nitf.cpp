// "vokdev img nitf FILE": the file header, the segment lengths and offsets,
// image subheader 0 and its mask table and, for RPF frames, their sections;
// "name value" a line (texts without their trailing blanks).
// "vokdev img nitf copy IN OUT": IN's file header and image subheaders
// written anew through the writers, every other byte copied as it is.
#include <cinttypes>
#include <cstdio>
#include <string>
#include <vector>

#include "voklib/nitf.hpp"
#include "voklib/rpf.hpp"

namespace vokdev_img {

namespace {

// Strips blanks and NULs from the end only, so leading and inner ones stay and a field of nothing
// but blanks becomes empty. It works on its own copy, and print_rpf relies on it too: "CIB"
// followed by padding must compare equal to "CIB".
std::string trimmed(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
  return s;
}

// An empty value still prints its name and one blank, so the line stays in the output. The value
// goes through c_str(), so a NUL inside the text ends the printed part there.
void text(const char* name, const std::string& value) { std::printf("%s %s\n", name, trimmed(value).c_str()); }
void number(const char* name, std::int64_t value) { std::printf("%s %" PRId64 "\n", name, value); }
void character(const char* name, char value) { std::printf("%s %c\n", name, value); }

void print_header(const vok::NitfFile& f) {
  text("fhdr", f.fhdr);
  number("clevel", f.clevel);
  text("stype", f.stype);
  text("ostaid", f.ostaid);
  text("fdt", f.fdt);
  text("ftitle", f.ftitle);
  character("fsclas", f.fsclas);
  text("fscode", f.fscode);
  text("fsctlh", f.fsctlh);
  text("fsrel", f.fsrel);
  text("fscaut", f.fscaut);
  text("fsctln", f.fsctln);
  text("fsdwng", f.fsdwng);
  text("fsdevt", f.fsdevt);
  number("fscop", f.fscop);
  number("fscpys", f.fscpys);
  character("encryp", f.encryp);
  text("oname", f.oname);
  text("ophone", f.ophone);
  number("fl", f.fl);
  number("hl", f.hl);
  static const char* const kKinds[6] = {"image", "symbol", "label", "text", "des", "res"};
  // kKinds must keep the order of f.tables, as k names the table it indexes. The offset function
  // counts the kinds from 1, hence k + 1: images are tables[0] here but kind 1 there, the same
  // kind copy asks for.
  for (int k = 0; k < 6; ++k) {
    const vok::NitfSegmentTable& t = f.tables[k];
    std::printf("%s_count %d\n", kKinds[k], t.count);
    for (int i = 0; i < t.count; ++i)
      std::printf("%s %d subheader %" PRId64 " data %" PRId64 " offset %" PRId64 "\n", kKinds[k], i,
                  t.subheader_length[std::size_t(i)], t.data_length[std::size_t(i)],
                  vok::nitf_segment_offset(k + 1, i, &f));
  }
  number("udhdl", f.udhdl);
  number("udhofl", f.udhofl);
  number("xhdl", f.xhdl);
}

void print_subheader(const vok::NitfImageSubheader& s) {
  text("im", s.im);
  text("iid", s.iid);
  text("idatim", s.idatim);
  text("tgtid", s.tgtid);
  text("ititle", s.ititle);
  character("isclas", s.isclas);
  text("isdwng", s.isdwng);
  text("isdevt", s.isdevt);
  character("encryp", s.encryp);
  text("isorce", s.isorce);
  number("nrows", s.nrows);
  number("ncols", s.ncols);
  text("pvtype", s.pvtype);
  text("irep", s.irep);
  text("icat", s.icat);
  number("abpp", s.abpp);
  character("pjust", s.pjust);
  character("icords", s.icords);
  text("igeolo", s.igeolo);
  number("nicom", s.nicom);
  for (int i = 0; i < s.nicom; ++i) text("icom", s.icom[i]);
  text("ic", s.ic);
  text("comrat", s.comrat);
  number("nbands", s.nbands);
  // Bands are stored from 0 but printed from 1, so bands[0] appears as "band 1".
  for (int i = 0; i < s.nbands; ++i) {
    const vok::NitfBand& b = s.bands[i];
    std::printf("band %d irepband %s isubcat %s ifc %c imflt %s nluts %d nelut %d\n", i + 1,
                trimmed(b.irepband).c_str(), trimmed(b.isubcat).c_str(), b.ifc, trimmed(b.imflt).c_str(), b.nluts,
                b.nelut);
  }
  number("isync", s.isync);
  character("imode", s.imode);
  number("nbpr", s.nbpr);
  number("nbpc", s.nbpc);
  number("nppbh", s.nppbh);
  number("nppbv", s.nppbv);
  number("nbpp", s.nbpp);
  number("idlvl", s.idlvl);
  number("ialvl", s.ialvl);
  text("iloc", s.iloc);
  text("imag", s.imag);
  number("udidl", s.udidl);
  number("udofl", s.udofl);
  number("ixshdl", s.ixshdl);
  number("ixsofl", s.ixsofl);
}

void print_mask(const vok::NitfMaskTable& m) {
  number("imdatoff", m.imdatoff);
  number("bmrlnth", m.bmrlnth);
  number("tmrlnth", m.tmrlnth);
  number("tpxcdlnth", m.tpxcdlnth);
  // The outer index is printed from 1, like the bands of the subheader, and the inner one from 0.
  // An empty table prints no lines.
  for (std::size_t b = 0; b < m.block_offsets.size(); ++b)
    for (std::size_t i = 0; i < m.block_offsets[b].size(); ++i)
      std::printf("block_offset %zu %zu %" PRIu32 "\n", b + 1, i, m.block_offsets[b][i]);
  for (std::size_t b = 0; b < m.pad_offsets.size(); ++b)
    for (std::size_t i = 0; i < m.pad_offsets[b].size(); ++i)
      std::printf("pad_offset %zu %zu %" PRIu32 "\n", b + 1, i, m.pad_offsets[b][i]);
}

void print_rpf(vok::NitfFile& f, const vok::NitfImageSubheader& s) {
  // CIB frames say so in their image identifier; the others are CADRG.
  vok::rpf_set_product_kind(trimmed(s.iid) == "CIB" ? 1 : 2);
  vok::RpfFrame r;
  // A failure shows only as the line "rpf_sections -1": nothing is returned to show, whose exit
  // status stays as it was.
  if (vok::rpf_read_sections(&f, r) != 0) {
    std::printf("rpf_sections -1\n");
    return;
  }
  text("rpf_file_name", r.file_name);
  text("rpf_specification", r.specification);
  number("rpf_location_section", r.location_section);
  // The casts give printf the unsigned int that %u expects, whatever the width of the record's own
  // fields.
  for (const vok::RpfComponent& c : r.components)
    std::printf("rpf_component %u length %u location %u\n", unsigned(c.id), unsigned(c.length), unsigned(c.location));
  if (r.has_coverage) {
    std::printf("rpf_coverage");
    for (double v : r.coverage) std::printf(" %.12g", v);
    std::printf("\n");
  }
  number("rpf_algorithm", r.algorithm);
  for (const vok::RpfLookupRecord& l : r.lookups)
    std::printf("rpf_lookup %u records %u values %u bits %u\n", unsigned(l.table_id), unsigned(l.records),
                unsigned(l.values_per_record), unsigned(l.bit_length));
  for (const vok::RpfColourRecord& c : r.colours)
    std::printf("rpf_colours %u records %u element %u histogram %u\n", unsigned(c.table_id), unsigned(c.records),
                unsigned(c.element_length), unsigned(c.histogram_record_length));
  number("rpf_converters", r.converter_count);
  std::printf("rpf_description %u %u %u %u %u %u %u %u\n", unsigned(r.spectral_groups), unsigned(r.subframe_tables),
              unsigned(r.band_tables), unsigned(r.band_lines), unsigned(r.subframes_ew), unsigned(r.subframes_ns),
              unsigned(r.subframe_columns), unsigned(r.subframe_rows));
  number("rpf_transparent_code_length", r.transparent_code_length);
  // The code may be empty, so element 0 is read only after the check, and the line is left out
  // otherwise.
  if (!r.transparent_code.empty()) number("rpf_transparent_code", r.transparent_code[0]);
  std::size_t absent = 0;
  // An entry of 0xFFFFFFFF stands for a subframe that is not there; the comparison adds 1 for it
  // and 0 for others. A mask of 0, 0xFFFFFFFF, 1536 prints "3 absent 1".
  for (std::uint32_t v : r.subframe_mask) absent += v == 0xFFFFFFFFu;
  std::printf("rpf_subframe_mask %zu absent %zu\n", r.subframe_mask.size(), absent);
  std::printf("rpf_display %u %u %u\n", unsigned(r.image_rows), unsigned(r.codes_per_row), unsigned(r.code_bit_length));
  // Comes after the last use of r, since the lines above still read its tables.
  vok::rpf_free(r);
}

// Prints as much as can be read: once the file is open, a bad subheader or mask table gives a "-1"
// line and exit status 1, but the header lines are already out and the file is still closed at the
// end.
int show(const std::string& path) {
  vok::NitfFile f;
  if (vok::nitf_open(path.c_str(), "rb", &f) != 0) {
    std::fprintf(stderr, "vokdev img nitf: %s is no NITF 2.0 file\n", path.c_str());
    return 1;
  }
  print_header(f);
  int status = 0;
  // A file without image segments is no error: only the header is printed and the status stays 0.
  if (f.tables[0].count > 0) {
    vok::NitfImageSubheader s;
    if (vok::nitf_read_image_subheader(0, &f, s) != 0) {
      std::printf("image_subheader -1\n");
      status = 1;
    } else {
      print_subheader(s);
      vok::NitfMaskTable m;
      // The mask table is read for unmasked images too, so a failure counts for them as well, but
      // only masked images have it printed. The RPF check below runs whatever the outcome here.
      if (vok::nitf_read_mask_table(0, &f, s, m) != 0) {
        std::printf("mask_table -1\n");
        status = 1;
      } else if (vok::nitf_image_is_masked(s)) {
        print_mask(m);
      }
      // The size test must come first, as begin() + 6 would run past the end of a shorter header.
      // Only the very start of the user header is compared, so the name further in does not count.
      if (f.user_header.size() >= 6 && std::string(f.user_header.begin(), f.user_header.begin() + 6) == "RPFHDR")
        print_rpf(f, s);
    }
  }
  vok::nitf_close_file(&f);
  return status;
}

// Copies the bytes [from, to) of one stream to the other at the same place.
bool copy_bytes(std::FILE* in, std::FILE* out, std::int64_t from, std::int64_t to) {
  // Equal bounds are a valid empty range and succeed; a start beyond the end fails before either
  // stream is moved.
  if (from > to) return false;
  if (::fseeko(in, from, SEEK_SET) != 0 || ::fseeko(out, from, SEEK_SET) != 0) return false;
  std::vector<char> buf(1 << 16);
  for (std::int64_t left = to - from; left > 0;) {
    // Each read is capped by what is left, so nothing from `to` onwards is copied. 150000 bytes go
    // as 65536, 65536 and 18928.
    const std::size_t n = std::fread(buf.data(), 1, std::size_t(std::min<std::int64_t>(left, buf.size())), in);
    // A short read is fine, as the loop goes on with the rest; reading nothing before `to` is
    // reached is a failure.
    if (n == 0 || std::fwrite(buf.data(), 1, n, out) != n) return false;
    left -= std::int64_t(n);
  }
  return true;
}

int copy(const std::string& from, const std::string& to) {
  vok::NitfFile in, out;
  if (vok::nitf_open(from.c_str(), "rb", &in) != 0) {
    std::fprintf(stderr, "vokdev img nitf copy: %s is no NITF 2.0 file\n", from.c_str());
    return 1;
  }
  // All subheaders are read before the output is opened, so an input that fails here leaves no
  // output file behind.
  std::vector<vok::NitfImageSubheader> subheaders(std::size_t(in.tables[0].count));
  for (int i = 0; i < in.tables[0].count; ++i)
    if (vok::nitf_read_image_subheader(i, &in, subheaders[std::size_t(i)]) != 0) {
      std::fprintf(stderr, "vokdev img nitf copy: image subheader %d of %s does not read\n", i, from.c_str());
      vok::nitf_close_file(&in);
      return 1;
    }
  int status = 1;
  if (vok::nitf_open(to.c_str(), "w+b", &out) == 0) {
    // The assignment from `in` brings over the header fields and segment tables but also in's
    // stream. The new stream is therefore kept aside and put back, or the writers would work on
    // the input's stream.
    std::FILE* stream = out.file;
    out = in;
    out.file = stream;
    bool ok = vok::nitf_write_file_header(&out) == 0;
    for (int i = 0; ok && i < in.tables[0].count; ++i) {
      // The first data byte of image i: with a subheader at 404 of length 439, `at` is 843. The
      // writer must end exactly there, because the data keeps its old place and a subheader of
      // another length would leave a gap or overlap it.
      const std::int64_t at = vok::nitf_segment_offset(1, i, &in) + in.tables[0].subheader_length[std::size_t(i)];
      // The position is tested before copy_bytes, which moves both streams.
      ok = vok::nitf_write_image_subheader(i, &out, subheaders[std::size_t(i)]) == 0 && std::ftell(out.file) == at &&
           copy_bytes(in.file, out.file, at, at + in.tables[0].data_length[std::size_t(i)]);
    }
    // The other segments as they are.
    ok = ok && copy_bytes(in.file, out.file, vok::nitf_segment_offset(2, 0, &in), in.file_size);
    status = ok ? 0 : 1;
    if (!ok) std::fprintf(stderr, "vokdev img nitf copy: %s could not be written\n", to.c_str());
    vok::nitf_close_file(&out);
  } else {
    std::fprintf(stderr, "vokdev img nitf copy: cannot create %s\n", to.c_str());
  }
  vok::nitf_close_file(&in);
  return status;
}

}  // namespace

// a[0] is the subcommand word, so a lone argument is a[1] and is taken as a file, even if it is
// "copy". Wrong usage returns 2, failed work 1.
int img_nitf(const std::vector<std::string>& a) {
  if (a.size() == 2) return show(a[1]);
  if (a.size() == 4 && a[1] == "copy") return copy(a[2], a[3]);
  std::fprintf(stderr, "usage: vokdev img nitf FILE | nitf copy IN OUT\n");
  return 2;
}

}  // namespace vokdev_img
