// Blank-padded fixed-length texts as the graphics code passes them.
#include <cstdio>
#include <cstring>

#include "xlib/units.hpp"

namespace wsys {

int TrimmedLength(const char* text) {
  if (!text) return 0;
  int n = static_cast<int>(std::strlen(text));
  while (n > 0 && text[n - 1] == ' ') --n;
  return n;
}

int TrimBlanks(char* text) {
  if (!text) return 0;
  const int n = TrimmedLength(text);
  text[n] = '\0';
  return n;
}

Status StrAlloc(char** string, std::int16_t length) {
  if (!string || *string) return 0;
  if (length < 0) return 0;
  void* block = nullptr;
  if (MemAlloc(&block, static_cast<std::size_t>(length) + 1) != 1) return 0;
  *string = static_cast<char*>(block);
  return 1;
}

Status StrFree(char** string) {
  if (!string || !*string) return 0;
  MemFree(*string);
  *string = nullptr;
  return 1;
}

Status FixedToCString(const char* text, char** string, int length) {
  if (!string) return 0;
  if (length <= 0 || !text) {
    *string = nullptr;
    return 0;
  }
  if (length > 32766) return 0;
  const Status st = StrAlloc(string, static_cast<std::int16_t>(length + 1));
  if (st != 1) return st;
  std::memcpy(*string, text, static_cast<std::size_t>(length));
  (*string)[length] = '\0';
  TrimBlanks(*string);
  return 1;
}

Status CopyBlankPadded(const char* text, char* field, std::int16_t field_length) {
  if (!field || field_length <= 0) return 1;
  const std::size_t n = text ? std::strlen(text) : 0;
  const std::size_t len = static_cast<std::size_t>(field_length);
  const std::size_t copied = n < len ? n : len;
  if (copied) std::memcpy(field, text, copied);
  std::memset(field + copied, ' ', len - copied);
  return 1;
}

Status CopyTrimmed(const char* text, char* target) {
  if (!text || !target) return 1;
  std::strcpy(target, text);
  TrimBlanks(target);
  return 1;
}

void CopyCheckedString(char* target, const char* text) {
  if (!target || !text) {
    AssertFailed("graphics/win32/xlib/string", __LINE__);
    return;
  }
  std::strcpy(target, text);
}

void BlankString(char* buffer, std::int16_t width) {
  if (!buffer) return;
  if (width <= 0) {
    buffer[0] = '\0';
    return;
  }
  std::sprintf(buffer, "%*c", static_cast<int>(width), ' ');
}

void JustifyString(char* text, int mode, std::int16_t width) {
  if (!text || width < 0) return;
  if (static_cast<int>(std::strlen(text)) > width) text[width] = '\0';
  if (mode == -1) {
    std::size_t n = std::strlen(text);
    while (n < static_cast<std::size_t>(width)) text[n++] = ' ';
    text[n] = '\0';
    return;
  }
  if (mode != 0 && mode != 1) return;
  char work[256];
  BlankString(work, 255);
  const int length = TrimBlanks(text);
  int at = mode == 0 ? width / 2 - length / 2 : width - length;
  if (at < 0) at = 0;
  if (at + length > 255) return;
  std::memcpy(work + at, text, static_cast<std::size_t>(length));
  if (width < 256) work[width] = '\0';
  std::strcpy(text, work);
}

}  // namespace wsys
