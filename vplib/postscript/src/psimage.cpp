// The PostScript image writer: inline images in hexadecimal (plain, PackBits
// through the RunLengthDecode filter, or our own run-length procedures), the
// binary side files "apimages.NNN", image masks, pattern tiles, embedded EPS
// files and the image resolution divisor.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdarg>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "vmbase/msg.hpp"
#include "vmbase/path.hpp"
#include "vplib/hardcopy/postscript.hpp"
#include "pstcmn.hpp"

namespace vp {
namespace {

// Writes raster images, masks and pattern tiles into the PostScript output as hexadecimal or raw
// characters, or into a binary side file. The single ImageWriter behind iw() carries the state
// from call to call: PSTIMB chooses the side file or the inline form and starts the image, PSTIMG
// hands over bands of rows, and the last row due finishes it. Pixels are 32-bit words with colour
// in the upper three bytes, inverted for inline output. Data gathers in a part line that must be
// flushed before an operator line follows through PSTWRT.
struct ImageWriter {
  std::vector<int> channels;
  // current inline image
  std::vector<std::uint8_t> row, pack;
  std::vector<std::uint8_t> units, coded;  // grey pixels of a band, run-length coded bytes
  // A negative mode is one bit a pixel, zero is colour and a positive one grey. Compression 0 is
  // plain hexadecimal, 2 is PackBits behind a filter, and other values use our own run-length
  // procedures.
  int columns = 0, remaining = 0, mode = 0, transparent = 0, threshold = 1, compression = 1, bits = 8;
  bool active = false;
  bool to_side = false;  // the current image goes to the side file
  // the output line not yet whole (whole hexadecimal lines go to the
  // channel as they are made)
  std::string out;
  // side file
  std::FILE* side = nullptr;
  // File offset of the current record, needed to go back and fill in its end and its row table.
  long record_start = 0;
  int side_rows_written = 0, side_row_count = 0, side_kind = 0, side_columns = 0;
  // Collected as rows are written and stored in the file after the last one.
  std::vector<std::uint32_t> row_offsets;
  int divisor = 1;
};

// One instance for the whole process, made on first use; a new image reuses its buffers.
ImageWriter& iw() {
  static ImageWriter w;
  return w;
}

int first_channel() { return iw().channels.empty() ? -1 : iw().channels.front(); }

// Sends the part line as a line of its own; with nothing pending it writes nothing, so no blank
// line appears in the data.
void flush_out() {
  auto& w = iw();
  if (w.out.empty()) return;
  int written = 0;
  psout_write_line(first_channel(), w.out, static_cast<int>(w.out.size()), written);
  w.out.clear();
}

struct HexTable {
  // Two digits for each byte value: 0x3F has its '3' at 126 and its 'F' at 127.
  char pairs[512];
  HexTable() {
    static const char kHex[] = "0123456789ABCDEF";
    for (int i = 0; i < 256; ++i) {
      pairs[2 * i] = kHex[i >> 4];
      pairs[2 * i + 1] = kHex[i & 15];
    }
  }
};
const HexTable kHexPairs;

// Bytes of hexadecimal data in a line: 78 digits.
constexpr std::size_t kLineBytes = 39;

// Writes exactly 2n characters and no terminator.
void hex_scalar(const std::uint8_t* in, std::size_t n, char* out) {
  for (std::size_t k = 0; k < n; ++k) std::memcpy(out + 2 * k, kHexPairs.pairs + 2 * in[k], 2);
}

#if defined(__GNUC__)
using Bytes16 = std::uint8_t __attribute__((vector_size(16)));

// 16 bytes as 32 upper-case hexadecimal digits.
inline void hex16(const std::uint8_t* in, char* out) {
  Bytes16 x;
  std::memcpy(&x, in, 16);
  const Bytes16 hi = x >> 4, lo = x & 15;
  // High and low halves are interleaved so that each byte's two digits stand side by side; a takes
  // bytes 0 to 7 and b bytes 8 to 15.
  Bytes16 a = __builtin_shufflevector(hi, lo, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23);
  Bytes16 b = __builtin_shufflevector(hi, lo, 8, 24, 9, 25, 10, 26, 11, 27, 12, 28, 13, 29, 14, 30, 15, 31);
  // The comparison gives all ones where a digit is above 9, and the mask turns that into 7, the
  // gap between '9' and 'A': 10 + 48 + 7 is 65, which is 'A'.
  a += '0' + (reinterpret_cast<Bytes16>(a > 9) & 7);
  b += '0' + (reinterpret_cast<Bytes16>(b > 9) & 7);
  std::memcpy(out, &a, 16);
  std::memcpy(out + 16, &b, 16);
}

// Whole lines, each of bytes 0 to 15, 16 to 31 and 23 to 38 (the last block
// overlaps the second, so nothing is read or written past the line).
void hex_lines_narrow(const std::uint8_t* in, std::size_t lines, char* o) {
  for (std::size_t l = 0; l < lines; ++l, in += kLineBytes, o += 2 * kLineBytes + 1) {
    hex16(in, o);
    hex16(in + 16, o + 32);
    // Byte 23 belongs at digit 46, and 32 digits from there end exactly at 78. Digits 46 to 63 are
    // written twice with the same values.
    hex16(in + 23, o + 46);
    o[2 * kLineBytes] = '\n';
  }
}

#if defined(__x86_64__) || defined(__i386__)
using Bytes32 = std::uint8_t __attribute__((vector_size(32)));

// The same of bytes 0 to 31 and 23 to 38, in 32-byte registers.
__attribute__((target("avx2"))) void hex_lines_wide(const std::uint8_t* in, std::size_t lines, char* o) {
  for (std::size_t l = 0; l < lines; ++l, in += kLineBytes, o += 2 * kLineBytes + 1) {
    Bytes32 x;
    std::memcpy(&x, in, 32);
    Bytes32 hi = x >> 4, lo = x & 15;
    Bytes32 a = __builtin_shufflevector(hi, lo, 0, 32, 1, 33, 2, 34, 3, 35, 4, 36, 5, 37, 6, 38, 7, 39, 8, 40, 9, 41,
                                        10, 42, 11, 43, 12, 44, 13, 45, 14, 46, 15, 47);
    Bytes32 b = __builtin_shufflevector(hi, lo, 16, 48, 17, 49, 18, 50, 19, 51, 20, 52, 21, 53, 22, 54, 23, 55, 24, 56,
                                        25, 57, 26, 58, 27, 59, 28, 60, 29, 61, 30, 62, 31, 63);
    a += '0' + (reinterpret_cast<Bytes32>(a > 9) & 7);
    b += '0' + (reinterpret_cast<Bytes32>(b > 9) & 7);
    std::memcpy(o, &a, 32);
    std::memcpy(o + 32, &b, 32);
    Bytes16 y;
    // Only 16 bytes are loaded here, as a second load of 32 would run past the 39 bytes of the
    // line.
    std::memcpy(&y, in + 23, 16);
    const Bytes16 yhi = y >> 4, ylo = y & 15;
    Bytes32 c = __builtin_shufflevector(yhi, ylo, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23, 8, 24, 9, 25,
                                        10, 26, 11, 27, 12, 28, 13, 29, 14, 30, 15, 31);
    c += '0' + (reinterpret_cast<Bytes32>(c > 9) & 7);
    std::memcpy(o + 46, &c, 32);
    o[2 * kLineBytes] = '\n';
  }
}

void hex_lines_to(const std::uint8_t* in, std::size_t lines, char* o) {
  // The processor is asked once, on the first call; the wide form must not run where AVX2 is
  // missing.
  static const bool wide = __builtin_cpu_supports("avx2");
  if (wide) hex_lines_wide(in, lines, o);
  else hex_lines_narrow(in, lines, o);
}
#else
void hex_lines_to(const std::uint8_t* in, std::size_t lines, char* o) { hex_lines_narrow(in, lines, o); }
#endif
#else
void hex_lines_to(const std::uint8_t* in, std::size_t lines, char* o) {
  for (std::size_t l = 0; l < lines; ++l, in += kLineBytes, o += 2 * kLineBytes + 1) {
    hex_scalar(in, kLineBytes, o);
    o[2 * kLineBytes] = '\n';
  }
}
#endif

// Whole lines of hexadecimal data written in place in the channel.
void hex_lines(const std::uint8_t* in, std::size_t lines) {
  const int channel = first_channel();
  // A line is 78 digits and a line feed, so a batch is as many whole lines as fit in one
  // reservation.
  constexpr std::size_t kBatch = kPsReserveBytes / (2 * kLineBytes + 1);  // lines handed over at a time
  static_assert(kBatch > 0);
  while (lines > 0) {
    const std::size_t n = std::min(lines, kBatch);
    char* o = psout_reserve(channel, n * (2 * kLineBytes + 1));
    if (!o) return;  // no channel open: nothing is written
    hex_lines_to(in, n, o);
    psout_commit(channel, n * (2 * kLineBytes + 1));
    in += n * kLineBytes;
    lines -= n;
  }
}

// With transparent zero the bytes become hexadecimal digits; otherwise they go out as they are, in
// lines of at most 80 characters.
void put_bytes(int transparent, const std::uint8_t* bytes, std::size_t n) {
  auto& w = iw();
  if (transparent == 0) {
    // Lines of 78 digits. A line begun before is filled first; then whole
    // lines go to the channel and the rest begins a line.
    std::size_t i = 0;
    while (i < n && !w.out.empty()) {
      // Bytes that still fit in the begun line: with 70 digits there, 4 more.
      const std::size_t room = (78 - w.out.size()) / 2;
      const std::size_t take = std::min(room, n - i);
      const std::size_t at = w.out.size();
      w.out.resize(at + 2 * take);
      hex_scalar(bytes + i, take, w.out.data() + at);
      i += take;
      if (w.out.size() >= 78) {
        w.out += '\n';
        int written = 0;
        psout_write(first_channel(), w.out.data(), static_cast<int>(w.out.size()), written);
        w.out.clear();
      }
    }
    // With nothing pending, 100 bytes make 2 whole lines of 39, and the last 22 begin a line of 44
    // digits.
    const std::size_t lines = (n - i) / kLineBytes;
    hex_lines(bytes + i, lines);
    i += lines * kLineBytes;
    if (i < n) {
      // The begun line is empty by now, since the loop above ends with bytes left over only after
      // sending it.
      w.out.resize(2 * (n - i));
      hex_scalar(bytes + i, n - i, w.out.data());
    }
    return;
  }
  for (std::size_t i = 0; i < n; ++i) {
    // Tested before the byte is added, so a full line of 80 is sent only when another byte follows
    // or someone flushes.
    if (w.out.size() + 1 > 80) flush_out();
    w.out += static_cast<char>(bytes[i]);
  }
}

// A word whose bytes lie in memory high byte first.
inline std::uint32_t high_first(std::uint32_t v) {
  // On a little-endian machine 0x11223344 becomes 0x44332211, which is stored as 11 22 33 44.
  if constexpr (std::endian::native == std::endian::little)
    return (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24);
  return v;
}

// The three colour bytes of n pixels, high first and inverted, at o; up to
// 4 bytes past the 3 n are written over.
void colour_bytes_plain(const std::uint32_t* p, std::size_t n, std::uint8_t* o) {
  // A four-byte store whose last byte the next pixel overwrites.
  for (std::size_t i = 0; i < n; ++i, o += 3) {
    const std::uint32_t v = high_first(~p[i]);
    std::memcpy(o, &v, 4);
  }
}

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
// Four pixels at a time by a byte shuffle (16-byte stores, 12 bytes kept).
__attribute__((target("ssse3"))) void colour_bytes_shuffled(const std::uint32_t* p, std::size_t n, std::uint8_t* o) {
  std::size_t i = 0;
  for (; i + 4 <= n; i += 4, o += 12) {
    Bytes16 x;
    std::memcpy(&x, p + i, 16);
    x = ~x;
    // Takes the three high bytes of each pixel in order. The four low bytes go to the end, where
    // the next store overwrites them or the spare room takes them.
    const Bytes16 y = __builtin_shufflevector(x, x, 3, 2, 1, 7, 6, 5, 11, 10, 9, 15, 14, 13, 0, 4, 8, 12);
    std::memcpy(o, &y, 16);
  }
  // The last one to three pixels, or none, go one at a time.
  colour_bytes_plain(p + i, n - i, o);
}

void colour_bytes(const std::uint32_t* p, std::size_t n, std::uint8_t* o) {
  // Asked once, like the test for hexadecimal lines.
  static const bool shuffle = __builtin_cpu_supports("ssse3");
  if (shuffle) colour_bytes_shuffled(p, n, o);
  else colour_bytes_plain(p, n, o);
}
#else
void colour_bytes(const std::uint32_t* p, std::size_t n, std::uint8_t* o) { colour_bytes_plain(p, n, o); }
#endif

std::uint8_t grey_of(std::uint32_t p) {
  const int b3 = static_cast<int>(p >> 24), b2 = static_cast<int>((p >> 16) & 255),
            b1 = static_cast<int>((p >> 8) & 255);
  // The weights add up to 100, and the result is inverted: a pixel of zero gives 255, while three
  // bytes of 255 leave 1 / 100, which is 0.
  return static_cast<std::uint8_t>(std::clamp((25501 - 30 * b3 - 59 * b2 - 11 * b1) / 100, 0, 255));
}

// Our own run-length coding over units (bytes, or the three colour bytes of
// a pixel): 128 + n and one unit for a run of 2..127 equal units, n and the
// units for up to 127 others. `same(a, b)` compares units a and b, `copy(o,
// first, n)` writes n units at o and answers the end. The coded bytes take
// at most units * (bytes of a unit + 1).
template <class Same, class Copy>
std::size_t own_rle_code(std::size_t units, Same same, Copy copy, std::uint8_t* out) {
  std::uint8_t* o = out;
  std::size_t i = 0;
  while (i < units) {
    // Five equal units become 133 and the unit once. The limit of 127 keeps the count byte at 255
    // or below.
    if (i + 1 < units && same(i, i + 1)) {
      std::size_t n = 2;
      while (i + n < units && n < 127 && same(i, i + n)) ++n;
      *o++ = static_cast<std::uint8_t>(128 + n);
      o = copy(o, i, 1);
      i += n;
      continue;
    }
    // The literal stops before the next equal pair, so A B C C is coded as 2 A B, then 130 C.
    std::size_t n = 1;
    while (i + n < units && n < 127 && !(i + n + 1 < units && same(i + n, i + n + 1))) ++n;
    *o++ = static_cast<std::uint8_t>(n);
    o = copy(o, i, n);
    i += n;
  }
  return static_cast<std::size_t>(o - out);
}

// The buffer grows and is reused from band to band until end_image frees it. Each coding
// overwrites it, so its bytes must be put out before the next one.
std::vector<std::uint8_t>& coded_room(std::size_t n) {
  auto& coded = iw().coded;
  if (coded.size() < n) coded.resize(n);
  return coded;
}

// Bytes as units.
void own_rle(const std::uint8_t* data, std::size_t units, int transparent) {
  auto& coded = coded_room(2 * units + 8);
  const std::size_t n = own_rle_code(
      units, [&](std::size_t a, std::size_t b) { return data[a] == data[b]; },
      [&](std::uint8_t* o, std::size_t first, std::size_t count) {
        std::memcpy(o, data + first, count);
        return o + count;
      },
      coded.data());
  put_bytes(transparent, coded.data(), n);
}

// Pixels as units of their three colour bytes, high first and inverted
// (equal bytes are equal pixels but for the unused low byte).
void own_rle_colour(const std::uint32_t* pixels, std::size_t units, int transparent) {
  // One count byte and three colour bytes for each pixel at worst; the 8 more take the stores that
  // colour_bytes makes past its end.
  auto& coded = coded_room(4 * units + 8);
  const std::size_t n = own_rle_code(
      units, [&](std::size_t a, std::size_t b) { return ((pixels[a] ^ pixels[b]) >> 8) == 0; },
      [&](std::uint8_t* o, std::size_t first, std::size_t count) {
        colour_bytes(pixels + first, count, o);  // the room has 8 bytes to spare
        return o + 3 * count;
      },
      coded.data());
  put_bytes(transparent, coded.data(), n);
}

// Written byte by byte, so the file has the same order on any machine.
void write_be32(std::FILE* f, std::uint32_t v) {
  const std::uint8_t b[4] = {static_cast<std::uint8_t>(v >> 24), static_cast<std::uint8_t>(v >> 16),
                             static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)};
  std::fwrite(b, 1, 4, f);
}

// Thousandths as an integer, 12.5 becoming 12500; the clamp keeps the conversion within 32 bits.
std::int32_t milli(double v) { return static_cast<std::int32_t>(std::clamp(v * 1000.0, -2.0e9, 2.0e9)); }

void end_image() {
  auto& w = iw();
  if (w.compression == 2) {
    // 128 is the end mark of RunLengthDecode. It must pass through the hexadecimal writer before
    // the flush, and the > then ends the ASCIIHexDecode data.
    const std::uint8_t eod = 128;
    put_bytes(0, &eod, 1);
    flush_out();
    PSTWRT(0, ">");
  } else {
    flush_out();
  }
  // Matches the save made when the image began and undoes what was defined since.
  PSTWRT(0, "IMGSAVE restore");
  w.row.clear();
  w.row.shrink_to_fit();
  w.pack.clear();
  w.pack.shrink_to_fit();
  w.units = {};
  w.coded = {};
  // Rows that still arrive after this are ignored by psimg_rows.
  w.active = false;
}

std::string fmt_line(const char* f, ...) __attribute__((format(printf, 1, 2)));
std::string fmt_line(const char* f, ...) {
  // Longer text is cut at 511 characters.
  char buf[512];
  va_list ap;
  va_start(ap, f);
  std::vsnprintf(buf, sizeof buf, f, ap);
  va_end(ap);
  return buf;
}

}  // namespace

