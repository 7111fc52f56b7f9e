#include <cstdint>
#include <cstdlib>

#include "vmbase/msg.hpp"
#include "voklib/imginf.hpp"

namespace vok {

void FreeDeleter::operator()(void* p) const { std::free(p); }

ImgMemory img_calloc(std::size_t count, std::size_t size) {
  // A product past the address space, or past the largest buffer an image
  // row, strip or colour map can need (1 GiB: 16,777,216 columns of 16
  // bands of 32 bits; sizes read from a damaged header can ask for
  // terabytes), is refused before it reaches calloc.
  constexpr std::size_t kMost = std::size_t(1) << 30;
  const bool overflow = size != 0 && (count > SIZE_MAX / size || count * size > kMost);
  // An empty request is no failure: it gets a block of its own.
  if (count == 0 || size == 0) count = size = 1;
  void* p = overflow ? nullptr : std::calloc(count, size);
  if (!p) {
    vm::informC("Unable to allocate memory");
    return nullptr;
  }
  return ImgMemory(static_cast<unsigned char*>(p));
}

ImgMemory img_calloc_words(std::size_t bytes) { return img_calloc((bytes + 3) / 4, 4); }

// The IMAGINE format has no support here: every hook answers "no".
int imagine_stub_open(const char*) { return 0; }
int imagine_stub_open_band(const char*, int) { return 0; }
int imagine_stub_close() { return 0; }
int imagine_stub_close_band(int) { return 0; }
int imagine_stub_read(int, int, int, int, int, void*) { return 0; }
int imagine_stub_read2(int, const double*, int, int, void*) { return 0; }
int imagine_stub_layer_begin() { return 0; }
int imagine_stub_layer_end() { return 0; }
int img_stub_reset() { return 0; }
int imagine_by_name(const char*, std::string&) { return 0; }
int imagine_by_file(std::FILE*) { return 0; }
int imagine_size(const char*, int*, int*) { return 0; }
int imagine_bands(const char*, int*) { return 0; }
int imagine_transform(const char*, double*) { return 0; }
int imagine_depth(const char*, int*) { return 0; }
int imagine_statistics(const char*, int, double*) { return 0; }
int imagine_compression(const char*, int*) { return 0; }
int imagine_colormap(const char*, int*) { return 0; }

int rlc_by_file(std::FILE*) { return 0; }
int grass_by_file(std::FILE*) { return 0; }
int svf_by_file(std::FILE*) { return 0; }
int lattice_by_file(std::FILE*) { return 0; }
int bil_by_file(std::FILE*) { return 0; }
int bip_by_file(std::FILE*) { return 0; }
int bsq_by_file(std::FILE*) { return 0; }
int sun_by_name(const char*, std::string&) { return 0; }
int rlc_transform(const char*, double*) { return -1; }
int sun_transform(const char*, double*) { return -1; }
int svf_transform(const char*, double*) { return -1; }
double tiff_resolution_unit_factor(int) { return 1.0; }
int editgrid_stub_cellsize(const char*, double*) { return -1; }
int editgrid_stub_box(const char*, double*) { return -1; }
int editgrid_stub_header(const char*, int*, int*, int*) { return -1; }

}  // namespace vok
