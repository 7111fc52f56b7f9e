// "vokdev img run SCRIPT" (img_run.hpp): the script's streams and kept
// records, and the routines of identification, image properties, header
// readers and side files, the TIFF tag library, world files, the transform
// table, the describe entries and the georeference entries.
#include <cstdlib>
#include <cstring>
#include <map>
#include <span>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "img_run.hpp"
#include "vmbase/ftext.hpp"
#include "voklib/image_access.hpp"
#include "voklib/image_describe.hpp"
#include "voklib/imginf.hpp"
#include "voklib/raster_products.hpp"
#include "voklib/tiff_tags.hpp"
#include "vmbase/cliaids.hpp"
#include "imgdisp/display.hpp"
#include "mapcomp/device_colours.hpp"
#include "vplib/images.hpp"
#include "vplib/kernel.hpp"

namespace vokdev::img_run {

using gkscript::Call;
using gkscript::Table;

namespace {

// A side-file finder on IMAGE: its status and the name found.
gkscript::Routine side_find(int (*find)(const char*, std::string&)) {
  // The finder is captured by value because the routine outlives this call. The status is put out
  // before the name, and the name stays empty if the finder sets none.
  return [find](Call& c) {
    std::string name;
    c.out(find(c.text().c_str(), name));
    c.out_text(name);
  };
}

// Lets a unique_ptr own a stdio stream. unique_ptr does not call its deleter on null, so fclose is
// not reached for an entry that was released or never filled.
struct FileClose {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
// Owns the streams opened for a script. stream() keys them by name and mode, tifOpen by name and
// record count. Erasing an entry closes its file, which run() does for the whole map at the end.
std::map<std::string, std::unique_ptr<std::FILE, FileClose>>& streams() {
  static std::map<std::string, std::unique_ptr<std::FILE, FileClose>> open;
  return open;
}

// TIFF records and their directories by number (from 1).
std::vector<vok::TiffHandle>& tiff_records() {
  // Slots are not removed when a record is closed, so the numbers a script already holds keep
  // their meaning. run() empties the list.
  static std::vector<vok::TiffHandle> records;
  return records;
}
std::vector<vok::TiffDirectory*>& tiff_directories() {
  // These pointers are not owned here. The list is emptied whenever a record is closed or freed,
  // after which numbering starts again at 1 and numbers handed out earlier, for whichever record,
  // no longer apply.
  static std::vector<vok::TiffDirectory*> dirs;
  return dirs;
}
// Takes the record number from the script and returns the slot itself, so that closing can act on
// the stored handle. The reference must not be held across a tifOpen, whose push_back may move the
// vector's elements.
vok::TiffHandle& tiff_handle(Call& c) {
  const int n = c.integer();
  auto& r = tiff_records();
  if (n < 1 || static_cast<std::size_t>(n) > r.size()) throw std::runtime_error("no TIFF record " + std::to_string(n));
  return r[static_cast<std::size_t>(n - 1)];
}
// A directory number; 0 stands for no directory.
vok::TiffDirectory* tiff_directory(Call& c) {
  const int n = c.integer();
  // 0 mirrors what keep_directory() reports for a null directory, so a failed read can be passed
  // on to a routine as "no directory".
  auto& d = tiff_directories();
  if (n == 0) return nullptr;
  if (n < 0 || static_cast<std::size_t>(n) > d.size())
    throw std::runtime_error("no TIFF directory " + std::to_string(n));
  return d[static_cast<std::size_t>(n - 1)];
}
// Gives the pointer the next number, counted from 1, or 0 for null. Keeping the same directory
// twice yields two numbers for it.
int keep_directory(vok::TiffDirectory* dir) {
  if (dir == nullptr) return 0;
  tiff_directories().push_back(dir);
  return static_cast<int>(tiff_directories().size());
}

// The conversion wraps modulo 65536: 65537 becomes 1 and -1 becomes 65535.
std::uint16_t u16(Call& c) { return static_cast<std::uint16_t>(c.integer()); }

// A kept record that is still open.
vok::TiffRecord* open_tiff_record(Call& c) {
  vok::TiffHandle& r = tiff_handle(c);
  // A slot outlives its record, so a valid number may refer to an empty handle. Throwing here
  // keeps the routines that dereference the record from getting null.
  if (!r) throw std::runtime_error("the TIFF record is closed");
  return r.get();
}
// The TIFF description the reader's steps work on.
vp::TiffDescription& kept_description() {
  // One object serves the tiff_ routines that read, check, raise, default and free a description,
  // so what a step prints depends on the steps the script ran before it.
  static vp::TiffDescription d;
  return d;
}
void out_description(Call& c) {
  const vp::TiffDescription& d = kept_description();
  // Puts out two arrays: eight fixed fields, then the byte counts. A description without byte
  // counts gives an empty second array, so the script still finds two.
  c.out_array(std::vector<double>{double(d.width), double(d.length), double(d.bits_per_sample), double(d.compression),
                                  double(d.photometric), double(d.samples_per_pixel), double(d.rows_per_strip),
                                  double(d.strip_count)});
  std::vector<double> counts;
  for (std::uint32_t i = 0; d.strip_byte_counts && i < d.byte_count_count; ++i)
    counts.push_back(d.strip_byte_counts[i]);
  c.out_array(counts);
}

// A zeroed array from one of the TIFF reader's allocators, N elements (at
// most 4096 for a script): 1 and its values, or 0.
template <typename T>
void out_zeroed(Call& c, std::unique_ptr<T[]> (*alloc)(std::size_t), double n) {
  // The test is written as a negated range so that a NaN, which fails both comparisons, is refused
  // as well. A fraction is cut off afterwards: 2.9 asks for 2 elements.
  if (!(n >= 0 && n <= 4096)) throw std::runtime_error("an array of 0 to 4096 elements");
  const auto count = static_cast<std::size_t>(n);
  const std::unique_ptr<T[]> a = alloc(count);
  // The flag tells an empty array that was allocated (1 and no values) from an allocation that
  // failed (0 and no values).
  c.out(a ? 1 : 0);
  c.out_array(a ? std::vector<double>(a.get(), a.get() + count) : std::vector<double>{});
}

template <std::size_t N>
void doubles_in(Call& c, double (&out)[N]) {
  // N is deduced from the caller's array, so the number of values asked of the script follows the
  // declaration: double t[6] asks for six.
  const std::vector<double> v = c.numbers(N);
  for (std::size_t i = 0; i < N; ++i) out[i] = v[i];
}
template <class T, std::size_t N>
void out_all(Call& c, const T (&v)[N]) {
  // The reference to an array keeps its length N, and the elements become doubles. That lets the
  // same helper put out int, 16-bit, float and double arrays.
  c.out_array(std::vector<double>(std::begin(v), std::end(v)));
}

// NAME BASE: RESULT "FOUND"
using ByName = int (*)(const char*, std::string&);
gkscript::Routine by_name(ByName f) {
  // Same output order as the side-file finders: the result, then the name found, empty when the
  // function sets none.
  return [f](Call& c) {
    std::string found;
    c.out(f(c.text().c_str(), found));
    c.out_text(found);
  };
}
// NAME FILE: RESULT, on the file's stream.
gkscript::Routine by_file(int (*f)(std::FILE*)) {
  // The stream comes from the kept set and is not rewound here. A second call on the same file
  // therefore starts wherever the previous reader left the position.
  return [f](Call& c) { c.out(f(stream(c, "rb"))); };
}
// Values of TYPE as the machine's bytes, from the script's numbers
// (RATIONAL: two numbers a value).
std::vector<unsigned char> typed_bytes(int type, const std::vector<double>& v) {
  // Builds the buffer tifWriteTag is given. The bytes of each number are appended in the machine's
  // own order, without padding between values.
  std::vector<unsigned char> out;
  auto put = [&out](const auto x) {
    const auto* p = reinterpret_cast<const unsigned char*>(&x);
    out.insert(out.end(), p, p + sizeof x);
  };
  for (double d : v) {
    // Whole numbers pass through long long because converting a negative double straight to an
    // unsigned type is undefined. By this way -2 as SSHORT becomes 65534, the same 16 bits. A
    // rational 1/3 is given as two numbers, 1 and 3, and yields two 4-byte words.
    switch (type) {
      case vok::kTifShort:
      case vok::kTifSshort: put(static_cast<std::uint16_t>(static_cast<long long>(d))); break;
      case vok::kTifLong:
      case vok::kTifSlong:
      case vok::kTifRational:
      case vok::kTifSrational: put(static_cast<std::uint32_t>(static_cast<long long>(d))); break;
      case vok::kTifFloat: put(static_cast<float>(d)); break;
      case vok::kTifDouble: put(d); break;
      default: out.push_back(static_cast<unsigned char>(static_cast<long long>(d)));
    }
  }
  return out;
}

// NAME TYPE "FOUND": RESULT and the query's outputs.
template <class T, std::size_t N>
gkscript::Routine typed_array(int (*f)(int, const char*, T (&)[N])) {
  return [f](Call& c) {
    // The type is read into a variable first. C++ leaves the evaluation order of function
    // arguments open, so two script reads inside one call could swap the type and the name.
    const int type = c.integer();
    // Zeroed so that a query that fails without writing its outputs still prints defined values
    // after its result.
    T v[N] = {};
    c.out(f(type, c.text().c_str(), v));
    out_all(c, v);
  };
}
template <class T>
gkscript::Routine typed_one(int (*f)(int, const char*, T&)) {
  return [f](Call& c) {
    const int type = c.integer();
    // Value initialisation gives 0 for the arithmetic types, so the output is defined even if the
    // query leaves it untouched.
    T v{};
    c.out(f(type, c.text().c_str(), v));
    c.out(v);
  };
}
template <class T>
gkscript::Routine typed_two(int (*f)(int, const char*, T&, T&)) {
  // The two-output form, used for instance for rows and columns. Both are put out whatever the
  // result is, so the script sees a fixed number of outputs.
  return [f](Call& c) {
    const int type = c.integer();
    T a{}, b{};
    c.out(f(type, c.text().c_str(), a, b));
    c.out(a);
    c.out(b);
  };
}

// NAME FILE: RESULT and the seven tables of up to eleven bands.
gkscript::Routine stx_reader(int (*f)(const char*, vok::BandStatistics&)) {
  return [f](Call& c) {
    vok::BandStatistics s;
    c.out(f(c.text().c_str(), s));
    // The band flags come first, then minimum, maximum, mean, deviation, lower and upper.
    // stx_writer() reads its arrays in the same order, so what is read here can be given back
    // there.
    out_all(c, s.present);
    for (const float* m : {s.minimum, s.maximum, s.mean, s.deviation, s.lower, s.upper})
      c.out_array(std::vector<double>(m, m + vok::kStxBands));
  };
}
// NAME FILE [present] [min] [max] [mean] [sd] [lower] [upper]: RESULT
gkscript::Routine stx_writer(int (*f)(const char*, const vok::BandStatistics&)) {
  return [f](Call& c) {
    // The name is taken before the arrays because the script's arguments are consumed in the order
    // they are written.
    const std::string file = c.text();
    vok::BandStatistics s;
    const std::vector<double> present = c.array();
    for (std::size_t b = 0; b < present.size() && b < vok::kStxBands; ++b) s.present[b] = int(present[b]);
    for (float* m : {s.minimum, s.maximum, s.mean, s.deviation, s.lower, s.upper}) {
      // The whole array is taken from the script even when it is too long. Entries past kStxBands
      // are dropped, and the next table still starts at its own argument.
      const std::vector<double> v = c.array();
      for (std::size_t b = 0; b < v.size() && b < vok::kStxBands; ++b) m[b] = float(v[b]);
    }
    c.out(f(file.c_str(), s));
  };
}
// NAME FILE [R...] [G...] [B...] SMALLEST LARGEST (the three arrays of
// LARGEST - SMALLEST + 1 entries each): RESULT
gkscript::Routine clr_writer(int (*f)(const char*, const vok::ColourTable&, int, int)) {
  return [f](Call& c) {
    const std::string file = c.text();
    vok::ColourTable t;
    // Going through int keeps the low eight bits of a value: 255 stays 255 and 256 becomes 0.
    for (auto* m : {&t.red, &t.green, &t.blue})
      for (double v : c.array()) m->push_back(static_cast<unsigned char>(static_cast<int>(v)));
    const int lo = c.integer(), hi = c.integer();
    // hi < lo is tested first, so the cast to an unsigned size does not see a negative count. For
    // 10 and 12 each colour array needs at least 3 entries; longer ones pass.
    if (hi < lo || static_cast<std::size_t>(hi - lo + 1) > std::min({t.red.size(), t.green.size(), t.blue.size()}))
      throw std::runtime_error("the colour arrays are shorter than LARGEST - SMALLEST + 1");
    c.out(f(file.c_str(), t, lo, hi));
  };
}
// NAME [the 128 header bytes] (a short array is refused): RESULT [bytes]
gkscript::Routine erdas_converter(int (*f)(vok::ErdasHeader&)) {
  return [f](Call& c) {
    vok::ErdasHeader h{};
    const std::vector<double> v = c.array();
    // The exact length matters twice: the loop below writes as many bytes as were given, and the
    // converter works on the whole header in place.
    if (v.size() != sizeof h.bytes) throw std::runtime_error("an array of 128 header bytes was expected");
    for (std::size_t i = 0; i < v.size(); ++i) h.bytes[i] = static_cast<unsigned char>(static_cast<int>(v[i]));
    // The result goes out before the bytes, which are those left in h after the conversion.
    c.out(f(h));
    c.out_array(std::vector<double>(std::begin(h.bytes), std::end(h.bytes)));
  };
}

void out_description(Call& c, const vok::ImageDescription& d) {
  // The overload for image descriptions, chosen over the TIFF one by its second argument. The
  // order is a contract with the scripts: class, type name, the flags, depth and bands, then the
  // size, statistics, extent and cell arrays.
  c.out(d.image_class);
  c.out_text(d.type_name);
  c.out(d.compressed);
  c.out(d.colormap);
  c.out(d.rotated);
  c.out(d.depth);
  c.out(d.bands);
  out_all(c, d.size);
  out_all(c, d.stats);
  out_all(c, d.box);
  out_all(c, d.cell);
}

// The first of the three functions table() runs to fill the routine table. Each entry pairs the
// name a script uses with a callable that takes its arguments from the Call in script order and
// puts its results back into it.
void routines_from_img_identify(Table& into) {
  // clang-format off
  into.insert({
      // Identification.
      {"img_identify", [](Call& c) {
         std::string found;
         int type = -1;
         c.out(vok::img_identify(c.text().c_str(), found, type));
         c.out_text(found);
         c.out(type);
       }},
      {"IMAGE_IDENTIFY_F", [](Call& c) {
         const std::string name = c.text();
         const int length = c.integer();
         // The length may go past the name by up to 256, which lets a script try a declared length
         // longer than the text while the padding below stays small.
         if (length < 0 || length > static_cast<int>(name.size()) + 256) throw std::runtime_error("bad length");
         std::string padded = name;
         // Blanks fill the string up to the declared length, so reading that many characters stays
         // inside it. "a.tif" with length 8 gets three blanks; with length 3 the string keeps its
         // 5 characters and 3 is still passed.
         padded.resize(std::max<std::size_t>(name.size(), static_cast<std::size_t>(length)), ' ');
         char found[256];
         int type = -1, st = 0;
         vok::IMAGE_IDENTIFY_F(vm::CFStr(padded), length, vm::FStr(found), type, st);
         // The name comes back in a fixed field, and trimmed() takes off the padding before the
         // script sees it.
         c.out_text(std::string(vm::FStr(found).trimmed()));
         c.out(type);
         c.out(st);
       }},
      {"img_type_name", [](Call& c) {
         std::string text;
         c.out(vok::img_type_name(text, c.integer()));
         c.out_text(text);
       }},
      {"img_type_extension", [](Call& c) {
         const int type = c.integer();
         // The name is both input and output: the function gets the script's text and the same
         // string is put out afterwards.
         std::string name = c.text();
         c.out(vok::img_type_extension(type, name));
         c.out_text(name);
       }},
      {"img_type_code", [](Call& c) {
         int type = -1;
         c.out(vok::img_type_code(c.text().c_str(), type));
         c.out(type);
       }},
      {"img_known_extension", [](Call& c) { c.out(vok::img_known_extension(c.text().c_str())); }},
      {"img_extension_position", [](Call& c) { c.out(vok::img_extension_position(c.text().c_str())); }},
      {"sun_raster_magic", by_file(vok::sun_raster_magic)},
      {"erdas_magic", by_file(vok::erdas_magic)},
      {"tiff_magic", by_file(vok::tiff_magic)},
      {"bmp_magic", by_file(vok::bmp_magic)},
      {"jfif_magic", by_file(vok::jfif_magic)},
      {"rlc_by_name", by_name(vok::rlc_by_name)},
      {"erdas_by_name", by_name(vok::erdas_by_name)},
      {"grass_by_name", by_name(vok::grass_by_name)},
      {"svf_by_name", by_name(vok::svf_by_name)},
      {"lattice_by_name", by_name(vok::lattice_by_name)},
      {"tiff_by_name", by_name(vok::tiff_by_name)},
      {"bmp_by_name", by_name(vok::bmp_by_name)},
      {"jfif_by_name", by_name(vok::jfif_by_name)},
      {"bil_by_name", by_name(vok::bil_by_name)},
      {"bip_by_name", by_name(vok::bip_by_name)},
      {"bsq_by_name", by_name(vok::bsq_by_name)},
      {"adrg_by_name", by_name(vok::adrg_by_name)},
      {"adrg_legend_name", [](Call& c) { c.out(vok::adrg_legend_name(c.text().c_str())); }},
      {"grass_name_split", [](Call& c) {
         std::string location, mapset, map;
         c.out(vok::grass_name_split(c.text().c_str(), location, mapset, map));
         c.out_text(location);
         c.out_text(mapset);
         c.out_text(map);
       }},
      {"rpf_identify_any", by_name(vok::rpf_identify_any)},

      // Properties by type: NAME TYPE FOUND.
      {"img_transform", typed_array(vok::img_transform)},
      {"img_size", typed_two(vok::img_size)},
      {"img_bands", typed_one(vok::img_bands)},
      {"img_depth", typed_one(vok::img_depth)},
      {"img_statistics", typed_array(vok::img_statistics)},
      {"img_compression", [](Call& c) {
         const int type = c.integer();
         std::string text;
         c.out(vok::img_compression(type, c.text().c_str(), text));
         c.out_text(text);
       }},
      {"img_has_colormap", [](Call& c) {
         const int type = c.integer();
         c.out(vok::img_has_colormap(type, c.text().c_str()));
       }},
      {"img_default_transform", [](Call& c) {
         // Declarators in one declaration are evaluated from left to right, so rows is taken
         // before columns. The same two reads as function arguments would have no fixed order.
         const int rows = c.integer(), cols = c.integer();
         double t[6] = {};
         c.out(vok::img_default_transform(rows, cols, t));
         out_all(c, t);
       }},
      {"tiff_is_lzw", [](Call& c) { c.out(vok::tiff_is_lzw(c.text().c_str())); }},
      {"img_extent_of_transform", [](Call& c) {
         const int rows = c.integer(), cols = c.integer();
         double t[6], box[4] = {};
         // The six coefficients must be read before the call, which turns them into the four
         // numbers of the box.
         doubles_in(c, t);
         c.out(vok::img_extent_of_transform(rows, cols, t, box));
         out_all(c, box);
       }},
      {"IMAGE_TRANSFORM_F", [](Call& c) {
         const int type = c.integer();
         const std::string name = c.text();
         const int length = c.integer();
         double t[6] = {};
         int st = 0;
         // The length is capped at the size of the name, so the routine is not told to read past
         // its end: 9 for a name of 5 characters becomes 5. IMAGE_SIZE_F and IMAGE_BANDS_F below
         // do the same.
         vok::IMAGE_TRANSFORM_F(type, vm::CFStr(name), std::min<int>(length, static_cast<int>(name.size())), t, st);
         out_all(c, t);
         c.out(st);
       }},
      {"IMAGE_SIZE_F", [](Call& c) {
         const int type = c.integer();
         const std::string name = c.text();
         const int length = c.integer();
         int rows = 0, cols = 0, st = 0;
         vok::IMAGE_SIZE_F(type, vm::CFStr(name), std::min<int>(length, static_cast<int>(name.size())), rows, cols, st);
         c.out(rows);
         c.out(cols);
         c.out(st);
       }},
      {"IMAGE_BANDS_F", [](Call& c) {
         const int type = c.integer();
         const std::string name = c.text();
         const int length = c.integer();
         int bands = 0, st = 0;
         vok::IMAGE_BANDS_F(type, vm::CFStr(name), std::min<int>(length, static_cast<int>(name.size())), bands, st);
         c.out(bands);
         c.out(st);
       }},

      // Headers and side files.
      {"sun_header_read", [](Call& c) {
         // The braces zero the fields, so a read that fails before filling them prints zeros
         // rather than leftovers. The RLC and ERDAS headers below are prepared in the same way.
         vok::SunHeader h{};
         c.out(vok::sun_header_read(c.text().c_str(), h));
         c.out_array(std::vector<double>{double(h.magic), double(h.width), double(h.height), double(h.depth),
                                         double(h.length), double(h.type), double(h.maptype), double(h.maplength)});
       }},
      {"rlc_header_read", [](Call& c) {
         vok::RlcHeader h{};
         c.out(vok::rlc_header_read(c.text().c_str(), h));
         c.out_array(std::vector<double>{double(h.rows), double(h.columns)});
       }},
      {"erdas_header_read", [](Call& c) {
         vok::ErdasHeader h{};
         c.out(vok::erdas_header_read(c.text().c_str(), h));
         c.out_array(std::vector<double>(std::begin(h.bytes), std::end(h.bytes)));
       }},
      {"erdas_header_to_machine", erdas_converter(vok::erdas_header_to_machine)},
      {"erdas_header_to_file", erdas_converter(vok::erdas_header_to_file)},
      {"svf_header_read", [](Call& c) {
         std::int16_t v[2] = {};
         c.out(vok::svf_header_read(c.text().c_str(), v));
         out_all(c, v);
       }},
      {"lattice_header_read", [](Call& c) {
         double v[8] = {};
         c.out(vok::lattice_header_read(c.text().c_str(), v));
         out_all(c, v);
       }},
      // stdhdr_read IMAGE: RESULT [rows columns bands bits layout skip
      // georeferenced ul_x ul_y x_dim y_dim]
      // stdhdr_find IMAGE (and the colour and statistics files): STATUS "NAME"
      {"stdhdr_find", side_find(vok::stdhdr_find)},
      {"stdclr_find", side_find(vok::stdclr_find)},
      {"stdstx_find", side_find(vok::stdstx_find)},
      // stdhdr_name IMAGE (and the others): "NAME" to write
      {"stdhdr_name", [](Call& c) { c.out_text(vok::stdhdr_name(c.text().c_str())); }},
      {"stdclr_name", [](Call& c) { c.out_text(vok::stdclr_name(c.text().c_str())); }},
      {"stdstx_name", [](Call& c) { c.out_text(vok::stdstx_name(c.text().c_str())); }},
      {"stdhdr_read", [](Call& c) {
         vok::StandardHeader h;
         c.out(vok::stdhdr_read(c.text().c_str(), h));
         c.out_array(std::vector<double>{double(h.rows), double(h.columns), double(h.bands), double(h.bits),
                                         double(h.layout), double(h.skip_bytes), double(h.georeferenced), h.ul_x,
                                         h.ul_y, h.x_dim, h.y_dim});
       }},
      // stdhdr_write IMAGE [rows columns bands bits layout skip georeferenced
      // ul_x ul_y x_dim y_dim]
      {"stdhdr_defaults", [](Call& c) {
         vok::StandardHeader h;
         // Both are 7 beforehand, so the printed rows and columns show whether stdhdr_defaults
         // leaves these two fields alone or sets them.
         h.rows = h.columns = 7;
         vok::stdhdr_defaults(h);
         c.out_array(std::vector<double>{double(h.rows), double(h.columns), double(h.bands), double(h.bits),
                                         double(h.layout), double(h.skip_bytes), double(h.georeferenced), h.ul_x,
                                         h.ul_y, h.x_dim, h.y_dim});
       }},
      {"stdhdr_write", [](Call& c) {
         const std::string image = c.text();
         const std::vector<double> v = c.numbers(11);
         vok::StandardHeader h;
         // Defaults come first and the script's eleven values go over them, so a header field
         // outside those eleven keeps its default instead of being left open.
         vok::stdhdr_defaults(h);
         // The positions match the array put out by stdhdr_read, so a header that was read can be
         // written back. The first seven values are cut to whole numbers, the last four stay
         // doubles.
         h.rows = int(v[0]), h.columns = int(v[1]), h.bands = int(v[2]), h.bits = int(v[3]), h.layout = int(v[4]);
         h.skip_bytes = int(v[5]), h.georeferenced = int(v[6]), h.ul_x = v[7], h.ul_y = v[8], h.x_dim = v[9];
         h.y_dim = v[10];
         c.out(vok::stdhdr_write(image.c_str(), h));
       }},
      {"stdclr_read_name", [](Call& c) {
         vok::ColourTable t;
         int lo = 0, hi = 0;
         c.out(vok::stdclr_read_name(c.text().c_str(), t, lo, hi));
         c.out(lo);
         c.out(hi);
         c.out_array(t.red);
         c.out_array(t.green);
         c.out_array(t.blue);
       }},
      {"stdclr_read", [](Call& c) {
         const std::string file = c.text();
         const int offset = c.integer();
         // The offset is the script's, so it is held to 0..65536 before the reader adds it to
         // anything.
         if (offset < 0 || offset > 65536) throw std::runtime_error("bad index offset");
         vok::ColourTable t;
         int lo = 0, hi = 0;
         c.out(vok::stdclr_read(file.c_str(), t, lo, hi, offset));
         c.out(lo);
         c.out(hi);
         c.out_array(t.red);
         c.out_array(t.green);
         c.out_array(t.blue);
       }},
      {"stdclr_write_name", clr_writer(vok::stdclr_write_name)},
      {"stdclr_write", clr_writer(vok::stdclr_write)},
      {"stdstx_read", stx_reader(vok::stdstx_read)},
      {"stdstx_read_file", stx_reader(vok::stdstx_read_file)},
      {"stdstx_write_name", stx_writer(vok::stdstx_write_name)},
      {"stdstx_write", stx_writer(vok::stdstx_write)},
      {"erdas_trailer_colours", [](Call& c) { c.out(vok::erdas_trailer_colours(c.text().c_str())); }},
      {"erdas_sta_read", [](Call& c) {
         double s[4] = {};
         c.out(vok::erdas_sta_read(c.text().c_str(), s));
         out_all(c, s);
       }},
  });
  // clang-format on
}

// The second filler: the ERDAS statistics record, the TIFF routines, world files, the transform
// table and the describe entries. The TIFF ones share state through tiff_records(),
// tiff_directories() and kept_description(), so their order in a script matters.
void routines_from_erdas_sta_to_machine(Table& into) {
  // clang-format off
  into.insert({
      // The record's bytes as an array of up to 1152 (the rest zero).
      {"erdas_sta_to_machine", [](Call& c) {
         unsigned char r[1152] = {};
         const std::vector<double> v = c.array();
         // The check must precede the loop, which writes one record byte for each number given. A
         // shorter array is fine, since r starts zeroed.
         if (v.size() > sizeof r) throw std::runtime_error("an array of at most 1152 record bytes was expected");
         for (std::size_t i = 0; i < v.size(); ++i) r[i] = static_cast<unsigned char>(static_cast<int>(v[i]));
         c.out(vok::erdas_sta_to_machine(r));
       }},

      // TIFF tag library. tifOpen FILE ORDER VERSION MODE: the record's
      // number (0 for none); the file opens for reading (mode 0) or writing.
      // tifTypeSize TYPE: the bytes of one value of that field type
      {"tifTypeSize", [](Call& c) { c.out(vok::tifTypeSize(c.integer())); }},
      {"tifOpen", [](Call& c) {
         std::FILE* f = nullptr;
         const std::string name = c.text();
         const int order = c.integer(), version = c.integer(), mode = c.integer();
         // A stream of its own, freshly opened: the header is read from
         // where the stream stands.
         f = std::fopen(name.c_str(), mode == 0 ? "rb" : "w+b");
         if (f == nullptr) throw std::runtime_error("cannot open " + name);
         // The stream gets its owner before tifOpen can fail, so it is closed in either case. The
         // record count keeps two successful opens of one file apart. After a failed open the
         // count is unchanged, so a retry on the same name replaces the entry and closes the
         // earlier stream.
         streams()[name + "\n" + std::to_string(tiff_records().size())].reset(f);
         vok::TiffHandle h = vok::tifOpen(f, static_cast<std::uint16_t>(order), static_cast<std::uint16_t>(version), mode);
         if (!h) {
           c.out(0);
           return;
         }
         tiff_records().push_back(std::move(h));
         // The new size is the record's number: the first record pushed is 1, stored at index 0.
         c.out(static_cast<double>(tiff_records().size()));
       }},
      {"tifNewIFD", [](Call& c) {
         vok::TiffHandle& r = tiff_handle(c);
         c.out(keep_directory(vok::tifNewIFD(r.get(), u16(c))));
       }},
      {"tifReadIFD", [](Call& c) {
         vok::TiffHandle& r = tiff_handle(c);
         std::uint16_t count = 0;
         // The directory's number is put out before the count, and a read that finds no directory
         // gives 0 there.
         c.out(keep_directory(vok::tifReadIFD(r.get(), count)));
         c.out(count);
       }},
      {"tifReadTag", [](Call& c) {
         vok::TiffHandle& r = tiff_handle(c);
         const vok::TiffDirectory* d = tiff_directory(c);
         std::uint32_t count = 0, value = 0;
         c.out(vok::tifReadTag(r.get(), d, u16(c), count, value));
         c.out(count);
         c.out(value);
       }},
      {"tifGetEntry", [](Call& c) {
         vok::TiffHandle& r = tiff_handle(c);
         const vok::TiffDirectory* d = tiff_directory(c);
         std::uint16_t tag = 0, type = 0;
         std::uint32_t count = 0, value = 0;
         c.out(vok::tifGetEntry(r.get(), d, c.integer(), tag, type, count, value));
         c.out(tag);
         c.out(type);
         c.out(count);
         c.out(value);
       }},
      // tifGetTagValues REC DIR TAG ELEMENT COUNT MODE: RESULT [bytes]
      {"tifGetTagValues", [](Call& c) {
         vok::TiffHandle& r = tiff_handle(c);
         const vok::TiffDirectory* d = tiff_directory(c);
         const std::uint16_t tag = u16(c);
         const int element = c.integer(), count = c.integer(), mode = c.integer();
         // The cap of 1048576 values keeps the buffer below at about 8 MiB.
         if (count < 0 || count > (1 << 20)) throw std::runtime_error("bad count");
         // Eight bytes a value cover the widest field types, DOUBLE and the two rationals. The
         // extra eight keep the buffer non-empty for a count of 0; a count of 3 gives 32 bytes.
         std::vector<unsigned char> buffer(static_cast<std::size_t>(count) * 8 + 8, 0);
         const long n = vok::tifGetTagValues(r.get(), d, tag, element, buffer.data(), buffer.size(),
                                             static_cast<std::uint32_t>(count), mode);
         c.out(static_cast<double>(n));
         // Mode 2 shows the full eight bytes for each of COUNT values. The other modes show as
         // many bytes as the call returned, and a negative return shows none, because max() lifts
         // it to 0 before the cast.
         buffer.resize(mode == 2 ? static_cast<std::size_t>(count) * 8 : static_cast<std::size_t>(std::max(0L, n)));
         c.out_array(buffer);
       }},
      // tifWriteTag REC DIR TAG TYPE ELEMENT [VALUES] COUNT MODE (values as
      // numbers of the type; mode 5 bytes).
      {"tifWriteTag", [](Call& c) {
         vok::TiffHandle& r = tiff_handle(c);
         vok::TiffDirectory* d = tiff_directory(c);
         const std::uint16_t tag = u16(c), type = u16(c);
         const int element = c.integer();
         const std::vector<double> v = c.array();
         const int count = c.integer(), mode = c.integer();
         // A rational value takes two numbers from the script, a numerator and a denominator;
         // other types take one.
         const int per = type == vok::kTifRational || type == vok::kTifSrational ? 2 : 1;
         // The numbers needed depend on the call. Three RATIONALs written whole (element below 0)
         // need 6, one element needs 2, and mode 5 counts raw bytes, so COUNT numbers are enough
         // whatever the type. Without this check the library could read past the converted bytes.
         if (count < 0 || v.size() < static_cast<std::size_t>(mode == 5 ? count : (element >= 0 ? 1 : count) * per))
           throw std::runtime_error("fewer values than COUNT");
         // In mode 5 the numbers are packed as single bytes and the tag's type is ignored here,
         // although it is still passed on to the library.
         const std::vector<unsigned char> bytes = typed_bytes(mode == 5 ? int(vok::kTifByte) : int(type), v);
         c.out(static_cast<double>(vok::tifWriteTag(r.get(), d, tag, type, element, bytes.data(),
                                                    static_cast<std::uint32_t>(count), mode)));
       }},
      {"tifAddEntry", [](Call& c) {
         vok::TiffHandle& r = tiff_handle(c);
         vok::TiffDirectory* d = tiff_directory(c);
         const std::uint16_t tag = u16(c), type = u16(c);
         // Read as doubles rather than with integer(), since counts and offsets are unsigned
         // 32-bit numbers: 4294967295 is exact in a double but does not fit a 32-bit int.
         const auto count = static_cast<std::uint32_t>(c.num()), value = static_cast<std::uint32_t>(c.num());
         c.out(vok::tifAddEntry(r.get(), d, tag, type, count, value));
       }},
      {"tifReserve", [](Call& c) {
         vok::TiffHandle& r = tiff_handle(c);
         c.out(static_cast<double>(vok::tifReserve(r.get(), static_cast<std::uint32_t>(c.num()))));
       }},
      // tifClose REC CLOSE_FILE: the file stays the script's when not closed.
      {"tifClose", [](Call& c) {
         vok::TiffHandle& r = tiff_handle(c);
         const bool close_file = c.integer() != 0;
         // The stream is noted before the close, because the record may be gone from the handle
         // afterwards.
         std::FILE* f = r ? r->file : nullptr;
         c.out(vok::tifClose(r, close_file));
         // If the library has closed the file, the map must give up its pointer without calling
         // fclose, or the same stream would be closed a second time when the map is cleared. When
         // the file was not closed, the map goes on owning it.
         if (close_file && f != nullptr)
           for (auto& [name, s] : streams())
             if (s.get() == f) static_cast<void>(s.release());
         // The directories are plain pointers obtained through the records, so none is kept past a
         // close. The list is not split by record, and those of other open records go too.
         tiff_directories().clear();
       }},
      {"tifFree", [](Call& c) {
         // The stream map is not touched here: the file's stream keeps its entry until the script
         // ends.
         vok::tifFree(tiff_handle(c));
         tiff_directories().clear();
       }},
      {"tifSwapped", [](Call& c) { c.out(vok::tifSwapped(tiff_handle(c).get())); }},
      // The TIFF reader's steps on a kept record, into one description
      // kept for the script: tiff_read_directory REC: DIR [fields];
      // tiff_check_description REC: RESULT [fields]; tiff_raise_byte_count:
      // [fields]; [fields] are width length bits compression photometric
      // samples rows_per_strip strips and the byte counts as an array.
      {"tiff_read_directory", [](Call& c) {
         vok::TiffRecord* r = open_tiff_record(c);
         // The reader returns a pointer to const, while the kept list serves routines that modify
         // directories as well, hence the cast. The description is put out in a later statement,
         // so it shows the state after the read.
         c.out(keep_directory(const_cast<vok::TiffDirectory*>(vp::tiff_read_directory(r, kept_description()))));
         out_description(c);
       }},
      {"tiff_check_description", [](Call& c) {
         vok::TiffRecord* r = open_tiff_record(c);
         c.out(vp::tiff_check_description(r, kept_description()));
         out_description(c);
       }},
      {"tiff_raise_byte_count", [](Call& c) {
         // Works on whatever the earlier steps left in the kept description and takes no arguments
         // from the script.
         vp::tiff_raise_byte_count(kept_description());
         out_description(c);
       }},
      {"tiff_max_strip_bytes", [](Call& c) { c.out(vp::tiff_max_strip_bytes(kept_description())); }},
      {"tiff_default_description", [](Call& c) {
         vp::tiff_default_description(kept_description());
         out_description(c);
       }},
      {"tiff_free_description", [](Call& c) {
         // The fields are put out after the release, so a script can check what state the
         // description is left in.
         vp::tiff_free_description(kept_description());
         out_description(c);
       }},
      // tiff_tag_array REC DIR TAG TYPE COUNT VALUE: RESULT [values]
      {"tiff_tag_array", [](Call& c) {
         vok::TiffRecord* r = open_tiff_record(c);
         const vok::TiffDirectory* d = tiff_directory(c);
         const std::uint16_t tag = u16(c), type = u16(c);
         const auto count = static_cast<std::uint32_t>(c.num()), value = static_cast<std::uint32_t>(c.num());
         std::unique_ptr<std::uint32_t[]> out;
         // Directory 0 arrives as null and is answered with 0 and an empty array, without calling
         // the reader. On success the array holds COUNT values, which is what the copy below
         // relies on.
         const bool ok = d != nullptr && vp::tiff_tag_array(r, d, tag, type, count, value, out);
         c.out(ok ? 1 : 0);
         c.out_array(ok ? std::vector<double>(out.get(), out.get() + count) : std::vector<double>{});
       }},
      {"tiff_file_size", [](Call& c) { c.out(static_cast<double>(vp::tiff_file_size(open_tiff_record(c)))); }},
      // tiff_alloc_bytes N (and _shorts, _longs): 1 when a zeroed array of N
      // elements was had, then its values.
      {"tiff_alloc_bytes", [](Call& c) { out_zeroed(c, vp::tiff_alloc_bytes, c.num()); }},
      {"tiff_alloc_shorts", [](Call& c) { out_zeroed(c, vp::tiff_alloc_shorts, c.num()); }},
      {"tiff_alloc_longs", [](Call& c) { out_zeroed(c, vp::tiff_alloc_longs, c.num()); }},
      // img_report FORMAT VALUES...: up to eight numbers, each given to a
      // "%g" (other conversions print the format as it is).
      {"img_report", [](Call& c) {
         const std::string format = c.text();
         double v[8] = {};
         // Values not given stay 0. The exception thrown when the arguments run out is the normal
         // end of this loop, not an error of the script.
         for (double& x : v)
           if (!c.next_is_text()) try { x = c.num(); } catch (const std::runtime_error&) { break; }
         // Rebuilds the format so that "%g" is the one conversion left, matching the doubles
         // passed below. "%%" is copied, and another percent sign is doubled: "%5d %g" becomes
         // "%%5d %g", which prints "%5d" literally and then a number.
         std::string checked;
         for (std::size_t i = 0; i < format.size(); ++i) {
           // The extra ++i steps over the second character of a pair, so the second sign of "%%"
           // is not taken for the start of a new conversion.
           if (format[i] == '%' && i + 1 < format.size() && format[i + 1] == '%') checked += "%%", ++i;
           else if (format[i] == '%' && i + 1 < format.size() && format[i + 1] == 'g') checked += "%g", ++i;
           else if (format[i] == '%') checked += "%%";
           else checked += format[i];
         }
         vok::img_report(checked.c_str(), v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
         // The call's own line starts on a line of its own.
         if (format.empty() || format.back() != '\n') std::printf("\n");
       }},

      // World files and the transform table.
      {"world_read", [](Call& c) {
         double t[6] = {};
         std::string found;
         // The name found is received because the call offers it, but the script gets just the
         // result and the six coefficients.
         c.out(vok::world_read(c.text().c_str(), t, &found));
         out_all(c, t);
       }},
      {"world_read_named", by_name(vok::world_read_named)},
      {"world_read_ext", by_name(vok::world_read_ext)},
      {"world_name_short", [](Call& c) {
         // The name is changed in place, so it needs a string of its own.
         std::string n = c.text();
         vok::world_name_short(n);
         c.out_text(n);
       }},
      {"world_write", [](Call& c) {
         const std::string image = c.text();
         double t[6];
         doubles_in(c, t);
         c.out(vok::world_write(image.c_str(), t));
       }},
      {"WORLD_WRITE_F", [](Call& c) {
         const int type = c.integer();
         const std::string image = c.text();
         double t[6];
         doubles_in(c, t);
         int st = 0;
         vok::WORLD_WRITE_F(type, vm::CFStr(image), t, st);
         c.out(st);
       }},
      {"world_write_typed", [](Call& c) {
         const int type = c.integer();
         const std::string image = c.text();
         double t[6];
         doubles_in(c, t);
         c.out(vok::world_write_typed(type, image.c_str(), t));
       }},
      {"IMGEPG", [](Call& c) {
         double t[6] = {};
         int found = 0;
         vok::IMGEPG(vm::CFStr(c.text()), t, found);
         out_all(c, t);
         c.out(found);
       }},
      {"IMGEPS", [](Call& c) {
         // The image name precedes the six coefficients in the script and must be taken first. The
         // value put out afterwards is the one IMGEPS stores in full.
         const std::string name = c.text();
         double t[6];
         doubles_in(c, t);
         int full = 0;
         vok::IMGEPS(vm::CFStr(name), t, full);
         c.out(full);
       }},
      {"IMGEPC", [](Call& c) { vok::IMGEPC(vm::CFStr(c.text())); }},
      {"IMGEPD", [](Call& c) { vok::IMGEPD(vm::CFStr(c.text())); }},

      // Describe and query.
      {"IMGIDN", [](Call& c) {
         int type = 0, st = 0;
         char found[128];
         vok::IMGIDN(type, vm::CFStr(c.text()), vm::FStr(found), st);
         c.out(type);
         // As with IMAGE_IDENTIFY_F, the padding of the fixed field is cut off so that scripts can
         // compare plain names.
         c.out_text(std::string(vm::FStr(found).trimmed()));
         c.out(st);
       }},
      {"IMGEXI", [](Call& c) {
         char type_name[32];
         int exists = 0;
         vok::IMGEXI(vm::CFStr(c.text()), vm::FStr(type_name), exists);
         c.out_text(std::string(vm::FStr(type_name).trimmed()));
         c.out(exists);
       }},
      {"IMGQRY", [](Call& c) {
         vok::ImageDescription d;
         int st = 0;
         vok::IMGQRY(vm::CFStr(c.text()), d, st);
         // The description goes out before the status here, while img_query below puts its result
         // first. Scripts for the two entries therefore read their outputs in a different order.
         out_description(c, d);
         c.out(st);
       }},
      {"img_query", [](Call& c) {
         vok::ImageDescription d;
         c.out(vok::img_query(c.text().c_str(), d));
         out_description(c, d);
       }},
  });
  // clang-format on
}

// The third filler: the printed report, the memory helpers, the stub hooks and the georeference
// entries.
void routines_from_prtimg(Table& into) {
  // clang-format off
  into.insert({
      // PRTIMG "NAME" "TYPE" CLASS COMPRESSED COLOURMAP ROTATED DEPTH BANDS
      // [COLUMNS ROWS] [STATISTICS] [EXTENT] [CELL]: STATUS
      {"PRTIMG", [](Call& c) {
         const std::string name = c.text();
         vok::ImageDescription d;
         d.type_name = c.text();
         // The comma operator evaluates from left to right, so these four reads follow the order
         // of the script's arguments.
         d.image_class = c.integer(), d.compressed = c.integer(), d.colormap = c.integer(), d.rotated = c.integer();
         d.depth = c.integer(), d.bands = c.integer();
         // The arrays are taken in script order with fixed lengths of 2, 4, 4 and 2, which is what
         // lets the two loops below index them directly.
         const std::vector<double> size = c.numbers(2), stats = c.numbers(4), box = c.numbers(4), cell = c.numbers(2);
         // Size and cell share a loop because both hold a pair; the size is cut to whole numbers
         // and the cell stays double.
         for (int i = 0; i < 2; ++i) d.size[i] = int(size[std::size_t(i)]), d.cell[i] = cell[std::size_t(i)];
         for (int i = 0; i < 4; ++i) d.stats[i] = float(stats[std::size_t(i)]), d.box[i] = box[std::size_t(i)];
         int st = 0;
         // PRTIMG prints between P23INI and P23END, the same bracket "img describe" puts around
         // it. The status is put out after the bracket is closed.
         vm::P23INI();
         vok::PRTIMG(vm::CFStr(name), d, st);
         vm::P23END();
         c.out(st);
       }},

      // Memory helpers and the hooks of absent formats.
      {"img_calloc", [](Call& c) {
         const int n = c.integer(), size = c.integer();
         // Negative numbers are refused before the cast, where -1 would turn into the largest
         // size_t.
         if (n < 0 || size < 0) throw std::runtime_error("bad size");
         c.out(vok::img_calloc(static_cast<std::size_t>(n), static_cast<std::size_t>(size)) ? 1 : 0);
       }},
      {"img_calloc_words", [](Call& c) {
         const int n = c.integer();
         if (n < 0) throw std::runtime_error("bad size");
         c.out(vok::img_calloc_words(static_cast<std::size_t>(n)) ? 1 : 0);
       }},
      {"imagine_stub_open", [](Call& c) { c.out(vok::imagine_stub_open(c.text().c_str())); }},
      {"imagine_stub_open_band", [](Call& c) {
         // The name is held in a variable so that it is read before the band number; as two
         // arguments of one call their order would be open.
         const std::string n = c.text();
         c.out(vok::imagine_stub_open_band(n.c_str(), c.integer()));
       }},
      {"imagine_stub_close", [](Call& c) { c.out(vok::imagine_stub_close()); }},
      {"imagine_stub_close_band", [](Call& c) { c.out(vok::imagine_stub_close_band(c.integer())); }},
      {"imagine_stub_read", [](Call& c) {
         const int band = c.integer(), row = c.integer(), col = c.integer(), rows = c.integer(), cols = c.integer();
         // No pixel buffer is handed over, so this entry depends on the stub not writing any
         // pixels. imagine_stub_read2 below is called in the same way.
         c.out(vok::imagine_stub_read(band, row, col, rows, cols, nullptr));
       }},
      {"imagine_stub_read2", [](Call& c) {
         const int band = c.integer();
         double box[4];
         doubles_in(c, box);
         const int rows = c.integer(), cols = c.integer();
         c.out(vok::imagine_stub_read2(band, box, rows, cols, nullptr));
       }},
      {"imagine_stub_layer_begin", [](Call& c) { c.out(vok::imagine_stub_layer_begin()); }},
      {"imagine_stub_layer_end", [](Call& c) { c.out(vok::imagine_stub_layer_end()); }},
      {"img_stub_reset", [](Call& c) { c.out(vok::img_stub_reset()); }},
      {"imagine_by_name", by_name(vok::imagine_by_name)},
      {"imagine_by_file", by_file(vok::imagine_by_file)},
      {"imagine_size", [](Call& c) {
         // The outputs are supplied because the signature wants them, but the script is given the
         // return value alone. The other imagine_ property queries and the editgrid_ ones below
         // work alike.
         int r = 0, k = 0;
         c.out(vok::imagine_size(c.text().c_str(), &r, &k));
       }},
      {"imagine_bands", [](Call& c) {
         int b = 0;
         c.out(vok::imagine_bands(c.text().c_str(), &b));
       }},
      {"imagine_transform", [](Call& c) {
         double t[6] = {};
         c.out(vok::imagine_transform(c.text().c_str(), t));
       }},
      {"imagine_depth", [](Call& c) {
         int d = 0;
         c.out(vok::imagine_depth(c.text().c_str(), &d));
       }},
      {"imagine_statistics", [](Call& c) {
         const std::string n = c.text();
         double s[4] = {};
         c.out(vok::imagine_statistics(n.c_str(), c.integer(), s));
       }},
      {"imagine_compression", [](Call& c) {
         int k = 0;
         c.out(vok::imagine_compression(c.text().c_str(), &k));
       }},
      {"imagine_colormap", [](Call& c) {
         int k = 0;
         c.out(vok::imagine_colormap(c.text().c_str(), &k));
       }},
      {"editgrid_stub_test", [](Call& c) { c.out(vok::editgrid_stub_test(c.text().c_str())); }},
      {"editgrid_stub_cellsize", [](Call& c) {
         double s = 0;
         c.out(vok::editgrid_stub_cellsize(c.text().c_str(), &s));
       }},
      {"editgrid_stub_box", [](Call& c) {
         double b[4] = {};
         c.out(vok::editgrid_stub_box(c.text().c_str(), b));
       }},
      {"editgrid_stub_header", [](Call& c) {
         int a = 0, b = 0, k = 0;
         c.out(vok::editgrid_stub_header(c.text().c_str(), &a, &b, &k));
       }},

      // Georeference entries. IMGBOX and IMGSIZ with a name are these; with
      // a channel they are the journal's (the display routines).
      // IMGBOX TYPE "NAME": [box] STATUS; IMGBOX CHANNEL: the journal's
      // record read (the image drawing routines).
      {"IMGBOX", [](Call& c) {
         const int first = c.integer();
         double b[4] = {};
         int st = 0;
         // The argument after the number decides which routine runs: text means an image type and
         // a name, no text means a channel of the journal. Both fill the same box and status, so
         // the output has one form.
         if (c.next_is_text()) vok::IMGBOX(first, vm::CFStr(c.text()), b, st);
         else vp::IMGBOX(first, b, st);
         out_all(c, b);
         c.out(st);
       }},
      // IMGSIZ TYPE "NAME" or IMGSIZ CHANNEL: ROWS COLUMNS STATUS
      {"IMGSIZ", [](Call& c) {
         const int first = c.integer();
         int rows = 0, cols = 0, st = 0;
         // The same choice as in IMGBOX: a following name selects the file's own size, otherwise
         // the number is taken as a channel.
         if (c.next_is_text()) vok::IMGSIZ(first, vm::CFStr(c.text()), rows, cols, st);
         else vp::IMGSIZ(first, rows, cols, st);
         c.out(rows);
         c.out(cols);
         c.out(st);
       }},
      {"IMGISR", [](Call& c) {
         double t[6];
         doubles_in(c, t);
         int r = 0;
         vok::IMGISR(t, r);
         c.out(r);
       }},
      {"IMGNBN", [](Call& c) {
         const int type = c.integer();
         int bands = 0, st = 0;
         vok::IMGNBN(type, vm::CFStr(c.text()), bands, st);
         c.out(bands);
         c.out(st);
       }},
      {"IMGCEL", [](Call& c) {
         const int type = c.integer();
         double x = 0, y = 0;
         int st = 0;
         vok::IMGCEL(type, vm::CFStr(c.text()), x, y, st);
         c.out(x);
         c.out(y);
         c.out(st);
       }},
      {"IMGWLD", [](Call& c) {
         const int type = c.integer();
         double t[6] = {};
         int st = 0;
         vok::IMGWLD(type, vm::CFStr(c.text()), t, st);
         out_all(c, t);
         c.out(st);
       }},
      {"IMGWLC", [](Call& c) {
         const int type = c.integer();
         double t[6] = {};
         int st = 0;
         vok::IMGWLC(type, vm::CFStr(c.text()), t, st);
         out_all(c, t);
         c.out(st);
       }},
      {"IMGWWR", [](Call& c) {
         const int type = c.integer();
         // The name is taken before the coefficients, following the order of the arguments.
         const std::string name = c.text();
         double t[6];
         doubles_in(c, t);
         int st = 0;
         vok::IMGWWR(type, vm::CFStr(name), t, st);
         c.out(st);
       }},
      {"imgboxC", typed_array(vok::imgboxC)},
      {"imgcelC", typed_two(vok::imgcelC)},
      {"imgnbnC", typed_one(vok::imgnbnC)},
      {"imgwldC", typed_array(vok::imgwldC)},
      {"imgisrC", [](Call& c) {
         double t[6];
         doubles_in(c, t);
         c.out(vok::imgisrC(t));
       }},
  });
  // clang-format on
}

const Table& table() {
  // The lambda runs once, on the first call, and the finished table is then constant, so the
  // reference returned stays valid until the program ends.
  static const Table routines = [] {
    Table all;
    routines_from_img_identify(all);
    routines_from_erdas_sta_to_machine(all);
    routines_from_prtimg(all);
    return all;
  }();
  return routines;
}

}  // namespace

std::FILE* stream(Call& c, const char* mode) {
  const std::string name = c.text();
  // The mode is part of the key, so one file opened in two modes has two independent streams, each
  // with its own position. The newline separates the two parts.
  const std::string key = name + '\n' + mode;
  auto& open = streams();
  // A stream already open is returned as it stands, neither reopened nor rewound, so successive
  // routines can continue through a file.
  if (auto it = open.find(key); it != open.end()) return it->second.get();
  // What was written through other streams is in the file first.
  std::fflush(nullptr);
  std::FILE* f = std::fopen(name.c_str(), mode);
  if (f == nullptr) throw std::runtime_error("cannot open " + name);
  // The map now owns the stream. Callers may read, write and seek but must not close it.
  open[key].reset(f);
  return f;
}

const Table& access_routines() { return table(); }

namespace {
// Matches the signature the device's sink expects; the user pointer is unused because the line
// goes straight to standard output.
void print_line(const std::string& line, void*) { std::printf("%s\n", line.c_str()); }
}  // namespace

// img run [--capture FILE] [--plot] SCRIPT: on the recording test device
// (its requests printed as "DEV ..." lines), the kernel's routines beside
// the image routines; a capture file receives the journal records written.
// --plot makes the hardcopy device's colour module ready in true-colour
// mode and prints what the hardcopy entries send as "UPDIMB KIND COLUMNS
// ROWS WIDTH HEIGHT X Y" and "UPDIMG X Y WIDTH HEIGHT COLUMNS ROWS
// [VALUES]" lines. --canvas W H OUT.png starts the window system with a
// canvas of W x H pixels as the screen the display entries draw on, and
// writes it as PNG when the script ends.
int run(const std::vector<std::string>& a) {
  std::string script, capture, canvas;
  bool plot = false;
  int width = 0, height = 0;
  // Accepts a whole number from 1 to 8192 without a tail, so "640" passes while "640x", "0" and an
  // empty text do not. v is written in either case, but is used only if the option is accepted.
  const auto size = [](const std::string& t, int& v) {
    char* end = nullptr;
    const long n = std::strtol(t.c_str(), &end, 10);
    v = static_cast<int>(n);
    return !t.empty() && *end == '\0' && n >= 1 && n <= 8192;
  };
  for (std::size_t i = 1; i < a.size(); ++i) {
    // An option that lacks its values matches none of the option branches. Since it begins with
    // "--" it is not taken as the script either, and it ends in the last branch, which clears the
    // script and stops the loop.
    if (a[i] == "--capture" && i + 1 < a.size()) capture = a[++i];
    else if (a[i] == "--plot") plot = true;
    else if (a[i] == "--canvas" && i + 3 < a.size() && size(a[i + 1], width) && size(a[i + 2], height)) {
      canvas = a[i + 3];
      i += 3;
    } else if (script.empty() && a[i].rfind("--", 0) != 0) script = a[i];
    else script.clear(), i = a.size();
  }
  // An empty name covers three cases: no script given, a second one given, and an unknown or
  // incomplete option.
  if (script.empty()) {
    std::fprintf(stderr, "usage: vokdev img run [--capture FILE] [--plot] [--canvas W H OUT.png] SCRIPT\n");
    return 2;
  }
  // -1 stands for "no canvas wanted", so a negative number is a failure only if a canvas was asked
  // for. The window is opened before the device and the script, which draw on it.
  const int winno = canvas.empty() ? -1 : vokdev_img::open_image_canvas(width, height, "img run");
  if (!canvas.empty() && winno < 0) return 1;
  if (plot) {
    int st = 0;
    mc::COLOR1041OPEN(2, 16777216, 0, 0, st);
    vp::img_set_hardcopy_output(
        [](int kind, int columns, int rows, int w, int h, int x, int y) {
          std::printf("UPDIMB %d %d %d %d %d %d %d\n", kind, columns, rows, w, h, x, y);
        },
        [](int x, int y, int w, int h, int columns, int rows, std::span<const std::uint32_t> values) {
          std::printf("UPDIMG %d %d %d %d %d %d [", x, y, w, h, columns, rows);
          // The separator is printed from the second value on, giving "[1 2 3]" without a leading
          // blank.
          for (std::size_t i = 0; i < values.size(); ++i) std::printf(i ? " %u" : "%u", values[i]);
          std::printf("]\n");
        });
  }
  vp::UIOINI();
  // The sink is set before the device opens, so that requests sent during the opening are printed
  // too.
  vp::test_device_sink(print_line, nullptr);
  vp::test_device_open();
  vp::INCHES();
  vp::TRIDNT(1);
  if (!capture.empty() && vp::capture_create(capture) != 0) {
    std::fprintf(stderr, "cannot create capture file %s\n", capture.c_str());
    return 1;
  }
  // The script sees the four tables together. Its status is held in rc while everything the script
  // left behind is released.
  const int rc = gkscript::run_file(
      script, "img run", {&access_routines(), &product_routines(), &display_routines(), &gkscript::kernel_routines()});
  if (!capture.empty()) vp::capture_close();
  // The hooks are taken out again once the script is done, so later hardcopy output no longer
  // reaches the printing functions above.
  if (plot) vp::img_set_hardcopy_output(nullptr, nullptr);
  clear_display_records();
  clear_product_records();
  // The order follows the dependencies: directories are pointers obtained from records, and
  // records hold the FILE pointers that the stream map owns. The streams are closed last, so no
  // record is released after its file has gone.
  tiff_directories().clear();
  tiff_records().clear();
  streams().clear();
  std::fflush(stdout);
  // The canvas is saved after the script even if the script failed, and a failed save gives status
  // 1 whatever rc holds.
  if (!canvas.empty() && !vokdev_img::save_image_canvas(winno, width, height, canvas)) return 1;
  return rc;
}

}  // namespace vokdev::img_run
