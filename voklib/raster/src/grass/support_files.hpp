// Opening and reading the support files of GRASS maps.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "vmbase/msg.hpp"
#include "voklib/grass.hpp"

namespace vok::grass_files {

// Texts with map names go out as a value, so that a '%' in a name stays text.
inline void inform(const std::string& text) {
  vm::meschrC(text.c_str());
  vm::informC("%1%");
}

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

inline File open_support(std::string_view element, std::string_view name, std::string_view mapset, const char* mode) {
  std::string path;
  if (grass_file_path(element, name, mapset, path) != 0) return nullptr;
  return File(std::fopen(path.c_str(), mode));
}

// One line without its line end, cut to `limit` characters (the rest of a
// longer line is skipped); false at the end of the file.
inline bool read_line(std::FILE* f, std::string& line, std::size_t limit = std::string::npos) {
  line.clear();
  int c;
  bool any = false;
  while ((c = std::fgetc(f)) != EOF) {
    any = true;
    if (c == '\n') return true;
    if (line.size() < limit) line += static_cast<char>(c);
  }
  return any;
}

}  // namespace vok::grass_files