// Drops a pending part line without writing it. The channel list, the resolution divisor and an
// open side file stay as they are.
void psimg_reset() {
  auto& w = iw();
  w.out.clear();
  w.active = false;
  w.to_side = false;
  w.row.clear();
  w.pack.clear();
}

// The image data goes to the first channel of this list.
void psimg_channels(std::span<const int> channels) { iw().channels.assign(channels.begin(), channels.end()); }

// A positive n sets the divisor before it is returned; zero or less only asks for it.
int imgres_value(int n) {
  if (n > 0) iw().divisor = n;
  return iw().divisor;
}

void imgres_set(int n) {
  if (n > 0) iw().divisor = n;
}

void psimg_put(int transparent, std::span<const std::uint8_t> bytes) {
  // An empty span is the request to flush the line begun so far.
  if (bytes.empty()) {
    flush_out();
    return;
  }
  put_bytes(transparent, bytes.data(), bytes.size());
}

namespace {
// The first place k from i on where three equal bytes begin (k + 2 < n),
// else n.
std::size_t next_triple(const std::uint8_t* in, std::size_t i, std::size_t n) {
  std::size_t k = i;
#if defined(__SSE2__)
  // Sixteen places at a time: equal to the next byte and the one after.
  while (k + 18 <= n) {
    // The three loads together read bytes k to k + 17, hence the loop limit.
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + k));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + k + 1));
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + k + 2));
    const unsigned three =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, b), _mm_cmpeq_epi8(a, c))));
    // Bit j of the mask stands for place k + j, so the lowest set bit is the first triple.
    if (three) return k + static_cast<std::size_t>(std::countr_zero(three));
    k += 16;
  }
