// "vokdev img run" (img_run.hpp): the raster product handlers, NITF files,
// RPF frames, GRASS maps, ADRG files, JFIF and BMP files.
#include <csetjmp>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "img_run.hpp"
#include "img_run_slots.hpp"
#include "voklib/adrg.hpp"
#include "voklib/bmp.hpp"
#include "voklib/grass.hpp"
#include "voklib/jfif.hpp"
#include "voklib/jpeg_errors.hpp"
#include "voklib/nitf.hpp"
#include "voklib/nitf_products.hpp"
#include "voklib/raster_products.hpp"
#include "voklib/rpf.hpp"

namespace vokdev::img_run {

using gkscript::Call;
using gkscript::Table;

namespace {

// Binds the vok raster library to script commands: a routine takes its arguments from a Call in
// written order, calls the library and puts status and results back on the Call. Records that
// outlast one routine live in these slot tables and are passed on by number, so the number
// nitf_open gives is what nitf_read_image_subheader takes. Small factories build the routines
// whose library functions share a signature. The product handlers and the JFIF row routines take
// no such number: they work on whatever the matching open call set up, so that call comes first.
// product_routines hands out the finished table, and clear_product_records empties the slots.
Slots<vok::NitfFile> nitf_files("NITF file");
Slots<vok::NitfImageSubheader> subheaders("image subheader");
Slots<vok::NitfDesSubheader> des_subheaders("data extension subheader");
Slots<vok::NitfMaskTable> masks("mask table");
Slots<vok::RpfFrame> frames("RPF frame");
Slots<vok::GrassCellHead> cellhds("cell header");
Slots<vok::GrassReclass> reclasses("reclass");
Slots<vok::GrassColors> colours("colour table");

// The decoder's error exit on a decoder made here, with the return point
// saved here: libjpeg's message for its code CODE, then 1 once the exit has
// come back to that point. The frame holds no objects with destructors.
int error_exit_returns(int code) {
  vok::JpegErrorManager e;
  jpeg_decompress_struct d{};
  vok::jpeg_install_errors(e);
  // The error manager has to be attached before jpeg_create_decompress, which reports its own
  // failures through err and keeps that pointer while it clears the rest of the struct.
  d.err = &e.pub;
  jpeg_create_decompress(&d);
  // setjmp gives 0 when it saves the point and nonzero when a longjmp comes back to it, so the
  // branch is the way back from the error exit. It uses d, which this function does not assign
  // again after the save; a plain local changed in between would have no dependable value here.
  if (setjmp(e.back)) {
    jpeg_destroy_decompress(&d);
    return 1;
  }
  e.pub.msg_code = code;
  // The cast is libjpeg's own convention: compress and decompress structs begin with the same
  // common fields, and an error exit takes a pointer to those.
  vok::jfif_error_exit(reinterpret_cast<j_common_ptr>(&d));
  // Reached only if the exit returns like an ordinary call, so 0 tells the script that no jump
  // took place.
  return 0;
}

// The summary's numbers: type bits rows columns bands colours lowest highest.
void out_summary(Call& c, const vok::RasterProductSummary& s) {
  // The casts are required, because a braced list of doubles refuses a non-constant int as a
  // narrowing conversion. Scripts read the values by position, so a new field belongs at the end.
  c.out_array(std::vector<double>{double(s.type), double(s.bits), double(s.rows), double(s.columns), double(s.bands),
                                  double(s.colour_count), double(s.lowest_colour), double(s.highest_colour)});
}
// The header's values: format compressed rows cols proj zone ew_res
// ns_res north south east west.
void out_cellhd(Call& c, const vok::GrassCellHead& h) {
  // Twelve separate outputs rather than one array. The edges go out as north, south, east, west,
  // which is not the W S E N order that grass_write_cellhd takes for its window.
  for (double v : {double(h.format), double(h.compressed), double(h.rows), double(h.cols), double(h.proj),
                   double(h.zone), h.ew_res, h.ns_res, h.north, h.south, h.east, h.west})
    c.out(v);
}
// Takes one array argument and narrows each number to a byte. The step through long long drops the
// fraction and gives the last cast an integer to wrap: 2.9 becomes 2, 300 becomes 44 and -1
// becomes 255, where casting 300.0 straight to unsigned char would be undefined. No length is
// checked here, so callers compare the size with what they need.
std::vector<unsigned char> bytes_of(Call& c) {
  std::vector<unsigned char> out;
  for (double v : c.array()) out.push_back(static_cast<unsigned char>(static_cast<long long>(v)));
  return out;
}
// The same conversion to 32-bit words. Wrapping from long long lets a script write a word as an
// unsigned value: 4294967295 arrives as -1.
std::vector<std::int32_t> words_of(Call& c) {
  std::vector<std::int32_t> out;
  for (double v : c.array()) out.push_back(static_cast<std::int32_t>(static_cast<long long>(v)));
  return out;
}
// The fixed (0) or the modular (1) rule set of a colour table.
vok::GrassColorSet& rule_set(Call& c, vok::GrassColors& k) {
  // Takes the next argument, so callers fetch the colour table from the Call first. The result
  // refers into that table, so changes made through it are changes to the kept record.
  const int which = c.integer();
  if (which != 0 && which != 1) throw std::runtime_error("a rule set is 0 (fixed) or 1 (modular)");
  return which == 0 ? k.fixed : k.modular;
}
// N integers, as N numbers in a row or one array of N.
std::vector<std::int32_t> ints_of(Call& c, std::size_t n) {
  // Unlike words_of, the number of values is fixed by the caller, which can then index the result
  // up to N - 1 without a further check.
  std::vector<std::int32_t> out;
  for (double v : c.numbers(n)) out.push_back(static_cast<std::int32_t>(static_cast<long long>(v)));
  return out;
}
// A colour-file reader of the rule or the list format on "FILE" from its
// start: the new table's number and the reader's result.
gkscript::Routine read_colours(int (*read)(std::FILE*, vok::GrassColors&)) {
  return [read](Call& c) {
    std::FILE* f = stream(c, "rb");
    // An earlier routine may have left the position of the same stream further on, so the reader
    // is put back to the first byte.
    std::rewind(f);
    auto k = std::make_unique<vok::GrassColors>();
    // The reference is taken before the pointer is moved into the slots, because k is null
    // afterwards. Moving a unique_ptr does not move the object it owns, so kept goes on naming the
    // same table. The other routines that make a record use the same pattern.
    vok::GrassColors& kept = *k;
    vok::grass_colr_init(kept);
    // The number goes out before the read, so the script has a table to inspect or free even when
    // the reader reports a failure.
    c.out(colours.add(std::move(k)));
    c.out(read(f, kept));
  };
}
// Turns an array of up to three band numbers into a BandSelection. A shorter array fills the
// leading entries and leaves the others at the values the struct starts with, so an empty array
// asks for the defaults.
vok::BandSelection selection_of(Call& c) {
  vok::BandSelection s;
  const std::vector<std::int32_t> v = words_of(c);
  if (v.size() > 3) throw std::runtime_error("a selection of at most three bands was expected");
  for (std::size_t i = 0; i < v.size(); ++i) s.band[i] = v[i];
  return s;
}
// A row buffer of COUNT planes of COLUMNS samples (two bytes a sample
// allowed), checked against a sane size.
std::vector<unsigned char> row_buffer(long long count, long long columns) {
  // The product is formed in long long, where two int-sized factors cannot overflow. Negative
  // values are refused first, because the cast to size_t below would turn them into huge sizes.
  if (count < 0 || columns < 0 || count * columns > (1LL << 26)) throw std::runtime_error("the row is too large");
  // Two bytes a sample plus 16 spare, all zero, so bytes a reader leaves alone print as 0. Three
  // planes of 1536 columns give 3 * 1536 * 2 + 16 = 9232 bytes. The 16 also keep the buffer
  // non-empty when a factor is 0.
  return std::vector<unsigned char>(static_cast<std::size_t>(count * columns * 2 + 16), 0);
}
// Reads a band count and holds it to 1 to 3, the range the buffer sizes and the three-entry
// selections in these routines are built for.
int checked_count(Call& c) {
  const int n = c.integer();
  if (n < 1 || n > 3) throw std::runtime_error("a count of 1 to 3 bands was expected");
  return n;
}

// The handler sets: identify PATH, open PATH BAND RED GREEN BLUE, close,
// read_row ROW.
gkscript::Routine identify(int (*f)(const char*, std::string&)) {
  // The function pointer is captured by value, since the parameter is gone by the time the routine
  // runs. The result goes out before the found text, because the call is what fills it.
  return [f](Call& c) {
    std::string found;
    c.out(f(c.text().c_str(), found));
    c.out_text(found);
  };
}
gkscript::Routine open_product(int (*f)(const char*, int, int, int, int, vok::RasterProductSummary&)) {
  return [f](Call& c) {
    const std::string path = c.text();
    // Declarators in one declaration are initialised from left to right, so the four numbers are
    // taken in the order the script gives them. Read inside the argument list below they would
    // have no fixed order.
    const int band = c.integer(), r = c.integer(), g = c.integer(), b = c.integer();
    vok::RasterProductSummary s;
    c.out(f(path.c_str(), band, r, g, b, s));
    // Printed whatever the result was; after a failed open the numbers are whatever the summary
    // started with or the function had filled in so far.
    out_summary(c, s);
  };
}
// read_row ROW: RESULT [first bytes]; the buffer is large enough for three
// planes of a frame (1536) or of the product's columns at two bytes.
gkscript::Routine read_product_row(int (*f)(int, unsigned char*)) {
  return [f](Call& c) {
    const int row = c.integer();
    // The handler receives a bare pointer and no length, so the size has to cover the widest row
    // in advance: 3 planes * 2 bytes * 65536 columns = 393216 bytes.
    std::vector<unsigned char> buffer(3 * 2 * 65536, 0);
    c.out(f(row, buffer.data()));
    // Only the first 16 bytes are shown, enough to compare rows without printing the whole buffer.
    buffer.resize(16);
    c.out_array(buffer);
  };
}

// The block readers: FILE SUBHEADER INDEX COUNT [SELECTION] ROW BLOCK
// FIRST_COLUMN PIXELS SAMPLE_SIZE: STATUS
using BlockReader = int (*)(vok::NitfFile*, const vok::NitfImageSubheader&, int, int, const vok::BandSelection&, int,
                            int, int, int, int, std::span<unsigned char>);
// Builds a routine for one of the three block layouts, which share a signature and differ only in
// the library function. The samples stay in a local buffer and are dropped; the script sees just
// the status.
gkscript::Routine block_reader(BlockReader f) {
  return [f](Call& c) {
    vok::NitfFile& file = nitf_files.get(c);
    const vok::NitfImageSubheader& s = subheaders.get(c);
    const int index = c.integer(), count = checked_count(c);
    // The selection stands between COUNT and ROW in the script, so it must be taken here, before
    // the run of integers below.
    const vok::BandSelection sel = selection_of(c);
    const int row = c.integer(), block = c.integer(), first = c.integer(), pixels = c.integer(), size = c.integer();
    // A sample size of 0 or less counts as 1, so it cannot shrink the buffer or make its size
    // negative. Three bands of 1024 two-byte pixels ask row_buffer for 6 planes, which gives 6 *
    // 1024 * 2 + 16 = 12304 bytes.
    std::vector<unsigned char> b = row_buffer(count * std::max(1, size), pixels);
    c.out(f(&file, s, index, count, sel, row, block, first, pixels, size, b));
  };
}
// The row readers: FILE SUBHEADER [SELECTION] COUNT ROW: STATUS [bytes]
using RowReader = int (*)(vok::NitfFile*, const vok::NitfImageSubheader&, const vok::BandSelection&, int, int,
                          std::span<unsigned char>);
// Builds a routine for the library functions that deliver one full image row for up to three
// selected bands. The script has to supply a subheader that was already read, because the buffer
// is sized from its fields.
gkscript::Routine nitf_row_reader(RowReader f) {
  return [f](Call& c) {
    vok::NitfFile& file = nitf_files.get(c);
    const vok::NitfImageSubheader& s = subheaders.get(c);
    const vok::BandSelection sel = selection_of(c);
    const int count = checked_count(c), row = c.integer();
    // The larger of image width and block width is used, since a block can be wider than the
    // image. With 3 bands, ncols 1000 and nppbh 1024 the buffer holds 3 * 1024 * 2 + 16 = 6160
    // bytes.
    std::vector<unsigned char> b = row_buffer(count, std::max(s.ncols, s.nppbh));
    c.out(f(&file, s, sel, count, row, b));
    // Prints COUNT x ncols bytes whatever the sample size, 3000 in the example above. The resize
    // never grows the buffer, and a negative ncols prints nothing instead of becoming a huge size.
    b.resize(static_cast<std::size_t>(count) * static_cast<std::size_t>(std::max(0, s.ncols)));
    c.out_array(b);
  };
}
// A handler's operation by its key: NAME KEY and the operation's arguments.
const vok::RasterProductHandlers& handler(Call& c) {
  // Takes the key off the Call first, so a routine built from the result reads on at the argument
  // after it. An unknown key stops the routine with an exception, so callers use the returned
  // handler without a null test.
  const vok::RasterProductHandlers* h = vok::rpf_handler_by_key(c.integer());
  if (!h) throw std::runtime_error("no handler has that key");
  return *h;
}

// Registers the handler registry, the NITF library, the RPF frames, the product handler sets and
// the first part of the GRASS map routines. An entry's key is the name scripts call, so renaming
// one breaks the scripts that use it.
void routines_from_rpf_handler_by_key(Table& into) {
  // clang-format off
  into.insert({
      // The product handler registry.
      {"rpf_handler_by_key", [](Call& c) {
         const vok::RasterProductHandlers* h = vok::rpf_handler_by_key(c.integer());
         // Looking up an unknown key is a legitimate question here, so it prints 0 instead of
         // throwing as handler() does.
         c.out(h ? h->key : 0);
         c.out_text(h ? h->name : "");
       }},
      {"rpf_handler_by_index", [](Call& c) {
         const vok::RasterProductHandlers* h = vok::rpf_handler_by_index(c.integer());
         c.out(h ? h->key : 0);
         c.out_text(h ? h->name : "");
       }},
      {"rpf_summary_reset", [](Call& c) {
         vok::RasterProductSummary s;
         // A value is planted before the reset so that its effect can be seen: rows still at 5 in
         // the output would mean the reset had left it alone.
         s.rows = 5;
         c.out(vok::rpf_summary_reset(s));
         out_summary(c, s);
       }},
      // identify KEY PATH, open KEY PATH BAND R G B, read_row KEY ROW,
      // close KEY: the operations of the handler with that key.
      {"identify", [](Call& c) { identify(handler(c).identify)(c); }},
      {"open", [](Call& c) { open_product(handler(c).open)(c); }},
      {"close", [](Call& c) { c.out(handler(c).close()); }},

      // The NITF file library: nitf_open PATH MODE: STATUS FILE.
      {"nitf_open", [](Call& c) {
         const std::string path = c.text(), mode = c.text();
         auto f = std::make_unique<vok::NitfFile>();
         // The raw pointer is taken while f still owns the file; after the move below f.get()
         // would give null.
         vok::NitfFile* file = f.get();
         const int n = nitf_files.add(std::move(f));
         // The file number goes out first and the status second. The record stays in its slot when
         // the open fails, so the number remains usable either way.
         c.out(n);
         c.out(vok::nitf_open(path.c_str(), mode.c_str(), file));
       }},
      {"nitf_close_file", [](Call& c) { c.out(vok::nitf_close_file(&nitf_files.get(c))); }},
      {"nitf_segment_offset", [](Call& c) {
         const int kind = c.integer(), count = c.integer();
         // The offset is passed on as a double, the script's number type, which is exact for whole
         // values up to 2 to the power 53.
         c.out(static_cast<double>(vok::nitf_segment_offset(kind, count, &nitf_files.get(c))));
       }},
      {"nitf_read_file_header", [](Call& c) { c.out(vok::nitf_read_file_header(&nitf_files.get(c))); }},
      // nitf_read_image_subheader INDEX FILE: SUBHEADER STATUS ROWS COLS
      // BANDS ABPP "IC"
      {"nitf_read_image_subheader", [](Call& c) {
         // INDEX comes before FILE in the script, so it has to be read before nitf_files.get takes
         // its argument.
         const int index = c.integer();
         vok::NitfFile& f = nitf_files.get(c);
         auto s = std::make_unique<vok::NitfImageSubheader>();
         vok::NitfImageSubheader& kept = *s;
         c.out(subheaders.add(std::move(s)));
         c.out(vok::nitf_read_image_subheader(index, &f, kept));
         // The fields are read after the call that fills them, and they are printed even when the
         // status reports a failure.
         for (int v : {kept.nrows, kept.ncols, kept.nbands, kept.abpp}) c.out(v);
         c.out_text(kept.ic);
       }},
      {"nitf_free_image_subheader", [](Call& c) { vok::nitf_free_image_subheader(subheaders.get(c)); }},
      {"nitf_read_des_subheader", [](Call& c) {
         const int index = c.integer();
         vok::NitfFile& f = nitf_files.get(c);
         auto d = std::make_unique<vok::NitfDesSubheader>();
         // Refers to the record itself, which stays in place when its owner is moved into the
         // slots on the next line.
         vok::NitfDesSubheader& kept = *d;
         c.out(des_subheaders.add(std::move(d)));
         c.out(vok::nitf_read_des_subheader(index, &f, kept));
         c.out_text(kept.destag);
       }},
      {"nitf_free_des_subheader", [](Call& c) { vok::nitf_free_des_subheader(des_subheaders.get(c)); }},
      {"nitf_image_is_masked", [](Call& c) { c.out(vok::nitf_image_is_masked(subheaders.get(c))); }},
      // nitf_read_mask_table INDEX FILE SUBHEADER: MASK STATUS
      {"nitf_read_mask_table", [](Call& c) {
         // Three arguments are taken in script order, index, file and subheader, before the new
         // mask record is made; a bad number among them then leaves no unused mask behind.
         const int index = c.integer();
         vok::NitfFile& f = nitf_files.get(c);
         const vok::NitfImageSubheader& s = subheaders.get(c);
         auto m = std::make_unique<vok::NitfMaskTable>();
         vok::NitfMaskTable& kept = *m;
         c.out(masks.add(std::move(m)));
         c.out(vok::nitf_read_mask_table(index, &f, s, kept));
       }},
      {"nitf_free_mask_table", [](Call& c) {
         // The subheader is bound to a name first because SUBHEADER precedes MASK in the script
         // and the order in which call arguments are evaluated is unspecified.
         const vok::NitfImageSubheader& s = subheaders.get(c);
         vok::nitf_free_mask_table(s, masks.get(c));
       }},
      {"nitf_write_file_header", [](Call& c) { c.out(vok::nitf_write_file_header(&nitf_files.get(c))); }},
      {"nitf_write_image_subheader", [](Call& c) {
         const int index = c.integer();
         vok::NitfFile& f = nitf_files.get(c);
         // Just one argument is still unread at this point, so it can be fetched inside the call
         // without any question of order.
         c.out(vok::nitf_write_image_subheader(index, &f, subheaders.get(c)));
       }},

      // NITF image data.
      {"nitf_read_image_row", nitf_row_reader(vok::nitf_read_image_row)},
      {"nitf_read_uncompressed_row", nitf_row_reader(vok::nitf_read_uncompressed_row)},
      {"nitf_read_jpeg_row", nitf_row_reader(vok::nitf_read_jpeg_row)},
      {"nitf_read_block_interleaved", block_reader(vok::nitf_read_block_interleaved)},
      {"nitf_read_pixel_interleaved", block_reader(vok::nitf_read_pixel_interleaved)},
      {"nitf_read_band_sequential", block_reader(vok::nitf_read_band_sequential)},
      {"nitf_jpeg_begin", [](Call& c) {
         vok::NitfFile& f = nitf_files.get(c);
         const vok::NitfImageSubheader& s = subheaders.get(c);
         // FILE and SUBHEADER are already bound, which leaves the last integer as the single read
         // in this argument list.
         c.out(vok::nitf_jpeg_begin(&f, s, c.integer()));
       }},
      {"nitf_jpeg_next_block", [](Call& c) {
         vok::NitfFile& f = nitf_files.get(c);
         c.out(vok::nitf_jpeg_next_block(&f, subheaders.get(c)));
       }},
      {"nitf_jpeg_scanline", nitf_row_reader(vok::nitf_jpeg_scanline)},
      {"nitf_jpeg_end", [](Call& c) { c.out(vok::nitf_jpeg_end(subheaders.get(c))); }},
      // nitf_jpeg_expand_to_file FILE SUBHEADER [SELECTION] COUNT COLUMNS PATH
      {"nitf_jpeg_expand_to_file", [](Call& c) {
         vok::NitfFile& f = nitf_files.get(c);
         const vok::NitfImageSubheader& s = subheaders.get(c);
         vok::BandSelection sel = selection_of(c);
         const int count = checked_count(c), columns = c.integer();
         // The pointer from c_str() lasts until the end of this full expression, which covers the
         // call; it must not be kept for later.
         c.out(vok::nitf_jpeg_expand_to_file(&f, s, sel, count, columns, c.text().c_str()));
       }},
      // nitf_read_expanded_row FILE SUBHEADER "EXPANDED" ROW COLUMNS COUNT
      {"nitf_read_expanded_row", [](Call& c) {
         vok::NitfFile& f = nitf_files.get(c);
         const vok::NitfImageSubheader& s = subheaders.get(c);
         std::FILE* e = stream(c, "rb");
         // The order is ROW COLUMNS COUNT here, whereas nitf_jpeg_expand_to_file takes COUNT
         // before COLUMNS.
         const int row = c.integer(), columns = c.integer(), count = checked_count(c);
         std::vector<unsigned char> b = row_buffer(count, columns);
         c.out(vok::nitf_read_expanded_row(&f, s, e, row, columns, count, b));
         // Cuts off the spare room, so the output is one byte for each of COUNT x COLUMNS samples.
         // With 3 bands and 100 columns the buffer of 616 bytes is cut to 300.
         b.resize(static_cast<std::size_t>(count) * static_cast<std::size_t>(std::max(0, columns)));
         c.out_array(b);
       }},

      // RPF frames: rpf_read_sections FILE: FRAME STATUS.
      {"rpf_read_sections", [](Call& c) {
         vok::NitfFile& f = nitf_files.get(c);
         auto fr = std::make_unique<vok::RpfFrame>();
         vok::RpfFrame& kept = *fr;
         // The frame gets its number before the sections are read, so a frame that was only partly
         // filled can still be passed to rpf_free.
         c.out(frames.add(std::move(fr)));
         c.out(vok::rpf_read_sections(&f, kept));
       }},
      {"rpf_reset", [](Call& c) { c.out(vok::rpf_reset(frames.get_or_make(c))); }},
      {"rpf_free", [](Call& c) { c.out(vok::rpf_free(frames.get_or_make(c))); }},
      // cadrg_read_frame_row "FILE" FRAME ROW COUNT [SELECTION]
      {"cadrg_read_frame_row", [](Call& c) {
         std::FILE* s = stream(c, "rb");
         const vok::RpfFrame& fr = frames.get(c);
         const int row = c.integer(), count = checked_count(c);
         const std::vector<std::int32_t> v = words_of(c);
         // Each band that is read needs an explicit selection. A longer array is accepted, and
         // entries after the third are ignored by the loop below.
         if (v.size() < static_cast<std::size_t>(count)) throw std::runtime_error("fewer selections than COUNT");
         // The array has three entries whatever COUNT is, and the ones not given keep their own
         // index: COUNT 2 with [2 1] passes {2, 1, 2}.
         int sel[3] = {0, 1, 2};
         for (std::size_t i = 0; i < v.size() && i < 3; ++i) sel[i] = v[i];
         // Room for three planes even when COUNT is lower, so the size does not depend on how the
         // reader places its planes.
         std::vector<unsigned char> b(3 * vok::kRpfFrameSide, 0);
         c.out(vok::cadrg_read_frame_row(s, fr, row, count, sel, b));
         b.resize(16);
         c.out_array(b);
       }},
      {"cib_read_frame_row", [](Call& c) {
         std::FILE* s = stream(c, "rb");
         const vok::RpfFrame& fr = frames.get(c);
         // One plane is enough here: this reader takes neither a band count nor a selection.
         std::vector<unsigned char> b(vok::kRpfFrameSide, 0);
         c.out(vok::cib_read_frame_row(s, fr, c.integer(), b));
         b.resize(16);
         c.out_array(b);
       }},

      // The NITF, CADRG and CIB handler sets.
      {"nitf_identify", identify(vok::nitf_identify)},
      {"nitf_open_product", open_product(vok::nitf_open_product)},
      {"nitf_close_product", [](Call& c) { c.out(vok::nitf_close_product()); }},
      {"nitf_read_product_row", read_product_row(vok::nitf_read_product_row)},
      {"cadrg_identify", identify(vok::cadrg_identify)},
      {"cadrg_open_product", open_product(vok::cadrg_open_product)},
      {"rpf_close_product", [](Call& c) { c.out(vok::rpf_close_product()); }},
      {"cadrg_read_product_row", read_product_row(vok::cadrg_read_product_row)},
      {"cib_identify", identify(vok::cib_identify)},
      {"cib_open_product", open_product(vok::cib_open_product)},
      {"cib_read_product_row", read_product_row(vok::cib_read_product_row)},
      {"dddmmss_to_degrees", [](Call& c) { c.out(vok::dddmmss_to_degrees(static_cast<long>(c.num()))); }},

      // GRASS maps.
      {"grass_set_gisdbase", [](Call& c) { vok::grass_set_gisdbase(c.text()); }},
      {"grass_file_path", [](Call& c) {
         // Element, name and mapset are all text, so a swapped order would go unnoticed; separate
         // declarators in one declaration fix it from left to right.
         const std::string element = c.text(), name = c.text(), mapset = c.text();
         std::string path;
         // The status must be produced before path is printed, since this call is what fills it.
         // The same holds for the three parts in grass_split_path.
         c.out(vok::grass_file_path(element, name, mapset, path));
         c.out_text(path);
       }},
      {"grass_split_path", [](Call& c) {
         std::string location, name, mapset;
         c.out(vok::grass_split_path(c.text(), location, name, mapset));
         c.out_text(location);
         c.out_text(name);
         c.out_text(mapset);
       }},
      // grass_check_name PATH: CELLHD RESULT and the header's values
      {"grass_check_name", [](Call& c) {
         auto h = std::make_unique<vok::GrassCellHead>();
         vok::GrassCellHead& kept = *h;
         c.out(cellhds.add(std::move(h)));
         c.out(vok::grass_check_name(c.text(), kept));
         // The header is printed even when the check fails, so the script gets the same number of
         // outputs either way and can read them by position.
         out_cellhd(c, kept);
       }},
      {"grass_get_cellhd", [](Call& c) {
         const std::string name = c.text(), mapset = c.text();
         auto h = std::make_unique<vok::GrassCellHead>();
         vok::GrassCellHead& kept = *h;
         c.out(cellhds.add(std::move(h)));
         c.out(vok::grass_get_cellhd(name, mapset, kept));
         out_cellhd(c, kept);
       }},
      // grass_parse_cellhd "FILE": CELLHD "ERROR" (empty for none) and the
      // header's values
      {"grass_parse_cellhd", [](Call& c) {
         std::FILE* s = stream(c, "rb");
         auto h = std::make_unique<vok::GrassCellHead>();
         vok::GrassCellHead& kept = *h;
         c.out(cellhds.add(std::move(h)));
         // An empty optional means success, and a filled one carries the message. The header goes
         // out in both cases, with whatever was parsed before an error.
         const std::optional<std::string> e = vok::grass_parse_cellhd(s, kept);
         c.out_text(e.value_or(""));
         out_cellhd(c, kept);
       }},
      {"grass_adjust_cellhd", [](Call& c) {
         vok::GrassCellHead& h = cellhds.get(c);
         // Any nonzero number counts as true. The two flags are passed on unchanged as the last
         // two arguments of grass_adjust_cellhd.
         const bool rows = c.integer() != 0, cols = c.integer() != 0;
         const std::optional<std::string> e = vok::grass_adjust_cellhd(h, rows, cols);
         c.out_text(e.value_or(""));
         // h is the kept record and not a copy, so a later routine that is given the same number
         // works on the adjusted header.
         out_cellhd(c, h);
       }},
      // grass_write_cellhd NAME MAPSET PROJ ZONE [W S E N] EW NS FORMAT
      // COMPRESSED
      {"grass_write_cellhd", [](Call& c) {
         const std::string name = c.text(), mapset = c.text();
         const int proj = c.integer(), zone = c.integer();
         const std::vector<double> w = c.numbers(4);
         // Copied into a plain array in the order given, west, south, east, north. numbers(4) was
         // asked for exactly four values, so the four indexes are covered.
         const double window[4] = {w[0], w[1], w[2], w[3]};
         const double ew = c.num(), ns = c.num();
         const int format = c.integer(), compressed = c.integer();
         c.out(vok::grass_write_cellhd(name, mapset, proj, zone, window, ew, ns, format, compressed));
       }},
  });
  // clang-format on
}

// Continues the GRASS routines: header copies, reclasses, ranges, allocators, colour tables and
// coordinate text. The colour steps can be run one at a time on a kept table, for instance init,
// add rules, organize and then look up, because each of them takes the table by number.
void routines_from_grass_copy_cellhd(Table& into) {
  // clang-format off
  into.insert({
      // grass_copy_cellhd TO FROM: the copy's header.
      {"grass_copy_cellhd", [](Call& c) {
         // The target is taken first, as in the script, and through get_or_make, while the source
         // is fetched with get as a record made earlier.
         vok::GrassCellHead& to = cellhds.get_or_make(c);
         const vok::GrassCellHead& from = cellhds.get(c);
         vok::grass_copy_cellhd(to, from);
         out_cellhd(c, to);
       }},
      {"grass_read_cellhd", [](Call& c) {
         const std::string name = c.text(), mapset = c.text();
         auto r = std::make_unique<vok::GrassReclass>();
         vok::GrassReclass& kept = *r;
         c.out(reclasses.add(std::move(r)));
         c.out(vok::grass_read_cellhd(name, mapset, kept));
         c.out_text(kept.name);
         // The size is cast because it is a size_t, and the script's numbers are doubles.
         c.out(static_cast<double>(kept.table.size()));
       }},
      {"grass_free_reclass", [](Call& c) {
         vok::GrassReclass& r = reclasses.get(c);
         vok::grass_free_reclass(r);
         // Read from the record after the release, so the output shows what freeing did to the
         // count; the record object itself is still in its slot.
         c.out(r.num);
       }},
      {"grass_read_range", [](Call& c) {
         const std::string name = c.text(), mapset = c.text();
         vok::GrassRange r;
         c.out(vok::grass_read_range(name, mapset, r));
         // Four numbers in the order nmin, nmax, pmin, pmax, printed whether or not the range
         // could be read.
         c.out_array(std::vector<double>{double(r.nmin), double(r.nmax), double(r.pmin), double(r.pmax)});
       }},
      // The allocators: 1 when memory was had (it is released at once).
      {"G_malloc", [](Call& c) {
         const int n = c.integer();
         // Checked before the cast, since -1 as a size_t would ask for the largest possible block.
         if (n < 0) throw std::runtime_error("bad size");
         void* p = vok::G_malloc(static_cast<std::size_t>(n));
         c.out(p != nullptr);
         // free accepts a null pointer, so a failed allocation needs no branch of its own.
         std::free(p);
       }},
      {"G_calloc", [](Call& c) {
         const int n = c.integer(), size = c.integer();
         if (n < 0 || size < 0) throw std::runtime_error("bad size");
         void* p = vok::G_calloc(static_cast<std::size_t>(n), static_cast<std::size_t>(size));
         c.out(p != nullptr);
         std::free(p);
       }},
      // G_realloc BLOCK SIZE: BLOCK the size of a block made first (0: no
      // block).
      {"G_realloc", [](Call& c) {
         const int block = c.integer(), n = c.integer();
         if (n < 0 || block < 0) throw std::runtime_error("bad size");
         // BLOCK 0 hands a null pointer to G_realloc, which exercises the case of resizing a block
         // that does not exist yet.
         void* first = block > 0 ? vok::G_malloc(static_cast<std::size_t>(block)) : nullptr;
         void* p = vok::G_realloc(first, static_cast<std::size_t>(n));
         c.out(p != nullptr);
         // Only p is released. After a successful resize the old pointer first is no longer valid
         // and must not be freed as well.
         std::free(p);
       }},
      // Colour tables: grass_read_colr NAME MAPSET: COLOURS RESULT.
      {"grass_read_colr", [](Call& c) {
         const std::string name = c.text(), mapset = c.text();
         auto k = std::make_unique<vok::GrassColors>();
         vok::GrassColors& kept = *k;
         c.out(colours.add(std::move(k)));
         c.out(vok::grass_read_colr(name, mapset, kept));
       }},
      // grass_colr_build [VALUES] N COLOURS: [red] [green] [blue] [set]
      {"grass_colr_build", [](Call& c) {
         std::vector<std::int32_t> v = words_of(c);
         const int n = c.integer();
         // The negative test has to come first: cast to size_t, a negative N would compare as a
         // huge number. N may be smaller than the array, which is then cut, so [5 6 7] with N 2
         // looks up 5 and 6.
         if (n < 0 || static_cast<std::size_t>(n) > v.size()) throw std::runtime_error("fewer values than N");
         v.resize(static_cast<std::size_t>(n));
         vok::GrassColors& k = colours.get(c);
         // Sized after the cut, so each output has one entry for each value looked up. The table
         // is passed last, after the arrays it fills.
         std::vector<unsigned char> r(v.size()), g(v.size()), b(v.size()), s(v.size());
         vok::grass_colr_build(v, r, g, b, s, k);
         c.out_array(r);
         c.out_array(g);
         c.out_array(b);
         c.out_array(s);
       }},
      {"grass_colr_free", [](Call& c) { vok::grass_colr_free(colours.get(c)); }},
      // grass_colr_write NAME MAPSET [R] [G] [B] MIN MAX (max - min + 1
      // colours each, at positions 1 on: position 0 is not written).
      {"grass_colr_write", [](Call& c) {
         const std::string name = c.text(), mapset = c.text();
         std::vector<unsigned char> r = bytes_of(c), g = bytes_of(c), b = bytes_of(c);
         const int min = c.integer(), max = c.integer();
         // Formed in long long because the difference of two ints can overflow an int: from
         // -2000000000 to 2000000000 there are 4000000001 categories.
         const long long n = static_cast<long long>(max) - min + 1;
         // A range with MAX below MIN gives n below 1 and is refused before the cast to size_t.
         // The shortest of the three arrays decides, as one colour needs an entry in each.
         if (n < 1 || static_cast<std::size_t>(n) > std::min({r.size(), g.size(), b.size()}))
           throw std::runtime_error("the colour arrays are shorter than MAX - MIN + 1");
         // Puts a filler at position 0 so the script's first colour lands at position 1, where the
         // writer starts. With MIN 10 and MAX 12, the colour of category 10 is at 1 and that of
         // category 12 at 3.
         for (auto* m : {&r, &g, &b}) m->insert(m->begin(), 0);
         c.out(vok::grass_colr_write(name, mapset, r, g, b, min, max));
       }},
      {"grass_colr_init", [](Call& c) { vok::grass_colr_init(colours.get_or_make(c)); }},
      {"grass_colr_read_file", [](Call& c) {
         const std::string element = c.text(), name = c.text(), mapset = c.text();
         auto k = std::make_unique<vok::GrassColors>();
         vok::GrassColors& kept = *k;
         c.out(colours.add(std::move(k)));
         c.out(vok::grass_colr_read_file(element, name, mapset, kept));
       }},
      // The steps by name. SET is 0 for the fixed rule set, 1 for the
      // modular one.
      // grass_colr_add_rule COLOURS SET CAT1 R1 G1 B1 CAT2 R2 G2 B2 VERSION:
      // cmin cmax
      {"grass_colr_add_rule", [](Call& c) {
         vok::GrassColors& k = colours.get(c);
         // The table has to be fetched before its rule set, as the script gives COLOURS and then
         // SET. s lies inside k, so the rule goes straight into the kept table.
         vok::GrassColorSet& s = rule_set(c, k);
         const std::vector<std::int32_t> v = ints_of(c, 8);
         const int version = c.integer();
         // The eight integers are the two ends of the rule, category and colour each: v[0] to v[3]
         // the first end and v[4] to v[7] the second. k.cmin and k.cmax are handed over from the
         // same table and printed afterwards, so the script sees the range as the call left it.
         vok::grass_colr_add_rule(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], s, version, k.cmin, k.cmax);
         c.out(k.cmin);
         c.out(k.cmax);
       }},
      // grass_colr_insert COLOURS SET CAT R G B
      {"grass_colr_insert", [](Call& c) {
         vok::GrassColors& k = colours.get(c);
         vok::GrassColorSet& s = rule_set(c, k);
         const std::vector<std::int32_t> v = ints_of(c, 4);
         // A single category with its colour, in contrast to the two ends of grass_colr_add_rule;
         // no version is taken and the category range is not passed.
         vok::grass_colr_insert(s, v[0], v[1], v[2], v[3]);
       }},
      // grass_colr_interpolate LOW R G B HIGH R G B CAT: red green blue
      {"grass_colr_interpolate", [](Call& c) {
         // Positions 0 to 3 are the low end with its colour, 4 to 7 the high end with its colour,
         // and 8 is the category to colour.
         const std::vector<std::int32_t> v = ints_of(c, 9);
         vok::GrassColorRule rule;
         rule.low = v[0];
         // Colours are stored as bytes, so a value outside 0 to 255 wraps: 256 becomes 0.
         rule.low_red = static_cast<unsigned char>(v[1]);
         rule.low_green = static_cast<unsigned char>(v[2]);
         rule.low_blue = static_cast<unsigned char>(v[3]);
         rule.high = v[4];
         rule.high_red = static_cast<unsigned char>(v[5]);
         rule.high_green = static_cast<unsigned char>(v[6]);
         rule.high_blue = static_cast<unsigned char>(v[7]);
         // The rule is a local and no kept table is involved, so this step can be tried without
         // any colour record.
         int r = 0, g = 0, b = 0;
         vok::grass_colr_interpolate(rule, v[8], r, g, b);
         c.out(r);
         c.out(g);
         c.out(b);
       }},
      {"grass_colr_organize", [](Call& c) { vok::grass_colr_organize(colours.get(c)); }},
      // grass_colr_lookup_pass [VALUES] N COLOURS SET MODULAR RULES_ONLY
      // [FLAGS]: [red] [green] [blue] [set]; FLAGS are the set flags the
      // pass starts from ([] for none: all 0)
      {"grass_colr_lookup_pass", [](Call& c) {
         std::vector<std::int32_t> v = words_of(c);
         const int n = c.integer();
         // The same limits as in grass_colr_build: N may cut the array short but not reach beyond
         // it.
         if (n < 0 || static_cast<std::size_t>(n) > v.size()) throw std::runtime_error("fewer values than N");
         v.resize(static_cast<std::size_t>(n));
         vok::GrassColors& k = colours.get(c);
         const vok::GrassColorSet& s = rule_set(c, k);
         // MODULAR is read from the script and not derived from SET, so the two have to agree if
         // the pass is to treat the chosen rules as what they are.
         const bool modular = c.integer() != 0, rules_only = c.integer() != 0;
         std::vector<unsigned char> set = bytes_of(c);
         // Brings the flags to one for each value. Missing ones become 0 and surplus ones are
         // dropped, so four values with flags [1] start from 1 0 0 0.
         set.resize(v.size(), 0);
         std::vector<unsigned char> r(v.size(), 0), g(v.size(), 0), b(v.size(), 0);
         vok::grass_colr_lookup_pass(v, r, g, b, set, k, s, modular, rules_only);
         c.out_array(r);
         c.out_array(g);
         c.out_array(b);
         // The flags are both input and output. Feeding this array into a second pass, with the
         // other rule set for example, carries on from the state this one left.
         c.out_array(set);
       }},
      {"grass_colr_free_rules", [](Call& c) {
         vok::GrassColors& k = colours.get(c);
         // Releases the rules of the one set named by SET; the other set is not passed and stays
         // as it is.
         vok::grass_colr_free_rules(rule_set(c, k));
       }},
      {"grass_colr_free_lookup", [](Call& c) {
         vok::GrassColors& k = colours.get(c);
         vok::grass_colr_free_lookup(rule_set(c, k));
       }},
      // grass_colr_read_new "FILE": COLOURS RESULT (a new table read from the
      // file's start); grass_colr_read_old the same in the list format.
      {"grass_colr_read_new", read_colours(vok::grass_colr_read_new)},
      {"grass_colr_read_old", read_colours(vok::grass_colr_read_old)},
      // grass_colr_write_new "FILE" COLOURS; grass_colr_write_rules "FILE"
      // COLOURS SET; grass_colr_write_old and grass_colr_write_old_lookup
      // "FILE" COLOURS. The file is written when the run ends.
      {"grass_colr_write_new", [](Call& c) {
         // The stream is the first argument in the script, so it is taken before the table number.
         // The write routines below follow the same order.
         std::FILE* f = stream(c, "wb");
         vok::grass_colr_write_new(f, colours.get(c));
       }},
      {"grass_colr_write_rules", [](Call& c) {
         std::FILE* f = stream(c, "wb");
         vok::GrassColors& k = colours.get(c);
         // rule_set can be read inside the call because it is the only argument still on the Call.
         vok::grass_colr_write_rules(f, rule_set(c, k));
       }},
      {"grass_colr_write_old", [](Call& c) {
         std::FILE* f = stream(c, "wb");
         vok::grass_colr_write_old(f, colours.get(c));
       }},
      {"grass_colr_write_old_lookup", [](Call& c) {
         std::FILE* f = stream(c, "wb");
         vok::grass_colr_write_old_lookup(f, colours.get(c));
       }},

      // GRASS coordinate text.
      {"grass_scan_northing", [](Call& c) {
         // The text is held in a local because the call below reads a further argument. With both
         // reads in one argument list the compiler could take them in either order.
         const std::string text = c.text();
         // Starts at 0 so there is a defined number to print when the scan fails without storing a
         // value.
         double v = 0;
         c.out(vok::grass_scan_northing(text, v, c.integer()));
         c.out(v);
       }},
      {"grass_scan_easting", [](Call& c) {
         const std::string text = c.text();
         double v = 0;
         c.out(vok::grass_scan_easting(text, v, c.integer()));
         c.out(v);
       }},
      {"grass_scan_resolution", [](Call& c) {
         const std::string text = c.text();
         double v = 0;
         c.out(vok::grass_scan_resolution(text, v, c.integer()));
         c.out(v);
       }},
      {"grass_scan_real", [](Call& c) {
         double v = 0;
         // The text is the single argument, so it can be read in place; compare
         // grass_scan_northing, where an integer follows.
         c.out(vok::grass_scan_real(c.text(), v));
         c.out(v);
       }},
      {"grass_scan_lat", [](Call& c) {
         double v = 0;
         c.out(vok::grass_scan_lat(c.text(), v));
         c.out(v);
       }},
      {"grass_scan_lon", [](Call& c) {
         double v = 0;
         c.out(vok::grass_scan_lon(c.text(), v));
         c.out(v);
       }},
      {"grass_scan_llres", [](Call& c) {
         double v = 0;
         c.out(vok::grass_scan_llres(c.text(), v));
         c.out(v);
       }},
      {"grass_scan_dms", [](Call& c) {
         // Two texts in a row, the one to scan and the letters, are told apart by position alone,
         // so both are read here in a fixed order.
         const std::string text = c.text(), letters = c.text();
         double v = 0;
         c.out(vok::grass_scan_dms(text, letters, v, c.integer()));
         c.out(v);
       }},
      {"grass_check_minutes", [](Call& c) { c.out(vok::grass_check_minutes(c.text())); }},
      {"grass_check_seconds", [](Call& c) { c.out(vok::grass_check_seconds(c.text())); }},
      {"grass_format_lat", [](Call& c) {
         std::string t;
         vok::grass_format_lat(c.num(), t);
         c.out_text(t);
       }},
      {"grass_format_lon", [](Call& c) {
         std::string t;
         vok::grass_format_lon(c.num(), t);
         c.out_text(t);
       }},
      {"grass_format_res", [](Call& c) {
         std::string t;
         vok::grass_format_res(c.num(), t);
         c.out_text(t);
       }},
      {"grass_lat_format_text", [](Call& c) { c.out_text(vok::grass_lat_format_text()); }},
      {"grass_lon_format_text", [](Call& c) { c.out_text(vok::grass_lon_format_text()); }},
      {"grass_res_format_text", [](Call& c) { c.out_text(vok::grass_res_format_text()); }},
      {"grass_lat_parts", [](Call& c) {
         int d = 0, m = 0;
         double s = 0;
         // A blank stands for the letter until the call sets it, so the output still holds one
         // character if it does not.
         char h = ' ';
         vok::grass_lat_parts(c.num(), d, m, s, h);
         c.out(d);
         c.out(m);
         c.out(s);
         // out_text takes a string, so the single character is wrapped in a string of length one.
         c.out_text(std::string(1, h));
       }},
      {"grass_lon_parts", [](Call& c) {
         int d = 0, m = 0;
         double s = 0;
         char h = ' ';
         vok::grass_lon_parts(c.num(), d, m, s, h);
         c.out(d);
         c.out(m);
         c.out(s);
         c.out_text(std::string(1, h));
       }},
      {"grass_dms_parts", [](Call& c) {
         int d = 0, m = 0;
         double s = 0;
         // Like the latitude and longitude versions but without a letter, so the script gets three
         // outputs instead of four.
         vok::grass_dms_parts(c.num(), d, m, s);
         c.out(d);
         c.out(m);
         c.out(s);
       }},
  });
  // clang-format on
}

// Registers the remaining text helpers and the ADRG, JFIF and BMP routines. The image routines
// here keep no record in the slots: headers, palettes and samples go in and out as arrays.
void routines_from_grass_format_dms(Table& into) {
  // clang-format off
  into.insert({
      // grass_format_dms DEGREES MINUTES SECONDS "H" (the text is the output).
      {"grass_format_dms", [](Call& c) {
         const int d = c.integer(), m = c.integer();
         const double s = c.num();
         const std::string h = c.text();
         std::string t;
         // Only the first character of the text is used, so "North" passes N. An empty text passes
         // a zero character, which avoids taking a letter from a string that has none.
         vok::grass_format_dms(t, d, m, s, h.empty() ? '\0' : h[0]);
         c.out_text(t);
       }},
      {"grass_format_real", [](Call& c) {
         std::string t;
         vok::grass_format_real(c.num(), t);
         c.out_text(t);
       }},
      {"grass_strip", [](Call& c) {
         std::string t = c.text();
         // The text is changed in place, so the copy is made non-const and printed after the call.
         vok::grass_strip(t);
         c.out_text(t);
       }},
      {"grass_trim_decimal", [](Call& c) {
         std::string t = c.text();
         vok::grass_trim_decimal(t);
         c.out_text(t);
       }},

      // ADRG support.
      {"adrg_file_kind", [](Call& c) { c.out(vok::adrg_file_kind(c.text())); }},
      {"adrg_skip_record", [](Call& c) { c.out(vok::adrg_skip_record(stream(c, "rb"))); }},
      {"adrg_enter_record", [](Call& c) { c.out(vok::adrg_enter_record(stream(c, "rb"))); }},
      {"adrg_read_leader", [](Call& c) {
         // The values start at 0, so a leader that cannot be read prints zeros for whatever was
         // not filled in.
         int length = 0, base = 0, a = 0, b = 0, k = 0;
         c.out(vok::adrg_read_leader(stream(c, "rb"), length, base, a, b, k));
         c.out_array(std::vector<double>{double(length), double(base), double(a), double(b), double(k)});
       }},
      {"adrg_image_geometry", [](Call& c) {
         vok::AdrgGeometry g;
         c.out(vok::adrg_image_geometry(c.text(), g));
         c.out_array(std::vector<double>{g.x0, g.y0, g.x1, g.y1, double(g.tile_columns), double(g.tile_rows),
                                         double(g.has_tim)});
       }},
      {"adrg_read_tim", [](Call& c) {
         const std::string name = c.text();
         const int rows = c.integer(), cols = c.integer();
         // The cast makes the product a long long: 65536 x 65536 would overflow an int and could
         // slip past the limit. Up to 16777216 entries are allowed, so 4096 x 4096 passes and 4096
         // x 4097 does not.
         if (rows < 0 || cols < 0 || static_cast<long long>(rows) * cols > (1 << 24))
           throw std::runtime_error("bad tile counts");
         // The entries start at 0, and the array is printed whole, so after a failed read the
         // script still gets ROWS x COLS numbers.
         std::vector<std::int16_t> e(static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols));
         c.out(vok::adrg_read_tim(name, e, rows, cols));
         c.out_array(e);
       }},
      {"adrg_parse_degrees", [](Call& c) {
         double v = 0;
         c.out(vok::adrg_parse_degrees(c.text(), v));
         c.out(v);
       }},
      {"adrg_zone_latitude", [](Call& c) {
         double lat = 0;
         int not_polar = 0;
         // Takes nothing from the script; both values are outputs, and they must be printed after
         // the call that sets them.
         c.out(vok::adrg_zone_latitude(lat, not_polar));
         c.out(lat);
         c.out(not_polar);
       }},
      {"img_file_exists", [](Call& c) { c.out(vok::img_file_exists(c.text())); }},
      {"text_copy_n", [](Call& c) {
         const std::string text = c.text();
         const int n = c.integer();
         // The copy must not read past the text's own characters, so N is at most its length; N
         // equal to the length copies the whole text.
         if (n < 0 || static_cast<std::size_t>(n) > text.size()) throw std::runtime_error("N is beyond the text");
         vok::ImgMemory m = vok::text_copy_n(text.c_str(), static_cast<std::size_t>(n));
         // The bytes are printed as a C string, up to the first zero byte, so this depends on the
         // copy ending in one. An empty result is tested first, because a string cannot be built
         // from a null pointer.
         c.out_text(m ? reinterpret_cast<const char*>(m.get()) : "");
       }},

      // JFIF images: the header's six words are printed.
      {"jfif_read_header", [](Call& c) {
         // Six zeroed words, so the output has its full length and defined values even when no
         // header is found.
         std::array<std::int32_t, 6> h{};
         c.out(vok::jfif_read_header(stream(c, "rb"), h));
         c.out_array(h);
       }},
      {"jfif_open_read", [](Call& c) {
         std::FILE* s = stream(c, "rb");
         std::array<std::int32_t, 6> h{};
         // The stream is already taken, which leaves the integer as the only read in this call.
         // The rows are fetched afterwards through jfif_read_rows, which names no file and works
         // on the image opened here.
         c.out(vok::jfif_open_read(s, h, c.integer()));
         c.out_array(h);
       }},
      // jfif_read_rows ROW FIRST_COLUMN COUNT: RESULT [samples]
      {"jfif_read_rows", [](Call& c) {
         const int row = c.integer(), first = c.integer(), count = c.integer();
         // At most 1048576 samples, which bounds the buffer below at ten times that and rules out
         // a negative size.
         if (count < 0 || count > (1 << 20)) throw std::runtime_error("bad count");
         // room for a plane of each component (a JPEG has at most ten)
         std::vector<unsigned char> b(static_cast<std::size_t>(count) * 10 + 10, 0);
         c.out(vok::jfif_read_rows(b, row, first, count));
         // Prints COUNT bytes out of the larger buffer: for COUNT 4 the buffer holds 50 bytes and
         // the script sees 4.
         b.resize(static_cast<std::size_t>(count));
         c.out_array(b);
       }},
      {"jfif_close_read", [](Call& c) { c.out(vok::jfif_close_read()); }},
      // jfif_open_write "FILE" [header of six words]
      {"jfif_open_write", [](Call& c) {
         std::FILE* s = stream(c, "wb");
         const std::vector<double> v = c.numbers(6);
         std::array<std::int32_t, 6> h{};
         // The fraction is dropped. The six words use the layout jfif_read_header prints, so a
         // header read from one file can be given back here for another.
         for (std::size_t i = 0; i < 6; ++i) h[i] = static_cast<std::int32_t>(v[i]);
         c.out(vok::jfif_open_write(s, h));
       }},
      // jfif_write_row [SAMPLES] STEP COUNT
      {"jfif_write_row", [](Call& c) {
         const std::vector<std::int32_t> v = words_of(c);
         const int step = c.integer(), count = c.integer();
         if (count < 0 || step < 0) throw std::runtime_error("bad count");
         // The row is padded to the larger of 3 values a pixel and STEP values a pixel. COUNT 4
         // needs 12 with STEP 1 or 3, and 16 with STEP 4.
         const std::size_t need = std::max<std::size_t>(static_cast<std::size_t>(count) * 3,
                                                         static_cast<std::size_t>(count) * static_cast<std::size_t>(step));
         // The script need not supply the padding, just the values up to the first one of the last
         // pixel. COUNT 4 with STEP 3 starts its last pixel at index 9, so 10 values are enough. A
         // STEP of 0 is counted as 1 and asks for 4.
         if (count > 0 && v.size() < std::min(need, static_cast<std::size_t>((count - 1) * std::max(step, 1) + 1)))
           throw std::runtime_error("fewer samples than the row needs");
         std::vector<std::int32_t> samples = v;
         // Fills the gap up to need with zeros and never shortens what the script gave, so a
         // longer array keeps its extra values.
         samples.resize(std::max(samples.size(), need), 0);
         // room for a plane of each component (a JPEG has at most ten)
         std::vector<unsigned char> b(static_cast<std::size_t>(count) * 10 + 10, 0);
         c.out(vok::jfif_write_row(samples, b, step, count));
       }},
      // jfif_write_mapped_row [SAMPLES] COUNT [RED] [GREEN] [BLUE]
      {"jfif_write_mapped_row", [](Call& c) {
         const std::vector<std::int32_t> v = words_of(c);
         const int count = c.integer();
         std::vector<unsigned char> r = bytes_of(c), g = bytes_of(c), b = bytes_of(c);
         if (count < 0 || v.size() < static_cast<std::size_t>(count)) throw std::runtime_error("fewer samples than COUNT");
         // Brings each colour map to exactly 256 entries, so every byte value has one: a shorter
         // map is filled up with 0 and a longer one is cut.
         for (auto* m : {&r, &g, &b}) m->resize(256, 0);
         // Three output bytes for each sample, red, green and blue, plus one spare pixel that
         // keeps the buffer non-empty at COUNT 0.
         std::vector<unsigned char> buf(static_cast<std::size_t>(count) * 3 + 3, 0);
         c.out(vok::jfif_write_mapped_row(v, buf, count, r, g, b));
       }},
      {"jfif_close_write", [](Call& c) { c.out(vok::jfif_close_write()); }},
      // jfif_error_exit CODE: 1 when the exit returned to the saved point
      {"jfif_error_exit", [](Call& c) { c.out(error_exit_returns(c.integer())); }},

      // BMP files: the header as [width height planes bits compression
      // image_size x_res y_res colours data_offset].
      {"bmp_read_header", [](Call& c) {
         std::FILE* s = stream(c, "rb");
         vok::BmpHeader h;
         // The stream was taken first, as in the script, and the integer after it is the byte
         // order argument that bmp_write_header takes as ORDER.
         c.out(vok::bmp_read_header(s, c.integer(), h));
         c.out_array(std::vector<double>{double(h.width), double(h.height), double(h.planes), double(h.bits),
                                         double(h.compression), double(h.image_size), double(h.x_resolution),
                                         double(h.y_resolution), double(h.colours_used), double(h.data_offset)});
       }},
      {"bmp_read_palette", [](Call& c) {
         std::FILE* s = stream(c, "rb");
         // The offset is read as a number and then cut to a long, so it is not limited to what
         // c.integer() can return.
         const long offset = static_cast<long>(c.num());
         const int count = c.integer();
         if (count < 0 || count > 65536) throw std::runtime_error("bad count");
         // Four bytes for each palette entry, so the limit of 65536 entries bounds the array at
         // 262144 bytes.
         std::vector<unsigned char> p(static_cast<std::size_t>(count) * 4, 0);
         c.out(vok::bmp_read_palette(s, offset, count, p));
         c.out_array(p);
       }},
      // bmp_write_header "FILE" ORDER [width height planes bits x_res y_res
      // colours]
      {"bmp_write_header", [](Call& c) {
         // The mode asks for a stream that can be read as well as written, unlike the plain "wb"
         // of the JFIF and GRASS writers.
         std::FILE* s = stream(c, "w+b");
         const int order = c.integer();
         const std::vector<double> v = c.numbers(7);
         vok::BmpHeader h;
         // Seven of the ten fields that bmp_read_header prints are set here. The compression, the
         // image size and the data offset keep the values a new BmpHeader starts with.
         h.width = int(v[0]), h.height = int(v[1]), h.planes = std::uint16_t(v[2]), h.bits = std::uint16_t(v[3]);
         h.x_resolution = std::uint32_t(v[4]), h.y_resolution = std::uint32_t(v[5]), h.colours_used = std::uint32_t(v[6]);
         c.out(vok::bmp_write_header(s, order, h));
       }},
      {"bmp_write_palette", [](Call& c) {
         std::FILE* s = stream(c, "w+b");
         const long offset = static_cast<long>(c.num());
         const int count = c.integer();
         const std::vector<unsigned char> p = bytes_of(c);
         // The sign is checked before the cast, and then the array must hold whole entries of four
         // bytes: COUNT 2 needs 8. Extra bytes are allowed.
         if (count < 0 || p.size() < static_cast<std::size_t>(count) * 4)
           throw std::runtime_error("fewer palette bytes than 4 x COUNT");
         c.out(vok::bmp_write_palette(s, offset, count, p));
       }},
      {"bmp_grey_palette", [](Call& c) {
         const int count = c.integer();
         if (count < 0 || count > 65536) throw std::runtime_error("bad count");
         // The same four bytes an entry as in the file palettes, so the printed array can be given
         // to bmp_write_palette: COUNT 256 makes 1024 bytes.
         std::vector<unsigned char> p(static_cast<std::size_t>(count) * 4, 0);
         c.out(vok::bmp_grey_palette(count, p));
         c.out_array(p);
       }},
      {"bmp_identify", [](Call& c) {
         // Gives bands a defined value to print when the file is not recognised and the count is
         // not set.
         int bands = 0;
         c.out(vok::bmp_identify(c.text(), bands));
         c.out(bands);
       }},
      // bmp_swap COUNT SIZE [BYTES]: the bytes swapped.
      {"bmp_swap", [](Call& c) {
         const int count = c.integer(), size = c.integer();
         std::vector<unsigned char> b = bytes_of(c);
         // COUNT items of SIZE bytes must lie within the array, as the swap gets a bare pointer
         // and no length. Three items of 2 bytes need 6; bytes beyond that are printed along with
         // the rest.
         if (count < 0 || size < 0 || b.size() < static_cast<std::size_t>(count) * static_cast<std::size_t>(size))
           throw std::runtime_error("fewer bytes than COUNT x SIZE");
         vok::bmp_swap(static_cast<std::size_t>(count), static_cast<std::size_t>(size), b.data());
         c.out_array(b);
       }},
      {"bmp_swap_copy", [](Call& c) {
         const int count = c.integer(), size = c.integer();
         const std::vector<unsigned char> b = bytes_of(c);
         if (count < 0 || size < 0 || b.size() < static_cast<std::size_t>(count) * static_cast<std::size_t>(size))
           throw std::runtime_error("fewer bytes than COUNT x SIZE");
         // As long as the input and zeroed, so bytes the copy does not write show up as 0 in the
         // output.
         std::vector<unsigned char> to(b.size(), 0);
         c.out(static_cast<double>(vok::bmp_swap_copy(static_cast<std::size_t>(count), static_cast<std::size_t>(size),
                                                      b.data(), to.data())));
         c.out_array(to);
       }},
  });
  // clang-format on
}

