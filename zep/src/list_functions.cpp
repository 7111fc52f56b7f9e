// TOKEN, RANDOM, QUOTEEXISTS, ACCESS and the one-argument math functions,
// the character routines of multi-byte code pages, the [SHOW &OS] text and
// the extremes of a digitized menu.
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "vmbase/cliaids.hpp"
#include "vmbase/dirservices.hpp"
#include "vmbase/envsect.hpp"
#include "vmbase/text.hpp"
#include "win32/kernel.hpp"
#include "functions.hpp"
#include "zep/records.hpp"
#include "zep/services.hpp"

namespace zep {
namespace {

using vm::base::upper;

// A whole number of digits only, at most LIMIT.
bool read_unsigned(std::string_view text, long long limit, long long& value) {
  // Twelve digits stay far inside long long, so stoll cannot throw here. Leading zeros count
  // towards the twelve, and a sign or blank is refused. VALUE is already overwritten when the
  // limit test fails, so callers must look at the return value first.
  if (text.empty() || text.size() > 12 || text.find_first_not_of("0123456789") != std::string_view::npos) return false;
  value = std::stoll(std::string(text));
  return value <= limit;
}

// Unlike read_unsigned this takes a sign and leading blanks, as strtol does, so 0 and negative
// positions parse and are left to the range tests of zep_token_list. Trailing characters, an empty
// text and values outside int are refused with VALUE untouched.
bool read_position(std::string_view text, int& value) {
  std::string s(text);
  char* end = nullptr;
  errno = 0;
  const long v = std::strtol(s.c_str(), &end, 10);
  if (s.empty() || *end != '\0' || errno != 0 || v < INT_MIN || v > INT_MAX) return false;
  value = static_cast<int>(v);
  return true;
}

// The generator's step: a multiplicative congruence modulo 2^32 with a
// feedback bit (bits p and q of the new value decide whether bit 0 flips).
double next_random(std::uint32_t& state) {
  // Unsigned arithmetic gives the modulo 2^32 by wrapping.
  state = state * 663608921u + 1u;
  const std::uint32_t b = state;
  // P falls in 15 to 31 and q in 0 to 15, so the two bits are always different ones. They are read
  // from b, before bit 31 is masked off.
  const unsigned p = b % 17 + 15, q = b % 16;
  if (((b >> p) & 1u) != ((b >> q) & 1u)) state ^= 1u;
  // Keeping 31 bits and dividing by 2^31 yields a value from 0 up to but not including 1.
  state &= 0x7FFFFFFFu;
  return state / 2147483648.0;
}

// Turns a seed into a starting state: its magnitude times 8, cut to 32 bits, then one step whose
// number is thrown away. Seed 0 becomes 0 * 663608921 + 1 = 1; bits 16 and 1 of that are both 0,
// so the state stays 1.
std::uint32_t seed_start(long long s) {
  std::uint32_t state = static_cast<std::uint32_t>(static_cast<unsigned long long>(s < 0 ? -s : s) * 8u);
  next_random(state);
  return state;
}

}  // namespace

// ---- TOKEN ----------------------------------------------------------------

void zep_token_list(const std::vector<std::string>& args, std::string& result, int& status) {
  // The quoted blank stands for an empty answer. It remains the result on each error and also when
  // a position lies outside the list, in which case status stays 0.
  result = "' '";
  status = 0;
  static const char* const kOps[] = {"-COUNT", "-FIND", "-MOVE", "-INSERT", "-DELETE", "-REPLACE", "-SWITCH"};
  // Operand counts, in the same order as kOps; the index is also the case number of the switch
  // below, so all three must change together.
  static constexpr int kOperands[] = {0, 1, 2, 2, 1, 2, 2};
  // The first argument that matches an operator, in any case, ends the list; what precedes it are
  // the tokens and what follows are the operands. A list can therefore not contain a token spelled
  // like an operator.
  std::size_t at = args.size();
  int op = -1;
  for (std::size_t i = 0; i < args.size() && op < 0; ++i)
    for (int k = 0; k < 7; ++k)
      if (upper(args[i]) == kOps[k]) {
        op = k;
        at = i;
        break;
      }
  // The test for a missing operator comes first because at then equals args.size() and the
  // subtraction would wrap. Operands beyond the needed number are ignored.
  if (op < 0 || args.size() - at - 1 < static_cast<std::size_t>(kOperands[op])) {
    status = -2;
    return;
  }
  std::vector<std::string> e(args.begin(), args.begin() + static_cast<std::ptrdiff_t>(at));
  const int n = static_cast<int>(e.size());
  // With -COUNT as the last argument there is no operand, so the pointer falls back to the
  // operator itself to stay inside args; only -FIND reads it.
  const std::string* operand = &args[at + 1 <= args.size() - 1 ? at + 1 : at];
  int p1 = 0, p2 = 0;
  const bool positions = op == 2 || op == 3 || op == 4 || op == 5 || op == 6;
  if (positions && !read_position(args[at + 1], p1)) {
    status = -7;
    return;
  }
  if ((op == 2 || op == 6) && !read_position(args[at + 2], p2)) {
    status = -7;
    return;
  }
  // A list that became empty, such as after deleting its only token, is returned as the quoted
  // blank.
  auto join = [&]() {
    std::string r;
    for (std::size_t i = 0; i < e.size(); ++i) r += (i ? " " : "") + e[i];
    return r.empty() ? std::string("' '") : r;
  };
  auto in = [](int v, int lo, int hi) { return v >= lo && v <= hi; };
  switch (op) {
    case 0: result = std::to_string(n); return;
    // Both sides are compared without quotes and in upper case. The answer is the position of the
    // first match counted from 1, or 0.
    case 1: {
      std::string want = zep_unquote(*operand);
      want = upper(want);
      int found = 0;
      for (int i = 0; i < n && !found; ++i)
        if (upper(zep_unquote(e[static_cast<std::size_t>(i)])) == want) found = i + 1;
      result = std::to_string(found);
      return;
    }
    // P2 is the position the token has afterwards. For A B C D with 1 and 3, erasing A leaves B C
    // D, and inserting at index 2 gives B C A D. With p2 equal to n the insertion lands at the end
    // of the shortened list.
    case 2:
      if (!in(p1, 1, n) || !in(p2, 1, n)) return;
      {
        std::string moved = e[static_cast<std::size_t>(p1 - 1)];
        e.erase(e.begin() + (p1 - 1));
        e.insert(e.begin() + (p2 - 1), std::move(moved));
      }
      break;
    case 3:
      // Position n + 1 appends, which also lets position 1 insert into an empty list.
      if (!in(p1, 1, n + 1)) return;
      e.insert(e.begin() + (p1 - 1), args[at + 2]);
      break;
    case 4:
      if (!in(p1, 1, n)) return;
      e.erase(e.begin() + (p1 - 1));
      break;
    case 5:
      if (!in(p1, 1, n)) return;
      e[static_cast<std::size_t>(p1 - 1)] = args[at + 2];
      break;
    case 6:
      if (!in(p1, 1, n) || !in(p2, 1, n)) return;
      std::swap(e[static_cast<std::size_t>(p1 - 1)], e[static_cast<std::size_t>(p2 - 1)]);
      break;
    default: return;
  }
  std::string r = join();
  // A joined list above 1024 characters gives status -1 and leaves the quoted blank as result.
  if (r.size() > 1024) {
    status = -1;
    return;
  }
  result = std::move(r);
}

// ---- RANDOM ---------------------------------------------------------------

int zep_random(int count, std::string_view first, std::string_view second, std::string_view third,
               std::string& result) {
  // The defaults serve the arguments not given; a seed of -1 means none, since read_unsigned never
  // delivers a negative one. COUNT 1 is a seed, 2 a range, 3 a seed and a range, and a non-zero
  // return is the number of the bad argument.
  long long seed = -1, begin = 0, end = 2147483647;
  if (count == 1 || count == 3) {
    if (!read_unsigned(first, INT_MAX, seed)) return 1;
  }
  if (count == 2) {
    if (!read_unsigned(first, 2147483647, begin)) return 1;
    if (!read_unsigned(second, 2147483647, end)) return 2;
  } else if (count == 3) {
    if (!read_unsigned(second, 2147483647, begin)) return 2;
    if (!read_unsigned(third, 2147483647, end)) return 3;
  }
  // A range given backwards is accepted and turned round.
  if (end < begin) std::swap(begin, end);
  std::uint32_t state = 0;
  if (seed >= 0) {
    state = seed_start(seed);
  } else {
    // Without a seed the stored state is continued as it is. Only a clock value, reported by
    // status 1, goes through seed_start first.
    int st = 0;
    zep_random_seed_get(state, st);
    if (st == 1) state = seed_start(static_cast<long long>(state));
  }
  const double r = next_random(state);
  // Storing the state after each draw makes a later call without a seed continue the sequence,
  // also one begun by an explicit seed.
  zep_random_seed_set(state);
  // The + 1 makes END itself reachable, and doing it in double avoids integer overflow at
  // 2147483647. Seed 0 starts from state 1, whose next step gives 663608923 / 2^31, about 0.309;
  // for the range 1 to 10 that is trunc(10 * 0.309 + 1) = 4.
  const double v =
      std::trunc((static_cast<double>(end) + 1.0 - static_cast<double>(begin)) * r + static_cast<double>(begin));
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.0f", v);
  result = buf;
  return 0;
}

// A stored 0 means that no seed exists yet. Status 0 returns a state to continue, status 1 a raw
// clock value; nothing is stored here, that is left to zep_random_seed_set.
void zep_random_seed_get(std::uint32_t& state, int& status) {
  state = static_cast<std::uint32_t>(zepcmn.m.w.seed);
  status = 0;
  if (state != 0) return;
  // Clock readings of the language: seconds x minutes + day x 100,000 +
  // hundredths of a second since midnight.
  const auto& t = timer.ostime;
  state = static_cast<std::uint32_t>(t[5] * t[4] + t[2] * 100000 + t[7]);
  status = 1;
}

void zep_random_seed_set(std::uint32_t state) {
  zepcmn.m.w.seed = static_cast<word>(state);
  zepcmn.m.w.modified = 1;
}

// ---- QUOTEEXISTS ----------------------------------------------------------

bool zep_quote_exists(std::string_view text, int& status) {
  status = 0;
  if (text.empty()) return false;
  // The enumerators index v at the end, so their order must match it.
  enum Test { bound, string, character } test = bound;
  std::string_view s = text;
  // The first word counts as an option only if it is one of the three names and a separator
  // follows it. Otherwise the whole text, that word included, gets the -BOUND test.
  const std::size_t sep = text.find_first_of("\t\r\n\b ");
  if (sep != std::string_view::npos) {
    const std::string token = upper(text.substr(0, sep));
    int chosen = -1;
    if (token == "-BOUND") chosen = bound;
    else if (token == "-STRING") chosen = string;
    else if (token == "-CHAR") chosen = character;
    if (chosen >= 0) {
      test = static_cast<Test>(chosen);
      s = text.substr(sep);
      const std::size_t lead = s.find_first_not_of("\t\r\b ");
      if (lead == std::string_view::npos) return false;
      s = s.substr(lead);
    }
  }
  bool inside = false;
  // Q counts all quotes, c the strings that were closed, and d the doubled quotes inside strings.
  int q = 0, c = 0, d = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '\'') continue;
    if (!inside) {
      inside = true;
      ++q;
    } else if (i + 1 < s.size() && s[i + 1] == '\'') {
      // A doubled quote within a string is a literal quote: both characters are consumed and the
      // string stays open.
      q += 2;
      ++d;
      ++i;
    } else {
      inside = false;
      ++q;
      ++c;
    }
  }
  // Examples: 'a''b' has c = 1 and d = 1, so all three tests hold; 'a' 'b' has c = 2 and only
  // -STRING holds; it's has a single quote and only -CHAR holds. An unclosed quote after a closed
  // string satisfies both -STRING and -CHAR.
  bool v[3];
  if (q == 0) {
    v[0] = v[1] = v[2] = false;
  } else if (q == 1) {
    v[0] = false, v[1] = false, v[2] = true;
  } else if (!inside && c == 1 && s.front() == '\'' && s.back() == '\'') {
    v[0] = true, v[1] = true, v[2] = d > 0;
  } else if (!inside) {
    v[0] = false, v[1] = true, v[2] = d > 0;
  } else {
    v[0] = false, v[1] = c > 0, v[2] = true;
  }
  return v[test];
}

