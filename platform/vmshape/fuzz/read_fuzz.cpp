// Opens a shape file set made from the input and reads every record and
// every column of it. The input holds the three files one after another:
// two little-endian 32-bit lengths (of the .shp and the .shx), then the
// .shp, the .shx and, in what is left, the .dbf.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "vmshape/vmshape.hpp"

#include "fuzz_folder.hpp"

namespace fs = std::filesystem;
using namespace vm::shape;

namespace {

void put(const std::string& path, const std::uint8_t* p, std::size_t n) {
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    if (n) std::fwrite(p, 1, n, f);
    std::fclose(f);
  }
}

std::uint32_t le(const std::uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t{p[3]} << 24); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const fuzzing::Folder folder("vmshapefuzz-");
  static const std::string base = (folder.path() / "f").string();
  if (size < 8) return 0;
  std::size_t a = le(data), b = le(data + 4);
  size -= 8;
  data += 8;
  a = std::min(a, size);
  b = std::min(b, size - a);
  put(base + ".shp", data, a);
  put(base + ".shx", data + a, b);
  put(base + ".dbf", data + a + b, size - a - b);
  ShapeFilePtr f = ShapeFile_Open(base, 1);
  if (!f) return 0;
  const bool attrs = ShapeAttribute_Open(*f) == 0;
  Header h;
  ShapeFile_MetaData(*f, h);
  ShapePtr s = Shape_Allocate(f.get(), 1, 1);
  for (int n = 1; n <= h.count && n <= 5000; ++n) {
    if (ShapeFile_ReadRandom(*f, n, *s) != 0) continue;
    // What was read holds together.
    for (int i = 0; i < s->part_count; ++i)
      if (s->part_starts[i] < 0 || s->part_starts[i] >= s->point_count) __builtin_trap();
    if (attrs) {
      ColumnValue v;
      for (int c = 1; c <= h.column_count; ++c) ShapeAttribute_GetColumn(*s, c, v);
    }
  }
  return 0;
}
