// Opening a metafile: the encoding from its first bytes, the line structure
// of a character-encoded file, and its record reader with the tilde
// substitution of control characters (ISO 8632-2).
#include <algorithm>
#include <cctype>
#include <cstring>

#include "vplib/cgm.hpp"

namespace vp::cgm {

int cgx_seek(std::FILE* stream, long offset, int origin) { return std::fseek(stream, offset, origin) == 0 ? 0 : -1; }

namespace {

int line_end_at(std::FILE* f, long pos, int ending) {
  if (std::fseek(f, pos, SEEK_SET) != 0) return 0;
  const int a = std::fgetc(f);
  if (ending == 0) return a == '\r';
  if (ending == 1) return a == '\n';
  return a == '\r' && std::fgetc(f) == '\n';
}

int find_line_structure(CgmContext& ctx, std::FILE* f) {
  if (cgx_seek(f, 0, SEEK_SET) != 0) return -60;
  int length = 0, ending = 3;
  int prev = -1;
  for (int pos = 0; pos < 256; ++pos) {
    const int c = std::fgetc(f);
    if (c == EOF) break;
    if (prev == '\r') {
      if (c == '\n') {
        ending = 2;
        length = pos - 1;
      } else if (c == '\r') {
        ending = 3;
        length = 0;
      } else {
        ending = 0;
        length = pos - 1;
      }
      break;
    }
    if (c == '\n') {
      ending = 1;
      length = pos;
      break;
    }
    prev = c;
  }
  const int end_len = ending == 2 ? 2 : 1;
  if (ending != 3 && length > 0) {
    for (int k = 1; k <= 4; ++k) {
      const long at = static_cast<long>(k) * (length + end_len) + length;
      if (!line_end_at(f, at, ending)) {
        ending = 3;
        break;
      }
    }
  } else {
    ending = 3;
  }
  ctx.line_ending = ending;
  if (ending != 3) {
    ctx.line_length = length;
    ctx.read_block_size = length + end_len;
  } else {
    ctx.line_length = 80;
    ctx.read_block_size = 80;
  }
  ctx.read_buffer.assign(static_cast<std::size_t>(ctx.read_block_size), 0);
  ctx.read_pos = 0;
  ctx.bytes_left = 0;
  return 0;
}

// The next character of the file, line ends dropped; 128 at the end.
int next_raw(CgmContext& ctx) {
  for (;;) {
    if (ctx.pushed_back >= 0) {
      const int c = ctx.pushed_back;
      ctx.pushed_back = -1;
      return c;
    }
    if (ctx.end_of_input) return 128;
    if (ctx.bytes_left == 0) {
      if (ctx.read_buffer.empty()) ctx.read_buffer.assign(static_cast<std::size_t>(ctx.read_block_size), 0);
      const std::size_t n = std::fread(ctx.read_buffer.data(), 1, ctx.read_buffer.size(), ctx.file);
      if (n == 0) {
        if (std::ferror(ctx.file)) ctx.read_error = true;
        ctx.end_of_input = true;
        return 128;
      }
      ctx.read_pos = 0;
      ctx.bytes_left = std::min<std::size_t>(n, static_cast<std::size_t>(ctx.line_length));
    }
    const int c = ctx.read_buffer[ctx.read_pos++];
    --ctx.bytes_left;
    ++ctx.chars_taken;
    if (c < 128 && c != '~' && ctx.substitution[static_cast<std::size_t>(c)] == -2) continue;
    return c;
  }
}

int read_substitution_header(CgmContext& ctx, std::vector<unsigned char>& out) {
  for (int i = 0; i < 128; ++i) ctx.substitution[static_cast<std::size_t>(i)] = -1;
  ctx.substitution[128] = 0;
  for (;;) {
    const int c = next_raw(ctx);
    if (ctx.end_of_input) break;
    if (c == 27) {
      const int d = next_raw(ctx);
      if (d == '\\') break;
      return -19;
    }
    if (c == '~') {
      const int d = next_raw(ctx);
      if (d >= 'a' || d >= 128) return -19;
      if (d >= 0 && ctx.substitution[static_cast<std::size_t>(d)] == 27) {
        const int e = next_raw(ctx);
        if (e == '\\') break;
        return -19;
      }
      int stands = -1;
      if (d == '>') stands = '~';
      else if (d == '?') stands = 127;
      else if (d >= 64 && d <= 96) stands = d - 64;
      if (stands < 0) return -19;
      ctx.substitution[static_cast<std::size_t>(d)] = static_cast<std::int16_t>(stands);
      if (stands != '~') ctx.substitution[static_cast<std::size_t>(stands)] = -2;
      continue;
    }
    out.push_back(static_cast<unsigned char>(c));
  }
  if (ctx.read_error) return -7;
  return 0;
}

}  // namespace

int cgx_open_detect(CgmContext& ctx, const char* path, int& encoding, std::FILE*& stream) {
  ctx.read_error = false;
  if (stream != stdin) {
    stream = path ? std::fopen(path, "rb") : nullptr;
    if (!stream) return -30;
  }
  return cgx_detect_stream(ctx, stream, encoding);
}

int cgx_detect_stream(CgmContext& ctx, std::FILE* stream, int& encoding) {
  ctx.read_error = false;
  int prev = std::fgetc(stream);
  int cur = std::fgetc(stream);
  int result = -33;
  for (int step = 0; step < 255; ++step) {
    if (prev == EOF || cur == EOF) {
      result = -7;
      break;
    }
    if ((prev == 'B' || prev == 'b') && (cur == 'E' || cur == 'e')) {
      result = 3;
      break;
    }
    if (prev == '0' && cur == ' ') {
      result = 2;
      break;
    }
    if (prev == 0 && cur >= 32 && cur <= 63) {
      result = 1;
      break;
    }
    if (prev != 0 && !std::isspace(prev)) {
      result = -33;
      break;
    }
    prev = cur;
    cur = std::fgetc(stream);
    result = -33;
  }
  if (result < 0) return result;
  encoding = result;
  if (encoding == 2) {
    const int st = find_line_structure(ctx, stream);
    if (st != 0) return st;
  }
  if (cgx_seek(stream, 0, SEEK_SET) != 0) return -60;
  return 0;
}

int cgx_char_record_read(CgmContext& ctx, int& status) {
  status = 0;
  ctx.chars_taken = 0;
  std::vector<unsigned char> rec;
  const std::size_t want = static_cast<std::size_t>(ctx.record_length);
  if (ctx.cbrecn == 0) {
    ctx.end_of_input = false;
    ctx.bytes_left = 0;
    ctx.pushed_back = -1;
    status = read_substitution_header(ctx, rec);
    if (status != 0) return static_cast<int>(ctx.chars_taken);
    if (rec.size() > want) rec.resize(want);
  }
  // A header that ran to the end of the data leaves no record to read.
  if (ctx.end_of_input) {
    status = -24;
    return static_cast<int>(ctx.chars_taken);
  }
  while (rec.size() < want) {
    const int c = next_raw(ctx);
    if (ctx.end_of_input) {
      rec.push_back(128);
      continue;
    }
    if (c == '~') {
      const int d = next_raw(ctx);
      const int sub = (d >= 0 && d < 128) ? ctx.substitution[static_cast<std::size_t>(d)] : -1;
      if (sub < 0) {
        rec.push_back('~');
        if (rec.size() < want) {
          if (!ctx.end_of_input) rec.push_back(static_cast<unsigned char>(d));
        } else if (!ctx.end_of_input) {
          ctx.pushed_back = d;
        }
      } else {
        rec.push_back(static_cast<unsigned char>(sub));
      }
      continue;
    }
    rec.push_back(static_cast<unsigned char>(c));
  }
  pack_record(ctx, rec.data(), rec.size());
  return static_cast<int>(ctx.chars_taken);
}

void cgx_align_binary(CgmContext& ctx) {
  if (ctx.encoding != 1) return;
  const std::int64_t r = ctx.cbpont % ctx.record_align;
  if (r == 0) return;
  std::uint32_t v = 0;
  std::int64_t skip = ctx.record_align - r;
  while (skip > 0) {
    const int w = static_cast<int>(std::min<std::int64_t>(skip, 32));
    if (ctx.cbpont >= ctx.buffer_bits && refill_record(ctx) != 0) return;
    const int avail = static_cast<int>(std::min<std::int64_t>(w, ctx.buffer_bits - ctx.cbpont));
    v = get_bits(ctx.record_buffer, ctx.cbpont, avail);
    (void)v;
    ctx.cbpont += avail;
    skip -= avail;
  }
}

}  // namespace vp::cgm