// ---- ACCESS ---------------------------------------------------------------

void zep_access(const std::vector<std::string>& args, std::string& result, int& status) {
  result = "' '";
  status = 0;
  int mode = 0;
  std::string file;
  bool have_file = false;
  for (const std::string& a : args) {
    const std::string u = upper(a);
    int m = 0;
    if (mode == 0)
      m = (u == "-READ" || u == "-R")      ? R_OK
          : (u == "-WRITE" || u == "-W")   ? W_OK
          : (u == "-EXECUTE" || u == "-E") ? X_OK
                                           : 0;
    // Zero can mean "not an option" because R_OK, W_OK and X_OK are non-zero. Once a mode is set,
    // later arguments are no longer matched, so -READ -W asks about a file named -W. The file may
    // also come before the option.
    if (m) {
      mode = m;
      continue;
    }
    if (have_file) {
      status = -2;
      return;
    }
    file = a;
    have_file = true;
  }
  if (!have_file || mode == 0) {
    status = -2;
    return;
  }
  // The name as an ordinary file relative to the current directory.
  char full[1024];
  // A name that cannot be converted is answered with .FALSE. and status 0, not as an error.
  if (vm::anameC(file.c_str(), full, -17) != 0) {
    result = ".FALSE.";
    return;
  }
  // The check uses the effective user id, where plain access would use the real one. A file that
  // does not exist also gives .FALSE.
  result = ::euidaccess(full, mode) == 0 ? ".TRUE." : ".FALSE.";
}

