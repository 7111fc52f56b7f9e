// NITF 2.0 file headers, image and data extension subheaders and mask
// tables, read and written field by field (MIL-STD-2500A, section 5).
#include <sys/stat.h>

#include <cctype>
#include <cinttypes>
#include <cstring>
#include <string_view>

#include "voklib/nitf.hpp"

namespace vok {
namespace {

constexpr std::string_view kVersion = "NITF02.00";

bool same_text(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

bool seek(std::FILE* f, std::int64_t at) { return at >= 0 && ::fseeko(f, static_cast<off_t>(at), SEEK_SET) == 0; }

// The decimal value of a field: leading blanks, a sign, then digits up to
// the first other character.
std::int64_t decimal(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
  std::int64_t v = 0;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9' && v < (std::int64_t{1} << 58); ++i) v = v * 10 + (s[i] - '0');
  return negative ? -v : v;
}

// Fields read one after the other; the first short read stops every later one.
struct In {
  std::FILE* f;
  std::int64_t size;
  bool ok = true;

  std::string text(int width) {
    std::string s(static_cast<std::size_t>(width), ' ');
    if (!ok || std::fread(s.data(), 1, s.size(), f) != s.size()) ok = false;
    return s;
  }
  std::int64_t number(int width) {
    const std::string s = text(width);
    return ok ? decimal(s) : 0;
  }
  int integer(int width) { return static_cast<int>(number(width)); }
  char character() { return text(1)[0]; }
  // `n` bytes into `out`; never more than the file still holds.
  void bytes(std::int64_t n, std::vector<unsigned char>& out) {
    out.clear();
    if (!ok || n < 0) {
      ok = false;
      return;
    }
    const std::int64_t at = ::ftello(f);
    if (at < 0 || n > size - at) {
      ok = false;
      return;
    }
    out.resize(static_cast<std::size_t>(n));
    if (n > 0 && std::fread(out.data(), 1, out.size(), f) != out.size()) ok = false;
  }
  std::uint32_t be(int width) {
    unsigned char b[4] = {0, 0, 0, 0};
    if (!ok || std::fread(b, 1, static_cast<std::size_t>(width), f) != static_cast<std::size_t>(width)) ok = false;
    std::uint32_t v = 0;
    for (int i = 0; i < width; ++i) v = (v << 8) | b[i];
    return v;
  }
};

// Fields written one after the other at exactly their widths.
struct Out {
  std::FILE* f;
  bool ok = true;

  void put(const std::string& s) {
    if (ok && std::fwrite(s.data(), 1, s.size(), f) != s.size()) ok = false;
  }
  // A right-aligned text of the field's width; a longer one fails.
  void text(int width, const std::string& s) {
    if (s.size() > static_cast<std::size_t>(width)) {
      ok = false;
      return;
    }
    put(std::string(static_cast<std::size_t>(width) - s.size(), ' ') + s);
  }
  // A zero-padded number; one that needs more digits fails.
  void number(int width, std::int64_t v) {
    char b[32];
    const int n = std::snprintf(b, sizeof b, "%0*" PRId64, width, v);
    if (n != width) {
      ok = false;
      return;
    }
    put(std::string(b, static_cast<std::size_t>(n)));
  }
  void character(char c) { put(std::string(1, c)); }
  void bytes(const std::vector<unsigned char>& b, std::int64_t n) {
    if (n < 0 || static_cast<std::uint64_t>(n) > b.size()) {
      ok = false;
      return;
    }
    if (ok && n > 0 && std::fwrite(b.data(), 1, static_cast<std::size_t>(n), f) != static_cast<std::size_t>(n))
      ok = false;
  }
};

// Widths of the subheader and data lengths of the six segment tables.
constexpr int kLengthWidths[6][2] = {{6, 10}, {4, 6}, {4, 3}, {4, 5}, {4, 9}, {4, 7}};

int read_table(NitfFile* nf, int kind) {
  if (!nf || !nf->file) return -1;
  NitfSegmentTable& t = nf->tables[kind];
  t = NitfSegmentTable{};
  In in{nf->file, nf->file_size};
  const int count = in.integer(3);
  if (!in.ok || count < 0) return -1;
  for (int i = 0; i < count; ++i) {
    const std::int64_t sub = in.number(kLengthWidths[kind][0]);
    const std::int64_t data = in.number(kLengthWidths[kind][1]);
    if (!in.ok || sub < 0 || data < 0) {
      t = NitfSegmentTable{};
      return -1;
    }
    t.subheader_length.push_back(sub);
    t.data_length.push_back(data);
  }
  t.count = count;
  return 0;
}

int write_table(Out& out, const NitfSegmentTable& t, int kind) {
  if (t.count < 0 || t.subheader_length.size() < std::size_t(t.count) || t.data_length.size() < std::size_t(t.count))
    return -1;
  out.number(3, t.count);
  for (int i = 0; i < t.count; ++i) {
    out.number(kLengthWidths[kind][0], t.subheader_length[std::size_t(i)]);
    out.number(kLengthWidths[kind][1], t.data_length[std::size_t(i)]);
  }
  return out.ok ? 0 : -1;
}

// IC values that carry a compression rate.
bool has_comrat(const std::string& ic) {
  for (const char* c : {"C0", "C1", "C2", "C3", "C4", "M0", "M3", "M4"})
    if (same_text(ic, c)) return true;
  return false;
}

bool icords_none(char c) { return c == 'N' || c == 'n'; }

}  // namespace

int nitf_open(const char* path, const char* mode, NitfFile* nf) {
  if (!path || !*path || !mode || !*mode || !nf) return -1;
  nitf_close_file(nf);
  *nf = NitfFile{};
  // Every text field starts blank at its width (FSDEVT empty: it is absent).
  auto blank = [](std::string& t, int width) { t.assign(static_cast<std::size_t>(width), ' '); };
  blank(nf->fhdr, 9);
  blank(nf->stype, 4);
  blank(nf->ostaid, 10);
  blank(nf->fdt, 14);
  blank(nf->ftitle, 80);
  for (std::string* t : {&nf->fscode, &nf->fsctlh, &nf->fsrel}) blank(*t, 40);
  for (std::string* t : {&nf->fscaut, &nf->fsctln}) blank(*t, 20);
  blank(nf->fsdwng, 6);
  blank(nf->oname, 27);
  blank(nf->ophone, 18);
  struct stat st {};
  if (std::strchr(mode, 'r') && (::stat(path, &st) != 0 || !S_ISREG(st.st_mode))) return -1;
  nf->file = std::fopen(path, mode);
  if (!nf->file) return -1;
  nf->file_size = std::strchr(mode, 'r') ? static_cast<std::int64_t>(st.st_size) : 0;
  if (std::string_view(mode) == "rb" && nitf_read_file_header(nf) != 0) {
    nitf_close_file(nf);
    return -1;
  }
  return 0;
}

int nitf_close_file(NitfFile* nf) {
  if (!nf) return -1;
  if (!nf->file) return 0;
  std::fclose(nf->file);
  nf->file = nullptr;
  for (NitfSegmentTable& t : nf->tables) t = NitfSegmentTable{};
  nf->user_header.clear();
  nf->extended_header.clear();
  nf->mask_image = -1;
  nf->mask = NitfMaskTable{};
  return 0;
}

std::int64_t nitf_segment_offset(int kind, int count, const NitfFile* nf) {
  if (!nf || count < 0 || kind < 1 || kind > 6) return -1;
  std::int64_t at = nf->hl;
  auto add = [&at](const NitfSegmentTable& t, int n) {
    for (int i = 0; i < n && i < t.count; ++i) at += t.subheader_length[std::size_t(i)] + t.data_length[std::size_t(i)];
  };
  for (int k = 0; k < kind - 1; ++k) add(nf->tables[k], nf->tables[k].count);
  add(nf->tables[kind - 1], count);
  return at;
}

int nitf_read_image_table(NitfFile* nf) { return read_table(nf, 0); }
int nitf_read_symbol_table(NitfFile* nf) { return read_table(nf, 1); }
int nitf_read_label_table(NitfFile* nf) { return read_table(nf, 2); }
int nitf_read_text_table(NitfFile* nf) { return read_table(nf, 3); }
int nitf_read_des_table(NitfFile* nf) { return read_table(nf, 4); }
int nitf_read_res_table(NitfFile* nf) { return read_table(nf, 5); }

int nitf_read_user_header(NitfFile* nf) {
  if (!nf || !nf->file) return -1;
  In in{nf->file, nf->file_size};
  nf->user_header.clear();
  nf->udhofl = 0;
  nf->udhdl = in.integer(5);
  // The length counts the 3-digit overflow field: 1 or 2 cannot be.
  if (!in.ok || nf->udhdl < 0 || nf->udhdl == 1 || nf->udhdl == 2) return -1;
  if (nf->udhdl != 0) {
    nf->udhofl = in.integer(3);
    in.bytes(nf->udhdl - 3, nf->user_header);
  }
  return in.ok ? 0 : -1;
}

int nitf_read_extended_header(NitfFile* nf) {
  if (!nf || !nf->file) return -1;
  In in{nf->file, nf->file_size};
  nf->extended_header.clear();
  nf->xhdl = in.integer(5);
  if (!in.ok || nf->xhdl < 0) return -1;
  if (nf->xhdl > 0) in.bytes(nf->xhdl, nf->extended_header);
  return in.ok ? 0 : -1;
}

int nitf_read_file_header(NitfFile* nf) {
  if (!nf || !nf->file || !seek(nf->file, 0)) return -1;
  In in{nf->file, nf->file_size};
  nf->fhdr = in.text(9);
  if (!in.ok || nf->fhdr != kVersion) return -1;
  nf->clevel = in.integer(2);
  nf->stype = in.text(4);
  nf->ostaid = in.text(10);
  nf->fdt = in.text(14);
  nf->ftitle = in.text(80);
  nf->fsclas = in.character();
  nf->fscode = in.text(40);
  nf->fsctlh = in.text(40);
  nf->fsrel = in.text(40);
  nf->fscaut = in.text(20);
  nf->fsctln = in.text(20);
  nf->fsdwng = in.text(6);
  nf->fsdevt = in.ok && same_text(nf->fsdwng, "999998") ? in.text(40) : std::string();
  nf->fscop = in.integer(5);
  nf->fscpys = in.integer(5);
  nf->encryp = in.character();
  nf->oname = in.text(27);
  nf->ophone = in.text(18);
  nf->fl = in.number(12);
  nf->hl = in.number(6);
  if (!in.ok) return -1;
  for (int k = 0; k < 6; ++k)
    if (read_table(nf, k) != 0) return -1;
  if (nitf_read_user_header(nf) != 0 || nitf_read_extended_header(nf) != 0) return -1;
  return 0;
}

void nitf_image_subheader_init(NitfImageSubheader& s) {
  s = NitfImageSubheader{};
  auto blank = [](std::string& t, int width) { t.assign(static_cast<std::size_t>(width), ' '); };
  blank(s.im, 2);
  blank(s.iid, 10);
  blank(s.idatim, 14);
  blank(s.tgtid, 17);
  blank(s.ititle, 80);
  blank(s.iscode, 40);
  blank(s.isctlh, 40);
  blank(s.isrel, 40);
  blank(s.iscaut, 20);
  blank(s.isctln, 20);
  blank(s.isdwng, 6);
  blank(s.isorce, 42);
  blank(s.pvtype, 3);
  blank(s.irep, 8);
  blank(s.icat, 8);
  blank(s.ic, 2);
  for (NitfBand& b : s.bands) {
    blank(b.irepband, 2);
    blank(b.isubcat, 6);
    blank(b.imflt, 3);
  }
  blank(s.iloc, 10);
  blank(s.imag, 4);
}

void nitf_free_image_subheader(NitfImageSubheader& s) {
  for (NitfBand& b : s.bands) b.luts.clear();
  s.user_data.clear();
  s.extended_data.clear();
}

int nitf_read_image_subheader(int index, NitfFile* nf, NitfImageSubheader& s) {
  nitf_image_subheader_init(s);
  if (!nf || !nf->file || index < 0 || index >= nf->tables[0].count) return -1;
  if (!seek(nf->file, nitf_segment_offset(1, index, nf))) return -1;
  In in{nf->file, nf->file_size};
  auto fail = [&s]() {
    nitf_free_image_subheader(s);
    return -1;
  };
  s.im = in.text(2);
  s.iid = in.text(10);
  s.idatim = in.text(14);
  s.tgtid = in.text(17);
  s.ititle = in.text(80);
  s.isclas = in.character();
  s.iscode = in.text(40);
  s.isctlh = in.text(40);
  s.isrel = in.text(40);
  s.iscaut = in.text(20);
  s.isctln = in.text(20);
  s.isdwng = in.text(6);
  s.isdevt = in.ok && same_text(s.isdwng, "999998") ? in.text(40) : std::string();
  s.encryp = in.character();
  s.isorce = in.text(42);
  s.nrows = in.integer(8);
  s.ncols = in.integer(8);
  s.pvtype = in.text(3);
  s.irep = in.text(8);
  s.icat = in.text(8);
  s.abpp = in.integer(2);
  s.pjust = in.character();
  s.icords = in.character();
  if (in.ok && !icords_none(s.icords)) s.igeolo = in.text(60);
  s.nicom = in.integer(1);
  if (!in.ok || s.nicom < 0 || s.nicom > 9) return fail();
  for (int i = 0; i < s.nicom; ++i) s.icom[i] = in.text(80);
  s.ic = in.text(2);
  if (in.ok && has_comrat(s.ic)) s.comrat = in.text(4);
  s.nbands = in.integer(1);
  if (!in.ok || s.nbands < 1 || s.nbands > 9) return fail();
  for (int i = 0; i < s.nbands; ++i) {
    NitfBand& b = s.bands[i];
    b.irepband = in.text(2);
    b.isubcat = in.text(6);
    b.ifc = in.character();
    b.imflt = in.text(3);
    b.nluts = in.integer(1);
    if (!in.ok || b.nluts < 0 || b.nluts > 4) return fail();
    if (b.nluts > 0) {
      b.nelut = in.integer(5);
      if (!in.ok || b.nelut < 1 || b.nelut > 65536) return fail();
      in.bytes(std::int64_t{b.nluts} * b.nelut, b.luts);
    }
  }
  s.isync = in.integer(1);
  s.imode = in.character();
  s.nbpr = in.integer(4);
  s.nbpc = in.integer(4);
  s.nppbh = in.integer(4);
  s.nppbv = in.integer(4);
  s.nbpp = in.integer(2);
  s.idlvl = in.integer(3);
  s.ialvl = in.integer(3);
  s.iloc = in.text(10);
  s.imag = in.text(4);
  s.udidl = in.integer(5);
  // Both lengths count their 3-digit overflow field: 1 or 2 cannot be.
  if (!in.ok || s.udidl < 0 || s.udidl == 1 || s.udidl == 2) return fail();
  if (s.udidl != 0) {
    s.udofl = in.integer(3);
    in.bytes(s.udidl - 3, s.user_data);
  }
  s.ixshdl = in.integer(5);
  if (!in.ok || s.ixshdl < 0 || s.ixshdl == 1 || s.ixshdl == 2) return fail();
  if (s.ixshdl != 0) {
    s.ixsofl = in.integer(3);
    in.bytes(s.ixshdl - 3, s.extended_data);
  }
  return in.ok ? 0 : fail();
}

void nitf_des_subheader_init(NitfDesSubheader& d) { d = NitfDesSubheader{}; }

void nitf_free_des_subheader(NitfDesSubheader& d) {
  d.fields.clear();
  d.data.clear();
}

int nitf_read_des_subheader(int index, NitfFile* nf, NitfDesSubheader& d) {
  nitf_des_subheader_init(d);
  if (!nf || !nf->file || index < 0 || index >= nf->tables[4].count) return -1;
  if (!seek(nf->file, nitf_segment_offset(5, index, nf))) return -1;
  In in{nf->file, nf->file_size};
  d.de = in.text(2);
  d.destag = in.text(25);
  d.desver = in.integer(2);
  d.desclas = in.character();
  d.descode = in.text(40);
  d.desctlh = in.text(40);
  d.desrel = in.text(40);
  d.descaut = in.text(20);
  d.desctln = in.text(20);
  d.desdwng = in.text(6);
  if (in.ok && same_text(d.desdwng, "999998")) d.desdevt = in.text(40);
  d.desoflw = in.text(6);
  d.desitem = in.integer(3);
  d.desshl = in.integer(4);
  if (!in.ok) return -1;
  if (d.desshl <= 0) return 0;
  in.bytes(d.desshl, d.fields);
  in.bytes(nf->tables[4].data_length[std::size_t(index)], d.data);
  if (!in.ok) {
    nitf_free_des_subheader(d);
    return -1;
  }
  return 0;
}

int nitf_image_is_masked(const NitfImageSubheader& s) {
  for (const char* c : {"NM", "M0", "M3", "M4"})
    if (same_text(s.ic, c)) return 1;
  return 0;
}

void nitf_mask_table_init(NitfMaskTable& m) { m = NitfMaskTable{}; }

void nitf_free_mask_table(const NitfImageSubheader& /*subheader*/, NitfMaskTable& m) {
  m.pad_value.clear();
  m.block_offsets.clear();
  m.pad_offsets.clear();
}

int nitf_read_mask_table(int index, NitfFile* nf, const NitfImageSubheader& s, NitfMaskTable& m) {
  nitf_mask_table_init(m);
  if (!nf || !nf->file || index < 0 || index >= nf->tables[0].count) return -1;
  if (!nitf_image_is_masked(s)) return 0;
  const std::int64_t data = nitf_segment_offset(1, index, nf) + nf->tables[0].subheader_length[std::size_t(index)];
  if (!seek(nf->file, data)) return -1;
  In in{nf->file, nf->file_size};
  m.imdatoff = in.be(4);
  m.bmrlnth = static_cast<std::uint16_t>(in.be(2));
  m.tmrlnth = static_cast<std::uint16_t>(in.be(2));
  m.tpxcdlnth = static_cast<std::uint16_t>(in.be(2));
  if (in.ok && m.tpxcdlnth != 0) in.bytes((m.tpxcdlnth + 7) / 8, m.pad_value);
  // Band-sequential images hold a set of offsets per band, the others one.
  const int sets = (s.imode == 'S' || s.imode == 's') ? s.nbands : 1;
  const std::int64_t blocks = std::int64_t{s.nbpr} * s.nbpc;
  auto read_sets = [&](std::vector<std::vector<std::uint32_t>>& out) {
    if (!in.ok || blocks < 0) {
      in.ok = false;
      return;
    }
    const std::int64_t at = ::ftello(nf->file);
    // A table larger than what the file holds is damaged.
    if (at < 0 || blocks * 4 * sets > nf->file_size - at) {
      in.ok = false;
      return;
    }
    out.assign(std::size_t(sets), std::vector<std::uint32_t>(std::size_t(blocks)));
    for (auto& set : out)
      for (std::uint32_t& v : set) v = in.be(4);
  };
  if (m.bmrlnth != 0) read_sets(m.block_offsets);
  if (m.tmrlnth != 0) read_sets(m.pad_offsets);
  if (!in.ok) {
    nitf_free_mask_table(s, m);
    return -1;
  }
  return 0;
}

int nitf_write_user_header(NitfFile* nf) {
  if (!nf || !nf->file || nf->udhdl < 0 || nf->udhdl == 1 || nf->udhdl == 2) return -1;
  Out out{nf->file};
  out.number(5, nf->udhdl);
  if (nf->udhdl != 0) {
    out.number(3, nf->udhofl);
    out.bytes(nf->user_header, nf->udhdl - 3);
  }
  return out.ok ? 0 : -1;
}

int nitf_write_extended_header(NitfFile* nf) {
  if (!nf || !nf->file || nf->xhdl < 0) return -1;
  Out out{nf->file};
  out.number(5, nf->xhdl);
  if (nf->xhdl > 0) out.bytes(nf->extended_header, nf->xhdl);
  return out.ok ? 0 : -1;
}

int nitf_write_file_header(NitfFile* nf) {
  if (!nf || !nf->file || !seek(nf->file, 0)) return -1;
  Out out{nf->file};
  out.text(9, nf->fhdr);
  out.number(2, nf->clevel);
  out.text(4, nf->stype);
  out.text(10, nf->ostaid);
  out.text(14, nf->fdt);
  out.text(80, nf->ftitle);
  out.character(nf->fsclas);
  out.text(40, nf->fscode);
  out.text(40, nf->fsctlh);
  out.text(40, nf->fsrel);
  out.text(20, nf->fscaut);
  out.text(20, nf->fsctln);
  out.text(6, nf->fsdwng);
  if (same_text(nf->fsdwng, "999998")) out.text(40, nf->fsdevt);
  out.number(5, nf->fscop);
  out.number(5, nf->fscpys);
  out.character(nf->encryp);
  out.text(27, nf->oname);
  out.text(18, nf->ophone);
  out.number(12, nf->fl);
  out.number(6, nf->hl);
  if (!out.ok) return -1;
  for (int k = 0; k < 6; ++k)
    if (write_table(out, nf->tables[k], k) != 0) return -1;
  if (nitf_write_user_header(nf) != 0 || nitf_write_extended_header(nf) != 0) return -1;
  return 0;
}

int nitf_write_image_subheader(int index, NitfFile* nf, const NitfImageSubheader& s) {
  if (!nf || !nf->file || index < 0 || index >= nf->tables[0].count) return -1;
  if (!seek(nf->file, nitf_segment_offset(1, index, nf))) return -1;
  Out out{nf->file};
  out.text(2, s.im);
  out.text(10, s.iid);
  out.text(14, s.idatim);
  out.text(17, s.tgtid);
  out.text(80, s.ititle);
  out.character(s.isclas);
  out.text(40, s.iscode);
  out.text(40, s.isctlh);
  out.text(40, s.isrel);
  out.text(20, s.iscaut);
  out.text(20, s.isctln);
  out.text(6, s.isdwng);
  if (same_text(s.isdwng, "999998")) out.text(40, s.isdevt);
  out.character(s.encryp);
  out.text(42, s.isorce);
  out.number(8, s.nrows);
  out.number(8, s.ncols);
  out.text(3, s.pvtype);
  out.text(8, s.irep);
  out.text(8, s.icat);
  out.number(2, s.abpp);
  out.character(s.pjust);
  out.character(s.icords);
  if (!icords_none(s.icords)) out.text(60, s.igeolo);
  if (s.nicom < 0 || s.nicom > 9) return -1;
  out.number(1, s.nicom);
  for (int i = 0; i < s.nicom; ++i) out.text(80, s.icom[i]);
  out.text(2, s.ic);
  // The same rule as the reader's, so that the file reads back.
  if (has_comrat(s.ic)) out.text(4, s.comrat);
  if (s.nbands < 0 || s.nbands > 9) return -1;
  out.number(1, s.nbands);
  for (int i = 0; i < s.nbands; ++i) {
    const NitfBand& b = s.bands[i];
    out.text(2, b.irepband);
    out.text(6, b.isubcat);
    out.character(b.ifc);
    out.text(3, b.imflt);
    if (b.nluts < 0 || b.nluts > 4) return -1;
    out.number(1, b.nluts);
    if (b.nluts > 0) {
      if (b.nelut < 1 || b.nelut > 65536) return -1;
      out.number(5, b.nelut);
      out.bytes(b.luts, std::int64_t{b.nluts} * b.nelut);
    }
  }
  out.number(1, s.isync);
  out.character(s.imode);
  out.number(4, s.nbpr);
  out.number(4, s.nbpc);
  out.number(4, s.nppbh);
  out.number(4, s.nppbv);
  out.number(2, s.nbpp);
  out.number(3, s.idlvl);
  out.number(3, s.ialvl);
  out.text(10, s.iloc);
  out.text(4, s.imag);
  if (s.udidl < 0 || s.udidl == 1 || s.udidl == 2 || s.ixshdl < 0 || s.ixshdl == 1 || s.ixshdl == 2) return -1;
  out.number(5, s.udidl);
  if (s.udidl > 0) {
    out.number(3, s.udofl);
    out.bytes(s.user_data, s.udidl - 3);
  }
  out.number(5, s.ixshdl);
  if (s.ixshdl != 0) {
    out.number(3, s.ixsofl);
    out.bytes(s.extended_data, s.ixshdl - 3);
  }
  return out.ok ? 0 : -1;
}

}  // namespace vok
