// The date, prompt and text functions: DATE, RESPONSE, GETCHAR, TRIM,
// LOCASE and UPCASE, and the quote remover of the language.
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <string_view>

#include "vmbase/datetext.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/statusline.hpp"
#include "vmbase/text.hpp"
#include "vmbase/zepaids.hpp"
#include "zep/records.hpp"
#include "zep/smgsys.hpp"
#include "zep/reader.hpp"
#include "zep/registration.hpp"
#include "zep/services.hpp"
#include "zep/workers.hpp"

namespace zep {

void watch_record(const char* open, const char* close, const char* empty, const std::string& line);

namespace {

constexpr const char* kWeekdays[] = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};
constexpr const char* kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                                   "July",    "August",   "September", "October", "November", "December"};
constexpr std::string_view kMonthCaps = "JANFEBMARAPRMAYJUNJULAUGSEPOCTNOVDEC";

std::string two(int v) {
  char b[16];
  std::snprintf(b, sizeof b, "%02d", v % 100);
  return b;
}

std::string four(int v) {
  char b[16];
  std::snprintf(b, sizeof b, "%04d", v);
  return b;
}

int put(std::string_view text, vm::FStr result, int& length) {
  if (static_cast<int>(text.size()) > result.n) return -1;
  result.assign(text);
  length = static_cast<int>(text.size());
  return 0;
}

// While it lives, a terminal on the standard input does not echo what is
// typed (a reply read without echo is never shown).
class EchoOff {
 public:
  EchoOff() {
    if (::isatty(STDIN_FILENO) && ::tcgetattr(STDIN_FILENO, &saved_) == 0) {
      termios quiet = saved_;
      quiet.c_lflag &= static_cast<tcflag_t>(~ECHO);
      on_ = ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet) == 0;
    }
  }
  ~EchoOff() {
    if (on_) {
      ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved_);
      std::fputc('\n', stdout);
    }
  }
  EchoOff(const EchoOff&) = delete;
  EchoOff& operator=(const EchoOff&) = delete;

 private:
  termios saved_{};
  bool on_ = false;
};

DateClock clock_now() {
  char stamp[16];
  std::array<int, 10> v{};
  vm::OSTIME(stamp, v);
  DateClock c;
  c.year = v[0];
  c.month = v[1];
  c.day = v[2];
  c.hour = v[3];
  c.minute = v[4];
  c.second = v[5];
  c.hundredths = v[6];
  c.weekday = v[8];
  return c;
}

}  // namespace

int zep_date_text(int format, const DateClock& c, std::string& t) {
  const int m = std::clamp(c.month, 1, 12) - 1;
  const int w = std::clamp(c.weekday, 1, 7) - 1;
  const std::string YY = two(c.year), YYYY = four(c.year), MM = two(c.month), DD = two(c.day);
  const std::string hh = two(c.hour), mi = two(c.minute), ss = two(c.second), cc = two(c.hundredths);
  const std::string weekday = kWeekdays[w], month = kMonths[m];
  const std::string Www = weekday.substr(0, 3), Mmm = month.substr(0, 3);
  const std::string MMM(kMonthCaps.substr(static_cast<std::size_t>(m) * 3, 3));
  const std::string hms = hh + ":" + mi + ":" + ss;
  switch (format) {
    case 1: t = YY + "-" + MM + "-" + DD; break;
    case 2: t = YY + "-" + MM + "-" + DD + "." + hms + "." + Www; break;
    case 3: t = MM + "/" + DD + "/" + YY; break;
    case 4: t = MM + "/" + DD + "/" + YY + "." + hms + "." + Www; break;
    case 5: t = DD + " " + Mmm + " " + YY + " " + hms + " " + weekday; break;
    case 6: t = DD; break;
    case 7: t = month; break;
    case 8: t = YYYY; break;
    case 9: t = DD + " " + Mmm + " " + YY; break;
    case 10: t = hh + "." + mi + "." + ss; break;
    case 11: {
      const int h = c.hour > 12 ? c.hour - 12 : c.hour;
      t = std::to_string(h) + ":" + mi + (c.hour >= 12 ? " PM" : " AM");
      break;
    }
    case 12: t = weekday; break;
    case 13: t = month + " " + DD + ", " + YYYY; break;
    case 14: t = YY + MM + DD; break;
    case 15: t = YY + MM + DD + "." + hh + mi + ss; break;
    case 16: t = DD + "-" + MMM + "-" + YYYY; break;
    case 17: t = hms + "." + cc; break;
    case 18: t = DD + "-" + MMM + "-" + YYYY + ":" + hms + "." + cc; break;
    case 19: t = std::to_string(c.month) + "/" + std::to_string(c.day) + "/" + YYYY; break;
    case 20: {
      char fmt[6];
      vm::MESRDF(fmt);
      char text[128];
      const double date = static_cast<double>(c.year) * 10000 + c.month * 100 + c.day;
      vm::DTECHR(date, vm::CFStr(fmt, 6), 0, text);
      t = vm::CFStr(text).str();
      if (t.empty() || t[0] == '*') {
        vm::MESRTN("FUNDAT");
        vm::fatalC("Bad date number encountered.");
      }
      break;
    }
    default: return 1;
  }
  return 0;
}

