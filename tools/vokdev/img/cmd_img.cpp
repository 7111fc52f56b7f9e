// Image files:
//   vokdev img identify NAME...
//       CODE TYPENAME FOUND a line, or "-1 - -"
//   vokdev img tiff dump FILE
//       per directory "ifd N OFFSET ENTRIES NEXT", then "TAG TYPE COUNT
//       VALUE..." (rationals as N/D, texts quoted with C escapes)
//   vokdev img tiff copy IN OUT
//       every directory, tag and strip rewritten through the TIFF writer
//   vokdev img header sun|rlc|erdas|svf|lattice|hdr|clr|stx|trl|sta FILE
//       "name value" lines (hdr, clr, stx, trl and sta read beside image FILE)
//   vokdev img sidefile copy hdr|clr|stx FROM TO
//   vokdev img world read IMAGE
//   vokdev img world write IMAGE AX AY BX BY CX CY
//   vokdev img query NAME, vokdev img describe NAME (cmd_img_query.cpp)
//   vokdev img run [--capture FILE] [--plot] [--canvas W H OUT.png] SCRIPT
//       (img_run.hpp)
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "img_run.hpp"
#include "vokdev.hpp"
#include "voklib/imginf.hpp"
#include "voklib/tiff_tags.hpp"

// Inspects and rewrites image files from the command line, leaving the format work to the vok
// library. Control enters at img(), which picks a handler from the first word and the argument
// count, and hands several subcommands to functions defined elsewhere. Both TIFF commands first
// collect the directories through read_all() into a Reader; dump prints them as text, while copy
// feeds them to a second, writing handle. Header and side file commands read into a struct, then
// print it or write it out again. The handlers here return 0 on success, 1 when a file fails and 2
// for wrong usage.
int img_decode(const std::vector<std::string>& args);
// GRASS and ADRG subcommands (cmd_img_raster.cpp).
namespace vokdev_img {
int img_grass(const std::vector<std::string>& a);
int img_adrg(const std::vector<std::string>& a);
// Properties and the description report (cmd_img_query.cpp).
int img_query(const std::vector<std::string>& a);
int img_describe(const std::vector<std::string>& a);
// NITF files (cmd_img_nitf.cpp).
int img_nitf(const std::vector<std::string>& a);
// Raster products through the handler table (cmd_img_product.cpp).
int img_product(const std::vector<std::string>& a);
// Drawing on the screen and through the hardcopy rows (cmd_img_show.cpp).
int img_show(const std::vector<std::string>& a);
int img_plot(const std::vector<std::string>& a);
// Image record groups of capture files (cmd_img_journal.cpp).
int img_journal(const std::vector<std::string>& a);
int img_replay(const std::vector<std::string>& a);
}  // namespace vokdev_img

