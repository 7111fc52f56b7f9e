// The option texts of one-bit images drawn TRANSPARENT or OPAQUE:
//   MONO_TRN colour            the colour of value 1
//   MONO_OPQ colour colour     the colours of value 1 and of value 0
// where a colour is "SHD n" (a shade symbol's colour) or "RGB r g b".
// Tokens are separated by blanks and compared in upper case; text after the
// last colour is ignored.
#include <cstdio>
#include <cstring>
#include <string>

#include "vmbase/text.hpp"
#include "vplib/images.hpp"

namespace vp {

namespace {

constexpr std::size_t kTokenLimit = 131;

// Blank-separated tokens; a token over the limit makes the text invalid.
class Tokens {
 public:
  explicit Tokens(const char* text) : p_(text ? text : "") {}
  // False at the end of the text or for an over-long token.
  bool next(std::string& token) {
    while (*p_ == ' ') ++p_;
    if (!*p_) return false;
    const char* start = p_;
    while (*p_ && *p_ != ' ') ++p_;
    const auto n = static_cast<std::size_t>(p_ - start);
    if (n > kTokenLimit) return false;
    token = vm::base::upper(std::string(start, n));
    return true;
  }
  bool number(int& v) {
    std::string token;
    return next(token) && std::sscanf(token.c_str(), "%d", &v) == 1;
  }

 private:
  const char* p_;
};

bool colour(Tokens& tokens, MonoColour& c) {
  std::string keyword;
  if (!tokens.next(keyword)) return false;
  c = MonoColour{};
  if (keyword == "SHD") {
    c.is_shade = 1;
    return tokens.number(c.shade);
  }
  if (keyword == "RGB") return tokens.number(c.r) && tokens.number(c.g) && tokens.number(c.b);
  return false;
}

}  // namespace

int img_parse_mono_option(const char* text, MonoOption& option) {
  option = MonoOption{};
  Tokens tokens(text);
  std::string keyword;
  if (!tokens.next(keyword)) return -1;
  if (keyword == "MONO_TRN") option.kind = 1;
  else if (keyword == "MONO_OPQ") option.kind = 2;
  else return -1;
  if (!colour(tokens, option.first)) return -1;
  if (option.kind == 2 && !colour(tokens, option.second)) return -1;
  return 1;
}

int img_is_mono_option(const char* text) {
  if (!text) return 0;
  for (const char* prefix : {"MONO_TRN", "mono_trn", "MONO_OPQ", "mono_opq"})
    if (std::strncmp(text, prefix, 8) == 0) return 1;
  return 0;
}

}  // namespace vp
