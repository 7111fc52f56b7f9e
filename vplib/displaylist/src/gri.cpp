/*
 * Saves the captured cover list to a .gri file and loads it back. A file holds a 100-byte block
 * with a mark, 56 bytes of map settings, then nested lists: cover list entries, their covers, and
 * each cover's features with their command words. Covers and features end with an all-zero record,
 * the outer list with the end of the file. Both directions share one layout, so a change to the
 * writer needs its match in the reader. Reading replaces the capture state and rebuilds the
 * display lists through InsertFeature.
 */
#include "vplib/displaylist/gri.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "vmbase/msg.hpp"
#include "vplib/displaylist/capture.hpp"

namespace vp {
namespace {

constexpr std::int32_t kMark = 9995;
// The sizes are sums of the fields written: a cover record is 129 + 131 + 8 = 268, and a cover
// list record is 4 + 129 + 131 + 12 + 268 + 4 = 548. The offsets in cap_gri_read follow from the
// same sums.
constexpr std::size_t kHeaderBlock = 100, kCoverListRecord = 548, kCoverRecord = 268, kFeatureRecord = 36;
constexpr std::size_t kNameField = 129, kClassField = 131;
constexpr std::size_t kMaxName = 128;

// Writes the low byte first whatever the machine's own order: 9995 becomes 11, 39, 0, 0. Files
// thus move between machines.
void put32(std::string& out, std::int32_t v) {
  const auto u = static_cast<std::uint32_t>(v);
  for (int k = 0; k < 4; ++k) out.push_back(static_cast<char>((u >> (8 * k)) & 0xFF));
}

void put64(std::string& out, double d) {
  std::uint64_t u;
  std::memcpy(&u, &d, 8);
  for (int k = 0; k < 8; ++k) out.push_back(static_cast<char>((u >> (8 * k)) & 0xFF));
}

// Fills exactly width bytes with at least one zero at the end, which get_text insists on. Longer
// text is cut to width - 1 characters.
void put_text(std::string& out, const std::string& text, std::size_t width) {
  const std::size_t n = std::min(text.size(), width - 1);
  out.append(text, 0, n);
  out.append(width - n, '\0');
}

// Each byte is widened to unsigned before the shift, since 128 or more shifted by 24 would not fit
// a signed int.
std::int32_t get32(const unsigned char* p) {
  return static_cast<std::int32_t>(std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
                                   std::uint32_t(p[3]) << 24);
}

double get64(const unsigned char* p) {
  std::uint64_t u = 0;
  for (int k = 7; k >= 0; --k) u = u << 8 | p[k];
  double d;
  std::memcpy(&d, &u, 8);
  return d;
}

// A text field read back must end within its width.
bool get_text(const unsigned char* p, std::size_t width, std::string& text) {
  const void* nul = std::memchr(p, 0, width);
  if (!nul) return false;
  text.assign(reinterpret_cast<const char*>(p), static_cast<const unsigned char*>(nul) - p);
  return true;
}

void announce(const char* verb, const CoverListEntry& e) {
  const std::string kind(feature_kind_word(e.kind));
  std::string line = std::string(verb) + " " + std::to_string(e.number) + " " + e.layer + " " + kind;
  if (!e.className.empty()) line += "." + e.className;
  vm::meschrC(line.c_str());
  vm::informC("%1%");
}

std::string cover_record(const std::string& coverage, const std::string& subclass) {
  std::string out;
  put_text(out, coverage, kNameField);
  put_text(out, subclass, kClassField);
  put32(out, 0);
  put32(out, 0);
  return out;
}

// Closes the file on every way out. Code that closes it earlier has to set f to null, or it would
// be closed twice.
struct File {
  std::FILE* f = nullptr;
  ~File() {
    if (f) std::fclose(f);
  }
};

}  // namespace

std::string gri_file_name(std::string_view name) {
  std::string file(name);
  if (file.find(".gri") == std::string::npos) file += ".gri";
  return file;
}

void cap_gri_write(std::string_view name) {
  const CaptureState& st = capture_state();
  // With nothing captured the call ends before open, so an existing file of that name is not
  // truncated.
  if (st.list.empty()) return;
  if (name.size() > kMaxName) return cap_error("File name too long");
  const std::string path = gri_file_name(name);
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0664);
  if (fd < 0) return cap_error("Error creating file");
  File file{::fdopen(fd, "wb")};
  if (!file.f) {
    ::close(fd);
    ::unlink(path.c_str());
    return cap_error("Error creating file");
  }
  CaptureHost& host = capture_host();
  // Becomes true once map_extent(true) has been called, so that fail takes back the setting only
  // if it was made. fail also removes the file, leaving no half-written one behind.
  bool map_set = false;
  auto fail = [&](const char* text) {
    cap_error(text);
    std::fclose(file.f);
    file.f = nullptr;
    ::unlink(path.c_str());
    if (map_set && host.map_extent) host.map_extent(false);
  };
  auto write = [&](const std::string& bytes) {
    return std::fwrite(bytes.data(), 1, bytes.size(), file.f) == bytes.size();
  };