void FUNDAT(const int& format, vm::FStr text, const int& text_length, int& length, int& status) {
  vm::FStr out(text.p, std::clamp(text_length, 0, text.n));
  out.blank();
  length = 0;
  std::string t;
  status = zep_date_text(format, clock_now(), t);
  if (status != 0) return;
  if (format == 20 && static_cast<int>(t.size()) > out.n) t.resize(static_cast<std::size_t>(out.n));
  status = put(t, out, length);
}

void FUNRSP(vm::CFStr prompt, vm::CFStr dflt, const int& echo, vm::FStr result, int& length, int& status) {
  length = 0;
  int popup = 0;
  vm::VALMES(3, popup);
  if (popup != 0 && smgsys.display_class == 2) {
    // The screen menus hold the message output: the reply form asks.
    // The form offers the default unquoted; a blank reply still gives it as
    // written.
    const std::string p = FUNUQC(prompt.trimmed()).substr(0, 1024);
    const std::string_view d = dflt.trimmed();
    const std::string offered = FUNUQC(d).substr(0, 1024);
    char reply[1024];
    int n = 0;
    SMGRSP(p, static_cast<int>(p.size()), offered, static_cast<int>(offered.size()), echo, reply, n);
    const std::string_view r(reply, static_cast<std::size_t>(std::clamp(n, 0, 1024)));
    status = put(vm::base::trim_end(r).empty() ? (d.empty() ? std::string_view(" ") : d) : r, result, length);
    return;
  }
  const std::string ask = FUNUQC(prompt.trimmed()).substr(0, 1024) + ": ";
  std::fflush(stdout);
  std::string reply;
  bool ok = false;
  if (echo) {
    ZEPSPR(ask);
    ZEPDPR();
    ok = terminal_read(reply);
    ZEPRPR();
    if (!ok) vm::INFORM(" ");
  } else {
    ZEPSPR(ask);
    ZEPDPR();
    EchoOff silent;
    ok = terminal_read(reply);
    ZEPRPR();
  }
  if (!ok) reply.clear();
  if (reply.size() > 1024) {
    reply.resize(1024);
    vm::WARN("Input truncated to 1024 characters");
  }
  if (echo) watch_record("|>> ", " <<|", "|>><<|", reply);
  else watch_record("|>> ", " <<|", "|>><<|", std::string(std::min<std::size_t>(reply.size(), 128), '#'));
  if (reply.find_first_not_of(" \t") == std::string::npos) {
    const std::string_view d = dflt.trimmed();
    status = put(d.empty() ? std::string_view(" ") : d, result, length);
    return;
  }
  status = put(reply, result, length);
}

