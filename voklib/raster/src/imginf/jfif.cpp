// JPEG reading and writing through libjpeg. The library reports errors
// through an exit routine that must not return; the decoder's shows the
// message and jumps back to the operation that is running, which then
// fails. The frames that set a return point hold no objects with
// destructors. The encoder keeps the library's standard handler.
#include "voklib/jfif.hpp"

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>
// After jpeglib.h, which it needs: the message codes (JWRN_JPEG_EOF).
#include <jerror.h>
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

#include "voklib/jpeg_errors.hpp"
#include "vmbase/msg.hpp"

namespace vok {

namespace {

using ErrorManager = JpegErrorManager;

void jfif_output_message(j_common_ptr info) {
  char text[JMSG_LENGTH_MAX];
  (*info->err->format_message)(info, text);
  vm::meschrC(text);
  vm::informC("%1%");
}

}  // namespace

// The error exit of every decoder: the message, then back to the saved
// point.
extern "C" void jfif_error_exit(j_common_ptr info) {
  (*info->err->output_message)(info);
  std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->back, 1);
}

// Warnings and traces: noted when the data ended early, then as the
// library has them.
extern "C" void jfif_emit_message(j_common_ptr info, int level) {
  auto* e = reinterpret_cast<ErrorManager*>(info->err);
  if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF) e->cut = true;
  if (e->library_emit) (*e->library_emit)(info, level);
}

void jpeg_install_errors(JpegErrorManager& e) {
  jpeg_std_error(&e.pub);
  e.pub.error_exit = jfif_error_exit;
  e.pub.output_message = jfif_output_message;
  e.library_emit = e.pub.emit_message;
  e.pub.emit_message = jfif_emit_message;
  e.cut = false;
}

namespace {

struct ReadState {
  jpeg_decompress_struct info{};
  ErrorManager error{};
  bool open = false;
  int band = 13;
  JSAMPARRAY line = nullptr;
} g_read;

struct WriteState {
  jpeg_compress_struct info{};
  ErrorManager error{};  // its pub only: the library's standard handler
  bool open = false;
} g_write;

void install(ErrorManager& e) { jpeg_install_errors(e); }

void fill(JfifHeader h, const jpeg_decompress_struct& d) {
  h[0] = static_cast<std::int32_t>(d.image_width);
  h[1] = static_cast<std::int32_t>(d.image_height);
  h[2] = d.num_components;
  h[3] = d.data_precision;
  h[4] = 1;
  h[5] = 0;
}

void end_read() {
  if (g_read.open) jpeg_destroy_decompress(&g_read.info);
  g_read.open = false;
  g_read.line = nullptr;
}

void end_write() {
  if (g_write.open) jpeg_destroy_compress(&g_write.info);
  g_write.open = false;
}

// Starts a decoder on the stream and reads its header; false after an error.
bool begin_read(std::FILE* stream) {
  end_read();
  install(g_read.error);
  g_read.info.err = &g_read.error.pub;
  if (setjmp(g_read.error.back)) {
    end_read();
    return false;
  }
  jpeg_create_decompress(&g_read.info);
  g_read.open = true;
  jpeg_stdio_src(&g_read.info, stream);
  jpeg_read_header(&g_read.info, TRUE);
  return true;
}

// Splits n pixels of three components into three planes.
void split_rgb(const JSAMPLE* __restrict p, unsigned char* __restrict r, unsigned char* __restrict g,
               unsigned char* __restrict b, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i, p += 3) {
    r[i] = p[0];
    g[i] = p[1];
    b[i] = p[2];
  }
}