#endif
  if constexpr (std::endian::native == std::endian::little) {
    // Eight places at a time: a byte of (a ^ b) | (a ^ c) is zero where a
    // place begins three equal bytes; the lowest zero byte is found exactly.
    constexpr std::uint64_t kOnes = 0x0101010101010101ull, kHighs = 0x8080808080808080ull;
    while (k + 10 <= n) {
      std::uint64_t a, b, c;
      std::memcpy(&a, in + k, 8);
      std::memcpy(&b, in + k + 1, 8);
      std::memcpy(&c, in + k + 2, 8);
      const std::uint64_t x = (a ^ b) | (a ^ c);
      // Sets the top bit of each zero byte. A borrow can spoil only bytes above a zero one, so the
      // lowest hit is exact.
      const std::uint64_t zero = (x - kOnes) & ~x & kHighs;
      if (zero) return k + static_cast<std::size_t>(std::countr_zero(zero)) / 8;
      k += 8;
    }
  }
  // The last few places, too near the end for a wide load.
  for (; k + 2 < n; ++k)
    if (in[k] == in[k + 1] && in[k] == in[k + 2]) return k;
  return n;
}
}  // namespace

// The output takes at most n + n/128 + 1 bytes: a literal cut short by a run pays for its count
// byte with what the run saves. The caller provides that room.
int psimg_packbits(std::span<const std::uint8_t> in, std::uint8_t* out) {
  const std::size_t n = in.size();
  std::size_t i = 0, o = 0;
  // Where the next three equal bytes begin, found once for the literals
  // before them (valid while it is not behind i).
  std::size_t triple = 0;
  bool found = false;
  while (i < n) {
    std::size_t run = 1;
    while (i + run < n && run < 128 && in[i + run] == in[i]) ++run;
    if (run >= 3) {
      // Runs of 3 to 128 give counts 254 down to 129, so the end mark 128 is never produced. A A A
      // B C becomes 254 A, then 1 B C.
      out[o++] = static_cast<std::uint8_t>(257 - run);
      out[o++] = in[i];
      i += run;
      continue;
    }
    // A literal runs to three equal bytes, 128 bytes or the end.
    if (!found || triple < i) {
      triple = next_triple(in.data(), i, n);
      found = true;
    }
    // Never zero: a triple starting at i would have been taken as a run above.
    const std::size_t lit = std::min({triple, i + 128, n}) - i;
    out[o++] = static_cast<std::uint8_t>(lit - 1);
    if (lit == 128) std::memcpy(out + o, in.data() + i, 128);  // the common length, copied inline
    else std::memcpy(out + o, in.data() + i, lit);
    o += lit;
    i += lit;
  }
  return static_cast<int>(o);
}

