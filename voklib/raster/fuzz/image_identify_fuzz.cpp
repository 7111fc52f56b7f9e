// Files of any content under each image extension: identification runs its
// extension, content and name tests over them.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "fuzz_folder.hpp"
#include "voklib/imginf.hpp"

namespace {

const std::string& dir() {
  static const fuzzing::Folder folder("imgid-fuzz-");
  static const std::string d = folder.path().string();
  return d;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  for (const char* n : {"a", "a.Tif", "a.jpg", "a.gis", "a.bmp", "AAAAAA02.img", "a.lan"}) {
    const std::string path = dir() + "/" + n;
    fuzzing::write_input(path, data, size);
    std::string found;
    int type = 0;
    vok::img_identify(path.c_str(), found, type);
  }
  std::string found;
  int type = 0;
  vok::img_identify((dir() + "/a").c_str(), found, type);
  return 0;
}
