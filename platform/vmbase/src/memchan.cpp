#include "vmbase/memchan.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fstream>

#include "vmbase/import_batch.hpp"
#include "vmbase/path.hpp"
#include "vmbase/private_file.hpp"

namespace vm {
namespace {

bool read_whole_file(const std::string& path, std::vector<unsigned char>& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  if (size < 0) return false;
  in.seekg(0, std::ios::beg);
  out.resize(static_cast<std::size_t>(size));
  if (size > 0 && !in.read(reinterpret_cast<char*>(out.data()), size)) return false;
  return true;
}

std::uint32_t swap32(std::uint32_t v) { return __builtin_bswap32(v); }

bool host_is_little() {
  const std::uint16_t probe = 1;
  unsigned char b;
  std::memcpy(&b, &probe, 1);
  return b == 1;
}

std::int32_t from_be(std::int32_t v) {
  if (!host_is_little()) return v;
  return static_cast<std::int32_t>(swap32(static_cast<std::uint32_t>(v)));
}

}  // namespace

bool write_file_atomically(const std::string& path, const unsigned char* bytes, std::size_t size) {
  base::PrivateFile f(path);
  if (!f.write(std::string_view(reinterpret_cast<const char*>(bytes), size))) return false;
  return f.place(!base::batch::adopt_if_new(path));
}

MemChannelPtr MEM_OpenChannel(std::string_view path, int mode, int recordSize) {
  if (recordSize < 1) return nullptr;
  auto ch = std::make_unique<MemChannel>();
  ch->recordSize = recordSize;
  ch->mode = mode;
  const std::string p(path);
  if (p.find('/') == std::string::npos && !p.empty() && mode == 0) {
    ch->name = p;  // a scratch channel under a short name
    return ch;
  }
  ch->path = p;
  if (p.empty() || mode == 0 || mode == 1) return ch;
  if (!base::exists(p, base::PathKind::regular)) {
    if (mode == 4) return ch;
    return nullptr;
  }
  if (!read_whole_file(p, ch->data)) return nullptr;
  if (ch->data.size() % static_cast<std::size_t>(recordSize) != 0) return nullptr;
  return ch;
}

int MEM_PutSlow(MemChannel* ch, int record, const void* buffer) {
  const std::size_t rs = static_cast<std::size_t>(ch->recordSize);
  const std::size_t off = static_cast<std::size_t>(record - 1) * rs;
  if (off + rs > ch->data.size()) {
    // Grow by doubling so that appending record by record stays linear and
    // each record is copied into fresh memory about once, not two or three
    // times as with a growth of a half.
    std::size_t cap = ch->data.capacity();
    if (cap < off + rs) ch->data.reserve(std::max({off + rs, 2 * cap, 64 * rs}));
    ch->data.resize(off + rs, 0);
  }
  std::memcpy(ch->data.data() + off, buffer, rs);
  return 0;
}

int MEM_ReSizeChannel(MemChannel* ch, int count) {
  if (ch == nullptr || count < 0) return -1;
  ch->data.resize(static_cast<std::size_t>(count) * static_cast<std::size_t>(ch->recordSize), 0);
  return 0;
}

int MEM_ChannelRecords(const MemChannel* ch) {
  if (ch == nullptr) return 0;
  return static_cast<int>(ch->data.size() / static_cast<std::size_t>(ch->recordSize));
}

long long MEM_ChannelBytes(const MemChannel* ch) { return ch == nullptr ? 0 : static_cast<long long>(ch->data.size()); }

const std::string& MEM_ChannelPath(const MemChannel* ch) {
  static const std::string none;
  return ch == nullptr ? none : ch->path;
}

int MEM_SaveChannel(MemChannel* ch, std::string_view path, int /*saveMode*/) {
  if (ch == nullptr || path.empty()) return -1;
  if (!write_file_atomically(std::string(path), ch->data.data(), ch->data.size())) return -1;
  return 0;
}

int MEM_CloseChannel(MemChannelPtr& ch, int /*closeMode*/) {
  ch.reset();
  return 0;
}

bool read_word_file(std::string_view path, std::vector<std::int32_t>& words) {
  std::vector<unsigned char> bytes;
  if (!read_whole_file(std::string(path), bytes)) return false;
  if (bytes.size() % 4 != 0) return false;
  words.resize(bytes.size() / 4);
  for (std::size_t i = 0; i < words.size(); ++i) {
    std::int32_t w;
    std::memcpy(&w, bytes.data() + 4 * i, 4);
    words[i] = from_be(w);
  }
  return true;
}

bool write_word_file(std::string_view path, const std::vector<std::int32_t>& words) {
  std::vector<unsigned char> bytes(words.size() * 4);
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::int32_t w = from_be(words[i]);
    std::memcpy(bytes.data() + 4 * i, &w, 4);
  }
  return write_file_atomically(std::string(path), bytes.data(), bytes.size());
}

