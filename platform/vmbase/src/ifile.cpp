#include "vmbase/ifile.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <vector>

#include "vmbase/safe_path.hpp"

namespace vm {
namespace base {

namespace {
// The most a run of gathered writes or a read-ahead block holds.
constexpr std::size_t kBlock = 1 << 18;
}  // namespace

IndexedFile::~IndexedFile() { close(); }

IndexedFile::IndexedFile(IndexedFile&& o) noexcept
    : fd_(o.fd_),
      reclen_(o.reclen_),
      mode_(o.mode_),
      size_(o.size_),
      path_(std::move(o.path_)),
      buffered_(o.buffered_),
      pending_(std::move(o.pending_)),
      pending_at_(o.pending_at_),
      disk_size_(o.disk_size_),
      ahead_(std::move(o.ahead_)),
      ahead_at_(o.ahead_at_),
      failed_(o.failed_),
      error_(std::move(o.error_)),
      id_known_(o.id_known_),
      dev_(o.dev_),
      ino_(o.ino_) {
  o.fd_ = -1;
  o.pending_.clear();
  o.ahead_.clear();
}

IndexedFile& IndexedFile::operator=(IndexedFile&& o) noexcept {
  if (this != &o) {
    close();
    fd_ = o.fd_;
    reclen_ = o.reclen_;
    mode_ = o.mode_;
    size_ = o.size_;
    path_ = std::move(o.path_);
    buffered_ = o.buffered_;
    pending_ = std::move(o.pending_);
    pending_at_ = o.pending_at_;
    disk_size_ = o.disk_size_;
    ahead_ = std::move(o.ahead_);
    ahead_at_ = o.ahead_at_;
    failed_ = o.failed_;
    error_ = std::move(o.error_);
    id_known_ = o.id_known_;
    dev_ = o.dev_;
    ino_ = o.ino_;
    o.fd_ = -1;
    o.pending_.clear();
    o.ahead_.clear();
  }
  return *this;
}

void IndexedFile::drop_buffers() {
  pending_.clear();
  ahead_.clear();
  buffered_ = false;
  failed_ = false;
}

bool IndexedFile::open(const std::filesystem::path& path, int reclen, int mode) {
  close();
  if (reclen <= 0) return false;
  // Read only, an input: as safe::open_input takes one.
  struct stat sb {};
  fd_ = safe::open_own_or_input(path.string(), mode == 2, sb);
  if (fd_ < 0) return false;
  if (!S_ISREG(sb.st_mode)) {
    close();
    return false;
  }
  reclen_ = reclen;
  mode_ = mode;
  size_ = disk_size_ = sb.st_size;
  path_ = path;
  dev_ = static_cast<std::uint64_t>(sb.st_dev);
  ino_ = static_cast<std::uint64_t>(sb.st_ino);
  id_known_ = true;
  return true;
}

bool IndexedFile::create(const std::filesystem::path& path, int reclen) {
  close();
  if (reclen <= 0) return false;
  // Never through a link another user may have put at the name.
  fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0666);
  if (fd_ < 0) return false;
  reclen_ = reclen;
  mode_ = 2;
  size_ = disk_size_ = 0;
  path_ = path;
  return true;
}

bool IndexedFile::set_reclen(int reclen) {
  if (fd_ < 0 || reclen <= 0) return false;
  const bool ok = flush();
  ahead_.clear();
  reclen_ = reclen;
  return ok;
}

void IndexedFile::close() {
  if (fd_ >= 0) {
    flush();
    ::close(fd_);
  }
  fd_ = -1;
  id_known_ = false;
  drop_buffers();
}

bool IndexedFile::identify() const {
  if (fd_ < 0) return false;
  if (id_known_) return true;
  struct stat sb {};
  if (::fstat(fd_, &sb) != 0) return false;
  dev_ = static_cast<std::uint64_t>(sb.st_dev);
  ino_ = static_cast<std::uint64_t>(sb.st_ino);
  return id_known_ = true;
}

bool IndexedFile::same_file(const IndexedFile& o) const {
  return identify() && o.identify() && dev_ == o.dev_ && ino_ == o.ino_;
}

bool IndexedFile::write_through(std::int64_t off, const char* p, std::size_t n) const {
  std::size_t done = 0;
  while (done < n) {
    const ssize_t k = ::pwrite(fd_, p + done, n - done, static_cast<off_t>(off + static_cast<std::int64_t>(done)));
    if (k < 0 && errno == EINTR) continue;
    if (k <= 0) {
      // A write that puts nothing down is a full disk.
      error_ = std::string("cannot write: ") + std::strerror(k < 0 ? errno : ENOSPC);
      return false;
    }
    done += static_cast<std::size_t>(k);
  }
  disk_size_ = std::max<std::int64_t>(disk_size_, off + static_cast<std::int64_t>(n));
  return true;
}

bool IndexedFile::flush() const {
  if (failed_) return false;
  if (pending_.empty() || fd_ < 0) return true;
  const bool ok = write_through(pending_at_, pending_.data(), pending_.size());
  pending_.clear();
  if (!ok) failed_ = true;
  return ok;
}

int IndexedFile::fd() const {
  flush();
  ahead_.clear();
  return fd_;
}

void IndexedFile::set_buffered(bool on) {
  if (!on) {
    flush();
    ahead_.clear();
  }
  buffered_ = on && fd_ >= 0;
}

std::int64_t IndexedFile::count(int reclen) const {
  if (fd_ < 0 || reclen <= 0) return 0;
  return size_ / reclen;
}

std::int64_t IndexedFile::count() const { return count(reclen_); }

int IndexedFile::read(std::int64_t recno, std::span<char> out) const {
  if (fd_ < 0) return -2;
  if (recno < 1 || recno > count()) return -1;
  if (failed_) return -2;
  const std::size_t n = std::min(out.size(), static_cast<std::size_t>(reclen_));
  const std::int64_t base = (recno - 1) * reclen_;
  if (buffered_) {
    const std::int64_t end = base + static_cast<std::int64_t>(n);
    // Gathered writes this read needs (or that stand beyond the bytes on
    // disk, where a gap must read as zeros) go out first.
    if (!pending_.empty() &&
        ((base < pending_at_ + static_cast<std::int64_t>(pending_.size()) && end > pending_at_) || end > disk_size_)) {
      if (!flush()) return -2;
    }
    if (base < ahead_at_ || end > ahead_at_ + static_cast<std::int64_t>(ahead_.size())) {
      // A block from the record on, ending before gathered writes that
      // follow it (they are not on disk yet) and at the end of the file.
      std::int64_t want = std::min<std::int64_t>(static_cast<std::int64_t>(kBlock), size_ - base);
      if (!pending_.empty() && pending_at_ >= end) want = std::min(want, pending_at_ - base);
      want = std::max<std::int64_t>(want, static_cast<std::int64_t>(n));
      ahead_.resize(static_cast<std::size_t>(want));
      std::size_t got = 0;
      while (got < ahead_.size()) {
        const ssize_t k = ::pread(fd_, ahead_.data() + got, ahead_.size() - got,
                                  static_cast<off_t>(base + static_cast<std::int64_t>(got)));
        if (k < 0 && errno == EINTR) continue;
        if (k < 0) {
          ahead_.clear();
          return -2;
        }
        if (k == 0) break;
        got += static_cast<std::size_t>(k);
      }
      ahead_.resize(got);
      ahead_at_ = base;
      if (got < n) {
        ahead_.clear();
        return -1;
      }
    }
    std::memcpy(out.data(), ahead_.data() + (base - ahead_at_), n);
    return 0;
  }
  std::size_t done = 0;
  while (done < n) {
    const ssize_t k = ::pread(fd_, out.data() + done, n - done, static_cast<off_t>(base) + static_cast<off_t>(done));
    if (k < 0 && errno == EINTR) continue;
    if (k <= 0) return k == 0 ? -1 : -2;
    done += static_cast<std::size_t>(k);
  }
  return 0;
}

void IndexedFile::keep_read_block(std::int64_t off, const char* p, std::size_t n) {
  if (ahead_.empty()) return;
  const std::int64_t lo = std::max(off, ahead_at_);
  const std::int64_t hi =
      std::min(off + static_cast<std::int64_t>(n), ahead_at_ + static_cast<std::int64_t>(ahead_.size()));
  if (lo < hi) std::memcpy(ahead_.data() + (lo - ahead_at_), p + (lo - off), static_cast<std::size_t>(hi - lo));
}

int IndexedFile::write(std::int64_t recno, std::span<const char> rec) {
  if (fd_ < 0 || mode_ != 2) return -2;
  if (recno < 1 || recno > kMaxRecordNumber) return -1;
  if (failed_) return -2;
  std::vector<char> padded;
  std::span<const char> data = rec;
  if (rec.size() != static_cast<std::size_t>(reclen_)) {
    padded.assign(static_cast<std::size_t>(reclen_), '\0');
    std::copy_n(rec.begin(), std::min(rec.size(), padded.size()), padded.begin());
    data = padded;
  }
  const std::int64_t base = (recno - 1) * reclen_;
  const std::int64_t end = base + static_cast<std::int64_t>(data.size());
  if (buffered_) {
    keep_read_block(base, data.data(), data.size());
    const std::int64_t pend = pending_at_ + static_cast<std::int64_t>(pending_.size());
    if (!pending_.empty() && base >= pending_at_ && end <= pend) {
      std::memcpy(pending_.data() + (base - pending_at_), data.data(), data.size());
    } else if (!pending_.empty() && base == pend && pending_.size() + data.size() <= kBlock) {
      pending_.append(data.data(), data.size());
    } else {
      if (!flush()) return -2;
      pending_at_ = base;
      pending_.assign(data.data(), data.size());
    }
  } else if (!write_through(base, data.data(), data.size())) {
    // A write past the end leaves zero bytes in the gap (a sparse extension).
    return -2;
  }
  size_ = std::max<std::int64_t>(size_, end);
  return 0;
}

void IndexedFile::grown(std::int64_t size) {
  size_ = std::max(size_, size);
  disk_size_ = std::max(disk_size_, size);
  ahead_.clear();
}

namespace {
std::map<int, IndexedFile>& units() {
  static std::map<int, IndexedFile> u;
  return u;
}
int next_unit() {
  int u = 1001;
  for (const auto& [k, v] : units()) {
    if (k == u) ++u;
    else if (k > u) break;
  }
  return u;
}
}  // namespace

IndexedFile* indexed_unit(int unit) {
  auto it = units().find(unit);
  return it == units().end() ? nullptr : &it->second;
}

}  // namespace base

