// TIFF files of any content: every directory is read, and every tag's
// values, raw data and data blocks are fetched as the image readers do.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "voklib/tiff_tags.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The cast drops const only to suit fmemopen; mode "rb" never writes to the input.
  std::FILE* f = ::fmemopen(const_cast<std::uint8_t*>(data), size, "rb");
  if (!f) return 0;
  {
    vok::TiffHandle r = vok::tifOpen(f, 0x4949, 42, 0);
    if (r) {
      std::uint16_t n = 0;
      std::vector<unsigned char> buf(4096);
      // The loop body leaves n alone and ends only when tifReadIFD returns null.
      while (vok::TiffDirectory* d = vok::tifReadIFD(r.get(), n)) {
        for (const vok::TiffEntry& e : d->entries) {
          std::uint32_t count = 0, value = 0;
          vok::tifReadTag(r.get(), d, e.tag, count, value);
          // At most 512 values are asked for: a count of 70000 gives 512, a count of 3 gives 3.
          const std::uint32_t want = e.count < 512 ? e.count : 512;
          vok::tifGetTagValues(r.get(), d, e.tag, 0, buf.data(), buf.size(), want, 2);
          // One value from the middle: a count of 10 starts at index 5, a count of 1 at index 0.
          vok::tifGetTagValues(r.get(), d, e.tag, e.count / 2, buf.data(), buf.size(), 1, 2);
          vok::tifGetTagValues(r.get(), d, e.tag, 0, buf.data(), buf.size(), 100, 3);
          vok::tifGetTagValues(r.get(), d, e.tag, 0, buf.data(), buf.size(), 100, 3);
          for (std::uint32_t k = 0; k < e.count && k < 8; ++k)
            vok::tifGetTagValues(r.get(), d, e.tag, k, buf.data(), buf.size(), 64, 5);
        }
      }
      vok::tifClose(r, false);
    }
  }
  // Closed here whether or not tifOpen gave a handle, and after r has gone out of scope.
  std::fclose(f);
  return 0;
}