// ---- math -----------------------------------------------------------------

int zep_math1(int kind, std::string_view text, std::string& result, int capacity) {
  std::string s(text);
  const std::size_t lead = s.find_first_not_of(' ');
  s = lead == std::string::npos ? std::string() : s.substr(lead);
  // Double and quadruple exponent letters become E before conversion, so 1.5D3 is read as 1.5E3.
  for (char& c : s)
    if (c == 'D' || c == 'd' || c == 'Q' || c == 'q') c = 'E';
  double x = 0;
  int st = 0;
  if (s.empty()) return 1;
  vm::DECSTR(s, x, st);
  if (st != 0) return 1;
  // Arguments outside the domain return 1 before the call. Zero passes for the logarithms on
  // purpose of the later range test, which turns it into -6.
  if ((kind == 4 || kind == 5) && std::fabs(x) > 1) return 1;
  if ((kind == 7 || kind == 10 || kind == 11) && x < 0) return 1;
  // The math library sets errno only on errors and does not clear it, so an old value would be
  // taken for a failure of this call.
  errno = 0;
  double v = 0;
  switch (kind) {
    case 1: v = std::sin(x); break;
    case 2: v = std::cos(x); break;
    case 3: v = std::tan(x); break;
    case 4: v = std::asin(x); break;
    case 5: v = std::acos(x); break;
    case 6: v = std::atan(x); break;
    case 7: v = std::sqrt(x); break;
    case 8: v = std::fabs(x); break;
    case 9: v = std::exp(x); break;
    case 10: v = std::log(x); break;
    case 11: v = std::log10(x); break;
    default: return 1;
  }
  if (errno == EDOM || std::isnan(v)) return 1;
  // A range error, too large or too small a result (LOG of 0 included), is
  // the numeric overflow.
  if (errno == ERANGE || !std::isfinite(v)) return -6;
  char buf[34];
  // The length argument is evaluated before the string is constructed, so buf is already filled
  // when it is copied.
  const std::string t(buf, static_cast<std::size_t>(vm::chrdblC(v, buf, sizeof buf)));
  if (static_cast<int>(t.size()) > capacity) return -1;
  result = t;
  return 0;
}

