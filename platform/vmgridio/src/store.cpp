#include "store.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "vmbase/atomic.hpp"
#include "vmbase/bebytes.hpp"

namespace vm::grid {

namespace {

std::string path_in(const std::string& dir, const char* file) { return dir + "/" + file; }

}  // namespace

bool is_store(const std::string& dir) {
  struct stat st {};
  return ::stat(path_in(dir, kHeaderFile).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool read_header(const std::string& dir, Header& h, std::string& reason) {
  std::ifstream in(path_in(dir, kHeaderFile));
  if (!in) {
    reason = "no header";
    return false;
  }
  h = Header{};
  std::string magic, kind;
  int version = 0;
  std::string first;
  if (!std::getline(in, first)) {
    reason = "empty header";
    return false;
  }
  std::istringstream fs(first);
  if (!(fs >> magic >> kind >> version) || magic != "vok" || version != 1 || (kind != "lattice" && kind != "grid")) {
    reason = "not a lattice or grid header";
    return false;
  }
  h.kind = kind;
  h.type = "float";
  std::string line;
  int seen = 0;
  while (std::getline(in, line)) {
    std::istringstream ls(line);
    std::string key, value;
    if (!(ls >> key)) continue;
    if (!(ls >> value)) {
      reason = "header line without value: " + key;
      return false;
    }
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(value.c_str(), &end);
    const bool num = end != value.c_str() && *end == '\0' && errno != ERANGE;
    auto need = [&](bool ok) {
      if (!ok) reason = "bad header value for " + key;
      return ok;
    };
    if (key == "type") {
      if (!need(value == "float" || value == "int")) return false;
      h.type = value;
    } else if (key == "ncols" || key == "nrows") {
      if (!need(num && v >= 1 && v <= static_cast<double>(kMaxSide) && v == std::floor(v))) return false;
      (key == "ncols" ? h.ncols : h.nrows) = static_cast<std::int64_t>(v);
      ++seen;
    } else if (key == "x0" || key == "y0") {
      if (!need(num && std::isfinite(v))) return false;
      (key == "x0" ? h.x0 : h.y0) = v;
      ++seen;
    } else if (key == "cx" || key == "cy") {
      if (!need(num && std::isfinite(v) && v > 0)) return false;
      (key == "cx" ? h.cx : h.cy) = v;
      ++seen;
    } else if (key == "zmin" || key == "zmax") {
      if (!need(num)) return false;
      (key == "zmin" ? h.zmin : h.zmax) = static_cast<float>(v);
    }
  }
  if (seen != 6) {
    reason = "header lacks a size, origin or cell size";
    return false;
  }
  struct stat st {};
  if (::stat(path_in(dir, kCellsFile).c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
      st.st_size != h.ncols * h.nrows * 4) {
    reason = "cells file missing or of the wrong size";
    return false;
  }
  return true;
}

bool write_header(const std::string& dir, const Header& h) {
  char buf[512];
  std::snprintf(buf, sizeof buf,
                "vok %s 1\ntype %s\nncols %lld\nnrows %lld\nx0 %.17g\ny0 %.17g\ncx %.17g\ncy %.17g\nzmin %.9g\n"
                "zmax %.9g\n",
                h.kind.c_str(), h.type.c_str(), static_cast<long long>(h.ncols), static_cast<long long>(h.nrows), h.x0,
                h.y0, h.cx, h.cy, static_cast<double>(h.zmin), static_cast<double>(h.zmax));
  return base::commit_file(path_in(dir, kHeaderFile), buf);
}

bool create_store(const std::string& dir, const Header& h, std::uint32_t fill, std::string& reason) {
  if (h.ncols < 1 || h.nrows < 1 || h.ncols > kMaxSide || h.nrows > kMaxSide || !(h.cx > 0) || !(h.cy > 0) ||
      !std::isfinite(h.cx) || !std::isfinite(h.cy) || !std::isfinite(h.x0) || !std::isfinite(h.y0)) {
    reason = "bad size or cell size";
    return false;
  }
  if (::mkdir(dir.c_str(), 0755) != 0) {
    reason = errno == EEXIST ? "it exists already" : "cannot create the directory";
    return false;
  }
  const int fd = ::open(path_in(dir, kCellsFile).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  bool ok = fd >= 0;
  if (ok) {
    std::vector<std::uint32_t> row(static_cast<std::size_t>(h.ncols), fill);
    for (std::int64_t r = 0; ok && r < h.nrows; ++r) ok = write_words(fd, r * h.ncols, row.data(), h.ncols);
    ok = ::close(fd) == 0 && ok;
  }
  ok = ok && write_header(dir, h);
  if (!ok) {
    reason = "cannot write it";
    remove_store(dir);
  }
  return ok;
}

bool remove_store(const std::string& dir) {
  ::unlink(path_in(dir, kHeaderFile).c_str());
  ::unlink(path_in(dir, kCellsFile).c_str());
  return ::rmdir(dir.c_str()) == 0;
}

bool read_words(int fd, std::int64_t index, std::uint32_t* words, std::int64_t count) {
  if (count <= 0) return count == 0;
  // Read straight into the words and turned from big-endian in place.
  auto* bytes = reinterpret_cast<unsigned char*>(words);
  const std::size_t n = static_cast<std::size_t>(count) * 4;
  std::size_t done = 0;
  while (done < n) {
    const ssize_t k = ::pread(fd, bytes + done, n - done, static_cast<off_t>(index * 4 + done));
    if (k < 0 && errno == EINTR) continue;
    if (k <= 0) return false;
    done += static_cast<std::size_t>(k);
  }
  if constexpr (std::endian::native == std::endian::little)
    for (std::int64_t i = 0; i < count; ++i) words[i] = __builtin_bswap32(words[i]);
  return true;
}

bool write_words(int fd, std::int64_t index, const std::uint32_t* words, std::int64_t count) {
  const std::size_t n = static_cast<std::size_t>(count) * 4;
  std::vector<unsigned char> buf(n);
  for (std::int64_t i = 0; i < count; ++i)
    base::put_be32(buf.data() + 4 * static_cast<std::size_t>(i), static_cast<std::int32_t>(words[i]));
  std::size_t done = 0;
  while (done < n) {
    const ssize_t k = ::pwrite(fd, buf.data() + done, n - done, static_cast<off_t>(index * 4 + done));
    if (k < 0 && errno == EINTR) continue;
    if (k <= 0) return false;
    done += static_cast<std::size_t>(k);
  }
  return true;
}

}  // namespace vm::grid