void psimg_begin(double x, double y, double width, double height, int columns, int rows, int mode, int transparent,
                 int threshold, int compression, int bits) {
  auto& w = iw();
  // Other depths than 1, 2, 4 and 8 are written as 8, since samples are packed without crossing a
  // byte.
  if (bits != 1 && bits != 2 && bits != 4 && bits != 8) bits = 8;
  columns = std::max(columns, 0);
  w.columns = columns;
  w.remaining = std::max(rows, 0);
  w.mode = mode;
  w.transparent = transparent;
  w.threshold = threshold;
  w.compression = compression;
  w.bits = bits;
  // Three bytes a pixel, with 8 to spare for the wide stores of colour_bytes.
  w.row.assign(static_cast<std::size_t>(columns) * 3 + 8, 0);
  // Ample for PackBits, which adds little more than one byte in 128 to a row.
  w.pack.assign(static_cast<std::size_t>(columns) * 6 + 16, 0);
  w.active = true;
  w.out.clear();
  // end_image restores this save level, so each image begun must reach it.
  PSTWRT(0, "\n/IMGSAVE save def");
  // The second number is y + height, the top edge of the image and not its bottom.
  PSTWRT(0, fmt_line("%.3f %.3f %.3f %.3f %d %d", x, y + height, width, height, columns, rows));
  // The procedure must fetch data the way it is written: through the filter chain for compression
  // 2, else as plain hexadecimal.
  const char* source = compression == 2 ? "{ fil buf1 readstring pop }" : "{ currentfile buf1 readhexstring pop }";
  if (compression == 0 || compression == 2) {
    // One row of samples, rounded up to bytes. At this point 2 index picks the column count from
    // the line above: 10 colour columns of 8 bits give (240 + 7) / 8, cut to 30.
    if (mode < 0) PSTWRT(0, "/buf1 2 index 7 add 8 div cvi string def");
    else PSTWRT(0, fmt_line("/buf1 2 index %d mul 7 add 8 div cvi string def", mode == 0 ? 3 * bits : bits));
    if (compression == 2) PSTWRT(0, "/fil currentfile /ASCIIHexDecode filter /RunLengthDecode filter def");
    if (mode < 0) PSTWRT(0, fmt_line("imgtrn 1 imgmtx %s image", source));
    else if (mode == 0) PSTWRT(0, fmt_line("imgtrn %d imgmtx %s false 3 colorimage", bits, source));
    else PSTWRT(0, fmt_line("imgtrn %d imgmtx %s image", bits, source));
  } else {
    std::string name = mode == 0 ? "clrimg_x" : mode < 0 ? "mnoimg_x" : "gryimg_x";
    // The last letter selects the reading procedure: b for raw characters, a for hexadecimal.
    name.back() = transparent ? 'b' : 'a';
    PSTWRT(0, name);
  }
  // Without rows no call of psimg_rows would finish the image, so the save level is closed here.
  if (w.remaining == 0) end_image();
}