void FUNGCH(vm::CFStr prompt, vm::CFStr dflt, vm::FStr result, int& length, int& status) {
  length = 0;
  if (result.n < 1) {
    status = -1;
    return;
  }
  const std::string ask = FUNUQC(prompt.trimmed()).substr(0, 128) + ": ";
  std::fflush(stdout);
  ZEPSPR(ask);
  ZEPDPR();
  // The terminal here delivers whole lines: the key is the line's first
  // character, and an empty line is the Enter key.
  std::string line;
  if (!terminal_read(line)) line.clear();
  ZEPRPR();
  if (line.empty() || line[0] == '\r' || line[0] == '\n') {
    vm::INFORM(" ");
    watch_record("|>> ", " <<|", "|>><<|", "");
    const std::string_view d = dflt.trimmed();
    status = put(d.empty() ? std::string_view(" ") : d.substr(0, 1), result, length);
    return;
  }
  const std::string key = line.substr(0, 1);
  watch_record("|>> ", " <<|", "|>><<|", key);
  status = put(key, result, length);
}

void FUNTRM(vm::CFStr text, const int& side, vm::CFStr ch, vm::FStr result, int& length, int& status) {
  length = 0;
  if (side < 1 || side > 3) {
    status = 2;
    return;
  }
  if (ch.n != 1) {
    status = 3;
    return;
  }
  const char c = ch.p[0];
  std::string t(text.view().substr(0, std::min<std::size_t>(1024, text.view().size())));
  if (side == 1 || side == 2) {
    const std::size_t a = t.find_first_not_of(c);
    if (a == std::string::npos) {
      result.blank();
      status = 0;
      return;
    }
    t.erase(0, a);
  }
  if (side == 1 || side == 3) {
    const std::size_t b = t.find_last_not_of(c);
    t.erase(b == std::string::npos ? 0 : b + 1);
  }
  if (t.empty()) {
    result.blank();
    status = 0;
    return;
  }
  status = put(t, result, length);
}

namespace {
// The text without trailing blanks, folded by `fold`.
int folded(vm::CFStr text, void (*fold)(vm::FStr), vm::FStr result, int& length) {
  length = 0;
  std::string t(text.trimmed());
  fold(vm::FStr(t, static_cast<int>(t.size())));
  return put(t, result, length);
}
}  // namespace

void FUNLOC(vm::CFStr text, vm::FStr result, int& length, int& status) {
  status = folded(text, &vm::CHRFLW8, result, length);
}

void FUNUPC(vm::CFStr text, vm::FStr result, int& length, int& status) {
  status = folded(text, &vm::CHRFCS8, result, length);
}

std::string FUNUQC(std::string_view text) {
  if (text.find('\'') == std::string_view::npos) return std::string(text);
  std::string out;
  bool inside = false;
  std::size_t text_mark = 0, out_mark = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (!inside) {
      if (c == '\'') inside = true;
      else out += c;
      continue;
    }
    if (c == '\'') {
      if (i + 1 < text.size() && text[i + 1] == '\'') {
        out += '\'';
        ++i;
      } else {
        inside = false;
        text_mark = i + 1;
        out_mark = out.size();
      }
      continue;
    }
    out += c;
  }
  // A quoted part that never closes: what was unquoted before it, then the
  // rest as written.
  if (inside) out = out.substr(0, out_mark) + std::string(text.substr(text_mark));
  return out.substr(0, 1024);
}

void FUNUNQ(vm::CFStr text, const int& length, vm::FStr result, int& result_length, int& status) {
  const std::string_view v(text.p, static_cast<std::size_t>(std::clamp(length, 0, text.n)));
  const std::string out = FUNUQC(v);
  result.blank();
  result_length = 0;
  if (static_cast<int>(out.size()) > result.n) {
    status = -1;
    return;
  }
  result.assign(out);
  result_length = static_cast<int>(out.size());
  status = 0;
}

}  // namespace zep
