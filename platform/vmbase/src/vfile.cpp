#include "vmbase/vfile.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include "vmbase/atomic.hpp"
#include "vmbase/bebytes.hpp"
#include "vmbase/ifile.hpp"
#include "vmbase/import_batch.hpp"
#include "vmbase/safe_path.hpp"
#include "vmbase/scratch.hpp"

namespace vm {
namespace base {
namespace {

constexpr char kMagic[4] = {'V', 'R', 'E', 'C'};
constexpr int kVersion = 1;
constexpr int kEntrySize = 12;
// A commit rewrites the whole index, so commits come after a number of
// writes that grows with the file: the total work stays linear.
constexpr int kCommitEvery = 4096;
constexpr std::size_t kBufferSize = 1 << 16;
// The write buffer doubles while it is small; past this size it takes its
// whole size at once, so that a large file's payloads are not copied (and
// their pages faulted in again) at every doubling.
constexpr std::size_t kBufferWhole = 1 << 16;
// The blocks read ahead: their size (a file read in order is read a block
// at a time into the same memory) and how many a file read out of order
// keeps (the records it comes back to are read again only past that).
constexpr std::size_t kReadBlock = 1 << 16;
constexpr std::size_t kReadBlocks = 16;

bool pread_all(int fd, char* p, std::size_t n, std::int64_t off) {
  while (n > 0) {
    const ssize_t k = ::pread(fd, p, n, static_cast<off_t>(off));
    if (k < 0 && errno == EINTR) continue;
    if (k <= 0) return false;
    p += k;
    n -= static_cast<std::size_t>(k);
    off += k;
  }
  return true;
}

}  // namespace

RecordFile::~RecordFile() { close(); }

bool RecordFile::write_at(std::int64_t off, const char* p, std::size_t n) {
  while (n > 0) {
    const ssize_t k = ::pwrite(fd_, p, n, static_cast<off_t>(off));
    if (k < 0 && errno == EINTR) continue;
    if (k <= 0) {
      error_ = std::string("cannot write: ") + std::strerror(k < 0 ? errno : ENOSPC);
      return false;
    }
    p += k;
    n -= static_cast<std::size_t>(k);
    off += k;
  }
  return true;
}

bool RecordFile::create(const std::filesystem::path& path, int type, const std::array<int, 4>& info) {
  close();
  batch::adopt_if_new(path);
  // Never through a link another user may have put at the name.
  fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0666);
  if (fd_ < 0) {
    error_ = std::string("cannot create: ") + std::strerror(errno);
    return false;
  }
  path_ = path;
  access_ = 2;
  type_ = type;
  info_ = info;
  generation_ = 0;
  end_ = kHeaderSize;
  opened_size_ = kHeaderSize;
  live_bytes_ = dead_bytes_ = 0;
  index_.clear();
  dirty_ = true;
  return commit();
}

bool RecordFile::open(const std::filesystem::path& path, int access) {
  close();
  error_.clear();
  // Read only, an input: as safe::open_input takes one.
  struct stat sb {};
  fd_ = safe::open_own_or_input(path.string(), access == 2, sb);
  if (fd_ < 0) {
    error_ = "cannot open";
    return false;
  }
  path_ = path;
  access_ = access;
  auto fail = [&](const char* why) {
    error_ = why;
    ::close(fd_);
    fd_ = -1;
    return false;
  };
  if (!S_ISREG(sb.st_mode)) return fail("not a file");
  const std::int64_t size = sb.st_size;
  unsigned char h[kHeaderSize];
  if (size < kHeaderSize || !pread_all(fd_, reinterpret_cast<char*>(h), kHeaderSize, 0))
    return fail("truncated header");
  if (std::memcmp(h, kMagic, 4) != 0) return fail("not a record file");
  if (get_be32(h + 4) != kVersion) return fail("unknown version");
  if (get_be32(h + 28) != 1) return fail("bad word order");
  type_ = get_be32(h + 8);
  for (int i = 0; i < 4; ++i) info_[static_cast<std::size_t>(i)] = get_be32(h + 12 + 4 * i);
  const std::int64_t idx = get_be64(h + 32);
  const std::int32_t n = get_be32(h + 40);
  generation_ = get_be32(h + 44);
  if (n < 0 || n > kMaxRecordNumber) return fail("bad record count");
  if (idx < kHeaderSize || idx > size || (size - idx) / kEntrySize < n) return fail("index past the end of the file");
  std::vector<unsigned char> raw(static_cast<std::size_t>(n) * kEntrySize);
  if (n > 0 && !pread_all(fd_, reinterpret_cast<char*>(raw.data()), raw.size(), idx)) return fail("truncated index");
  index_.resize(static_cast<std::size_t>(n));
  live_bytes_ = 0;
  for (std::int32_t i = 0; i < n; ++i) {
    const unsigned char* e = raw.data() + static_cast<std::size_t>(i) * kEntrySize;
    Entry en{get_be64(e), get_be32(e + 8)};
    if (en.words >= 0) {
      if (en.offset < kHeaderSize || en.offset > idx || (idx - en.offset) / 4 < en.words)
        return fail("record outside the data area");
      live_bytes_ += std::int64_t{en.words} * 4;
    } else if (en.words != kNeverWritten && en.words != kDeleted) {
      return fail("bad record length");
    }
    index_[static_cast<std::size_t>(i)] = en;
  }
  end_ = idx + std::int64_t{n} * kEntrySize;
  opened_size_ = size;
  dead_bytes_ = idx - kHeaderSize - live_bytes_;
  pending_ = 0;
  dirty_ = false;
  return true;
}

bool RecordFile::flush_pending() const {
  if (buffer_.empty()) return !buffer_failed_;
  const std::int64_t off = end_ - static_cast<std::int64_t>(buffer_.size());
  const char* p = buffer_.data();
  std::size_t n = buffer_.size();
  std::int64_t at = off;
  while (n > 0) {
    const ssize_t k = ::pwrite(fd_, p, n, static_cast<off_t>(at));
    if (k < 0 && errno == EINTR) continue;
    if (k <= 0) {
      // A write that puts nothing down is a full disk.
      error_ = std::string("cannot write: ") + std::strerror(k < 0 ? errno : ENOSPC);
      buffer_failed_ = true;
      break;
    }
    p += k;
    n -= static_cast<std::size_t>(k);
    at += k;
  }
  buffer_.clear();
  return !buffer_failed_;
}

bool RecordFile::commit() {
  if (fd_ < 0 || access_ != 2) return fd_ >= 0;
  if (!dirty_) return true;
  if (!flush_pending()) return false;
  const std::int64_t idx = end_;
  // The index goes out in pieces through the write buffer's memory, so a
  // commit allocates nothing however many records the file has.
  const std::size_t index_bytes = index_.size() * kEntrySize;
  constexpr std::size_t kPerPiece = kBufferSize / kEntrySize;
  for (std::size_t first = 0; first < index_.size(); first += kPerPiece) {
    const std::size_t k = std::min(kPerPiece, index_.size() - first);
    if (k * kEntrySize > kBufferWhole) buffer_.reserve(kBufferSize);
    buffer_.resize(k * kEntrySize);
    for (std::size_t i = 0; i < k; ++i) {
      auto* e = reinterpret_cast<unsigned char*>(buffer_.data() + i * kEntrySize);
      put_be64(e, index_[first + i].offset);
      put_be32(e + 8, index_[first + i].words);
    }
    const bool ok = write_at(idx + static_cast<std::int64_t>(first * kEntrySize), buffer_.data(), buffer_.size());
    buffer_.clear();
    if (!ok) return false;
  }
  // A file made inside an import batch is flushed at the batch's end.
  const bool in_batch = batch::owns_file(path_);
  if (!in_batch && ::fsync(fd_) != 0) {
    error_ = std::string("cannot write: ") + std::strerror(errno);
    return false;
  }
  unsigned char h[kHeaderSize] = {};
  std::memcpy(h, kMagic, 4);
  put_be32(h + 4, kVersion);
  put_be32(h + 8, type_);
  for (int i = 0; i < 4; ++i) put_be32(h + 12 + 4 * i, info_[static_cast<std::size_t>(i)]);
  put_be32(h + 28, 1);
  put_be64(h + 32, idx);
  put_be32(h + 40, static_cast<std::int32_t>(index_.size()));
  put_be32(h + 44, ++generation_);
  if (!write_at(0, reinterpret_cast<const char*>(h), kHeaderSize)) return false;
  if (!in_batch && ::fsync(fd_) != 0) {
    error_ = std::string("cannot write: ") + std::strerror(errno);
    return false;
  }
  // The index just written becomes dead space once payloads follow it.
  end_ = idx + static_cast<std::int64_t>(index_bytes);
  dead_bytes_ += static_cast<std::int64_t>(index_bytes);
  if (::ftruncate(fd_, static_cast<off_t>(end_)) != 0) {
    error_ = std::string("cannot write: ") + std::strerror(errno);
    return false;
  }
  pending_ = 0;
  dirty_ = false;
  return true;
}

bool RecordFile::compact() {
  // The new layout is known before any payload is copied, so the header goes
  // first and the whole file is committed by rename.
  std::vector<Entry> fresh(index_);
  std::int64_t off = kHeaderSize;
  for (Entry& e : fresh) {
    if (e.words < 0) continue;
    e.offset = off;
    off += std::int64_t{e.words} * 4;
  }
  unsigned char h[kHeaderSize] = {};
  std::memcpy(h, kMagic, 4);
  put_be32(h + 4, kVersion);
  put_be32(h + 8, type_);
  for (int i = 0; i < 4; ++i) put_be32(h + 12 + 4 * i, info_[static_cast<std::size_t>(i)]);
  put_be32(h + 28, 1);
  put_be64(h + 32, off);
  put_be32(h + 40, static_cast<std::int32_t>(fresh.size()));
  put_be32(h + 44, generation_ + 1);
  // A copy that cannot be written says why (the system's reason).
  const auto unwritten = [this] {
    error_ = std::string("cannot write: ") + std::strerror(errno != 0 ? errno : ENOSPC);
    return false;
  };
  errno = 0;
  AtomicFile out(path_);
  if (!out.write(h, kHeaderSize)) return unwritten();
  std::vector<char> buf;
  for (std::size_t i = 0; i < index_.size(); ++i) {
    if (index_[i].words < 0) continue;
    if (read(static_cast<std::int64_t>(i + 1), buf) != 0) {
      if (error_.empty()) error_ = "cannot read a record";
      return false;
    }
    if (!out.write(buf.data(), buf.size())) return unwritten();
  }
  std::string tail(fresh.size() * kEntrySize, '\0');
  for (std::size_t i = 0; i < fresh.size(); ++i) {
    auto* e = reinterpret_cast<unsigned char*>(tail.data() + i * kEntrySize);
    put_be64(e, fresh[i].offset);
    put_be32(e + 8, fresh[i].words);
  }
  errno = 0;
  return (out.write(tail) && out.commit()) || unwritten();
}

bool RecordFile::close() {
  if (fd_ < 0) return true;
  bool ok = commit();
  buffer_.clear();
  buffer_failed_ = false;
  const bool shrink = ok && access_ == 2 && !scratch_ && dead_bytes_ > (end_ / 2) && dead_bytes_ > 4096;
  for (Block& b : blocks_) b.len = 0;
  last_block_ = 0;
  ::close(fd_);
  fd_ = -1;
  if (shrink) {
    // Reopen read-only to copy the live records into a fresh file.
    RecordFile src;
    if (src.open(path_, 1)) ok = src.compact();
    if (!ok) error_ = src.error();
  }
  index_.clear();
  return ok;
}

int RecordFile::peek(std::int64_t recno, const char*& at, std::size_t& n) const {
  at = nullptr;
  n = 0;
  if (fd_ < 0) return -3;
  if (recno < 1 || recno > count()) return -1;
  const Entry& e = index_[static_cast<std::size_t>(recno - 1)];
  if (e.words == kNeverWritten) return 1;
  if (e.words == kDeleted) return -2;
  if (buffer_failed_) return -3;
  n = static_cast<std::size_t>(e.words) * 4;
  if (n == 0) return 0;
  // A payload still in the write buffer is there.
  const std::int64_t pending_at = end_ - static_cast<std::int64_t>(buffer_.size());
  if (!buffer_.empty() && e.offset >= pending_at) {
    if (e.offset + static_cast<std::int64_t>(n) > end_) return -3;
    at = buffer_.data() + (e.offset - pending_at);
    return 0;
  }
  // The block read from last (a file read in order stays in it), then the
  // others.
  if (last_block_ < blocks_.size()) {
    const Block& b = blocks_[last_block_];
    if (e.offset >= b.at && e.offset + static_cast<std::int64_t>(n) <= b.at + static_cast<std::int64_t>(b.len)) {
      at = b.data.get() + (e.offset - b.at);
      return 0;
    }
  }
  if (const Block* b = other_block_holding(e.offset, n)) {
    at = b->data.get() + (e.offset - b->at);
    return 0;
  }
  // Payloads larger than a block are read on their own (by read()).
  if (n >= kReadBlock) return 0;
  // The block starts where a block of the file's division into blocks
  // starts (so that records read backwards find it too), or at the record
  // when it would not hold it whole; it ends where the bytes on disk end
  // (the pending payloads begin there).
  std::int64_t start = e.offset - e.offset % static_cast<std::int64_t>(kReadBlock);
  if (e.offset + static_cast<std::int64_t>(n) > start + static_cast<std::int64_t>(kReadBlock)) start = e.offset;
  const std::int64_t disk_end = buffer_.empty() ? end_ : pending_at;
  const std::int64_t want = std::min<std::int64_t>(static_cast<std::int64_t>(kReadBlock), disk_end - start);
  const std::size_t need = static_cast<std::size_t>(e.offset - start) + n;
  if (want < static_cast<std::int64_t>(need)) return -3;
  // Its place: the block read last when this one goes on from it (a file
  // read in order), a new one while there are fewer than the most, else the
  // one used longest ago. A block keeps its memory, which is not cleared:
  // only the bytes read are its contents.
  std::size_t slot = blocks_.size();
  if (last_block_ < blocks_.size() && start >= blocks_[last_block_].at &&
      start <= blocks_[last_block_].at + static_cast<std::int64_t>(blocks_[last_block_].len))
    slot = last_block_;
  else if (blocks_.size() >= kReadBlocks) {
    leave_last_block();
    slot = static_cast<std::size_t>(std::min_element(blocks_.begin(), blocks_.end(),
                                                     [](const Block& a, const Block& b) { return a.used < b.used; }) -
                                    blocks_.begin());
  }
  if (slot == blocks_.size()) blocks_.emplace_back();
  Block& b = blocks_[slot];
  const std::size_t room = static_cast<std::size_t>(want);
  if (b.cap < room) {
    b.cap = room;
    b.data = std::make_unique_for_overwrite<char[]>(room);
  }
  std::size_t got = 0;
  while (got < room) {
    const ssize_t k =
        ::pread(fd_, b.data.get() + got, room - got, static_cast<off_t>(start + static_cast<std::int64_t>(got)));
    if (k < 0 && errno == EINTR) continue;
    if (k <= 0) break;
    got += static_cast<std::size_t>(k);
  }
  b.at = start;
  b.len = got;
  if (slot != last_block_) leave_last_block();
  last_block_ = slot;
  if (got < need) {
    b.len = 0;
    return -3;
  }
  at = b.data.get() + (e.offset - start);
  return 0;
}

const RecordFile::Block* RecordFile::other_block_holding(std::int64_t off, std::size_t n) const {
  for (std::size_t i = 0; i < blocks_.size(); ++i) {
    const Block& b = blocks_[i];
    if (i == last_block_ || off < b.at || off + static_cast<std::int64_t>(n) > b.at + static_cast<std::int64_t>(b.len))
      continue;
    leave_last_block();
    last_block_ = i;
    return &b;
  }
  return nullptr;
}

void RecordFile::leave_last_block() const {
  if (last_block_ < blocks_.size()) blocks_[last_block_].used = ++block_clock_;
}

int RecordFile::read(std::int64_t recno, std::vector<char>& out) const {
  const char* at = nullptr;
  std::size_t n = 0;
  const int st = peek(recno, at, n);
  if (st != 0) return st;
  out.resize(n);
  if (n == 0) return 0;
  if (at == nullptr) {
    if (!pread_all(fd_, out.data(), n, index_[static_cast<std::size_t>(recno - 1)].offset)) return -3;
    return 0;
  }
  std::memcpy(out.data(), at, n);
  return 0;
}

std::int64_t RecordFile::append(std::span<const char> payload) {
  const std::int64_t n = count() + 1;
  return write(n, payload) ? n : 0;
}

bool RecordFile::write(std::int64_t recno, std::span<const char> payload) {
  if (fd_ < 0 || access_ != 2 || recno < 1 || recno > kMaxRecordNumber) return false;
  if (payload.size() % 4 != 0 || payload.size() / 4 > 0x7fffffff) return false;
  if (buffer_failed_) return false;
  if (buffer_.size() + payload.size() > kBufferSize && !flush_pending()) return false;
  if (payload.size() >= kBufferSize) {
    if (!write_at(end_, payload.data(), payload.size())) return false;
  } else {
    const std::size_t need = buffer_.size() + payload.size();
    if (need > buffer_.capacity() && need > kBufferWhole) buffer_.reserve(kBufferSize);
    buffer_.append(payload.data(), payload.size());
  }
  if (recno == count() + 1) index_.push_back(Entry{0, kNeverWritten});
  else if (recno > count()) index_.resize(static_cast<std::size_t>(recno), Entry{0, kNeverWritten});
  Entry& e = index_[static_cast<std::size_t>(recno - 1)];
  if (e.words > 0) {
    live_bytes_ -= std::int64_t{e.words} * 4;
    dead_bytes_ += std::int64_t{e.words} * 4;
  }
  e = Entry{end_, static_cast<std::int32_t>(payload.size() / 4)};
  end_ += static_cast<std::int64_t>(payload.size());
  live_bytes_ += static_cast<std::int64_t>(payload.size());
  dirty_ = true;
  if (++pending_ >= std::max<std::int64_t>(kCommitEvery, count() / 4)) return commit();
  return true;
}

bool RecordFile::erase(std::int64_t recno) {
  if (fd_ < 0 || access_ != 2 || recno < 1 || recno > count()) return false;
  Entry& e = index_[static_cast<std::size_t>(recno - 1)];
  if (e.words > 0) {
    live_bytes_ -= std::int64_t{e.words} * 4;
    dead_bytes_ += std::int64_t{e.words} * 4;
  }
  e = Entry{0, kDeleted};
  dirty_ = true;
  return true;
}

namespace {
struct VChannel {
  RecordFile file;
  std::int64_t cursor = 0;
  // A record larger than a read-ahead block, read whole, kept for its memory.
  std::vector<char> record;
};
// Channel 2001 + i at place i; a closed channel leaves an empty place that
// the next one opened takes (the lowest number free), and the empty places
// at the end are dropped. A look-up is one index.
constexpr int kFirstChannel = 2001;
std::vector<std::unique_ptr<VChannel>>& vchannels() {
  static std::vector<std::unique_ptr<VChannel>> v;
  return v;
}
int add_channel(std::unique_ptr<VChannel> c) {
  auto& v = vchannels();
  std::size_t i = 0;
  while (i < v.size() && v[i]) ++i;
  if (i == v.size()) v.emplace_back();
  v[i] = std::move(c);
  return kFirstChannel + static_cast<int>(i);
}
VChannel* vch(int ch) {
  const auto& v = vchannels();
  if (ch < kFirstChannel || static_cast<std::size_t>(ch - kFirstChannel) >= v.size()) return nullptr;
  return v[static_cast<std::size_t>(ch - kFirstChannel)].get();
}
void drop_channel(int ch) {
  auto& v = vchannels();
  if (ch < kFirstChannel || static_cast<std::size_t>(ch - kFirstChannel) >= v.size()) return;
  v[static_cast<std::size_t>(ch - kFirstChannel)].reset();
  while (!v.empty() && !v.back()) v.pop_back();
}
}  // namespace
}  // namespace base