void psimg_rows(int columns, int rows, std::span<const std::uint32_t> pixels) {
  auto& w = iw();
  // A band of another width is dropped whole, as its rows would not fit the declared columns.
  if (!w.active || columns != w.columns || columns <= 0 || rows <= 0) return;
  // Takes no more rows than the image still expects or the span holds.
  rows = std::min({rows, w.remaining, static_cast<int>(pixels.size() / static_cast<std::size_t>(columns))});
  const int t = std::clamp(w.threshold, 0, 100);
  // A threshold of 25 gives 255 - 63 = 192; pixels with that grey or lighter set their bit.
  const int level = 255 - t * 255 / 100;
  const std::size_t cols = static_cast<std::size_t>(columns);
  // Packs one row with the leftmost pixel in the high bit; the unused bits of the last byte stay
  // zero.
  auto bit_row = [&](const std::uint32_t* p, std::uint8_t* out) {
    const std::size_t n = (cols + 7) / 8;
    std::fill(out, out + n, 0);
    for (std::size_t i = 0; i < cols; ++i)
      if (grey_of(p[i]) >= level) out[i >> 3] |= static_cast<std::uint8_t>(0x80 >> (i & 7));
    return n;
  };
  if (w.compression == 0 || w.compression == 2) {
    const int b = w.bits;
    for (int r = 0; r < rows; ++r) {
      const std::uint32_t* p = pixels.data() + static_cast<std::size_t>(r) * cols;
      std::size_t n = 0;
      if (w.mode < 0) {
        n = bit_row(p, w.row.data());
      } else if (b == 8) {
        std::uint8_t* o = w.row.data();
        if (w.mode == 0) {
          colour_bytes(p, cols, o);  // the row has 8 bytes to spare
          o += 3 * cols;
        } else {
          for (std::size_t i = 0; i < cols; ++i) *o++ = grey_of(p[i]);
        }
        n = static_cast<std::size_t>(o - w.row.data());
      } else {
        const std::size_t per = w.mode == 0 ? 3 : 1;
        // Ten colour pixels at 2 bits are 60 bits, so 8 bytes; the next row starts on a fresh
        // byte.
        n = (per * cols * static_cast<std::size_t>(b) + 7) / 8;
        // Cleared because the samples below are merged in with OR, and the buffer still holds the
        // row before.
        std::fill(w.row.begin(), w.row.begin() + static_cast<long>(n), 0);
        std::size_t bitpos = 0;
        for (std::size_t i = 0; i < cols; ++i) {
          std::uint8_t comps[3];
          if (w.mode == 0) {
            comps[0] = static_cast<std::uint8_t>(255 - (p[i] >> 24));
            comps[1] = static_cast<std::uint8_t>(255 - ((p[i] >> 16) & 255));
            comps[2] = static_cast<std::uint8_t>(255 - ((p[i] >> 8) & 255));
          } else {
            comps[0] = grey_of(p[i]);
          }
          for (std::size_t c = 0; c < per; ++c) {
            if (b == 8) {
              w.row[bitpos >> 3] = comps[c];
            } else {
              // Keeps the top bits of the sample: 0xB7 at 2 bits becomes 2, and at bit position 2
              // it is shifted left by 4.
              const unsigned v = comps[c] >> (8 - b);
              w.row[bitpos >> 3] |= static_cast<std::uint8_t>(v << (8 - b - (bitpos & 7)));
            }
            bitpos += static_cast<std::size_t>(b);
          }
        }
      }
      if (w.compression == 2) {
        // Each row is packed alone, so no run crosses from one row to the next.
        const int m = psimg_packbits(std::span<const std::uint8_t>(w.row.data(), n), w.pack.data());
        put_bytes(0, w.pack.data(), static_cast<std::size_t>(m));
      } else {
        put_bytes(0, w.row.data(), n);
      }
    }
  } else if (w.mode < 0) {
    for (int r = 0; r < rows; ++r) {
      const std::size_t n = bit_row(pixels.data() + static_cast<std::size_t>(r) * cols, w.row.data());
      own_rle(w.row.data(), n, w.transparent);
    }
  } else if (w.mode == 0) {
    // The band is coded as one sequence, so runs may cross row ends within a call but not from one
    // call to the next.
    own_rle_colour(pixels.data(), static_cast<std::size_t>(rows) * cols, w.transparent);
  } else {
    const std::size_t n = static_cast<std::size_t>(rows) * cols;
    if (w.units.size() < n) w.units.resize(n);
    for (std::size_t i = 0; i < n; ++i) w.units[i] = grey_of(pixels[i]);
    own_rle(w.units.data(), n, w.transparent);
  }
  // The count of rows still due decides when the image ends; the caller makes no closing call.
  w.remaining -= rows;
  if (w.remaining <= 0) end_image();
}