#if defined(__x86_64__) && defined(__GNUC__)
// The same, sixteen pixels at a time with byte shuffles: of each 48 bytes
// the first plane takes bytes 0, 3, .. 45, the second 1, 4, .. 46, the
// third 2, 5, .. 47; a shuffle per 16-byte third of the input gathers the
// bytes that fall in it (-128 leaves a zero) and the three are or-ed.
[[gnu::target("ssse3")]] void split_rgb_ssse3(const JSAMPLE* __restrict p, unsigned char* __restrict r,
                                              unsigned char* __restrict g, unsigned char* __restrict b, std::size_t n) {
  constexpr char z = -128;
  const __m128i ra = _mm_setr_epi8(0, 3, 6, 9, 12, 15, z, z, z, z, z, z, z, z, z, z);
  const __m128i rb = _mm_setr_epi8(z, z, z, z, z, z, 2, 5, 8, 11, 14, z, z, z, z, z);
  const __m128i rc = _mm_setr_epi8(z, z, z, z, z, z, z, z, z, z, z, 1, 4, 7, 10, 13);
  const __m128i ga = _mm_setr_epi8(1, 4, 7, 10, 13, z, z, z, z, z, z, z, z, z, z, z);
  const __m128i gb = _mm_setr_epi8(z, z, z, z, z, 0, 3, 6, 9, 12, 15, z, z, z, z, z);
  const __m128i gc = _mm_setr_epi8(z, z, z, z, z, z, z, z, z, z, z, 2, 5, 8, 11, 14);
  const __m128i ba = _mm_setr_epi8(2, 5, 8, 11, 14, z, z, z, z, z, z, z, z, z, z, z);
  const __m128i bb = _mm_setr_epi8(z, z, z, z, z, 1, 4, 7, 10, 13, z, z, z, z, z, z);
  const __m128i bc = _mm_setr_epi8(z, z, z, z, z, z, z, z, z, z, 0, 3, 6, 9, 12, 15);
  std::size_t i = 0;
  for (; i + 16 <= n; i += 16, p += 48) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i m = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 32));
    _mm_storeu_si128(
        reinterpret_cast<__m128i*>(r + i),
        _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(a, ra), _mm_shuffle_epi8(m, rb)), _mm_shuffle_epi8(c, rc)));
    _mm_storeu_si128(
        reinterpret_cast<__m128i*>(g + i),
        _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(a, ga), _mm_shuffle_epi8(m, gb)), _mm_shuffle_epi8(c, gc)));
    _mm_storeu_si128(
        reinterpret_cast<__m128i*>(b + i),
        _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(a, ba), _mm_shuffle_epi8(m, bb)), _mm_shuffle_epi8(c, bc)));
  }
  split_rgb(p, r + i, g + i, b + i, n - i);
}
#endif

// Copies the window of a decoded line: one component, every component as a
// plane of its own, or one chosen component. Kept out of the routines that set a
// return point, where the compiler keeps every local in memory.
[[gnu::noinline]] void deliver(const JSAMPLE* __restrict s, unsigned char* __restrict out, int first, int count,
                               int components, bool planes, int band) {
  const auto n = static_cast<std::size_t>(count);
  const auto step = static_cast<std::size_t>(components);
  const JSAMPLE* p = s + static_cast<std::size_t>(first) * step;
  if (components == 1) {
    if (n) std::memcpy(out, p, n);
  } else if (planes && step == 3) {
#if defined(__x86_64__) && defined(__GNUC__)
    static const bool ssse3 = __builtin_cpu_supports("ssse3");
    if (ssse3) {
      split_rgb_ssse3(p, out, out + n, out + 2 * n, n);
      return;
    }
#endif
    split_rgb(p, out, out + n, out + 2 * n, n);
  } else if (planes) {
    // A plane for each component, the fourth of a CMYK image too: its band
    // can be shown like the first three.
    for (std::size_t i = 0; i < n; ++i, p += step)
      for (std::size_t k = 0; k < step; ++k) out[k * n + i] = p[k];
  } else {
    p += static_cast<std::size_t>(band);
    for (std::size_t i = 0; i < n; ++i, p += step) out[i] = *p;
  }
}

}  // namespace

int jfif_read_header(std::FILE* stream, JfifHeader header) {
  if (!stream || !begin_read(stream)) return -1;
  fill(header, g_read.info);
  end_read();
  return 0;
}

int jfif_open_read(std::FILE* stream, JfifHeader header, int band) {
  if (!stream || !begin_read(stream)) return -1;
  fill(header, g_read.info);
  if (setjmp(g_read.error.back)) {
    end_read();
    return -1;
  }
  jpeg_start_decompress(&g_read.info);
  const JDIMENSION width = g_read.info.output_width * static_cast<JDIMENSION>(g_read.info.output_components);
  g_read.line = (*g_read.info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&g_read.info), JPOOL_IMAGE, width, 1);
  g_read.band = band == 0 ? 13 : band - 1;
  return 0;
}