namespace {
int open_unit(std::string_view name, int reclen, int mode, bool create) {
  base::IndexedFile f;
  const std::filesystem::path p{std::string(name)};
  if (name.empty() || name.size() > 128) return 0;
  if (!(create ? f.create(p, reclen) : f.open(p, reclen, mode))) return 0;
  const int u = base::next_unit();
  base::units().emplace(u, std::move(f));
  return u;
}
}  // namespace

void ICREAT(int& unit, CFStr name, const int& reclen, int& st) {
  unit = open_unit(name.trimmed(), reclen, 2, true);
  st = unit > 0 ? 0 : -1;
}
void IOPEN(int& unit, CFStr name, const int& reclen, const int& mode, int& st) {
  unit = open_unit(name.trimmed(), reclen, mode, false);
  st = unit > 0 ? 0 : -1;
}
void IREAD(const int& unit, void* buf, const int& nbytes, const int& recno, int& st) {
  const base::IndexedFile* f = base::indexed_unit(unit);
  if (!f || nbytes < 0) {
    st = -2;
    return;
  }
  st = f->read(recno, std::span<char>(static_cast<char*>(buf), static_cast<std::size_t>(nbytes)));
}
void IWRITE(const int& unit, const void* buf, const int& nbytes, const int& recno, int& st) {
  base::IndexedFile* f = base::indexed_unit(unit);
  if (!f || nbytes < 0) {
    st = -2;
    return;
  }
  st = f->write(recno, std::span<const char>(static_cast<const char*>(buf), static_cast<std::size_t>(nbytes)));
}
int IRECS(const int& unit, const int& reclen) {
  const base::IndexedFile* f = base::indexed_unit(unit);
  return f ? static_cast<int>(f->count(reclen)) : 0;
}
void ICLOSE(const int& unit) { base::units().erase(unit); }
void IDELET(CFStr name, int& st) {
  std::error_code ec;
  st = std::filesystem::remove(std::filesystem::path(std::string(name.trimmed())), ec) ? 0 : -1;
}

int icreatC(const char* name, int reclen) { return open_unit(name ? name : "", reclen, 2, true); }
int iopenC(const char* name, int reclen, int mode) { return open_unit(name ? name : "", reclen, mode, false); }
int ireadC(int unit, void* buf, int nbytes, int recno) {
  int st = 0;
  IREAD(unit, buf, nbytes, recno, st);
  return st;
}
int iwriteC(int unit, const void* buf, int nbytes, int recno) {
  int st = 0;
  IWRITE(unit, buf, nbytes, recno, st);
  return st;
}
int irecsC(int unit, int reclen) { return IRECS(unit, reclen); }
void icloseC(int unit) { ICLOSE(unit); }

}  // namespace vm