namespace {
// The rows of a mask and the end of its save level.
void mask_rows(int per_row, int rows, std::span<const std::uint8_t> bits, int transparent) {
  PSTWRT(0, transparent ? "imgmsk_b" : "imgmsk_a");
  // The size is given in bits: 16 a row and 10 rows make 20 bytes, or fewer if the span is
  // shorter.
  const std::size_t n = std::min(
      bits.size(), static_cast<std::size_t>(std::max(rows, 0)) * static_cast<std::size_t>(std::max(per_row, 0)) / 8);
  own_rle(bits.data(), n, transparent);
  // The last part line must be out before the restore, or the data would follow the operator.
  flush_out();
  PSTWRT(0, "IMGSAVE restore");
}
}  // namespace

void psimg_mask(int x, int y, int width, int height, int per_row, int rows, std::span<const std::uint8_t> bits,
                int transparent) {
  PSTWRT(0, "\n/IMGSAVE save def");
  PSTWRT(0, fmt_line("%d %d %d %d %d %d", x, y, width, height, per_row, rows));
  mask_rows(per_row, rows, bits, transparent);
}

// As psimg_mask, but the position and size keep two decimals.
void psimg_mask_real(double x, double y, double width, double height, int per_row, int rows,
                     std::span<const std::uint8_t> bits, int transparent) {
  PSTWRT(0, "\n/IMGSAVE save def");
  PSTWRT(0, fmt_line("%.2f %.2f %.2f %.2f %d %d", x, y, width, height, per_row, rows));
  mask_rows(per_row, rows, bits, transparent);
}

