// Record files: numbered records of 4-byte words that may be absent or
// deleted. A 64-byte header ("VREC", version, file type, four info words,
// the word-order flag, the offset of the committed index, the record count,
// a generation number) is followed by the data area, where payloads are
// appended and never overwritten, and by the committed index (per record an
// 8-byte offset and a 4-byte word count: -1 never written, -2 deleted).
// A commit writes a new index after the data, flushes, then rewrites the
// header in one write and flushes again, so a crash leaves the file in its
// last committed state. All numbers of the header and index are big-endian.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "vmbase/ftext.hpp"

namespace vm {
namespace base {

class RecordFile {
 public:
  static constexpr int kHeaderSize = 64;
  static constexpr int kNeverWritten = -1;
  static constexpr int kDeleted = -2;

  RecordFile() = default;
  ~RecordFile();
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;

  bool create(const std::filesystem::path& path, int type, const std::array<int, 4>& info);
  // access 1 read, 2 read and write. False for a missing or damaged file;
  // error() then says what is wrong.
  bool open(const std::filesystem::path& path, int access);
  // Commits, compacts when more than half the file is dead space, closes.
  bool close();
  // A scratch file, read back only through this class and removed by the
  // program that made it: not compacted when it closes.
  void set_scratch(bool scratch) { scratch_ = scratch; }
  bool is_open() const { return fd_ >= 0; }
  bool commit();

  // 0 read, 1 never written, -2 deleted, -1 no such record (0 or past the
  // count), -3 an I/O error or a damaged record. Records come from the
  // payloads not yet written out, or from a block read ahead, so reading a
  // file in order takes one system call per block rather than per record.
  int read(std::int64_t recno, std::vector<char>& out) const;
  // Where record recno's payload is held, without a copy: the payloads not
  // yet written out or the block read ahead (read here when it is not
  // there), valid until the next read or write of the file; `n` is its size
  // in bytes. `at` stays null for a payload larger than a block, which
  // read() reads on its own. Statuses as read().
  int peek(std::int64_t recno, const char*& at, std::size_t& n) const;
  // Appends a record; returns its number, or 0 on failure.
  std::int64_t append(std::span<const char> payload);
  // Writes record n (past the count, the records between are never written).
  bool write(std::int64_t recno, std::span<const char> payload);
  bool erase(std::int64_t recno);
  std::int64_t count() const { return static_cast<std::int64_t>(index_.size()); }
  // Where the committed file ends, after its index: bytes past it on disk
  // belong to no record.
  std::int64_t committed_size() const { return end_; }
  // Whether the file, as opened, ended where its index ends: a committed
  // file does (a commit cuts it there), so a longer one has a header or
  // index that no longer names all it holds, or a writer that did not
  // finish.
  bool whole() const { return opened_size_ == end_; }
  int type() const { return type_; }
  const std::array<int, 4>& info() const { return info_; }
  const std::string& error() const { return error_; }
  const std::filesystem::path& path() const { return path_; }

 private:
  struct Entry {
    std::int64_t offset;
    std::int32_t words;
  };
  bool write_at(std::int64_t off, const char* p, std::size_t n);
  bool flush_pending() const;
  bool compact();

  int fd_ = -1;
  int access_ = 1;
  std::int64_t opened_size_ = 0;
  int type_ = 0;
  std::array<int, 4> info_{};
  std::int32_t generation_ = 0;
  std::int64_t end_ = kHeaderSize;  // where the next payload goes
  std::int64_t live_bytes_ = 0;     // payload bytes still referenced
  std::int64_t dead_bytes_ = 0;
  int pending_ = 0;  // writes since the last commit
  bool dirty_ = false;
  bool scratch_ = false;
  // Payloads not yet on disk: they start at end_ - buffer_.size().
  mutable std::string buffer_;
  mutable bool buffer_failed_ = false;
  // Blocks of the file read ahead: the bytes from `at` on. Payloads are
  // never rewritten in place while the file is open, so a block stays true
  // until the file closes. A file read in order keeps one block; one read
  // here and there keeps up to a number of them, the one used longest ago
  // giving way.
  struct Block {
    std::int64_t at = 0;
    std::size_t len = 0, cap = 0;
    std::uint64_t used = 0;  // when it was last left for another
    std::unique_ptr<char[]> data;
  };
  mutable std::vector<Block> blocks_;
  // The block read from last, and when each other one was left.
  mutable std::size_t last_block_ = 0;
  mutable std::uint64_t block_clock_ = 0;
  const Block* other_block_holding(std::int64_t off, std::size_t n) const;
  void leave_last_block() const;
  std::vector<Entry> index_;
  std::filesystem::path path_;
  mutable std::string error_;
};

}  // namespace base

// Channel routines over record files; channels are numbers from 2001 on.
void VCREAT(CFStr name, const int& type, const int& i1, const int& i2, const int& i3, const int& i4, int& ch, int& st);
void VOPEN(CFStr name, const int& access, const int& x, int& ch, int& type, int (&info)[4], int& st);
void VWRITE(const int& ch, const void* words, const int& n, int& recno);
void VWRITR(const int& ch, const int& recno, const void* words, const int& n, int& st);
// st 0, 1 never written, -2 deleted, -1 no such record, -3 an error; len is
// the record's word count, at most max words are copied.
void VREADR(const int& ch, const int& recno, void* buf, const int& max, int& len, int& st);
// The next record after the last one read (skipping absent ones); st 1 at the end.
void VREAD(const int& ch, int& recno, void* buf, const int& max, int& len, int& st);
void VREWND(const int& ch);
void VDELR(const int& ch, const int& recno, int& st);
int VNREC(const int& ch);
void VCLOSE(const int& ch, int& st);
// The record file of an open channel, none for a number not open.
base::RecordFile* VFILE(const int& ch);
void VDELET(CFStr name, int& st);

}  // namespace vm