  std::string block;
  put32(block, kMark);
  block.append(kHeaderBlock - 4, '\0');
  if (!write(block)) return fail("Error writing header");
  std::string fields;
  for (double v : st.extent) put64(fields, v);
  put32(fields, st.width);
  put32(fields, st.height);
  put32(fields, st.scale);
  put64(fields, st.factor);
  put32(fields, st.coverCount);
  if (!write(fields)) return fail("Error writing to file");
  if (host.map_extent) host.map_extent(true), map_set = true;

  for (const auto& e : st.list) {
    announce("Writing", *e);
    std::string rec;
    put32(rec, e->number);
    put_text(rec, e->layer, kNameField);
    put_text(rec, e->className, kClassField);
    put32(rec, e->kind);
    put32(rec, e->kind2);
    put32(rec, e->on);
    rec += cover_record("", "");
    put32(rec, 0);
    if (!write(rec)) return fail("Error writing to file");
    for (const auto& c : e->covers) {
      if (!write(cover_record(c->coverage, c->subclass))) return fail("Error writing to file");
      if (!c->list) return fail("InitTraverseFeatures: display list is NULL");
      if (c->list->window.empty()) return fail("InitTraverseFeatures: displayWindow out of bounds");
      // Features come from the first window's tree, so they are written in ascending order of
      // number, and one outside that window's rectangle does not reach the file.
      FeatureWalk walk(c->list->window[0].featureTree.get());
      for (const FeatureEntry* f; (f = walk.next());) {
        std::string out;
        for (std::int32_t v :
             {f->recno, f->maxSegment, f->isSelected, f->scaleFlag, f->ymin, f->xmin, f->ymax, f->xmax, 0})
          put32(out, v);
        // s + 4 bytes starting with the size word.
        const std::size_t bytes = static_cast<std::size_t>(f->commands.empty() ? 0 : f->commands[0]) + 4;
        // The first word, s, counts the bytes after it: with s = 8, three words or 12 bytes go
        // out. Words that the vector lacks are written as zeros.
        for (std::size_t k = 0; k * 4 < bytes; ++k) put32(out, k < f->commands.size() ? f->commands[k] : 0);
        out.resize(kFeatureRecord + bytes);
        if (!write(out)) return fail("Error writing to file");
      }
      // The reader takes a record number of 0 as the end of the features, which this record
      // supplies.
      if (!write(std::string(kFeatureRecord, '\0'))) return fail("Error writing to file");
    }
    if (!write(std::string(kCoverRecord, '\0'))) return fail("Error writing to file");
  }
  // fwrite may have done no more than fill a buffer, so a full disk can show up as late as here;
  // the result of fclose decides whether the file is kept.
  const bool closed = std::fclose(file.f) == 0;
  file.f = nullptr;
  if (!closed) {
    cap_error("Error writing to file");
    ::unlink(path.c_str());
  }
  if (host.map_extent) host.map_extent(false);
  std::fflush(stdout);
}