// Defines the bits as the string _tN and a procedure tN around them, the name that PSTPLG uses
// when it fills with a tile.
void psimg_tile(int tile, int width, int height, std::span<const std::uint8_t> bits) {
  PSTWRT(0, fmt_line("/_t%d <", tile));
  if (width > 0 && height > 0) {
    const std::size_t per = (static_cast<std::size_t>(width) + 7) / 8;
    // Rows in memory are padded to 4 bytes: a width of 20 needs 3 bytes, and the fourth is
    // skipped.
    const std::size_t stride = (per + 3) / 4 * 4;
    for (int r = 0; r < height; ++r) {
      const std::size_t at = static_cast<std::size_t>(r) * stride;
      // Stops at the first row that is not wholly present.
      if (at + per > bits.size()) break;
      put_bytes(0, bits.data() + at, per);
    }
  }
  flush_out();
  PSTWRT(0, fmt_line("> def /t%d { %d %d {_t%d} TL } bdf", tile, width, height, tile));
}

// Status 0 is a new file with its path, 1 a file already open with path left alone, and 2 no file.
void psimg_side_open(std::string& path, int& status) {
  auto& w = iw();
  if (w.side) {
    status = 1;
    return;
  }
  // Created exclusively: an existing file of that name is never written over.
  for (int i = 0; i < 1000; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "apimages.%03d", i);
    const std::string full = vm::base::absolute(name);
    const int fd = ::open(full.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
      // A taken name moves on to the next number; another error ends the search.
      if (errno == EEXIST) continue;
      break;
    }
    w.side = ::fdopen(fd, "w+b");
    if (!w.side) {
      ::close(fd);
      break;
    }
    path = full;
    status = 0;
    return;
  }
  status = 2;
}

void psimg_side_begin(double x, double y, double width, double height, int columns, int rows, int mode) {
  auto& w = iw();
  if (!w.side) return;
  w.record_start = std::ftell(w.side);
  // Kind 2 stores four bytes a pixel; kind 0 stores one grey byte, also for one-bit images.
  w.side_kind = mode != 0 ? 0 : 2;
  w.side_columns = std::max(columns, 0);
  w.side_row_count = std::max(rows, 0);
  w.side_rows_written = 0;
  w.row_offsets.assign(static_cast<std::size_t>(w.side_row_count), 0);
  // Holds the place of the record's end offset, unknown until the last row is written.
  write_be32(w.side, 0);
  write_be32(w.side, static_cast<std::uint32_t>(w.side_kind));
  write_be32(w.side, static_cast<std::uint32_t>(w.side_columns));
  write_be32(w.side, static_cast<std::uint32_t>(w.side_row_count));
  // Position and size complete a header of eight words, 32 bytes, which the row table follows.
  for (double v : {x, y, width, height}) write_be32(w.side, static_cast<std::uint32_t>(milli(v)));
  // Reserves the table of row offsets, so that the rows can be written straight after it.
  for (int r = 0; r < w.side_row_count; ++r) write_be32(w.side, 0);
}

void psimg_side_rows(int columns, int rows, std::span<const std::uint32_t> pixels) {
  auto& w = iw();
  if (!w.side || columns != w.side_columns || columns <= 0 || rows <= 0) return;
  // Keeps the index into row_offsets within the rows announced at the start.
  rows = std::min({rows, w.side_row_count - w.side_rows_written,
                   static_cast<int>(pixels.size() / static_cast<std::size_t>(columns))});
  const std::size_t cols = static_cast<std::size_t>(columns);
  const std::size_t unit = w.side_kind == 0 ? 1 : 4;
  std::vector<std::uint8_t> px(cols * unit), coded;
  for (int r = 0; r < rows; ++r) {
    // Counted from the start of the file, not of the record.
    w.row_offsets[static_cast<std::size_t>(w.side_rows_written)] = static_cast<std::uint32_t>(std::ftell(w.side));
    const std::uint32_t* p = pixels.data() + static_cast<std::size_t>(r) * cols;
    for (std::size_t i = 0; i < cols; ++i) {
      if (unit == 1) {
        px[i] = grey_of(p[i]);
      } else {
        // The low byte comes first, then the colour bytes from high to low, not inverted as they
        // are inline.
        px[4 * i] = static_cast<std::uint8_t>(p[i] & 255);
        px[4 * i + 1] = static_cast<std::uint8_t>(p[i] >> 24);
        px[4 * i + 2] = static_cast<std::uint8_t>(p[i] >> 16);
        px[4 * i + 3] = static_cast<std::uint8_t>(p[i] >> 8);
      }
    }
    // PackBits over pixels.
    coded.clear();
    // Compares whole pixels, in colour including the low byte, because that byte is stored too.
    auto same = [&](std::size_t a, std::size_t b) { return std::memcmp(&px[a * unit], &px[b * unit], unit) == 0; };
    std::size_t i = 0;
    while (i < cols) {
      std::size_t run = 1;
      while (i + run < cols && run < 128 && same(i, i + run)) ++run;
      if (run >= 3) {
        // The count byte is the same as in psimg_packbits: a run of 3 gives -2, stored as 254.
        // Counts are in pixels here, not bytes.
        coded.push_back(static_cast<std::uint8_t>(1 - static_cast<int>(run)));
        coded.insert(coded.end(), px.begin() + static_cast<long>(i * unit),
                     px.begin() + static_cast<long>((i + 1) * unit));
        i += run;
        continue;
      }
      std::size_t lit = 0;
      // Runs to three equal pixels, 128 pixels or the end of the row; a pair alone stays in the
      // literal.
      while (i + lit < cols && lit < 128 &&
             !(i + lit + 2 < cols && same(i + lit, i + lit + 1) && same(i + lit, i + lit + 2)))
        ++lit;
      coded.push_back(static_cast<std::uint8_t>(lit - 1));
      coded.insert(coded.end(), px.begin() + static_cast<long>(i * unit),
                   px.begin() + static_cast<long>((i + lit) * unit));
      i += lit;
    }
    std::fwrite(coded.data(), 1, coded.size(), w.side);
    ++w.side_rows_written;
  }
  // After the last row the end offset goes into the first word and the row offsets go after the
  // 32-byte header.
  if (w.side_rows_written >= w.side_row_count) {
    const long end = std::ftell(w.side);
    std::fseek(w.side, w.record_start, SEEK_SET);
    write_be32(w.side, static_cast<std::uint32_t>(end));
    std::fseek(w.side, w.record_start + 32, SEEK_SET);
    for (std::uint32_t off : w.row_offsets) write_be32(w.side, off);
    // Back to the end, so the next record is appended and does not overwrite this one.
    std::fseek(w.side, end, SEEK_SET);
  }
}

