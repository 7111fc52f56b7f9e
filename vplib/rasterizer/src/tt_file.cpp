// The TrueType font file reader and the client callbacks over its image.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "vplib/rasterizer/truetype.hpp"

namespace vp::fr {

namespace {

std::uint16_t be16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] << 8 | p[1]); }
std::uint32_t be32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1] << 16 | p[2] << 8 | p[3]);
}
void put16(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v >> 8);
  p[1] = static_cast<std::uint8_t>(v);
}
void put32(std::uint8_t* p, std::uint32_t v) {
  put16(p, v >> 16);
  put16(p + 2, v);
}

// Exactly `size` bytes at `offset`, or false.
bool read_at(int fd, std::uint64_t offset, std::uint32_t size, std::uint8_t* to) {
  std::uint32_t done = 0;
  while (done < size) {
    const ssize_t n = ::pread(fd, to + done, size - done, static_cast<off_t>(offset + done));
    if (n <= 0) return false;
    done += static_cast<std::uint32_t>(n);
  }
  return true;
}

constexpr std::uint32_t pad4(std::uint64_t n) { return static_cast<std::uint32_t>((n + 3) & ~std::uint64_t{3}); }

// A font image larger than the buffer pool's budget cannot come from the
// pool; it is allocated beside it (and freed the same way).
constexpr std::uint64_t kPoolImageLimit = 120000;

std::uint8_t* alloc_image(std::uint64_t size, bool& outside) {
  outside = size > kPoolImageLimit;
  if (outside) return std::allocator<std::uint8_t>().allocate(static_cast<std::size_t>(size));
  return static_cast<std::uint8_t*>(fr_buffer_alloc(static_cast<std::uint32_t>(size)));
}

void free_image(std::uint8_t* image, std::uint64_t size, bool outside) {
  if (!image) return;
  if (outside) std::allocator<std::uint8_t>().deallocate(image, static_cast<std::size_t>(size));
  else fr_buffer_free(image);
}

constexpr std::uint32_t kGlyphWindow = 16384;

TtFontFile* file_of(void* user) {
  auto* font = static_cast<OpenFont*>(user);
  return font ? static_cast<TtFontFile*>(font->kind_data) : nullptr;
}

}  // namespace

int fs_tt_read_image(int fd, TtFontFile& file) {
  file.window.clear();
  file.window_at = 0;
  file.image = nullptr;
  file.image_size = 0;
  file.glyf_offset = file.glyf_length = 0;
  struct stat st {};
  if (fd < 0 || ::fstat(fd, &st) != 0) return kTtReadError;
  const auto file_size = static_cast<std::uint64_t>(st.st_size);
  std::uint8_t header[12];
  if (!read_at(fd, 0, sizeof header, header)) return kTtReadError;
  // The count is taken as signed: a negative one, or a directory that runs
  // past the file, is refused before anything is allocated.
  const int tables = static_cast<std::int16_t>(be16(header + 4));
  if (tables < 0 || 12 + 16 * static_cast<std::uint64_t>(tables) > file_size) return kTtReadError;
  auto* dir = static_cast<std::uint8_t*>(fr_buffer_alloc(static_cast<std::uint32_t>(tables) * 16));
  if (!dir) return kTtNoImageMemory;
  int status = 0;
  if (!read_at(fd, 12, static_cast<std::uint32_t>(tables) * 16, dir)) status = kTtReadError;
  int slot_entry[kTtKeptTables];
  std::uint32_t slot_length[kTtKeptTables] = {};
  for (int& s : slot_entry) s = -1;
  for (int i = 0; status == 0 && i < tables; ++i) {
    const std::uint8_t* e = dir + 16 * i;
    const std::uint64_t offset = be32(e + 8), length = be32(e + 12);
    // Glyph data is read glyph by glyph (a read past the file gives no
    // data); the other tables not kept are never read.
    if (std::memcmp(e, "glyf", 4) == 0) {
      file.glyf_offset = static_cast<std::uint32_t>(offset);
      file.glyf_length = static_cast<std::uint32_t>(length);
      continue;
    }
    for (int k = 0; k < kTtKeptTables; ++k)
      if (std::memcmp(e, kTtKeptTags[k], 4) == 0) {
        // A kept table must lie within the file: it is read whole.
        if (offset + length > file_size) status = kTtReadError;
        slot_entry[k] = i;  // a later duplicate replaces the earlier entry
        slot_length[k] = static_cast<std::uint32_t>(length);
      }
  }
  std::uint64_t data = 0;
  int kept = 0;
  for (int k = 0; k < kTtKeptTables; ++k)
    if (slot_entry[k] >= 0) data += pad4(slot_length[k]), ++kept;
  const std::uint64_t size = 12 + 16 * static_cast<std::uint64_t>(kept) + data;
  if (status == 0 && size > 0xFFFFFFF0u) status = kTtNoImageMemory;
  std::uint8_t* image = nullptr;
  bool outside = false;
  if (status == 0) {
    try {
      image = alloc_image(size, outside);
    } catch (const std::bad_alloc&) {
      image = nullptr;
    }
    if (!image) status = kTtNoImageMemory;
  }
  if (status == 0) {
    put16(image + 4, static_cast<std::uint32_t>(kept));
    std::uint32_t at = 12 + 16 * static_cast<std::uint32_t>(kept);
    std::uint8_t* entry = image + 12;
    for (int k = 0; k < kTtKeptTables && status == 0; ++k) {
      if (slot_entry[k] < 0) continue;
      const std::uint8_t* e = dir + 16 * slot_entry[k];
      std::memcpy(entry, e, 16);
      put32(entry + 8, at);
      entry += 16;
      if (!read_at(fd, be32(e + 8), slot_length[k], image + at)) status = kTtReadError;
      at += pad4(slot_length[k]);
    }
  }
  fr_buffer_free(dir);
  if (status != 0) {
    free_image(image, size, outside);
    file.glyf_offset = file.glyf_length = 0;
    return status;
  }
  file.image = image;
  file.image_size = static_cast<std::uint32_t>(size);
  file.image_outside_pool = outside;
  return 0;
}

