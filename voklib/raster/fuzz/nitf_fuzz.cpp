// NITF files of any content: the file header, every image subheader with its
// mask table, every data extension subheader, the headers written back, and
// the rows of the first image (uncompressed or JPEG, of one block or many),
// and the RPF sections and frame rows of CIB and CADRG frames.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz_folder.hpp"
#include "vmbase/msg.hpp"
#include "voklib/nitf.hpp"
#include "voklib/rpf.hpp"

namespace {

const fuzzing::Folder& folder() {
  static const fuzzing::Folder f("nitf-fuzz-");
  return f;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // One capture serves the whole run; clearing it per input keeps messages from piling up.
  static vm::base::testing::MessageCapture quiet;
  quiet.clear();
  const std::string in = (folder().path() / "in.ntf").string(), out = (folder().path() / "out.ntf").string();
  std::FILE* f = std::fopen(in.c_str(), "wb");
  if (!f) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  vok::NitfFile nf;
  if (vok::nitf_open(in.c_str(), "rb", &nf) != 0) return 0;
  vok::NitfFile copy;
  const bool writing = vok::nitf_open(out.c_str(), "w+b", &copy) == 0;
  if (writing) {
    // Assigning nf replaces every member of copy, its stream included. The output stream is
    // therefore saved first and put back; otherwise the headers would go to the input file, opened
    // for reading only, and both closes would get the same stream.
    std::FILE* stream = copy.file;
    copy = nf;
    copy.file = stream;
    vok::nitf_write_file_header(&copy);
  }
  // The count comes from the input, so the cap of 16 bounds the work of one run.
  for (int i = 0; i < nf.tables[0].count && i < 16; ++i) {
    vok::NitfImageSubheader s;
    if (vok::nitf_read_image_subheader(i, &nf, s) != 0) continue;
    vok::NitfMaskTable m;
    vok::nitf_read_mask_table(i, &nf, s, m);
    // Freeing the mask table takes the subheader as well, so it comes before the subheader is
    // freed, and the write also needs the subheader intact.
    vok::nitf_free_mask_table(s, m);
    if (writing) vok::nitf_write_image_subheader(i, &copy, s);
    vok::nitf_free_image_subheader(s);
  }
  for (int i = 0; i < nf.tables[4].count && i < 16; ++i) {
    vok::NitfDesSubheader d;
    vok::nitf_read_des_subheader(i, &nf, d);
    vok::nitf_free_des_subheader(d);
  }
  if (writing) vok::nitf_close_file(&copy);
  vok::NitfImageSubheader s;
  if (nf.tables[0].count > 0 && vok::nitf_read_image_subheader(0, &nf, s) == 0 && s.ncols > 0 && s.ncols <= 4096) {
    // Six bytes a column leave two for each of at most three bands; with ncols capped at 4096 the
    // row stays within 24576 bytes.
    std::vector<unsigned char> row(std::size_t(s.ncols) * 6);
    const int count = s.nbands >= 3 ? 3 : 1;
    const vok::BandSelection sel;
    const bool jpeg = (s.ic == "C3" || s.ic == "M3");
    if (jpeg) vok::nitf_jpeg_begin(&nf, s, 0);
    // A JPEG image of several blocks is expanded to a file in one call, but only with nppbv up to
    // 256; one with 512 takes the row loop instead.
    if (jpeg && (s.nbpr > 1 || s.nbpc > 1) && s.nppbv <= 256) {
      vok::BandSelection all;
      const std::string expanded = (folder().path() / "expanded").string();
      vok::nitf_jpeg_expand_to_file(&nf, s, all, count, s.ncols, expanded.c_str());
      std::filesystem::remove(expanded);
    } else {
      for (int r = 0; r < s.nrows && r < 64; ++r) vok::nitf_read_image_row(&nf, s, sel, count, r, row);
    }
    if (jpeg) vok::nitf_jpeg_end(s);
  }
  for (int kind : {1, 2}) {
    // The kind is set before the sections are read, and both row readers then run under either
    // kind. A failed read ends the loop, so failing with kind 1 skips kind 2.
    vok::rpf_set_product_kind(kind);
    vok::RpfFrame frame;
    if (vok::rpf_read_sections(&nf, frame) != 0) break;
    std::vector<unsigned char> row(3 * vok::kRpfFrameSide);
    const int rgb[3] = {0, 1, 2};
    for (int r : {0, 255, 517, 1535}) {
      vok::cib_read_frame_row(nf.file, frame, r, row);
      vok::cadrg_read_frame_row(nf.file, frame, r, 3, rgb, row);
    }
    vok::rpf_free(frame);
  }
  // The frame readers above still use nf.file, so the input closes last.
  vok::nitf_close_file(&nf);
  return 0;
}
