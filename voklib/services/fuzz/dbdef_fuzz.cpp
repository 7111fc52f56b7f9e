// Database definition files of any content: the input becomes the file of a
// database "fuzz" under a private installation root and is read back.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "voklib/vokstorm.hpp"
#include "fuzz_folder.hpp"

namespace {

const std::string& root() {
  static const fuzzing::Folder folder("dbdef-fuzz-");
  static const std::string r = [] {
    std::filesystem::create_directories(folder.path() / "vokstorm");
    return folder.path().string();
  }();
  return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::write_input(root() + "/vokstorm/fuzz", data, size);
  const vok::VokStormDatabaseDef* d = vok::vokstorm_database_read("fuzz", root().c_str());
  if (d && (d->number == 0 || d->location[0] == '\0' || d->node[0] == '\0')) std::abort();
  return 0;
}