// status tells how far the call got: -1 means it failed before the capture state was touched, 1
// that it failed after the old state had been replaced, and 0 that it succeeded. scale is set on
// success only.
void cap_gri_read(std::string_view name, int& scale, int& status) {
  CaptureHost& host = capture_host();
  const int windows = host.canvas_count ? host.canvas_count() : 20;
  status = -1;
  if (name.size() > kMaxName) return cap_error("File name too long");
  const std::string path = gri_file_name(name);
  File file{std::fopen(path.c_str(), "rb")};
  if (!file.f) return cap_error("Could not open file");
  struct stat info {};
  // Only a regular file has a size that can serve as the limit for what is still to be read.
  if (::fstat(::fileno(file.f), &info) != 0 || !S_ISREG(info.st_mode)) return cap_error("Could not open file");
  std::int64_t left = info.st_size;
  // Reads n bytes; a short read (also past the file's size) gives false.
  std::vector<unsigned char> buf;
  // All reads share buf, so a pointer into it is good only until the next read, and values are
  // copied out before that.
  auto read = [&](std::size_t n) -> std::size_t {
    buf.resize(n);
    const std::size_t got = n ? std::fread(buf.data(), 1, n, file.f) : 0;
    left -= static_cast<std::int64_t>(got);
    return got;
  };

  if (read(kHeaderBlock) != kHeaderBlock || get32(buf.data()) != kMark || read(56) != 56)
    return cap_error("File not in graphic image format");
  const unsigned char* h = buf.data();
  const std::array<double, 4> extent{get64(h), get64(h + 8), get64(h + 16), get64(h + 24)};
  const std::int32_t width = get32(h + 32), height = get32(h + 36), file_scale = get32(h + 40);
  const double factor = get64(h + 44);
  const std::int32_t cover_count = get32(h + 52);
  if (width <= 0 || height <= 0) return cap_error("File not in graphic image format");

  CaptureState& st = capture_state_mutable();
  if (!st.list.empty()) cap_clist_free();
  st.extent = extent;
  st.width = width, st.height = height, st.scale = file_scale, st.factor = factor;
  st.coverCount = cover_count;
  st.started = true;
  st.list.clear();
  st.current = nullptr;
  st.currentCover = nullptr;
  st.previousValid = false;
  if (host.set_origin) host.set_origin(extent);
  if (host.set_extent) host.set_extent(width, height);
  if (host.set_scale) host.set_scale(factor);
  if (host.set_covers) host.set_covers();

  auto fail = [&](const char* text) {
    cap_error(text);
    status = 1;
    std::fclose(file.f);
    file.f = nullptr;
    cap_clist_free();
  };
  for (;;) {
    const std::size_t got = read(kCoverListRecord);
    // No bytes at all is the regular end of the file; a partial record is an error.
    if (got == 0) break;
    if (got != kCoverListRecord) return fail("Error reading cover list entry");
    auto e = std::make_unique<CoverListEntry>();
    e->number = get32(buf.data());
    if (!get_text(buf.data() + 4, kNameField, e->layer) || !get_text(buf.data() + 133, kClassField, e->className))
      return fail("Error reading cover list entry");
    e->kind = get32(buf.data() + 264);
    e->kind2 = get32(buf.data() + 268);
    // The value stored in the file is not used: an entry that is read in starts switched on.
    e->on = 1;
    CoverListEntry* entry = e.get();
    // Moving the owning pointer into the list leaves the object where it is, so entry stays valid.
    st.list.push_back(std::move(e));
    announce("Reading", *entry);
    for (;;) {
      if (read(kCoverRecord) != kCoverRecord) return fail("Error reading cover entry");
      // An empty coverage name ends the covers of this entry, matching the zero record the writer
      // puts there.
      if (buf[0] == 0) break;
      auto c = std::make_unique<CoverEntry>();
      if (!get_text(buf.data(), kNameField, c->coverage) ||
          !get_text(buf.data() + kNameField, kClassField, c->subclass))
        return fail("Error reading cover entry");
      c->list = CreateDisplayList({0, 0, height, width}, windows);
      if (!c->list) return fail("Error creating the display list");
      CoverEntry* cover = c.get();
      entry->covers.push_back(std::move(c));
      for (;;) {
        if (read(kFeatureRecord) != kFeatureRecord) return fail("Error reading feature entry");
        if (get32(buf.data()) == 0) break;
        auto f = std::make_unique<FeatureEntry>();
        const unsigned char* p = buf.data();
        f->recno = get32(p), f->maxSegment = get32(p + 4), f->isSelected = get32(p + 8), f->scaleFlag = get32(p + 12);
        f->ymin = get32(p + 16), f->xmin = get32(p + 20), f->ymax = get32(p + 24), f->xmax = get32(p + 28);
        if (read(4) != 4) return fail("Error reading command entry");
        // The size word is checked against what the file still holds before
        // anything is allocated for it.
        const std::int32_t s = get32(buf.data());
        // s must be a positive multiple of 4 and no larger than the rest of the file, so a damaged
        // size word cannot ask for a huge buffer.
        if (s < 4 || s % 4 != 0 || s > left) return fail("Error reading command entry");
        if (read(static_cast<std::size_t>(s)) != static_cast<std::size_t>(s))
          return fail("Error reading command entry");
        f->commands.resize(static_cast<std::size_t>(s) / 4 + 1);
        f->commands[0] = s;
        for (std::size_t k = 1; k < f->commands.size(); ++k) f->commands[k] = get32(buf.data() + 4 * (k - 1));
        if (!command_area_valid(f->commands)) return fail("Error reading command entry");
        // A record number that occurs twice under one cover is refused by InsertFeature and ends
        // the reading with status 1.
        if (!InsertFeature(cover->list.get(), std::move(f))) return fail("Error inserting feature into display list");
      }
    }
  }
  std::fclose(file.f);
  file.f = nullptr;
  if (host.reset_display_lists) host.reset_display_lists();
  scale = file_scale;
  status = 0;
  st.current = st.list.empty() ? nullptr : st.list.back().get();
  st.currentCover = nullptr;
  std::fflush(stdout);
}

}  // namespace vp