void VCREAT(CFStr name, const int& type, const int& i1, const int& i2, const int& i3, const int& i4, int& ch, int& st) {
  auto c = std::make_unique<base::VChannel>();
  ch = 0;
  st = -1;
  if (name.trimmed().empty() || !c->file.create(std::string(name.trimmed()), type, {i1, i2, i3, i4})) return;
  ch = base::add_channel(std::move(c));
  st = 0;
}

void VOPEN(CFStr name, const int& access, const int& /*x*/, int& ch, int& type, int (&info)[4], int& st) {
  auto c = std::make_unique<base::VChannel>();
  ch = 0;
  st = -1;
  if (name.trimmed().empty() || !c->file.open(std::string(name.trimmed()), access)) return;
  type = c->file.type();
  for (int i = 0; i < 4; ++i) info[i] = c->file.info()[static_cast<std::size_t>(i)];
  ch = base::add_channel(std::move(c));
  st = 0;
}

void VWRITE(const int& ch, const void* words, const int& n, int& recno) {
  base::VChannel* c = base::vch(ch);
  recno = 0;
  if (!c || n < 0) return;
  recno = static_cast<int>(c->file.append({static_cast<const char*>(words), static_cast<std::size_t>(n) * 4}));
}

void VWRITR(const int& ch, const int& recno, const void* words, const int& n, int& st) {
  base::VChannel* c = base::vch(ch);
  st = (c && n >= 0 && c->file.write(recno, {static_cast<const char*>(words), static_cast<std::size_t>(n) * 4})) ? 0
                                                                                                                 : -1;
}

