// Memory channels: numbered records of one fixed length, held in memory and
// optionally backed by a file. Records are numbered from 1 and may be written
// in any order; writing beyond the end extends the channel, and a record never
// written reads as zeros with success. A channel saved under a path is the raw
// record array (record size times record count bytes, no header of its own),
// written to a temporary name and renamed, so it opens again with the same
// records.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vm {

struct MemChannel {
  std::vector<unsigned char> data;  // record count * recordSize bytes
  int recordSize = 0;
  int mode = 0;
  std::string path;        // backing file, empty for a scratch channel
  std::string name;        // short name of a scratch channel ("msk", "sel")
  std::string recordFile;  // backing record file (MEM_OpenVrecord), else empty
  int firstRecord = 0;     // first record of the record file that it holds
};
using MemChannelPtr = std::unique_ptr<MemChannel>;

// Opens a channel of `recordSize`-byte records. `path` is the backing file,
// empty for a scratch channel, or a short name without a separator for a
// scratch bit channel. Modes: 0 new in memory, 1 new on disk, 2 existing for
// reading, 3 existing, 4 existing for update (empty when the file is missing).
// Gives none when an existing file is missing or cannot be read, or when its
// size is not a whole number of records.
MemChannelPtr MEM_OpenChannel(std::string_view path, int mode, int recordSize);

// One record; the flag is 0. A negative result on failure (no channel, a
// record number below 1).
inline int MEM_Get(const MemChannel* ch, int record, void* buffer, int /*flag*/ = 0) {
  if (ch == nullptr) return -1;
  if (record < 1) {
    std::memset(buffer, 0, static_cast<std::size_t>(ch->recordSize));
    return -1;
  }
  const std::size_t rs = static_cast<std::size_t>(ch->recordSize);
  const std::size_t off = static_cast<std::size_t>(record - 1) * rs;
  if (off + rs <= ch->data.size()) {
    std::memcpy(buffer, ch->data.data() + off, rs);
  } else {
    std::memset(buffer, 0, rs);
  }
  return 0;
}
int MEM_PutSlow(MemChannel* ch, int record, const void* buffer);
inline int MEM_Put(MemChannel* ch, int record, const void* buffer, int /*flag*/ = 0) {
  if (ch == nullptr || record < 1) return -1;
  const std::size_t rs = static_cast<std::size_t>(ch->recordSize);
  const std::size_t off = static_cast<std::size_t>(record - 1) * rs;
  if (off + rs > ch->data.size()) return MEM_PutSlow(ch, record, buffer);
  std::memcpy(ch->data.data() + off, buffer, rs);
  return 0;
}

// Sets the record count (records beyond it are dropped, new ones read as 0).
int MEM_ReSizeChannel(MemChannel* ch, int count);
// Number of records and of bytes held.
int MEM_ChannelRecords(const MemChannel* ch);
long long MEM_ChannelBytes(const MemChannel* ch);
// The channel's backing file (empty for scratch channels).
const std::string& MEM_ChannelPath(const MemChannel* ch);
// Writes the channel to `path` (save mode 4 or 1); below 0 on failure.
int MEM_SaveChannel(MemChannel* ch, std::string_view path, int saveMode);
// Closes the channel (mode 3 after normal use, 2 after a failure and for the
// mask). Nothing is written.
int MEM_CloseChannel(MemChannelPtr& ch, int closeMode);

// A channel of `recordSize`-byte records over a record file of 4-byte
// big-endian words, from record `first` on; mode 3 for writing, 2 for reading.
// The words are held in native order. None when the file cannot be read or is
// damaged.
MemChannelPtr MEM_OpenVrecord(std::string_view recordFile, int first, int mode, int recordSize);
// Writes the channel's words into the record file from record `first` on,
// keeping the records before it; below 0 on failure.
int MEM_SaveVrecord(MemChannel* ch, std::string_view recordFile, int first);

// Bits of a channel of 4-byte records, numbered from 1 (bit 1 is the lowest
// bit of record 1). MEM_GetBit gives 1 or 0, or -1 without a channel.
int MEM_SetBit(MemChannel* ch, int bit);
int MEM_ReSetBit(MemChannel* ch, int bit);
int MEM_GetBit(const MemChannel* ch, int bit);

// Record files of 4-byte big-endian words (the TIN mask file): read all
// records, write all records. A file whose size is not a whole number of
// words is refused.
bool read_word_file(std::string_view path, std::vector<std::int32_t>& words);
bool write_word_file(std::string_view path, const std::vector<std::int32_t>& words);

// Routine forms: channels by number, record lengths in 4-byte words.
void MEMCRE(const int& words, int& channel, int& status);
void MEMXOPENCHANNEL(int& channel, std::string_view name, const int& kind, const int& words, int& status);
void MEMPUT(const int& channel, const int& record, const void* buffer);
void MEMGET(const int& channel, const int& record, void* buffer, int& status);
void MEMCLS(const int& channel);
// The channel behind a number, none for a number not open: a loop over many
// records looks it up once and reads with MEM_Get and MEM_Put.
MemChannel* MEMCHN(const int& channel);
void MEMDEL(const int& channel);

// Writes `bytes` to `path` through a temporary file in the same directory,
// flushed and renamed over the target. False on failure (the target is left
// as it was).
bool write_file_atomically(const std::string& path, const unsigned char* bytes, std::size_t size);

}  // namespace vm
