// Image files of any content asked for every property: the bytes stand as a
// TIFF, a bitmap, a JPEG, an ERDAS image, a Sun raster file and the header
// of a band-interleaved image.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "fuzz_folder.hpp"
#include "vmbase/msg.hpp"
#include "voklib/imginf.hpp"

namespace {

const fuzzing::Folder& folder() {
  static const fuzzing::Folder f("imgprop-fuzz-");
  return f;
}

void ask(int type, const std::string& name) {
  double t[6], box[4], dx = 0, dy = 0;
  int rows = 0, columns = 0, bands = 0, depth = 0;
  float stats[4];
  std::string method;
  vok::img_transform(type, name.c_str(), t);
  vok::img_size(type, name.c_str(), rows, columns);
  vok::img_bands(type, name.c_str(), bands);
  vok::img_depth(type, name.c_str(), depth);
  vok::img_statistics(type, name.c_str(), stats);
  vok::img_compression(type, name.c_str(), method);
  vok::img_has_colormap(type, name.c_str());
  vok::imgboxC(type, name.c_str(), box);
  vok::imgcelC(type, name.c_str(), dx, dy);
  vok::tiff_is_lzw(name.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static vm::base::testing::MessageCapture quiet;
  quiet.clear();
  const struct {
    int type;
    const char* file;  // what the bytes are written as
    const char* name;  // what is asked
  } kinds[] = {{7, "i.tif", "i.tif"}, {14, "i.bmp", "i.bmp"}, {15, "i.jpg", "i.jpg"},
               {3, "i.lan", "i.lan"}, {2, "i.ras", "i.ras"},  {8, "i.hdr", "i.bil"}};
  for (const auto& k : kinds) {
    const std::string file = (folder().path() / k.file).string();
    std::FILE* f = std::fopen(file.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    ask(k.type, (folder().path() / k.name).string());
    std::filesystem::remove(file);
  }
  return 0;
}
