// Indexed files: raw records of one fixed length, record n (from 1) at byte
// (n - 1) * length, no header. The record count is the file size divided by
// the length; a partial tail is not a record.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>

#include "vmbase/ftext.hpp"

namespace vm {
namespace base {

// Records beyond this number are refused rather than filling the disk.
inline constexpr std::int64_t kMaxRecordNumber = std::int64_t{1} << 28;

class IndexedFile {
 public:
  IndexedFile() = default;
  ~IndexedFile();
  IndexedFile(IndexedFile&& o) noexcept;
  IndexedFile& operator=(IndexedFile&& o) noexcept;
  IndexedFile(const IndexedFile&) = delete;
  IndexedFile& operator=(const IndexedFile&) = delete;

  // mode 1 read, 2 read and write; create makes (or empties) the file.
  bool open(const std::filesystem::path& path, int reclen, int mode);
  bool create(const std::filesystem::path& path, int reclen);
  // Reads and writes the open file in records of `reclen` bytes from now
  // on (what is gathered is written out first, the read-ahead dropped), as
  // open() of the same file would. False when no file is open or the
  // write-out failed (the length is changed all the same).
  bool set_reclen(int reclen);
  void close();
  bool is_open() const { return fd_ >= 0; }

  // 0 read, -1 no such record (past the end or beyond a partial tail),
  // -2 an I/O error. `out` takes min(size, reclen) bytes.
  int read(std::int64_t recno, std::span<char> out) const;
  // Writes one record; past the end the gap is filled with zero records.
  // 0 written, -1 a record number out of range, -2 an I/O error.
  int write(std::int64_t recno, std::span<const char> rec);
  std::int64_t count() const;
  std::int64_t count(int reclen) const;
  int reclen() const { return reclen_; }
  // Tells the handle that the file grew through its descriptor directly.
  void grown(std::int64_t size);
  const std::filesystem::path& path() const { return path_; }
  // The file's size as this handle keeps it (the size at open, then what
  // its writes made it).
  std::int64_t size() const { return fd_ >= 0 ? size_ : 0; }
  // Whether both handles are open on the same file (the one each opened,
  // whatever its name now).
  bool same_file(const IndexedFile& o) const;
  // The descriptor, for writing or flushing the file directly: the handle's
  // buffered writes are written out first and its read-ahead is dropped.
  int fd() const;

  // Buffered input and output, for a file that only this handle reads and
  // writes while it is open: writes to consecutive records gather in memory
  // and go out in one write (on flush(), close(), fd(), when the run of
  // records breaks or fills the buffer, or when a read needs them); reads
  // take a block of records ahead. Off by default; switching it off writes
  // out what is gathered. A failed write-out makes every later read and
  // write fail (-2) and flush() return false.
  void set_buffered(bool on);
  bool buffered() const { return buffered_; }
  bool flush() const;
  // Why the last write failed ("cannot write: " and the system's reason).
  const std::string& error() const { return error_; }

 private:
  bool write_through(std::int64_t off, const char* p, std::size_t n) const;
  void keep_read_block(std::int64_t off, const char* p, std::size_t n);
  void drop_buffers();

  int fd_ = -1;
  int reclen_ = 0;
  int mode_ = 1;
  // The file's size, kept by this handle: indexed files are written only by
  // their opener.
  std::int64_t size_ = 0;
  std::filesystem::path path_;
  bool buffered_ = false;
  // The gathered writes: consecutive records from byte pending_at_.
  mutable std::string pending_;
  mutable std::int64_t pending_at_ = 0;
  // Where the bytes written out so far end.
  mutable std::int64_t disk_size_ = 0;
  // The block read ahead, from byte ahead_at_; kept equal to the file's
  // bytes there (this handle's own writes update it).
  mutable std::string ahead_;
  mutable std::int64_t ahead_at_ = 0;
  mutable bool failed_ = false;
  mutable std::string error_;
  // The opened file's device and inode, once known.
  mutable bool id_known_ = false;
  mutable std::uint64_t dev_ = 0, ino_ = 0;
  bool identify() const;
};

// The open indexed files by unit number, for the routines below.
IndexedFile* indexed_unit(int unit);

}  // namespace base

// The unit routines. Units are numbers from 1001 on; st 0 is success.
void ICREAT(int& unit, CFStr name, const int& reclen, int& st);
void IOPEN(int& unit, CFStr name, const int& reclen, const int& mode, int& st);
// st 0 read, -1 no such record, -2 an error (a bad unit or an I/O fault).
void IREAD(const int& unit, void* buf, const int& nbytes, const int& recno, int& st);
void IWRITE(const int& unit, const void* buf, const int& nbytes, const int& recno, int& st);
int IRECS(const int& unit, const int& reclen);
void ICLOSE(const int& unit);
void IDELET(CFStr name, int& st);

int icreatC(const char* name, int reclen);               // unit, or < 1
int iopenC(const char* name, int reclen, int mode);      // unit, or < 1
int ireadC(int unit, void* buf, int nbytes, int recno);  // st
int iwriteC(int unit, const void* buf, int nbytes, int recno);
int irecsC(int unit, int reclen);
void icloseC(int unit);

}  // namespace vm