void fs_tt_free_image(TtFontFile& file) {
  std::vector<std::uint8_t>().swap(file.window);
  file.window_at = 0;
  free_image(file.image, file.image_size, file.image_outside_pool);
  file.image = nullptr;
  file.image_size = 0;
  file.image_outside_pool = false;
}

int fs_tt_read_font_file(OpenFont& font) {
  auto* file = static_cast<TtFontFile*>(font.kind_data);
  if (!file) return kTtNoRecordMemory;
  // A font of the directory is one of the front's counted files; a font
  // named by the request keeps a file of its own.
  int fd = -1;
  if (font.entry && !font.by_name) {
    if (fr_file_open(font.entry, font) != 0) return kTtCannotOpen;
    fd = font.fd;
  } else {
    const char* name = static_cast<const char*>(font.source);
    if (!name) return kTtCannotOpen;
    const std::string path = fr_join_path(fr_config().font_dir, std::string_view(name, ::strnlen(name, 255)));
    fd = file->own_fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return kTtCannotOpen;
  }
  if (int st = fs_tt_read_image(fd, *file)) {
    fs_tt_close_file(font);
    return st;
  }
  return 0;
}

void fs_tt_close_file(OpenFont& font) {
  if (auto* file = static_cast<TtFontFile*>(font.kind_data); file && file->own_fd >= 0) {
    ::close(file->own_fd);
    file->own_fd = -1;
  }
  fr_file_close(font);
}

std::span<const std::uint8_t> fs_tt_image_table(const TtFontFile& file, const char* tag) {
  if (!file.image || file.image_size < 12) return {};
  const std::uint32_t n = be16(file.image + 4);
  for (std::uint32_t i = 0; i < n && 12 + 16 * (i + 1) <= file.image_size; ++i) {
    const std::uint8_t* e = file.image + 12 + 16 * i;
    if (std::memcmp(e, tag, 4) != 0) continue;
    const std::uint64_t offset = be32(e + 8), length = be32(e + 12);
    if (offset + length > file.image_size) return {};
    return {file.image + offset, static_cast<std::size_t>(length)};
  }
  return {};
}

