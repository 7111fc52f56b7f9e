/*
 * Reads and writes 36-bit words over a stdio stream, packing two words into nine bytes with the
 * high bits first. The parity of word_counter says which half of a pair comes next: when even, a
 * read fetches nine bytes and a write only holds the word; when odd, the second half is served or
 * the full pair goes out. Errors are reported through status, so callers check it after a read or
 * write, since a returned 0 can also be valid data. The bit-field and checksum arithmetic further
 * down works on plain word values and touches no stream.
 */
#include "quandril/dfad_stream.hpp"

#include <unistd.h>

#include <array>
#include <cerrno>
#include <cmath>

namespace quandril {
namespace {

constexpr std::size_t kPairBytes = 9;
constexpr std::size_t kLoneBytes = 5;

// The counter only ever grows by one; wrapping keeps the parity and avoids
// signed overflow on a counter no caller resets.
void bump(dfad_stream& s) {
  s.word_counter = static_cast<std::int32_t>(static_cast<std::uint32_t>(s.word_counter) + 1U);
}

// Reads exactly n bytes. A short read zero-fills the rest and fails, so a file
// that ends inside a word never yields bits that were not in the file.
bool read_bytes(dfad_stream& s, unsigned char* buf, std::size_t n) {
  std::size_t got = s.file ? std::fread(buf, 1, n, s.file.get()) : 0;
  for (std::size_t i = got; i < n; ++i) buf[i] = 0;
  return got == n;
}

// A write succeeds only when every byte was taken.
bool write_bytes(dfad_stream& s, const unsigned char* buf, std::size_t n) {
  if (s.file && std::fwrite(buf, 1, n, s.file.get()) == n) return true;
  s.error = errno != 0 ? errno : EIO;
  return false;
}

}  // namespace

std::unique_ptr<dfad_stream> dfad_stream_open(const char* path, const char* mode) {
  auto s = std::make_unique<dfad_stream>();
  if (path == nullptr || mode == nullptr) {
    s->status = kStatusOpenFailed;
    return s;
  }
  // Only read modes are probed, so a missing input gets its own status instead of the general open
  // failure.
  if (mode[0] == 'r' && ::access(path, F_OK) != 0) {
    s->status = kStatusNoFile;
    return s;
  }
  s->file.reset(std::fopen(path, mode));
  if (!s->file) s->status = kStatusOpenFailed;
  s->paired = 0;
  return s;
}

// Takes ownership of fd in every case: on failure a non-negative descriptor is closed here, so the
// caller must not close it again. errno is saved around close, which may overwrite it.
std::unique_ptr<dfad_stream> dfad_stream_open_fd(int fd, const char* mode) {
  auto s = std::make_unique<dfad_stream>();
  std::FILE* f = fd >= 0 && mode != nullptr ? ::fdopen(fd, mode) : nullptr;
  if (f == nullptr) {
    const int err = errno;
    if (fd >= 0) ::close(fd);
    errno = err;
    s->status = kStatusOpenFailed;
    return s;
  }
  s->file.reset(f);
  s->paired = 0;
  return s;
}

int dfad_stream_close(std::unique_ptr<dfad_stream> stream) {
  if (!stream || !stream->file) return 0;
  // Releasing first keeps the smart pointer from closing the file a second time. The file is
  // closed even when the flush fails, and a null or unopened stream counts as success.
  std::FILE* f = stream->file.release();
  const bool flushed = std::fflush(f) == 0 && !std::ferror(f);
  const bool closed = std::fclose(f) == 0;
  return flushed && closed ? 0 : -1;
}

int dfad_stream_eof(const dfad_stream& stream) {
  if (!stream.file) return 1;
  return std::feof(stream.file.get()) ? 1 : 0;
}

void read_word_pair(dfad_stream& s) {
  std::array<unsigned char, kPairBytes> b{};
  const bool ok = read_bytes(s, b.data(), b.size());
  const word36 head = (word36{b[0]} << 24) | (word36{b[1]} << 16) | (word36{b[2]} << 8) | b[3];
  // Byte 4 is shared: its high nibble ends the first word and its low nibble starts the second.
  // Bytes 12 34 56 78 9A BC DE F0 12 (hex) give 0x123456789 and 0xABCDEF012.
  s.first_word = (head << 4) | (b[4] >> 4);
  s.second_word =
      (word36{b[4] & 0x0FU} << 32) | (word36{b[5]} << 24) | (word36{b[6]} << 16) | (word36{b[7]} << 8) | b[8];
  s.status = ok ? kStatusOk : kStatusReadFailed;
}

word36 read_first_word(dfad_stream& s) {
  read_word_pair(s);
  if (s.status != kStatusOk) return 0;
  s.word_counter = 1;
  return s.first_word;
}

word36 read_word(dfad_stream& s) {
  if (s.word_counter % 2 == 0) {
    read_word_pair(s);
    if (s.status != kStatusOk) {
      // Back to even parity, so the next call fetches a new pair instead of returning a stale
      // second half.
      s.word_counter = 0;
      return 0;
    }
    bump(s);
    return s.first_word;
  }
  bump(s);
  return s.second_word;
}

// Takes 36 bits from five bytes, ignoring the low nibble of the last one. word_counter is left
// alone.
word36 read_lone_word(dfad_stream& s) {
  std::array<unsigned char, kLoneBytes> b{};
  if (!read_bytes(s, b.data(), b.size())) {
    s.status = kStatusReadFailed;
    return 0;
  }
  s.status = kStatusOk;
  const word36 head = (word36{b[0]} << 24) | (word36{b[1]} << 16) | (word36{b[2]} << 8) | b[3];
  return (head << 4) | (b[4] >> 4);
}

// In paired mode the sum fills the first half of a pair, so the counter must be even on entry; the
// second half is read and dropped to finish the pair.
word36 read_checksum_word(dfad_stream& s) {
  if (s.paired == 0) return read_lone_word(s);
  const word36 sum = read_word(s);
  if (s.status != kStatusOk) return sum;
  (void)read_word(s);
  return sum;
}

void skip_to_block_end(dfad_stream& s) {
  while (s.word_counter < kBlockWords) {
    (void)read_word(s);
    // A failed read_word resets the counter to 0, so without this break the loop would never end
    // at end of file.
    if (s.status != kStatusOk) break;
  }
  (void)read_checksum_word(s);
  s.block_sum = 0;
  s.word_counter = 0;
}

void start_word_pair(word36 word, dfad_stream& s) {
  s.first_word = word & kWordMask;
  s.word_counter = 1;
}

// An even-parity call only stores the word and leaves status unchanged; bytes reach the file with
// the second half. Closing does not write a word still held, so callers must complete the pair.
void write_word(word36 word, dfad_stream& s) {
  if (s.word_counter % 2 == 0) {
    s.first_word = word & kWordMask;
    bump(s);
    return;
  }
  s.second_word = word & kWordMask;
  write_word_pair(s);
  if (s.status != kStatusOk) {
    s.word_counter = 0;
    return;
  }
  bump(s);
}

void write_word_pair(dfad_stream& s) {
  const word36 a = s.first_word & kWordMask;
  const word36 c = s.second_word & kWordMask;
  const std::array<unsigned char, kPairBytes> b{static_cast<unsigned char>(a >> 28),
                                                static_cast<unsigned char>(a >> 20),
                                                static_cast<unsigned char>(a >> 12),
                                                static_cast<unsigned char>(a >> 4),
                                                static_cast<unsigned char>(((a & 0x0FU) << 4) | (c >> 32)),
                                                static_cast<unsigned char>(c >> 24),
                                                static_cast<unsigned char>(c >> 16),
                                                static_cast<unsigned char>(c >> 8),
                                                static_cast<unsigned char>(c)};
  s.status = write_bytes(s, b.data(), b.size()) ? kStatusOk : kStatusWriteFailed;
}

void write_lone_word(word36 word, dfad_stream& s) {
  const word36 a = word & kWordMask;
  const std::array<unsigned char, kLoneBytes> b{
      static_cast<unsigned char>(a >> 28), static_cast<unsigned char>(a >> 20), static_cast<unsigned char>(a >> 12),
      static_cast<unsigned char>(a >> 4), static_cast<unsigned char>((a & 0x0FU) << 4)};
  s.status = write_bytes(s, b.data(), b.size()) ? kStatusOk : kStatusWriteFailed;
}

// Returns the number of bits the checksum takes up: nine bytes with a zero filler word, or five
// bytes alone.
int write_checksum_word(word36 sum, dfad_stream& s) {
  if (s.paired != 0) {
    write_word(sum, s);
    write_word(0, s);
    return 72;
  }
  write_lone_word(sum, s);
  return 40;
}

int words_equal(word36 a, word36 b) { return (a & kWordMask) == (b & kWordMask) ? 1 : 0; }

namespace {

// Bits are numbered from 1, the most significant, to 36, the least.
bool valid_field(std::int16_t first, std::int16_t last) { return first >= 1 && last <= 36 && last >= first; }

// Bits first..last of w as an unsigned number.
word36 field_value(word36 w, int first, int last) {
  const int width = last - first + 1;
  const word36 mask = width >= 64 ? ~word36{0} : (word36{1} << width) - 1;
  return (w >> (36 - last)) & mask;
}

word36 bit_mask(int bit) { return word36{1} << (36 - bit); }

}  // namespace

// A four-bit field holding 1010 reads as 10 unsigned, -5 in ones' complement and -2 in
// sign-magnitude. An invalid range yields 0.
double get_bits36(std::int16_t first, std::int16_t last, word36 word, int mode) {
  if (!valid_field(first, last)) return 0.0;
  word &= kWordMask;
  const bool sign = (word & bit_mask(first)) != 0;
  if (mode == kOnesComplement && sign) {
    return -static_cast<double>(field_value(~word & kWordMask, first, last));
  }
  if (mode == kSignMagnitude && sign) {
    // A one-bit field has no magnitude bits after its sign.
    if (first == last) return 0.0;
    return -static_cast<double>(field_value(word, first + 1, last));
  }
  return static_cast<double>(field_value(word, first, last));
}

void put_bits36(double value, std::int16_t first, std::int16_t last, word36& word, int mode) {
  if (!valid_field(first, last)) return;
  // Signed modes give up one bit to the sign, so a four-bit field holds up to 7 instead of 15.
  const int width = (mode == kOnesComplement || mode == kSignMagnitude) ? last - first : last - first + 1;
  const double limit = std::ldexp(1.0, width) - 1.0;
  if (std::fabs(value) > limit) {
    for (int bit = first + 1; bit <= last; ++bit) word &= ~bit_mask(bit);
    return;
  }
  bool negative = false;
  if ((mode == kOnesComplement || mode == kSignMagnitude) && value < 0) {
    negative = true;
    value = -value;
  }
  // Peels off binary digits from the low end; an odd value leaves a fraction when halved, which
  // sets the bit.
  for (int bit = last; bit >= first; --bit) {
    const double half = value / 2.0;
    const double whole = std::floor(half);
    if (half != whole) {
      word |= bit_mask(bit);
    } else {
      word &= ~bit_mask(bit);
    }
    value = whole;
  }
  if (negative) {
    if (mode == kOnesComplement) {
      // The sign bit is still clear here, so only the magnitude is flipped. Storing -5 in four
      // bits goes 0101, 0010, then 1010 once the sign is set.
      for (int bit = first + 1; bit <= last; ++bit) word ^= bit_mask(bit);
    }
    word |= bit_mask(first);
  }
}

// Returns the carry out of 36 bits, 0 or 1.
int add36(word36 a, word36 b, word36& result) {
  const word36 sum = (a & kWordMask) + (b & kWordMask);
  result = sum & kWordMask;
  return static_cast<int>(sum >> 36);
}

// Adds the carry back in at the low end: 0xFFFFFFFFE (-1) plus 3 leaves 1 with a carry, giving 2.
// The second addition cannot carry, because a sum that wrapped is at most 2^36 - 2.
word36 ones_add36(word36 a, word36 b) {
  word36 sum = 0;
  if (add36(a, b, sum) != 0) {
    word36 again = 0;
    (void)add36(sum, 1, again);
    sum = again;
  }
  return sum;
}

}  // namespace quandril