namespace {

// Returns the exit code as well as printing, so a caller can write "return usage()". The 2 keeps a
// wrong command line apart from a file that failed, which gives 1.
int usage() {
  std::fprintf(stderr,
               "usage: vokdev img identify NAME... | tiff dump FILE | tiff copy IN OUT |\n"
               "       header sun|rlc|erdas|svf|lattice|hdr|clr|stx|trl|sta FILE |\n"
               "       sidefile copy hdr|clr|stx FROM TO | world read IMAGE |\n"
               "       world write IMAGE AX AY BX BY CX CY | query NAME | describe NAME\n");
  return 2;
}

// unique_ptr does not call its deleter on a null pointer, so a failed fopen never reaches fclose.
struct FileClose {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileClose>;

// Names start at index 2 because img() puts "img" and "identify" in front of them. A name that is
// not recognised still gets its own line and the exit code stays 0, so output lines match the
// arguments one to one.
int identify(const std::vector<std::string>& a) {
  for (std::size_t i = 2; i < a.size(); ++i) {
    std::string found, name;
    int type = -1;
    if (vok::img_identify(a[i].c_str(), found, type) == 1 && vok::img_type_name(name, type) == 1)
      std::printf("%d %s %s\n", type, name.c_str(), found.c_str());
    else std::printf("-1 - -\n");
  }
  return 0;
}

// Takes a length rather than stopping at a NUL, so NULs inside or at the end of a TIFF text show
// up as \0 in the result.
std::string c_escaped(const unsigned char* p, std::size_t n) {
  std::string s = "\"";
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned char c = p[i];
    switch (c) {
      case '\0': s += "\\0"; break;
      case '\n': s += "\\n"; break;
      case '\t': s += "\\t"; break;
      case '\r': s += "\\r"; break;
      case '"': s += "\\\""; break;
      case '\\': s += "\\\\"; break;
      default:
        if (c < 32 || c >= 127) {
          char b[8];
          // Three octal digits are written every time, and C reads no more than three, so a digit
          // that follows stays separate. Byte 0x1B followed by '7' comes out as \0337.
          std::snprintf(b, sizeof b, "\\%03o", c);
          s += b;
        } else {
          s += static_cast<char>(c);
        }
    }
  }
  return s + "\"";
}

// Copies the value out because p is a plain byte buffer: a cast pointer could be misaligned for T
// and would break the aliasing rules. The index counts elements of T, not bytes, and the caller
// must make sure the element lies in the buffer.
template <typename T>
T at(const unsigned char* p, std::size_t i) {
  T v;
  std::memcpy(&v, p + i * sizeof(T), sizeof(T));
  return v;
}

// Expects p to hold n values already in machine order, as entry_values() leaves them. Each value
// brings its own leading space, so the result can follow the count directly and an empty entry
// adds nothing.
std::string values_text(int type, const unsigned char* p, std::uint32_t n) {
  // A text is one value of n characters, so it is quoted whole instead of being listed byte by
  // byte.
  if (type == vok::kTifAscii) return " " + c_escaped(p, n);
  std::string s;
  char b[64];
  for (std::uint32_t i = 0; i < n; ++i) {
    switch (type) {
      case vok::kTifByte:
      case vok::kTifUndefined: std::snprintf(b, sizeof b, " %u", unsigned(p[i])); break;
      case vok::kTifSbyte: std::snprintf(b, sizeof b, " %d", int(static_cast<signed char>(p[i]))); break;
      case vok::kTifShort: std::snprintf(b, sizeof b, " %u", unsigned(at<std::uint16_t>(p, i))); break;
      case vok::kTifSshort: std::snprintf(b, sizeof b, " %d", int(at<std::int16_t>(p, i))); break;
      case vok::kTifLong: std::snprintf(b, sizeof b, " %" PRIu32, at<std::uint32_t>(p, i)); break;
      case vok::kTifSlong: std::snprintf(b, sizeof b, " %" PRId32, at<std::int32_t>(p, i)); break;
      case vok::kTifRational:
        // A rational is two 32-bit numbers, so value i sits at elements 2i and 2i + 1. For i = 1
        // these are elements 2 and 3, bytes 8 to 15.
        std::snprintf(b, sizeof b, " %" PRIu32 "/%" PRIu32, at<std::uint32_t>(p, 2 * i),
                      at<std::uint32_t>(p, 2 * i + 1));
        break;
      case vok::kTifSrational:
        std::snprintf(b, sizeof b, " %" PRId32 "/%" PRId32, at<std::int32_t>(p, 2 * i), at<std::int32_t>(p, 2 * i + 1));
        break;
      // Nine significant digits are enough to get the same float back from the text; the double
      // below needs seventeen.
      case vok::kTifFloat: std::snprintf(b, sizeof b, " %.9g", double(at<float>(p, i))); break;
      case vok::kTifDouble: std::snprintf(b, sizeof b, " %.17g", at<double>(p, i)); break;
      default: b[0] = 0;
    }
    s += b;
  }
  return s;
}

// The values of an entry in machine order; false when they do not lie in
// the file.
bool entry_values(vok::TiffRecord* r, const vok::TiffDirectory* d, const vok::TiffEntry& e,
                  std::vector<unsigned char>& buf) {
  // Multiplied in 64 bits, since count alone can fill 32. A count of 4294967295 doubles gives
  // 34359738360 bytes, which would wrap in 32 bits and slip past the size test.
  const std::uint64_t bytes = std::uint64_t(e.count) * vok::tifTypeSize(e.type);
  // Tested before the buffer is sized, so a damaged count cannot ask for more memory than the file
  // has bytes.
  if (bytes > static_cast<std::uint64_t>(r->file_size)) return false;
  buf.assign(static_cast<std::size_t>(bytes), 0);
  // An empty entry counts as success with an empty buffer; the library is not asked for zero
  // values.
  if (e.count == 0) return true;
  return vok::tifGetTagValues(r, d, e.tag, 0, buf.data(), buf.size(), e.count, 2) == 1;
}

// Member order matters: members are destroyed in reverse, so rec goes before file and the TIFF
// handle never outlives the stream it was opened on. The directory pointers come from rec, and
// nothing here frees them.
struct Reader {
  File file;
  vok::TiffHandle rec;
  std::vector<vok::TiffDirectory*> dirs;
  std::string problem;
};

// Has three outcomes. False means nothing could be opened; true with an empty problem means the
// whole chain was read; true with a problem set means dirs holds just the directories before the
// unreadable one. Callers must check both.
bool read_all(const std::string& name, Reader& rd) {
  rd.file.reset(std::fopen(name.c_str(), "rb"));
  if (!rd.file) {
    rd.problem = "Cannot open " + name;
    return false;
  }
  rd.rec = vok::tifOpen(rd.file.get(), 0x4949, 42, 0);
  if (!rd.rec) {
    rd.problem = name + " is not a TIFF file";
    return false;
  }
  std::uint32_t next = rd.rec->first_ifd;
  // An offset of 0 ends the chain, so a file whose first offset is 0 gives no directories and no
  // error. tifReadIFD() is not given an offset: next only decides when to stop and what the
  // message says.
  while (next != 0) {
    std::uint16_t n = 0;
    vok::TiffDirectory* d = vok::tifReadIFD(rd.rec.get(), n);
    if (!d) {
      rd.problem = "Directory at offset " + std::to_string(next) + " of " + name + " cannot be read";
      return true;
    }
    rd.dirs.push_back(d);
    next = d->next;
  }
  return true;
}

// Prints the directories that could be read before it reports a broken chain, so a damaged file
// still shows its good part, though the exit code is 1.
int tiff_dump(const std::string& name) {
  Reader rd;
  if (!read_all(name, rd)) {
    std::fprintf(stderr, "%s\n", rd.problem.c_str());
    return 1;
  }
  std::vector<unsigned char> buf;
  for (std::size_t k = 0; k < rd.dirs.size(); ++k) {
    const vok::TiffDirectory* d = rd.dirs[k];
    std::printf("ifd %zu %" PRIu32 " %u %" PRIu32 "\n", k, d->offset, unsigned(d->count), d->next);
    for (const vok::TiffEntry& e : d->entries) {
      std::string v;
      // A type of unknown size has no computable length, so only its tag, type and count are
      // printed. This test must come before entry_values(), which would work out 0 bytes and
      // succeed.
      if (vok::tifTypeSize(e.type) == 0) v = "";
      else if (entry_values(rd.rec.get(), d, e, buf)) v = values_text(e.type, buf.data(), e.count);
      else v = " (values past the end of the file)";
      std::printf("%u %u %" PRIu32 "%s\n", unsigned(e.tag), unsigned(e.type), e.count, v.c_str());
    }
  }
  if (!rd.problem.empty()) {
    std::fprintf(stderr, "%s\n", rd.problem.c_str());
    return 1;
  }
  return 0;
}

// Offsets tags and the tag that gives their blocks' lengths.
const std::map<std::uint16_t, std::uint16_t> kBlockTags = {{273, 279}, {324, 325}, {288, 289}, {513, 514}};
// Tags that point at directories of their own, which a copy cannot follow.
bool directory_pointer(std::uint16_t tag) { return tag == 330 || tag == 34665 || tag == 34853 || tag == 40965; }

// Widens 16-bit lengths so that the copy loop handles one type. Anything other than kTifShort is
// read as 4-byte values, so the caller must have ruled out other types, and buf must hold n
// values.
std::vector<std::uint32_t> as_longs(int type, const std::vector<unsigned char>& buf, std::uint32_t n) {
  std::vector<std::uint32_t> out(n);
  for (std::uint32_t i = 0; i < n; ++i)
    out[i] = type == vok::kTifShort ? at<std::uint16_t>(buf.data(), i) : at<std::uint32_t>(buf.data(), i);
  return out;
}

// Works in two passes per directory: first the tags, with zeros standing in for block offsets,
// then the blocks themselves. Source offsets cannot be carried over, because the data lands
// elsewhere in the new file.
int tiff_copy(const std::string& in, const std::string& out) {
  Reader rd;
  if (!read_all(in, rd)) {
    std::fprintf(stderr, "%s\n", rd.problem.c_str());
    return 1;
  }
  // Unlike the dump, a copy refuses a partly read chain. This comes before OUT is opened, as "w+b"
  // would empty a file already there.
  if (!rd.problem.empty()) {
    std::fprintf(stderr, "%s\n", rd.problem.c_str());
    return 1;
  }
  std::FILE* of = std::fopen(out.c_str(), "w+b");
  if (!of) {
    std::fprintf(stderr, "Cannot create %s\n", out.c_str());
    return 1;
  }
  vok::TiffHandle w = vok::tifOpen(of, 0x4949, 42, 1);
  vok::TiffRecord* r = rd.rec.get();
  std::vector<unsigned char> buf, block;
  bool ok = true;
  for (const vok::TiffDirectory* d : rd.dirs) {
    vok::TiffDirectory* nd = vok::tifNewIFD(w.get(), d->count);
    if (!nd) {
      ok = false;
      break;
    }
    std::vector<std::pair<std::uint16_t, std::vector<std::uint32_t>>> blocks;
    for (const vok::TiffEntry& e : d->entries) {
      // Skipping such a tag does not fail the copy: a message goes to stderr and the exit code can
      // still be 0.
      if (vok::tifTypeSize(e.type) == 0 || directory_pointer(e.tag)) {
        std::fprintf(stderr, "Tag %u left out of the copy\n", unsigned(e.tag));
        continue;
      }
      if (!entry_values(r, d, e, buf)) {
        std::fprintf(stderr, "Values of tag %u lie past the end of %s\n", unsigned(e.tag), in.c_str());
        ok = false;
        break;
      }
      const auto bt = kBlockTags.find(e.tag);
      const vok::TiffEntry* lengths = nullptr;
      if (bt != kBlockTags.end())
        for (const vok::TiffEntry& c : d->entries)
          if (c.tag == bt->second) lengths = &c;
      // Block k takes its length from value k of the other tag, so both entries need the same
      // count and an integer type as_longs() can read.
      if (lengths && (e.type == vok::kTifShort || e.type == vok::kTifLong) &&
          (lengths->type == vok::kTifShort || lengths->type == vok::kTifLong) && lengths->count == e.count) {
        std::vector<unsigned char> lb;
        if (!entry_values(r, d, *lengths, lb)) {
          ok = false;
          break;
        }
        // One zero per block reserves the offsets array at its full size. It is written as 32-bit
        // values even where the source had 16-bit ones, because offsets in the new file may not
        // fit in 16 bits.
        const std::vector<std::uint32_t> zero(e.count, 0);
        if (vok::tifWriteTag(w.get(), nd, e.tag, vok::kTifLong, -1, zero.data(), e.count, 2) == 0) {
          ok = false;
          break;
        }
        // Kept for the second pass. Three strips might leave tag 273 with {8192, 8192, 100}, and
        // these become blocks 0, 1 and 2 below.
        blocks.emplace_back(e.tag, as_longs(lengths->type, lb, lengths->count));
        continue;
      }
      if (e.count == 0) {
        ok = vok::tifAddEntry(w.get(), nd, e.tag, e.type, 0, 0) == 1;
      } else {
        // The writer returns the number of values written, so anything but the full count is a
        // failure.
        ok = vok::tifWriteTag(w.get(), nd, e.tag, e.type, -1, buf.data(), e.count, 2) == long(e.count);
      }
      if (!ok) break;
    }
    for (const auto& [tag, lengths] : blocks) {
      // Also catches a failure from the tag loop above, whose break leaves only that loop.
      if (!ok) break;
      for (std::size_t k = 0; k < lengths.size() && ok; ++k) {
        // As in entry_values(), the length is checked against the file size before memory is taken
        // for it.
        if (lengths[k] > static_cast<std::uint64_t>(r->file_size)) {
          std::fprintf(stderr, "Block %zu of tag %u runs past the end of %s\n", k, unsigned(tag), in.c_str());
          ok = false;
          break;
        }
        block.assign(lengths[k], 0);
        // An empty block is not read at all; its 0 matches the expected length in the test that
        // follows.
        const long got = lengths[k] == 0 ? 0
                                         : vok::tifGetTagValues(r, d, tag, static_cast<std::int64_t>(k), block.data(),
                                                                block.size(), lengths[k], 5);
        if (got != long(lengths[k])) {
          std::fprintf(stderr, "Block %zu of tag %u runs past the end of %s\n", k, unsigned(tag), in.c_str());
          ok = false;
          break;
        }
        if (vok::tifWriteTag(w.get(), nd, tag, vok::kTifLong, static_cast<std::int64_t>(k), block.data(), lengths[k],
                             5) != long(lengths[k]))
          ok = lengths[k] == 0;
      }
    }
    if (!ok) break;
  }
  // Closed on failure too, and before the test, so that an error while finishing the file counts
  // and the handle is done with it before remove() deletes the partial output.
  const int closed = vok::tifClose(w, true);
  if (!ok || closed != 1) {
    std::fprintf(stderr, "Cannot copy %s to %s\n", in.c_str(), out.c_str());
    std::remove(out.c_str());
    return 1;
  }
  return 0;
}

// 0x4949 and 0x4D4D are "II" and "MM" in ASCII, the marks TIFF uses for little-endian and
// big-endian.
const char* order_text(int o) { return o == 0x4949 ? "I" : o == 0x4D4D ? "M" : "?"; }
const char* layout_text(int l) { return l == 8 ? "BIL" : l == 9 ? "BIP" : l == 11 ? "BSQ" : "-1"; }

// Returns 1 after printing, so a reader branch can report and leave in one statement.
int failed(const char* what, const std::string& name) {
  std::fprintf(stderr, "Cannot read the %s header of %s\n", what, name.c_str());
  return 1;
}

// Most kinds fail when their reader does. The trl and sta branches instead print whatever the
// reader returned and exit 0, so a script must look at their first line.
int header(const std::string& kind, const std::string& f) {
  const char* n = f.c_str();
  if (kind == "sun") {
    vok::SunHeader h{};
    if (vok::sun_header_read(n, h) != 1) return failed("Sun raster", f);
    std::printf("magic 0x%08X\nwidth %d\nheight %d\ndepth %d\nlength %d\ntype %d\nmaptype %d\nmaplength %d\n",
                static_cast<unsigned>(h.magic), h.width, h.height, h.depth, h.length, h.type, h.maptype, h.maplength);
  } else if (kind == "rlc") {
    vok::RlcHeader h{};
    if (vok::rlc_header_read(n, h) != 1) return failed("RLC", f);
    std::printf("rows %d\ncolumns %d\n", h.rows, h.columns);
  } else if (kind == "erdas") {
    vok::ErdasHeader h{};
    if (vok::erdas_header_read(n, h) != 1) return failed("ERDAS", f);
    std::printf(
        "magic %s\npack_type %d\nbands %d\ncolumns %.0f\nrows %.0f\nx_start %d\ny_start %d\nmap_type %d\n"
        "classes %d\narea_unit %d\narea_per_pixel %.9g\nul_x %.9g\nul_y %.9g\nx_cell %.9g\ny_cell %.9g\n",
        h.magic().c_str(), h.pack_type(), h.bands(), h.columns(), h.rows(), h.x_start(), h.y_start(), h.map_type(),
        h.classes(), h.area_unit(), double(h.area_per_pixel()), double(h.ul_x()), double(h.ul_y()), double(h.x_cell()),
        double(h.y_cell()));
  } else if (kind == "svf") {
    std::int16_t v[2];
    if (vok::svf_header_read(n, v) != 1) return failed("SVF", f);
    std::printf("rows %d\ncolumns %d\n", v[0], v[1]);
  } else if (kind == "lattice") {
    // The array has eight elements, but only the first six are printed.
    double v[8];
    if (vok::lattice_header_read(n, v) != 1) return failed("lattice", f);
    std::printf("columns %.0f\nrows %.0f\nx_origin %.15g\ny_origin %.15g\nx_spacing %.15g\ny_spacing %.15g\n", v[0],
                v[1], v[2], v[3], v[4], v[5]);
  } else if (kind == "hdr") {
    vok::StandardHeader h;
    if (vok::stdhdr_read(n, h) != 1) return failed(".hdr", f);
    std::printf(
        "byte_order %s\nrows %d\ncolumns %d\nbands %d\nbits %d\nlayout %s\nskip_bytes %d\ngeoreferenced %d\n"
        "ul_x %.15g\nul_y %.15g\nx_dim %.15g\ny_dim %.15g\nband_row_bytes %d\ntotal_row_bytes %d\n"
        "band_gap_bytes %d\n",
        order_text(h.byte_order), h.rows, h.columns, h.bands, h.bits, layout_text(h.layout), h.skip_bytes,
        h.georeferenced, h.ul_x, h.ul_y, h.x_dim, h.y_dim, h.band_row_bytes, h.total_row_bytes, h.band_gap_bytes);
  } else if (kind == "clr") {
    vok::ColourTable t;
    int lo = 0, hi = 0;
    if (vok::stdclr_read_name(n, t, lo, hi) < 0) return failed(".clr", f);
    // lo and hi are pixel values and the table is packed from index 0, so value v sits at v - lo.
    // With lo = 10, value 12 is entry 2. If hi is below lo, nothing is printed.
    for (int v = lo; v <= hi; ++v) {
      const auto i = static_cast<std::size_t>(v - lo);
      std::printf("%d %d %d %d\n", v, t.red[i], t.green[i], t.blue[i]);
    }
  } else if (kind == "stx") {
    vok::BandStatistics s;
    // Set before the read, so that a deviation or upper limit the reader does not fill in shows as
    // -1 and not as an indeterminate number.
    for (int b = 0; b < vok::kStxBands; ++b) s.deviation[b] = s.upper[b] = -1.0f;
    if (vok::stdstx_read(n, s) != 1) return failed(".stx", f);
    for (int b = 0; b < vok::kStxBands; ++b)
      std::printf("band %d %d %.9g %.9g %.9g %.9g %.9g %.9g\n", b, s.present[b], double(s.minimum[b]),
                  double(s.maximum[b]), double(s.mean[b]), double(s.deviation[b]), double(s.lower[b]),
                  double(s.upper[b]));
  } else if (kind == "trl") {
    std::printf("colours %d\n", vok::erdas_trailer_colours(n));
  } else if (kind == "sta") {
    double s[4] = {0, 0, 0, 0};
    const int found = vok::erdas_sta_read(n, s);
    std::printf("band1 %d\nminimum %.9g\nmaximum %.9g\nmean %.9g\ndeviation %.9g\n", found, s[0], s[1], s[2], s[3]);
  } else {
    return usage();
  }
  return 0;
}

// Parses and writes again rather than copying bytes, so TO holds what the struct carries and its
// text may differ from FROM. A failed write returns 1 without a message from here.
int sidefile_copy(const std::string& kind, const std::string& from, const std::string& to) {
  if (kind == "hdr") {
    vok::StandardHeader h;
    if (vok::stdhdr_read(from.c_str(), h) != 1) return failed(".hdr", from);
    return vok::stdhdr_write(to.c_str(), h) == 1 ? 0 : 1;
  }
  if (kind == "clr") {
    vok::ColourTable t;
    int lo = 0, hi = 0;
    if (vok::stdclr_read_name(from.c_str(), t, lo, hi) < 0) return failed(".clr", from);
    return vok::stdclr_write_name(to.c_str(), t, lo, hi) == 1 ? 0 : 1;
  }
  if (kind == "stx") {
    vok::BandStatistics s;
    // The same -1 presets as in header(), needed here so that fields left unread do not reach the
    // written file as stray values.
    for (int b = 0; b < vok::kStxBands; ++b) s.deviation[b] = s.upper[b] = -1.0f;
    if (vok::stdstx_read(from.c_str(), s) != 1) return failed(".stx", from);
    return vok::stdstx_write_name(to.c_str(), s) == 1 ? 0 : 1;
  }
  return usage();
}

// Here a[0] is the subcommand. Subcommands defined elsewhere get the whole vector and check their
// own arguments; the others must match an exact count, except identify, and anything unmatched
// falls through to usage().
int img(const std::vector<std::string>& a) {
  if (a.empty()) return usage();
  if (a[0] == "grass") return vokdev_img::img_grass(a);
  if (a[0] == "adrg") return vokdev_img::img_adrg(a);
  if (a[0] == "query") return vokdev_img::img_query(a);
  if (a[0] == "describe") return vokdev_img::img_describe(a);
  if (a[0] == "nitf") return vokdev_img::img_nitf(a);
  if (a[0] == "product") return vokdev_img::img_product(a);
  if (a[0] == "show") return vokdev_img::img_show(a);
  if (a[0] == "plot") return vokdev_img::img_plot(a);
  if (a[0] == "journal") return vokdev_img::img_journal(a);
  if (a[0] == "replay") return vokdev_img::img_replay(a);
  if (a[0] == "run") return vokdev::img_run::run(a);
  if (a[0] == "identify" && a.size() >= 2) {
    // identify() skips two leading words, while a has only one, so the list is rebuilt with both.
    std::vector<std::string> v = {"img", "identify"};
    v.insert(v.end(), a.begin() + 1, a.end());
    return identify(v);
  }
  if (a[0] == "decode") return img_decode(a);
  if (a[0] == "tiff" && a.size() == 3 && a[1] == "dump") return tiff_dump(a[2]);
  if (a[0] == "tiff" && a.size() == 4 && a[1] == "copy") return tiff_copy(a[2], a[3]);
  if (a[0] == "header" && a.size() == 3) return header(a[1], a[2]);
  if (a[0] == "sidefile" && a.size() == 5 && a[1] == "copy") return sidefile_copy(a[2], a[3], a[4]);
  if (a[0] == "world" && a.size() == 3 && a[1] == "read") {
    double t[6];
    std::string file;
    if (vok::world_read(a[2].c_str(), t, &file) != 1) {
      // A missing world file is an answer, not an error: "none" goes to stdout and the exit code
      // is 0.
      std::printf("none\n");
      return 0;
    }
    std::printf("%.15g %.15g %.15g %.15g %.15g %.15g %s\n", t[0], t[1], t[2], t[3], t[4], t[5], file.c_str());
    return 0;
  }
  if (a[0] == "world" && a.size() == 9 && a[1] == "write") {
    double t[6];
    // The six numbers are a[3] to a[8], which is why nine arguments are required. All are parsed
    // before world_write() runs, so a bad one leaves any existing world file untouched.
    for (int i = 0; i < 6; ++i) {
      char* end = nullptr;
      t[i] = std::strtod(a[static_cast<std::size_t>(3 + i)].c_str(), &end);
      // The first test rejects text with no number in it, including an empty argument; the second
      // rejects trailing characters, so "1.5m" is refused rather than read as 1.5.
      if (end == a[static_cast<std::size_t>(3 + i)].c_str() || *end) return usage();
    }
    if (vok::world_write(a[2].c_str(), t) != 1) {
      std::fprintf(stderr, "Cannot write the world file of %s\n", a[2].c_str());
      return 1;
    }
    return 0;
  }
  return usage();
}

}  // namespace

// This synopsis is separate from the text in usage(), so a change to a subcommand's arguments may
// need both edited.
VOKDEV_COMMAND("img", img,
               "identify NAME... | decode FILE | tiff dump|copy | header KIND FILE | sidefile copy | world read|write "
               "| run SCRIPT | grass ... | adrg NAME | query NAME | describe NAME | nitf [copy] FILE... | product FILE "
               "[--band N | "
               "--rgb R G B] OUT | show|plot FILE [options] OUT");