void psimg_side_close() {
  auto& w = iw();
  if (!w.side) return;
  std::fclose(w.side);
  w.side = nullptr;
}

// ---- the driver's image and EPS entries ----

void PSTIMB(int mode, int columns, int rows, int width, int height, int x, int y) {
  auto& d = pstcmn;
  auto& w = iw();
  ps_end_stroke();
  // A pending clip must be written before the image's save level starts.
  PSTCLA();
  if (d.type == 3) return;
  // Colour becomes grey when a model is set, layout_colour is 0 and pass is 0.
  if (mode == 0 && !d.model.empty() && d.layout_colour == 0 && d.pass == 0) mode = 1;
  const double X = ps_pt_x(x), Y = ps_pt_y(y);
  const double W = width / d.stepr * 72.0, H = height / d.stepr * 72.0;
  w.to_side = false;
  if (d.vokpress) {
    std::string path;
    int status = 0;
    psimg_side_open(path, status);
    // Only a newly created file is announced; status 1 means an earlier image did so, and its file
    // is used on.
    if (status == 0) PSTWRT(0, "%%VokPress Images: " + path);
    if (status == 2) {
      vm::nonftlC("No free name apimages.000 to apimages.999 for the image side file; the image is written inline");
    } else {
      w.to_side = true;
      psimg_side_begin(X, Y, W, H, columns, rows, mode);
    }
  }
  // Also reached when the side file could not be made; PSTIMG follows the same to_side flag, so
  // the rows go where the header went.
  if (!w.to_side) psimg_begin(X, Y, W, H, columns, rows, mode, 0, d.monothresh, d.compress, d.imgbits);
  PSTBPT(X, Y);
  PSTBPT(X + W, Y + H);
}

void PSTIMG(int columns, int rows, std::span<const std::uint32_t> pixels) {
  if (pstcmn.type == 3) return;
  if (iw().to_side) psimg_side_rows(columns, rows, pixels);
  else psimg_rows(columns, rows, pixels);
}

void PSTEPB(int x, int y, float scale) {
  ps_end_stroke();
  PSTCLA();
  PSTWRT(0, "BEGINEPSFILE");
  const double X = ps_pt_x(x), Y = ps_pt_y(y);
  // Clamped first, because converting a double beyond the range of int is undefined. The fraction
  // is dropped, so the origin lies on a whole point.
  const int ix = static_cast<int>(std::clamp(X, -2.0e9, 2.0e9)), iy = static_cast<int>(std::clamp(Y, -2.0e9, 2.0e9));
  // Translated before it is scaled, so the offset itself is not scaled.
  PSTWRT(0, std::to_string(ix) + " " + std::to_string(iy) + " translate");
  PSTWRT(0, fmt_line("%g %g scale", static_cast<double>(scale), static_cast<double>(scale)));
  PSTBPT(ix, iy);
}

void PSTEPD(int words, std::span<const std::int32_t> text) {
  // Four characters to a word, limited by the words given and by 4096 characters.
  const std::size_t n =
      std::min({static_cast<std::size_t>(std::max(words, 0)) * 4, text.size() * 4, static_cast<std::size_t>(4096)});
  std::string line(n, ' ');
  if (n) std::memcpy(line.data(), text.data(), n);
  while (!line.empty() && (line.back() == ' ' || line.back() == '\0')) line.pop_back();
  if (line.rfind("%%IncludeFile", 0) == 0) {
    // 13 is the length of the keyword; the spaces after it are skipped and the rest is the file
    // name.
    std::size_t s = 13;
    while (s < line.size() && line[s] == ' ') ++s;
    int status = 0;
    PSTINC(vm::CFStr(line.substr(s)), 0, status);
    return;
  }
  std::size_t start = 0;
  // Runs one place past the text so that a last line without a line end is written too. Empty
  // lines are dropped, so CR LF counts as one break.
  for (std::size_t i = 0; i <= line.size(); ++i) {
    if (i == line.size() || line[i] == '\n' || line[i] == '\r') {
      if (i > start) PSTWRT(0, line.substr(start, i - start));
      start = i + 1;
    }
  }
}

void PSTEPE() { PSTWRT(0, "ENDEPSFILE"); }

// Text and fonts are not written yet: text operations do nothing and every
// font is unknown to the device, so the kernel draws the text itself.

}  // namespace vp
