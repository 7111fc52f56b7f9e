// NITF 2.0 files (MIL-STD-2500A): the file header with its segment tables,
// where each segment starts, image subheaders, data extension subheaders and
// the mask table of blocked images, and the writing of a file header and an
// image subheader.
//
// Every field of the file is a character field of fixed width. Texts are
// kept at the field's full width (blank-padded as the file holds them),
// numbers as integers. Functions return 0 on success and -1 on failure
// unless said otherwise; none reports a message.
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

namespace vok {

// One segment table: the count and, per segment, the lengths of its
// subheader and of its data.
struct NitfSegmentTable {
  int count = 0;
  std::vector<std::int64_t> subheader_length, data_length;
};

struct NitfMaskTable {
  std::uint32_t imdatoff = 0;
  std::uint16_t bmrlnth = 0, tmrlnth = 0, tpxcdlnth = 0;
  std::vector<unsigned char> pad_value;
  // Per band, NBPR x NBPC offsets (0xFFFFFFFF: the block is absent).
  std::vector<std::vector<std::uint32_t>> block_offsets, pad_offsets;
};

struct NitfFile {
  std::FILE* file = nullptr;
  std::int64_t file_size = 0;  // when reading
  std::string fhdr;            // FHDR and FVER, "NITF02.00"
  int clevel = 0;
  std::string stype, ostaid, fdt, ftitle;
  char fsclas = ' ';
  std::string fscode, fsctlh, fsrel, fscaut, fsctln, fsdwng;
  std::string fsdevt;  // empty unless FSDWNG is "999998"
  int fscop = 0, fscpys = 0;
  char encryp = ' ';
  std::string oname, ophone;
  std::int64_t fl = 0, hl = 0;
  // Images, symbols, labels, texts, data extension and reserved extension
  // segments (kinds 1 to 6 of nitf_segment_offset).
  NitfSegmentTable tables[6];
  int udhdl = 0, udhofl = 0;
  std::vector<unsigned char> user_header;  // UDHDL - 3 bytes
  int xhdl = 0;
  std::vector<unsigned char> extended_header;  // XHDL bytes, XHDLOFL first
  // The mask table of masked image `mask_image` (-1: none), read once by the
  // image data readers.
  int mask_image = -1;
  NitfMaskTable mask;
};

struct NitfBand {
  std::string irepband, isubcat;
  char ifc = 'N';
  std::string imflt;
  int nluts = 0, nelut = 0;
  std::vector<unsigned char> luts;  // NLUTS x NELUT: all of the first table, then the next
};

struct NitfImageSubheader {
  std::string im, iid, idatim, tgtid, ititle;
  char isclas = ' ';
  std::string iscode, isctlh, isrel, iscaut, isctln, isdwng;
  std::string isdevt;  // empty unless ISDWNG is "999998"
  char encryp = ' ';
  std::string isorce;
  int nrows = 0, ncols = 0;
  std::string pvtype, irep, icat;
  int abpp = 0;
  char pjust = ' ', icords = ' ';
  std::string igeolo;  // empty when ICORDS is "N"
  int nicom = 0;
  std::string icom[9];
  std::string ic, comrat;  // COMRAT empty unless IC compresses
  int nbands = 0;
  NitfBand bands[9];
  int isync = 0;
  char imode = ' ';
  int nbpr = 0, nbpc = 0, nppbh = 0, nppbv = 0, nbpp = 0, idlvl = 0, ialvl = 0;
  std::string iloc, imag;
  int udidl = 0, udofl = 0;
  std::vector<unsigned char> user_data;  // UDIDL - 3 bytes
  int ixshdl = 0, ixsofl = 0;
  std::vector<unsigned char> extended_data;  // IXSHDL - 3 bytes
};

struct NitfDesSubheader {
  std::string de, destag;
  int desver = 0;
  char desclas = ' ';
  std::string descode, desctlh, desrel, descaut, desctln, desdwng, desdevt, desoflw;
  int desitem = 0, desshl = 0;
  std::vector<unsigned char> fields, data;
};

int nitf_open(const char* path, const char* mode, NitfFile* file);
int nitf_close_file(NitfFile* file);
// Where segment `count` (from 0) of `kind` (1 images ... 6 reserved
// extensions) starts: the start of its subheader; -1 on failure.
std::int64_t nitf_segment_offset(int kind, int count, const NitfFile* file);
int nitf_read_file_header(NitfFile* file);
int nitf_read_image_table(NitfFile* file);
int nitf_read_symbol_table(NitfFile* file);
int nitf_read_label_table(NitfFile* file);
int nitf_read_text_table(NitfFile* file);
int nitf_read_des_table(NitfFile* file);
int nitf_read_res_table(NitfFile* file);
int nitf_read_user_header(NitfFile* file);
int nitf_read_extended_header(NitfFile* file);

void nitf_image_subheader_init(NitfImageSubheader& subheader);
int nitf_read_image_subheader(int index, NitfFile* file, NitfImageSubheader& subheader);
void nitf_free_image_subheader(NitfImageSubheader& subheader);
void nitf_des_subheader_init(NitfDesSubheader& des);
int nitf_read_des_subheader(int index, NitfFile* file, NitfDesSubheader& des);
void nitf_free_des_subheader(NitfDesSubheader& des);
// 1 for IC "NM", "M0", "M3" or "M4" (any case), else 0.
int nitf_image_is_masked(const NitfImageSubheader& subheader);
void nitf_mask_table_init(NitfMaskTable& mask);
// 0 without reading for an image that is not masked.
int nitf_read_mask_table(int index, NitfFile* file, const NitfImageSubheader& subheader, NitfMaskTable& mask);
void nitf_free_mask_table(const NitfImageSubheader& subheader, NitfMaskTable& mask);

int nitf_write_file_header(NitfFile* file);
int nitf_write_user_header(NitfFile* file);
int nitf_write_extended_header(NitfFile* file);
int nitf_write_image_subheader(int index, NitfFile* file, const NitfImageSubheader& subheader);

// ---- Image data ----
//
// Rows of image 0 into the caller's buffer: plane p (of `count`, 1 or 3)
// holds band selection.band[p] from p x NCOLS samples on, a byte a sample up
// to 8 bits, a 16-bit value from 9 to 16. A single band with a red, green
// and blue look-up table comes back as three planes of bytes.

struct BandSelection {
  std::int32_t band[3] = {0, 1, 2};
};

int nitf_read_image_row(NitfFile* file, const NitfImageSubheader& subheader, const BandSelection& selection, int count,
                        int row, std::span<unsigned char> buffer);
int nitf_read_uncompressed_row(NitfFile* file, const NitfImageSubheader& subheader, const BandSelection& selection,
                               int count, int row, std::span<unsigned char> buffer);
// `row` counts from 1.
int nitf_read_jpeg_row(NitfFile* file, const NitfImageSubheader& subheader, const BandSelection& selection, int count,
                       int row, std::span<unsigned char> buffer);
// One block row of one block: `pixels` samples from `first_column` of the
// block, each `sample_size` bytes in the buffer.
int nitf_read_block_interleaved(NitfFile* file, const NitfImageSubheader& subheader, int index, int count,
                                const BandSelection& selection, int row, int block, int first_column, int pixels,
                                int sample_size, std::span<unsigned char> buffer);
int nitf_read_pixel_interleaved(NitfFile* file, const NitfImageSubheader& subheader, int index, int count,
                                const BandSelection& selection, int row, int block, int first_column, int pixels,
                                int sample_size, std::span<unsigned char> buffer);
int nitf_read_band_sequential(NitfFile* file, const NitfImageSubheader& subheader, int index, int count,
                              const BandSelection& selection, int row, int block, int first_column, int pixels,
                              int sample_size, std::span<unsigned char> buffer);
// The JPEG decoder (one for the whole system), standing on the image's
// first JPEG stream; libjpeg's errors fail with libjpeg's message.
int nitf_jpeg_begin(NitfFile* file, const NitfImageSubheader& subheader, int index);
int nitf_jpeg_next_block(NitfFile* file, const NitfImageSubheader& subheader);
// Decodes forward up to scanline `line` (from 1) and copies its selected
// components.
int nitf_jpeg_scanline(NitfFile* file, const NitfImageSubheader& subheader, const BandSelection& selection, int count,
                       int line, std::span<unsigned char> buffer);
int nitf_jpeg_end(const NitfImageSubheader& subheader);
// Decodes every block of a JPEG image of many blocks into a file of rows of
// `columns` x `count` bytes (all three components when `count` is 3).
int nitf_jpeg_expand_to_file(NitfFile* file, const NitfImageSubheader& subheader, BandSelection& selection, int count,
                             int columns, const char* path);
int nitf_read_expanded_row(NitfFile* file, const NitfImageSubheader& subheader, std::FILE* expanded, int row,
                           int columns, int count, std::span<unsigned char> buffer);

}  // namespace vok