// ---- multi-byte characters ------------------------------------------------

int zep_codeset() { return vm::base::code_page(); }

// AT must lie inside the text. The length comes from the leading bytes alone, so for a character
// cut off at the end it can reach past the text; callers that slice must limit it.
int zep_mb_charlen(std::string_view text, std::size_t at, int t) {
  const unsigned char b0 = static_cast<unsigned char>(text[at]);
  if (b0 < 0x80) return 1;
  const unsigned char b1 = at + 1 < text.size() ? static_cast<unsigned char>(text[at + 1]) : 0;
  if (t == 11 && b0 == 0x8E && (b1 == 0xA2 || b1 == 0xAE)) return 4;
  if (t == 12 && b0 == 0xC2 && b1 == 0xCB) return 4;
  return 2;
}

// A character cut off at the end still counts as one.
int zep_mb_length(std::string_view text, int t) {
  int n = 0;
  for (std::size_t i = 0; i < text.size(); i += static_cast<std::size_t>(zep_mb_charlen(text, i, t))) ++n;
  return n;
}

// Comparing only where a character starts keeps the pattern from matching the second byte of one
// character plus the first of the next. The position counts characters from 1; an empty pattern
// matches at 1 in a non-empty text.
int zep_mb_index(std::string_view text, std::string_view pattern, int t) {
  int n = 0;
  for (std::size_t i = 0; i < text.size(); i += static_cast<std::size_t>(zep_mb_charlen(text, i, t))) {
    ++n;
    if (text.compare(i, pattern.size(), pattern) == 0 && i + pattern.size() <= text.size()) return n;
  }
  return 0;
}