int jfif_read_rows(std::span<unsigned char> buffer, int row, int first, int count) {
  if (!g_read.open || !g_read.line) return -1;
  jpeg_decompress_struct& d = g_read.info;
  const int components = d.output_components;
  const bool planes = components > 1 && g_read.band == 13;
  if (row < 0 || first < 0 || count < 0 || static_cast<JDIMENSION>(row) < d.output_scanline ||
      static_cast<JDIMENSION>(row) >= d.output_height ||
      static_cast<long>(first) + count > static_cast<long>(d.output_width))
    return -1;
  if (components > 1 && !planes && (g_read.band < 0 || g_read.band >= components)) return -1;
  if (planes && components < 3) return -1;
  if (buffer.size() < static_cast<std::size_t>(count) * static_cast<std::size_t>(planes ? components : 1)) return -1;
  if (setjmp(g_read.error.back)) {
    end_read();
    return -1;
  }
  while (d.output_scanline <= static_cast<JDIMENSION>(row))
    if (jpeg_read_scanlines(&d, g_read.line, 1) != 1) break;
  deliver(g_read.line[0], buffer.data(), first, count, components, planes, g_read.band);
  return 0;
}

bool jfif_read_cut() { return g_read.open && g_read.error.cut; }

int jfif_close_read() {
  if (!g_read.open) return 0;
  if (setjmp(g_read.error.back)) {
    end_read();
    return -1;
  }
  if (g_read.line && g_read.info.output_scanline < g_read.info.output_height) jpeg_abort_decompress(&g_read.info);
  else if (g_read.line) jpeg_finish_decompress(&g_read.info);
  end_read();
  return 0;
}

int jfif_open_write(std::FILE* stream, std::span<const std::int32_t, 6> header) {
  end_write();
  if (!stream) return -1;
  // Errors while writing are the library's own: its message, and the
  // process ends with status 1.
  g_write.info.err = jpeg_std_error(&g_write.error.pub);
  jpeg_create_compress(&g_write.info);
  g_write.open = true;
  jpeg_stdio_dest(&g_write.info, stream);
  g_write.info.image_width = static_cast<JDIMENSION>(header[0]);
  g_write.info.image_height = static_cast<JDIMENSION>(header[1]);
  const bool grey = header[2] < 3;
  g_write.info.input_components = grey ? 1 : 3;
  g_write.info.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_set_defaults(&g_write.info);
  jpeg_start_compress(&g_write.info, TRUE);
  return 0;
}

namespace {

int write_line(std::span<unsigned char> buffer) {
  if (!g_write.open) return -1;
  JSAMPROW rows[1] = {buffer.data()};
  jpeg_write_scanlines(&g_write.info, rows, 1);
  return 0;
}

}  // namespace

int jfif_write_row(std::span<const std::int32_t> samples, std::span<unsigned char> buffer, int step, int count) {
  if (!g_write.open || count < 0 || static_cast<JDIMENSION>(count) != g_write.info.image_width) return -1;
  const auto n = static_cast<std::size_t>(count);
  if (g_write.info.input_components == 1) {
    const auto st = static_cast<std::size_t>(step < 1 ? 1 : step);
    if (buffer.size() < n || (n > 0 && samples.size() <= (n - 1) * st)) return -1;
    for (std::size_t i = 0; i < n; ++i) buffer[i] = static_cast<unsigned char>(samples[i * st] & 0xff);
  } else {
    if (buffer.size() < 3 * n || samples.size() < 3 * n) return -1;
    for (std::size_t i = 0; i < n; ++i) {
      buffer[3 * i] = static_cast<unsigned char>(samples[i] & 0xff);
      buffer[3 * i + 1] = static_cast<unsigned char>(samples[n + i] & 0xff);
      buffer[3 * i + 2] = static_cast<unsigned char>(samples[2 * n + i] & 0xff);
    }
  }
  return write_line(buffer);
}

int jfif_write_mapped_row(std::span<const std::int32_t> samples, std::span<unsigned char> buffer, int count,
                          std::span<const unsigned char> red, std::span<const unsigned char> green,
                          std::span<const unsigned char> blue) {
  if (!g_write.open || count < 0 || g_write.info.input_components != 3 ||
      static_cast<JDIMENSION>(count) != g_write.info.image_width)
    return -1;
  const auto n = static_cast<std::size_t>(count);
  if (buffer.size() < 3 * n || samples.size() < n || red.size() < 256 || green.size() < 256 || blue.size() < 256)
    return -1;
  for (std::size_t i = 0; i < n; ++i) {
    const auto v = static_cast<std::size_t>(samples[i] & 0xff);
    buffer[3 * i] = red[v];
    buffer[3 * i + 1] = green[v];
    buffer[3 * i + 2] = blue[v];
  }
  return write_line(buffer);
}

int jfif_close_write() {
  if (!g_write.open) return 0;
  jpeg_finish_compress(&g_write.info);
  end_write();
  return 0;
}

}  // namespace vok
