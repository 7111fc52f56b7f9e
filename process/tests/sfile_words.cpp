#include "sfile_words.hpp"

#include "testkit/files.hpp"
#include "testkit/temp_dir.hpp"

#include <filesystem>
#include <fstream>

namespace sfile_words {

std::string temp_file(const std::string& name) {
  // Removed with everything in it when the test program ends.
  static const testkit::TempDir dir("sfile-words-");
  return dir.file(name);
}

std::vector<std::int32_t> load(const std::string& path) {
  const std::vector<unsigned char> bytes = testkit::read_bytes(path);
  std::vector<std::int32_t> words(bytes.size() / 4);
  for (std::size_t i = 0; i < words.size(); ++i) {
    const unsigned char* b = &bytes[i * 4];
    words[i] =
        static_cast<std::int32_t>(static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
                                  static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24);
  }
  return words;
}

void store(const std::string& path, const std::vector<std::int32_t>& words) {
  std::filesystem::remove(path);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  for (std::int32_t w : words) {
    const auto u = static_cast<std::uint32_t>(w);
    const char b[4] = {static_cast<char>(u & 0xff), static_cast<char>(u >> 8 & 0xff), static_cast<char>(u >> 16 & 0xff),
                       static_cast<char>(u >> 24 & 0xff)};
    out.write(b, 4);
  }
}

}  // namespace sfile_words