int zep_mb_search(std::string_view text, std::string_view set, int t) {
  int n = 0;
  for (std::size_t i = 0; i < text.size();) {
    // Limited to the bytes left, since a cut last character reports its full length.
    const std::size_t len =
        std::min<std::size_t>(static_cast<std::size_t>(zep_mb_charlen(text, i, t)), text.size() - i);
    ++n;
    if (zep_mb_index(set, text.substr(i, len), t) > 0) return n;
    i += len;
  }
  return 0;
}

// START is the number of characters to skip, so 0 begins at the first. Starting at or beyond the
// end gives an empty string, as does a COUNT of 0 or less.
std::string zep_mb_substr(std::string_view text, int start, int count, int t) {
  std::size_t i = 0;
  for (int k = 0; k < start && i < text.size(); ++k) i += static_cast<std::size_t>(zep_mb_charlen(text, i, t));
  if (i >= text.size()) return std::string();
  std::size_t j = i;
  for (int k = 0; k < count && j < text.size(); ++k) j += static_cast<std::size_t>(zep_mb_charlen(text, j, t));
  return std::string(text.substr(i, std::min(j, text.size()) - i));
}

void zep_mb_bytecount(vm::CFStr text, int width, int& length) {
  // The clamp keeps a width that is negative or larger than the string within its bounds.
  length = static_cast<int>(vm::CFStr(text.p, std::clamp(width, 0, text.n)).trimmed().size());
}

void zep_mb_charcount(vm::CFStr text, int width, int t, int& count) {
  int n = 0;
  zep_mb_bytecount(text, width, n);
  count = zep_mb_length(std::string_view(text.p, static_cast<std::size_t>(n)), t);
}

// Both widths are in bytes, while the position returned counts characters.
void zep_mb_indexF(vm::CFStr text, int text_width, vm::CFStr pattern, int pattern_width, int t, int& position) {
  int a = 0, b = 0;
  zep_mb_bytecount(text, text_width, a);
  zep_mb_bytecount(pattern, pattern_width, b);
  const std::string_view s(text.p, static_cast<std::size_t>(a)), p(pattern.p, static_cast<std::size_t>(b));
  position = s.empty() ? 0 : zep_mb_index(s, p, t);
}

// ---- [SHOW &OS] and menu extremes -------------------------------------------

void zep_show_os(vm::FStr result) {
  // The version is the one the Windows layer answers; the processor is the
  // machine's.
  win32::OSVERSIONINFOA v{};
  // GetVersionExA requires the structure size to be set before the call.
  v.dwOSVersionInfoSize = sizeof v;
  const bool known = win32::GetVersionExA(&v) != 0;
  const unsigned build = known ? v.dwBuildNumber : 0, major = known ? v.dwMajorVersion : 0,
                 minor = known ? v.dwMinorVersion : 0;
  utsname u{};
  const std::string machine = ::uname(&u) == 0 ? u.machine : "";
  std::string arch = "Unknown";
  if (machine == "x86_64" || machine == "amd64" ||
      (machine.size() == 4 && machine[0] == 'i' && machine.substr(2) == "86"))
    arch = "Intel";
  else if (machine.rfind("mips", 0) == 0) arch = "Mips";
  else if (machine.rfind("alpha", 0) == 0) arch = "Alpha";
  else if (machine.rfind("ppc", 0) == 0 || machine.rfind("powerpc", 0) == 0) arch = "PowerPC";
  const char* c = std::getenv("COMPUTERNAME");
  const std::string host = c ? c : "Unknown";
  char buf[1200];
  // The fields are system, build, version, processor and host: build 100 of version 4.0 on x86_64
  // without COMPUTERNAME gives Windows_NT,100,4.0,Intel,Unknown. An overlong host name is cut to
  // fit buf.
  std::snprintf(buf, sizeof buf, "%s,%u,%u.%u,%s,%s", "Windows_NT", build, major, minor, arch.c_str(), host.c_str());
  result.assign(buf);
}

void zep_menu_extremes(float& xmin, float& ymin, float& xmax, float& ymax) {
  // The array holds the low corner and then the high corner, x before y.
  xmin = source.dmenxy[0];
  ymin = source.dmenxy[1];
  xmax = source.dmenxy[2];
  ymax = source.dmenxy[3];
}

}  // namespace zep