// The steps of the NITF file library and of the RPF frame reader, and the
// GRASS cell-header steps: each on the records the run keeps by number.
void routines_from_nitf_tables(Table& into) {
  using FileStep = int (*)(vok::NitfFile*);
  // A lambda that returns a lambda: the inner one is the routine and holds its own copy of the
  // function pointer. It replaces a separate handler for each library step that takes nothing but
  // the file.
  const auto file_step = [](FileStep f) { return [f](Call& c) { c.out(f(&nitf_files.get(c))); }; };
  using FrameStep = int (*)(vok::NitfFile*, vok::RpfFrame&);
  const auto frame_step = [](FrameStep f) {
    return [f](Call& c) {
      // The file is bound to a name before the frame is read. With both fetched inside the call,
      // the numbers could be taken in the wrong order and the routine would look up the wrong
      // records.
      vok::NitfFile& file = nitf_files.get(c);
      c.out(f(&file, frames.get_or_make(c)));
    };
  };
  // clang-format off
  into.insert({
      // nitf_read_image_table FILE (and the other tables and headers): STATUS
      {"nitf_read_image_table", file_step(vok::nitf_read_image_table)},
      {"nitf_read_symbol_table", file_step(vok::nitf_read_symbol_table)},
      {"nitf_read_label_table", file_step(vok::nitf_read_label_table)},
      {"nitf_read_text_table", file_step(vok::nitf_read_text_table)},
      {"nitf_read_des_table", file_step(vok::nitf_read_des_table)},
      {"nitf_read_res_table", file_step(vok::nitf_read_res_table)},
      {"nitf_read_user_header", file_step(vok::nitf_read_user_header)},
      {"nitf_read_extended_header", file_step(vok::nitf_read_extended_header)},
      {"nitf_write_user_header", file_step(vok::nitf_write_user_header)},
      {"nitf_write_extended_header", file_step(vok::nitf_write_extended_header)},
      // nitf_image_subheader_init N (and the other two): the record N blanked
      {"nitf_image_subheader_init", [](Call& c) { vok::nitf_image_subheader_init(subheaders.get_or_make(c)); }},
      {"nitf_des_subheader_init", [](Call& c) { vok::nitf_des_subheader_init(des_subheaders.get_or_make(c)); }},
      {"nitf_mask_table_init", [](Call& c) { vok::nitf_mask_table_init(masks.get_or_make(c)); }},
      // rpf_read_header_section FILE FRAME (and the others): STATUS
      {"rpf_read_header_section", [](Call& c) {
         // Written out rather than built by frame_step, because the file is handed over as a
         // pointer to const here.
         const vok::NitfFile& file = nitf_files.get(c);
         c.out(vok::rpf_read_header_section(&file, frames.get_or_make(c)));
       }},
      // rpf_read_image_sections SUBHEADER FRAME: STATUS
      {"rpf_read_image_sections", [](Call& c) {
         const vok::NitfImageSubheader& s = subheaders.get(c);
         c.out(vok::rpf_read_image_sections(s, frames.get_or_make(c)));
       }},
      {"rpf_read_compression_section", frame_step(vok::rpf_read_compression_section)},
      {"rpf_read_mask_subsection", frame_step(vok::rpf_read_mask_subsection)},
      {"rpf_read_display_parameters", frame_step(vok::rpf_read_display_parameters)},
      // grass_cellhd_from_file NAME MAPSET FOLLOW: CELLHD RESULT "NAME"
      // "MAPSET" "WHY" and the header's values
      {"grass_cellhd_from_file", [](Call& c) {
         // name and mapset are plain strings because the library call gets them by name and they
         // are printed again afterwards, so the script sees any change made to them. why begins
         // empty and is not read from the script.
         std::string name = c.text(), mapset = c.text(), why;
         const bool follow = c.integer() != 0;
         auto h = std::make_unique<vok::GrassCellHead>();
         vok::GrassCellHead& kept = *h;
         c.out(cellhds.add(std::move(h)));
         c.out(vok::grass_cellhd_from_file(name, mapset, kept, follow, why));
         c.out_text(name);
         c.out_text(mapset);
         c.out_text(why);
         out_cellhd(c, kept);
       }},
      // grass_scan_line "LINE": RESULT "LABEL" "VALUE"
      {"grass_scan_line", [](Call& c) {
         std::string label, value;
         // Label and value are filled by this call and therefore printed after it; the result goes
         // out first.
         c.out(vok::grass_scan_line(c.text(), label, value));
         c.out_text(label);
         c.out_text(value);
       }},
  });
  // clang-format on
}

