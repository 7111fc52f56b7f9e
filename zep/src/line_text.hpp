// Small helpers of the kernel's line handling on std::string.
#pragma once

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "zep/records.hpp"
#include "vmbase/text.hpp"

namespace zep::text {

inline constexpr std::size_t kLine = 1024;

// The current line of zepcmn.
inline std::string current_line() {
  return std::string(zepcmn.m.c.line, static_cast<std::size_t>(std::clamp<int>(zepcmn.m.w.linlen, 0, 1024)));
}
inline void set_current_line(std::string_view s) {
  const std::size_t n = std::min(s.size(), kLine);
  std::memset(zepcmn.m.c.line, ' ', sizeof zepcmn.m.c.line);
  if (n) std::memcpy(zepcmn.m.c.line, s.data(), n);
  zepcmn.m.w.linlen = static_cast<word>(n);
}

// Reserves the quoted strings of S (ZEPCRV mode 1): status 0 or -1.
int reserve(std::string& s);
// Restores them (ZEPRRV); MODE 1 also releases the strings.
int restore(std::string& s, int mode, std::size_t maximum = kLine);

// The next blank-separated word of S from POS (advanced past it); empty at
// the end.
std::string_view next_word(std::string_view s, std::size_t& pos);

using vm::base::upper;

}  // namespace zep::text