namespace {
// Record recno of the channel into buf, as VREADR.
void read_record(base::VChannel& c, int recno, void* buf, const int& max, int& len, int& st) {
  len = 0;
  // Copied straight from where the file holds it (a payload larger than a
  // block is read whole first).
  const char* at = nullptr;
  std::size_t n = 0;
  st = c.file.peek(recno, at, n);
  if (st != 0) return;
  if (n > 0 && at == nullptr) {
    st = c.file.read(recno, c.record);
    if (st != 0) return;
    at = c.record.data();
  }
  // The length is set before MAX is read: a caller may pass one variable
  // for both, to read the whole record.
  len = static_cast<int>(n / 4);
  const std::size_t k = std::min(n, static_cast<std::size_t>(std::max(max, 0)) * 4);
  if (k) std::memcpy(buf, at, k);
  c.cursor = recno;
}
}  // namespace

void VREADR(const int& ch, const int& recno, void* buf, const int& max, int& len, int& st) {
  base::VChannel* c = base::vch(ch);
  len = 0;
  if (!c) {
    st = -3;
    return;
  }
  read_record(*c, recno, buf, max, len, st);
}

void VREAD(const int& ch, int& recno, void* buf, const int& max, int& len, int& st) {
  base::VChannel* c = base::vch(ch);
  st = 1;
  len = 0;
  if (!c) {
    st = -3;
    return;
  }
  while (c->cursor < c->file.count()) {
    const int n = static_cast<int>(++c->cursor);
    read_record(*c, n, buf, max, len, st);
    if (st == 0) {
      recno = n;
      return;
    }
    if (st == -3) return;
  }
  st = 1;
}

void VREWND(const int& ch) {
  if (base::VChannel* c = base::vch(ch)) c->cursor = 0;
}

void VDELR(const int& ch, const int& recno, int& st) {
  base::VChannel* c = base::vch(ch);
  st = (c && c->file.erase(recno)) ? 0 : -1;
}

base::RecordFile* VFILE(const int& ch) {
  base::VChannel* c = base::vch(ch);
  return c ? &c->file : nullptr;
}

int VNREC(const int& ch) {
  base::VChannel* c = base::vch(ch);
  return c ? static_cast<int>(c->file.count()) : 0;
}

void VCLOSE(const int& ch, int& st) {
  base::VChannel* c = base::vch(ch);
  if (!c) {
    st = -1;
    return;
  }
  st = c->file.close() ? 0 : -1;
  base::drop_channel(ch);
}

void VDELET(CFStr name, int& st) {
  std::error_code ec;
  const std::string path(name.trimmed());
  st = std::filesystem::remove(std::filesystem::path(path), ec) ? 0 : -1;
  if (st == 0) base::keep_after_end(path);
}

}  // namespace vm
