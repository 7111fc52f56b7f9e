// Informational messages of the image readers: the text formatted, a line
// end added or not, issued whole.
#pragma once

#include <cstdarg>
#include <cstdio>

#include "vmbase/msg.hpp"
#include "vplib/images.hpp"

namespace vp {

// The formatted text, with a line end after it when `line_end`.
inline void inform_formatted(bool line_end, const char* format, std::va_list args) {
  char text[1024];
  std::vsnprintf(text, sizeof text - 1, format, args);
  if (line_end) {
    std::size_t n = 0;
    while (text[n]) ++n;
    text[n] = '\n';
    text[n + 1] = '\0';
  }
  vm::meschrC(text);
  vm::informC("%1%");
}

#if defined(__GNUC__)
__attribute__((format(printf, 1, 2)))
#endif
inline void
inform_line(const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  inform_formatted(true, format, args);
  va_end(args);
}

// The formatted text issued whole, without a line end of its own.
#if defined(__GNUC__)
__attribute__((format(printf, 1, 2)))
#endif
inline void
inform_whole(const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  inform_formatted(false, format, args);
  va_end(args);
}

// A grey colour map of `count` entries (entry i is i, up to 255).
inline bool grey_map(ColourMap& cmap, int count) {
  cmap.count = count;
  cmap.index_base = 0;
  cmap.first = 0;
  cmap.last = count - 1;
  cmap.red = vok::img_calloc(std::size_t(count), 1);
  cmap.green = vok::img_calloc(std::size_t(count), 1);
  cmap.blue = vok::img_calloc(std::size_t(count), 1);
  if (!cmap.red || !cmap.green || !cmap.blue) return false;
  for (int i = 0; i < count; ++i)
    cmap.red[i] = cmap.green[i] = cmap.blue[i] = static_cast<unsigned char>(i > 255 ? 255 : i);
  return true;
}

}  // namespace vp