std::uint16_t fs_tt_style_flags(const TtFontFile& file) {
  std::uint16_t flags = 0;
  const auto pclt = fs_tt_image_table(file, "PCLT");
  const auto os2 = fs_tt_image_table(file, "OS/2");
  if (!pclt.empty()) {
    if (pclt.size() > 52) {
      const int serif = pclt[52] & 0x3F;
      if (serif == 0 || serif == 1 || serif == 9) flags |= kTtSansSerif;
    }
    if (pclt.size() > 50 && pclt[50] != 0) flags |= kTtBold;
    if (pclt.size() > 13 && (pclt[13] & 3) != 0) flags |= kTtItalic;
  } else if (!os2.empty()) {
    if (os2.size() >= 64) {
      const std::uint16_t selection = be16(os2.data() + 62);
      if (selection & 0x20) flags |= kTtBold;
      if (selection & 0x01) flags |= kTtItalic;
    }
    if (os2.size() > 30 && os2[30] == 8) flags |= kTtSansSerif;
  }
  const auto post = fs_tt_image_table(file, "post");
  if (post.size() >= 16 && be32(post.data() + 12) != 0) {
    const auto hmtx = fs_tt_image_table(file, "hmtx");
    if (hmtx.empty()) {
      flags |= kTtFixedPitch;
    } else {
      const auto head = fs_tt_image_table(file, "head");
      const std::uint32_t upem = head.size() >= 20 ? be16(head.data() + 18) : 0;
      std::uint32_t advance = 0;
      for (std::size_t i = 0; i < 8 && 4 * i + 2 <= hmtx.size() && advance == 0; ++i)
        advance = be16(hmtx.data() + 4 * i);
      // Without an advance there is no pitch to tell.
      if (advance != 0) {
        const std::uint32_t q = (6 * upem + upem / 2) / advance;
        if (q == 10) flags |= kTtPitch10;
        if (q == 12) flags |= kTtPitch12;
      }
    }
  }
  return flags;
}

const std::uint8_t* fs_tt_table_access(void* user, std::uint32_t offset, std::uint32_t length) {
  const TtFontFile* file = file_of(user);
  if (!file || !file->image || static_cast<std::uint64_t>(offset) + length > file->image_size) return nullptr;
  return file->image + offset;
}

void fs_tt_table_release(const void*) {}

const std::uint8_t* fs_tt_read_glyph_data(void* user, int, std::uint32_t offset, std::uint32_t length, void** out) {
  if (!out) return nullptr;
  *out = nullptr;
  auto* font = static_cast<OpenFont*>(user);
  TtFontFile* file = file_of(user);
  if (!file || font->second_source || length == 0) return nullptr;
  // The front may have closed a directory font's file to open another.
  if (font->fd < 0 && file->own_fd < 0 && font->entry) fr_file_open(font->entry, *font);
  const int fd = font->fd >= 0 ? font->fd : file->own_fd;
  if (fd < 0) return nullptr;
  if (static_cast<std::uint64_t>(offset) + length > file->glyf_length) return nullptr;
  auto* block = static_cast<std::uint8_t*>(fr_buffer_alloc(length));
  if (!block) return nullptr;
  // Glyphs of one text lie near each other in glyf: a stretch of it is
  // read at once and later glyphs inside it are copied from there.
  std::vector<std::uint8_t>& w = file->window;
  const bool inside = offset >= file->window_at && offset - file->window_at + std::uint64_t{length} <= w.size();
  if (!inside && length <= kGlyphWindow) {
    const std::uint32_t n = std::min<std::uint32_t>(kGlyphWindow, file->glyf_length - offset);
    w.resize(n);
    if (read_at(fd, static_cast<std::uint64_t>(file->glyf_offset) + offset, n, w.data())) {
      file->window_at = offset;
    } else {
      w.clear();
    }
  }
  if (offset >= file->window_at && offset - file->window_at + std::uint64_t{length} <= w.size()) {
    std::memcpy(block, w.data() + (offset - file->window_at), length);
  } else if (!read_at(fd, static_cast<std::uint64_t>(file->glyf_offset) + offset, length, block)) {
    fr_buffer_free(block);
    return nullptr;
  }
  *out = block;
  return block;
}

void fs_tt_release_glyph_data(void* block) {
  if (block) fr_buffer_free(block);
}

}  // namespace vp::fr
