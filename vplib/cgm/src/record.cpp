// The record buffer: one record of the metafile at a time, addressed by a
// bit position counted from the most significant bit of its first byte.
#include <algorithm>
#include <cstring>

#include "vplib/cgm.hpp"

namespace vp::cgm {

// Byte i of the record lives in word i/4, most significant byte first, so
// that fields are taken with shifts whatever the host's byte order.
void pack_record(CgmContext& ctx, const unsigned char* bytes, std::size_t n) {
  // The bytes are ORed into place, so the buffer has to be cleared first; the clearing also leaves
  // zeros after a short record.
  ctx.record_buffer.fill(0);
  // Byte 5, for example, goes to word 1 with a shift of 16, the second most significant byte of
  // that word.
  for (std::size_t i = 0; i < n; ++i)
    ctx.record_buffer[i / 4] |= static_cast<std::uint32_t>(bytes[i]) << (24 - 8 * (i % 4));
}

// Reads one field of 1 to 32 bits that may straddle two words; the width and a non-negative offset
// are the caller's duty. With offset 28 and width 8, the low 4 bits of word 0 become the upper
// half of the result and the top 4 bits of word 1 the lower half.
std::uint32_t get_bits(std::span<const std::uint32_t> words, std::int64_t offset, int width) {
  const std::size_t w = static_cast<std::size_t>(offset / 32);
  const int bit = static_cast<int>(offset % 32);
  const std::uint64_t mask = (width >= 32) ? 0xffffffffULL : ((1ULL << width) - 1);
  // A field that starts past the end reads as 0.
  if (w >= words.size()) return 0;
  if (bit + width <= 32)
    return static_cast<std::uint32_t>((static_cast<std::uint64_t>(words[w]) >> (32 - bit - width)) & mask);
  const int high_bits = 32 - bit;
  const int low_bits = width - high_bits;
  const std::uint64_t high = static_cast<std::uint64_t>(words[w]) & ((1ULL << high_bits) - 1);
  // A field that runs off the last word is filled up with zero bits.
  const std::uint64_t next = (w + 1 < words.size()) ? words[w + 1] : 0;
  return static_cast<std::uint32_t>(((high << low_bits) | (next >> (32 - low_bits))) & mask);
}

void get_bit_fields(std::span<const std::uint32_t> words, std::span<std::uint32_t> dest, std::int64_t offset, int width,
                    int gap, int count) {
  // Bad arguments leave dest untouched, and the caller is not told.
  if (width < 1 || width > 32 || gap < 0 || offset < 0) return;
  // A negative count becomes 0, and dest's size caps the rest.
  const std::size_t n = std::min(dest.size(), static_cast<std::size_t>(std::max(count, 0)));
  for (std::size_t k = 0; k < n; ++k)
    dest[k] = get_bits(words, offset + static_cast<std::int64_t>(k) * (width + gap), width);
}

// Reads up to size - 1 characters, as one place is kept for the terminator. Line ends do not stop
// it. Null means that nothing was read, and count is then 0.
char* read_record_chars(char* text, int size, std::FILE* file, int& count) {
  count = 0;
  if (size <= 0) return nullptr;
  const std::size_t n = std::fread(text, 1, static_cast<std::size_t>(size - 1), file);
  text[n] = '\0';
  count = static_cast<int>(n);
  return n ? text : nullptr;
}

// The cast to signed char makes the sign the same on every host: the byte 0xE9 becomes -23.
void chars_to_cells(const char* chars, int count, std::int32_t* cells) {
  for (int i = 0; i < count; ++i) cells[i] = static_cast<signed char>(chars[i]);
}

// Returns 0 with a new record in the buffer, -24 at the end of the input, or -7 for a missing file
// or a read error. The record number cbrecn advances only on success.
int refill_record(CgmContext& ctx) {
  if (ctx.end_of_input) return -24;
  if (!ctx.file) return -7;
  int status = 0;
  if (ctx.encoding == 1) {
    unsigned char bytes[720];
    const std::size_t want = static_cast<std::size_t>(ctx.record_length);
    const std::size_t n = std::fread(bytes, 1, want, ctx.file);
    // A short last record is still delivered; end_of_input then makes the next call return -24.
    if (n < want && std::feof(ctx.file)) {
      if (n == 0) return -24;
      if (std::ferror(ctx.file)) return -7;
      ctx.end_of_input = true;
    } else if (n < want) {
      return -7;
    }
    // The origin moves on by the length of the record being replaced, so this must come before
    // bytes_in_buffer is overwritten.
    ctx.buffer_origin += ctx.bytes_in_buffer;
    ctx.bytes_in_buffer = static_cast<std::int64_t>(n);
    ctx.buffer_bits = static_cast<std::int64_t>(n) * 8;
    pack_record(ctx, bytes, n);
    ctx.cbpont = 0;
  } else if (ctx.encoding == 2) {
    ctx.buffer_origin += ctx.bytes_in_buffer;
    const int taken = cgx_char_record_read(ctx, status);
    if (status != 0) return status;
    ctx.bytes_in_buffer = taken;
    ctx.buffer_bits = static_cast<std::int64_t>(ctx.record_length) * 8;
    ctx.cbpont = 0;
  } else {
    char text[181];
    int count = 0;
    const int size = ctx.record_length < 181 ? ctx.record_length : 181;
    if (!read_record_chars(text, size, ctx.file, count)) {
      if (std::feof(ctx.file)) return -24;
      if (std::ferror(ctx.file)) return -7;
    }
    ctx.buffer_origin += ctx.bytes_in_buffer;
    ctx.bytes_in_buffer = count;
    // Here each character takes a whole 32-bit cell, unlike the four bytes to a word of
    // pack_record, though buffer_bits still counts 8 bits a character.
    chars_to_cells(text, count, reinterpret_cast<std::int32_t*>(ctx.record_buffer.data()));
    ctx.cbpont = 0;
    ctx.buffer_bits = static_cast<std::int64_t>(count) * 8;
  }
  ++ctx.cbrecn;
  return 0;
}

}  // namespace vp::cgm