// Gathers the four groups of routines into one table.
const Table& table() {
  // A static local is built on the first call and shared by later ones, so references to it stay
  // good until the program ends. The lambda lets the table be filled while it is still modifiable
  // and be const from then on. A new group of routines has to be called here, or its names are not
  // found.
  static const Table routines = [] {
    Table all;
    routines_from_rpf_handler_by_key(all);
    routines_from_grass_copy_cellhd(all);
    routines_from_grass_format_dms(all);
    routines_from_nitf_tables(all);
    return all;
  }();
  return routines;
}

}  // namespace

// The way into this table for the rest of the command; the functions that build it stay private to
// the unnamed namespace.
const Table& product_routines() { return table(); }

// read_row KEY ROW, the handler's operation (keys are 1000 and above; the
// image context's read_row takes a context number).
void handler_read_row(Call& c, int key) {
  // The caller has already taken the key off the Call, so handler() cannot be used here: it would
  // read ROW as the key. The lookup and the exception are the same.
  const vok::RasterProductHandlers* h = vok::rpf_handler_by_key(key);
  if (!h) throw std::runtime_error("no handler has that key");
  // Builds the row routine for this handler and runs it at once; the next argument it reads from c
  // is ROW.
  read_product_row(h->read_row)(c);
}

// Empties the slot tables, after which numbers handed out earlier no longer name a record and
// references into the old records must not be used. What was read through a NITF file goes before
// the files themselves. A slot table added at the top needs its own line here, or its records
// outlive the others.
void clear_product_records() {
  masks.clear();
  subheaders.clear();
  des_subheaders.clear();
  frames.clear();
  nitf_files.clear();
  cellhds.clear();
  reclasses.clear();
  colours.clear();
}

}  // namespace vokdev::img_run
