// The typeface table of the INTELLIFONT fonts, from the directories of their
// font library files.
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <memory>

#include "fontidx_state.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/path.hpp"
#include "vmbase/text.hpp"
#include "vplib/fontidx/fontidx.hpp"

namespace vp {

using namespace fontidx_detail;

namespace {

// One record of the directory, 10 bytes in the file: number, offset, word. The typeface is never
// negative here, since a negative number ends the directory.
struct DirectoryEntry {
  std::int32_t typeface;
  std::uint32_t offset;
  std::int16_t word;
};

// The two failures are kept apart because each has its own message.
enum class Library { kRead, kCannotOpen, kInvalid };

// Values are put together byte by byte, so the result doesn't depend on the byte order or
// alignment rules of the machine. A short read gives false and leaves the output untouched.
class LittleEndianFile {
 public:
  explicit LittleEndianFile(std::FILE* f) : f_(f) {}
  bool u16(std::uint16_t& v) {
    unsigned char b[2];
    if (std::fread(b, 1, 2, f_) != 2) return false;
    v = static_cast<std::uint16_t>(b[0] | (b[1] << 8));
    return true;
  }
  bool u32(std::uint32_t& v) {
    unsigned char b[4];
    if (std::fread(b, 1, 4, f_) != 4) return false;
    // Each byte is widened before the shift: an unsigned char would be promoted to int, and a top
    // byte of 0x80 or more shifted by 24 would not fit in it.
    v = static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
        (static_cast<std::uint32_t>(b[2]) << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
    return true;
  }
  bool seek(std::uint32_t offset) {
    if (std::fseek(f_, 0, SEEK_END) != 0) return false;
    const long size = std::ftell(f_);
    // fseek accepts a position past the end of a file, so the offset is held against the size
    // first. An offset equal to the size passes, and the next read then fails.
    if (size < 0 || offset > static_cast<unsigned long>(size)) return false;
    return std::fseek(f_, static_cast<long>(offset), SEEK_SET) == 0;
  }

 private:
  // Borrowed: the unique_ptr in read_library closes it.
  std::FILE* f_;
};

// The format word, the header records (key 2 holds the directory's offset)
// and the directory of a font library file.
Library read_library(const std::string& path, std::int16_t& file_type, std::vector<DirectoryEntry>& directory) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(vm::base::resolve(path).c_str(), "rb"), &std::fclose);
  if (!f) return Library::kCannotOpen;
  // Only a regular file ends: a device or a pipe could feed the header forever.
  struct stat st {};
  if (::fstat(::fileno(f.get()), &st) != 0 || !S_ISREG(st.st_mode)) return Library::kInvalid;
  LittleEndianFile in(f.get());
  std::uint16_t format = 0;
  if (!in.u16(format)) return Library::kInvalid;
  switch (format) {
    case 68: file_type = 0; break;
    case 83: file_type = 0x1000; break;
    case 85: file_type = 0x2000; break;
    default: return Library::kInvalid;
  }
  bool have_directory = false;
  std::uint32_t directory_offset = 0;
  // A header record is a 16-bit key, a 32-bit value and a 16-bit word that is skipped. A key with
  // its top bit set ends the header, and its value is read but no third word. If key 2 occurs
  // twice, the later offset counts.
  for (;;) {
    std::uint16_t key = 0, skipped = 0;
    std::uint32_t value = 0;
    if (!in.u16(key) || !in.u32(value)) return Library::kInvalid;
    if (static_cast<std::int16_t>(key) < 0) break;
    if (!in.u16(skipped)) return Library::kInvalid;
    if (key == 2) {
      directory_offset = value;
      have_directory = true;
    }
  }
  // A header without the directory's offset leaves nothing to read.
  if (!have_directory || !in.seek(directory_offset)) return Library::kInvalid;
  directory.clear();
  // A number with its top bit set ends the directory. One that fills kLibraryDirectoryEntries ends
  // there too and still counts as read, while the end of the file before either is invalid.
  while (directory.size() < kLibraryDirectoryEntries) {
    std::uint32_t number = 0, offset = 0;
    std::uint16_t word = 0;
    if (!in.u32(number)) return Library::kInvalid;
    if (static_cast<std::int32_t>(number) < 0) break;
    if (!in.u32(offset) || !in.u16(word)) return Library::kInvalid;
    directory.push_back({static_cast<std::int32_t>(number), offset, static_cast<std::int16_t>(word)});
  }
  return Library::kRead;
}

// Stores the low byte first. The vector must already reach past the last byte written, as the
// index isn't checked.
void put16(std::vector<std::uint8_t>& b, std::size_t at, std::uint16_t v) {
  b[at] = static_cast<std::uint8_t>(v);
  b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
void put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

}  // namespace

// Works in two passes: the first fills in the file data of each INTELLIFONT entry, the second
// writes the table. The result is a 32-bit count, 16 bytes for each font, then the pool of file
// names, each ended by a zero byte. Without such fonts it is just the four bytes of the count; an
// empty vector with size 0 means the names didn't fit the pool.
std::vector<std::uint8_t> fontidx_build_typeface_table(std::size_t& size) {
  FontIndexState& s = state();
  size = 0;
  // The INTELLIFONT fonts in list order (newest first).
  std::vector<FontEntry*> fonts;
  for (auto it = s.fonts.rbegin(); it != s.fonts.rend(); ++it)
    if (it->kind == kIntellifont) fonts.push_back(&*it);
  std::string pool;
  std::vector<bool> done(fonts.size(), false);
  for (std::size_t i = 0; i < fonts.size(); ++i) {
    if (done[i]) continue;
    const std::string key = vm::base::lower(fonts[i]->file);
    if (pool.size() + fonts[i]->file.size() + 1 > kTypefacePoolBytes) return {};
    const auto pool_offset = static_cast<std::int16_t>(pool.size());
    pool += fonts[i]->file;
    pool += '\0';
    std::int16_t file_type = 0;
    std::vector<DirectoryEntry> directory;
    const Library r = read_library(fonts[i]->file, file_type, directory);
    if (r != Library::kRead) {
      vm::meschrC(fonts[i]->file.c_str());
      vm::informC(r == Library::kCannotOpen ? "FONTINDEX: UNABLE TO OPEN %1%" : "FONTINDEX: INVALID FONT FILE %1%");
    }
    // Fonts that share a file, upper and lower case taken as equal, are settled together, so the
    // file is read once, reported at most once and pooled once, in the spelling met first.
    // Starting at i marks the font itself as done.
    for (std::size_t j = i; j < fonts.size(); ++j) {
      if (done[j] || vm::base::lower(fonts[j]->file) != key) continue;
      done[j] = true;
      FontEntry& f = *fonts[j];
      f.pool_offset = pool_offset;
      // A font whose file could not be read keeps no directory entry.
      f.directory_offset = 0;
      f.directory_word = 0;
      f.file_type = r == Library::kRead ? file_type : 0;
      for (const DirectoryEntry& d : directory)
        if (static_cast<std::uint32_t>(d.typeface) == f.typeface) {
          f.directory_offset = d.offset;
          f.directory_word = d.word;
          break;
        }
    }
  }
  const std::size_t n = fonts.size();
  std::vector<std::uint8_t> table(4 + 16 * n + pool.size(), 0);
  put32(table, 0, static_cast<std::uint32_t>(n));
  for (std::size_t i = 0; i < n; ++i) {
    // With two fonts the rows start at 4 and 20 and the pool at 36. The name offset in a row
    // counts from the start of the pool, and bytes 6 and 7 of a row stay zero.
    const std::size_t at = 4 + 16 * i;
    put32(table, at, fonts[i]->typeface);
    put16(table, at + 4, static_cast<std::uint16_t>(fonts[i]->pool_offset));
    put32(table, at + 8, fonts[i]->directory_offset);
    put16(table, at + 12, static_cast<std::uint16_t>(fonts[i]->directory_word));
    put16(table, at + 14, static_cast<std::uint16_t>(fonts[i]->file_type));
  }
  std::memcpy(table.data() + 4 + 16 * n, pool.data(), pool.size());
  size = table.size();
  s.typeface_table = table;
  return table;
}

// The span looks into the stored table, so it must not be kept across another successful build,
// which replaces the contents.
std::span<const std::uint8_t> fontidx_typeface_table() { return state().typeface_table; }

}  // namespace vp
