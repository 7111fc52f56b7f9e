// PostScript output channels (16 slots over stream files, one of which may
// be the standard output) and the line builder of drawing lines.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "vmbase/text.hpp"
#include "vplib/hardcopy/postscript.hpp"
#include "pstcmn.hpp"

namespace vp {
namespace {

// Image data doubles in hexadecimal: the bytes of a channel gather in a
// buffer of our own and leave in large writes.
constexpr std::size_t kBufferBytes = kPsReserveBytes;

// A slot is free exactly while file is null. The first used bytes of buffer are waiting to be
// written, and used stays within kBufferBytes.
struct Slot {
  std::FILE* file = nullptr;
  bool standard_output = false;
  long seeks = 0;
  std::unique_ptr<char[]> buffer;
  std::size_t used = 0;
};

std::array<Slot, kPsChannels>& slots() {
  static std::array<Slot, kPsChannels> s;
  return s;
}

// Null stands both for a number out of range and for a free slot, so callers need one test.
Slot* slot(int channel) {
  if (channel < 0 || channel >= kPsChannels) return nullptr;
  Slot& s = slots()[static_cast<std::size_t>(channel)];
  return s.file ? &s : nullptr;
}

// The gathered bytes go to the file (unbuffered, so one write) or to the
// standard output's own buffer.
void drain(Slot& s) {
  if (s.used) std::fwrite(s.buffer.get(), 1, s.used, s.file);
  s.used = 0;
}

// The standard output is shared with the rest of the program: what was
// gathered for it goes on at once, as every write always did.
void settle(Slot& s) {
  if (s.standard_output) drain(s);
}

std::string& line_buffer() {
  static std::string b;
  return b;
}

void append_item(std::string_view item) {
  std::string& b = line_buffer();
  if (!b.empty()) b += ' ';
  b += item;
}

}  // namespace

// Takes the lowest free slot. The channel stays -1 when all slots are taken or the file can't be
// opened.
void psout_open(vm::CFStr name, int& channel) {
  channel = -1;
  auto& all = slots();
  for (int i = 0; i < kPsChannels; ++i) {
    Slot& s = all[static_cast<std::size_t>(i)];
    if (s.file) continue;
    const std::string n = name.str();
    if (n.empty()) {
      s.file = stdout;
      s.standard_output = true;
    } else {
      s.file = std::fopen(n.c_str(), "w+");
      if (!s.file) return;
      s.standard_output = false;
      // Must come before any other operation on the stream. The slot's buffer does the gathering,
      // so a second one in the library would only copy the bytes again.
      std::setvbuf(s.file, nullptr, _IONBF, 0);
    }
    s.buffer = std::make_unique<char[]>(kBufferBytes);
    s.used = 0;
    s.seeks = 0;
    channel = i;
    return;
  }
}

void psout_close(int channel) {
  Slot* s = slot(channel);
  if (!s) return;
  // Gathered bytes must leave before the stream is closed and the buffer released. The standard
  // output is flushed and left open for the rest of the program.
  drain(*s);
  if (s->standard_output) std::fflush(s->file);
  else std::fclose(s->file);
  s->file = nullptr;
  s->standard_output = false;
  s->buffer.reset();
}

void psout_tell(int channel, long& position) {
  Slot* s = slot(channel);
  if (!s) return;
  if (s->standard_output) {
    position = 0;
    return;
  }
  // Without this ftell would leave out the bytes still in the buffer.
  drain(*s);
  position = std::ftell(s->file);
}

void psout_seek(int channel, long position, int origin) {
  Slot* s = slot(channel);
  if (!s || s->standard_output) return;
  // The gathered bytes belong at the old position, so they go out before the file moves.
  drain(*s);
  std::fseek(s->file, position, origin == 0 ? SEEK_SET : origin == 1 ? SEEK_CUR : SEEK_END);
  ++s->seeks;
}

long psout_seeks(int channel) {
  Slot* s = slot(channel);
  return s ? s->seeks : 0;
}

// Hands out space without counting it; psout_commit does that. With 1000000 bytes used, 48576 are
// free, so a request for 100000 drains first and gets the buffer's start.
char* psout_reserve(int channel, std::size_t n) {
  Slot* s = slot(channel);
  if (!s || n > kBufferBytes) return nullptr;
  if (kBufferBytes - s->used < n) drain(*s);
  return s->buffer.get() + s->used;
}

void psout_commit(int channel, std::size_t n) {
  Slot* s = slot(channel);
  if (!s) return;
  s->used += std::min(n, kBufferBytes - s->used);
  settle(*s);
}

void psout_write(int channel, const void* bytes, int count, int& written) {
  Slot* s = slot(channel);
  if (!s || count <= 0) return;
  const std::size_t n = static_cast<std::size_t>(count);
  // Beyond half the buffer, bytes go straight to the file, after a drain that keeps them in order.
  if (n > kBufferBytes / 2) {
    drain(*s);
    written = static_cast<int>(std::fwrite(bytes, 1, n, s->file));
    return;
  }
  if (kBufferBytes - s->used < n) drain(*s);
  std::memcpy(s->buffer.get() + s->used, bytes, n);
  s->used += n;
  written = count;
  settle(*s);
}

// Trailing blanks are dropped before the fill: "ab" with n 5 becomes "ab", three blanks and a
// newline. The newline is not counted in written, which is 5.
void psout_write_line(int channel, std::string_view text, int n, int& written) {
  Slot* s = slot(channel);
  if (!s || n < 0) return;
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  // The line is cut or filled with blanks to n characters.
  const std::size_t length = static_cast<std::size_t>(n), kept = std::min(length, text.size());
  if (length + 1 > kBufferBytes / 2) {
    std::string line(text.substr(0, kept));
    line.resize(length, ' ');
    line += '\n';
    drain(*s);
    written = static_cast<int>(std::fwrite(line.data(), 1, line.size(), s->file)) - 1;
    return;
  }
  if (kBufferBytes - s->used < length + 1) drain(*s);
  char* o = s->buffer.get() + s->used;
  // An empty view may hold a null pointer, which memcpy must not be given even for zero bytes.
  if (kept) std::memcpy(o, text.data(), kept);
  std::memset(o + kept, ' ', length - kept);
  o[length] = '\n';
  s->used += length + 1;
  written = n;
  settle(*s);
}

// A positive selector is a channel's place counted from 1; zero or less means every enabled
// channel. The cut to 512 characters comes before the blanks are trimmed.
void PSTWRT(int selector, std::string_view text) {
  if (text.size() > 512) text = text.substr(0, 512);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  const int n = static_cast<int>(text.size());
  int written = 0;
  const auto& d = pstcmn;
  if (selector > 0) {
    if (selector <= d.channel_count && d.enabled[static_cast<std::size_t>(selector - 1)])
      psout_write_line(d.channels[static_cast<std::size_t>(selector - 1)], text, n, written);
    return;
  }
  for (int i = 0; i < d.channel_count; ++i)
    if (d.enabled[static_cast<std::size_t>(i)])
      psout_write_line(d.channels[static_cast<std::size_t>(i)], text, n, written);
}

void psout_line_all(const char* text) { PSTWRT(0, text ? text : ""); }

void psout_line_chan(int channel, const char* text, int n) {
  int written = 0;
  psout_write_line(channel, text ? text : "", n, written);
}

void psline_reset() { line_buffer().clear(); }

void psline_real(double value, int decimals) {
  char fmt[16], buf[64];
  // Builds the format first: decimals 2 gives "%.2lf", which prints a double just as "%.2f" does.
  std::snprintf(fmt, sizeof fmt, "%%.%dlf", decimals);
  std::snprintf(buf, sizeof buf, fmt, value);
  append_item(buf);
}

void psline_int(int value) { append_item(std::to_string(value)); }

void psline_token(std::string_view text) { append_item(text); }

// Returns a copy and leaves the line in place; psline_reset starts the next one.
std::string psline_get() { return line_buffer(); }

}  // namespace vp