MemChannelPtr MEM_OpenVrecord(std::string_view recordFile, int first, int mode, int recordSize) {
  if (recordSize < 4 || recordSize % 4 != 0 || first < 1) return nullptr;
  auto ch = std::make_unique<MemChannel>();
  // The file is read straight into the channel and its words are turned in
  // place: no second copy of the whole file in fresh memory.
  std::vector<unsigned char>& bytes = ch->data;
  if (!read_whole_file(std::string(recordFile), bytes) || bytes.size() % 4 != 0) return nullptr;
  ch->recordSize = recordSize;
  ch->mode = mode;
  ch->recordFile = std::string(recordFile);
  ch->firstRecord = first;
  const std::size_t words = bytes.size() / 4;
  const std::size_t skip = static_cast<std::size_t>(first - 1);
  const std::size_t per = static_cast<std::size_t>(recordSize / 4);
  const std::size_t n = words > skip ? (words - skip) / per * per : 0;
  if (n > 0 && skip > 0) std::memmove(bytes.data(), bytes.data() + 4 * skip, n * 4);
  bytes.resize(n * 4);
  for (std::size_t i = 0; i < n; ++i) {
    std::int32_t w;
    std::memcpy(&w, bytes.data() + 4 * i, 4);
    w = from_be(w);
    std::memcpy(bytes.data() + 4 * i, &w, 4);
  }
  return ch;
}

int MEM_SaveVrecord(MemChannel* ch, std::string_view recordFile, int first) {
  if (ch == nullptr || first < 1) return -1;
  std::vector<std::int32_t> words;
  if (!read_word_file(recordFile, words)) words.clear();
  words.resize(static_cast<std::size_t>(first - 1), 0);
  const std::size_t n = ch->data.size() / 4;
  words.resize(static_cast<std::size_t>(first - 1) + n);
  if (n > 0) std::memcpy(words.data() + (first - 1), ch->data.data(), n * 4);
  return write_word_file(recordFile, words) ? 0 : -1;
}

namespace {
int bit_op(MemChannel* ch, int bit, int op) {
  if (ch == nullptr || bit < 1 || ch->recordSize != 4) return -1;
  const int rec = (bit - 1) / 32 + 1;
  std::uint32_t w = 0;
  MEM_Get(ch, rec, &w);
  const std::uint32_t m = 1u << ((bit - 1) % 32);
  if (op == 2) return (w & m) ? 1 : 0;
  w = op == 1 ? (w | m) : (w & ~m);
  return MEM_Put(ch, rec, &w);
}
}  // namespace

int MEM_SetBit(MemChannel* ch, int bit) { return bit_op(ch, bit, 1); }
int MEM_ReSetBit(MemChannel* ch, int bit) { return bit_op(ch, bit, 0); }
int MEM_GetBit(const MemChannel* ch, int bit) { return bit_op(const_cast<MemChannel*>(ch), bit, 2); }

// The numbered channels of the routine forms. Numbers are handed out in
// rising order and never again, so a channel's number is its place in the
// table: a look-up is one index, as the record loops that call MEMGET and
// MEMPUT for every record need. A number let go leaves an empty slot, and
// the empty slots at the table's end are dropped.
namespace {
struct ChannelTable {
  std::vector<MemChannelPtr> open;  // channel n at n - 1
  int next = 1;
};
ChannelTable& table() {
  static ChannelTable t;
  return t;
}
MemChannel* numbered(ChannelTable& t, int channel) {
  if (channel < 1 || static_cast<std::size_t>(channel) > t.open.size()) return nullptr;
  return t.open[static_cast<std::size_t>(channel) - 1].get();
}
void let_go(int channel) {
  ChannelTable& t = table();
  if (channel < 1 || static_cast<std::size_t>(channel) > t.open.size()) return;
  t.open[static_cast<std::size_t>(channel) - 1].reset();
  while (!t.open.empty() && !t.open.back()) t.open.pop_back();
}
}  // namespace

MemChannel* MEMCHN(const int& channel) { return numbered(table(), channel); }

void MEMCRE(const int& words, int& channel, int& status) {
  channel = 0;
  status = -1;
  if (words < 1) return;
  auto ch = MEM_OpenChannel("", 0, 4 * words);
  if (!ch) return;
  ChannelTable& t = table();
  channel = t.next++;
  t.open.resize(static_cast<std::size_t>(channel));
  t.open.back() = std::move(ch);
  status = 0;
}

void MEMXOPENCHANNEL(int& channel, std::string_view name, const int& /*kind*/, const int& words, int& status) {
  MEMCRE(words, channel, status);
  if (status == 0) MEMCHN(channel)->name = std::string(name);
}

void MEMPUT(const int& channel, const int& record, const void* buffer) {
  MEM_Put(numbered(table(), channel), record, buffer);
}

void MEMGET(const int& channel, const int& record, void* buffer, int& status) {
  status = MEM_Get(numbered(table(), channel), record, buffer) == 0 ? 0 : 1;
}

void MEMCLS(const int& channel) { let_go(channel); }
void MEMDEL(const int& channel) { let_go(channel); }

}  // namespace vm
