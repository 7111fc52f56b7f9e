#include "vmbase/zepaids.hpp"

#include <sys/resource.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <memory>
#include <thread>

#include "vmbase/msg.hpp"
#include "vmbase/text.hpp"

namespace vm {
namespace {

using base::iequal;

// A blank-padded or NUL-padded field's text.
std::string_view rtrim(std::string_view v) { return base::trim_end_view(v, base::kFieldPad); }

struct UsageState {
  std::string command;
};
UsageState& usage_state() {
  static UsageState s;
  return s;
}

struct WatchState {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file{nullptr, &std::fclose};
  int sink = 0;
  std::string path;
  // Where the last ECHLIN record lies in the file, [echo_start, echo_end).
  long echo_start = -1, echo_end = -1;
};
WatchState& watch() {
  static WatchState w;
  return w;
}

// The size of the open watch file, everything written so far included; -1
// when none is open or it cannot be told.
long watch_size() {
  std::FILE* f = watch().file.get();
  if (!f || std::fflush(f) != 0 || std::fseek(f, 0, SEEK_END) != 0) return -1;
  return std::ftell(f);
}

// A line shown as an information message, taken as it is (never as a
// template): the first `count` characters, or the text without trailing
// blanks when `count` is below 1.
void show_line(CFStr text, int count) {
  const std::string_view t =
      count > 0 ? text.view().substr(0, static_cast<std::size_t>(std::min(count, text.n))) : text.trimmed();
  MESCHR(t, std::max(static_cast<int>(t.size()), 1));
  INFORM("%1%");
}

struct CommandChannel {
  bool open = false;
};
CommandChannel& command_channel() {
  static CommandChannel c;
  return c;
}

}  // namespace

int FNDLST(CFStr word, CFStr list, const int& width, const int& count) {
  const std::string_view w = word.trimmed();
  if (w.empty() || width <= 0 || count <= 0) return 0;
  const std::string_view all = list.view();
  int found = 0;
  int matches = 0;
  for (int i = 0; i < count; ++i) {
    const std::size_t off = static_cast<std::size_t>(i) * static_cast<std::size_t>(width);
    if (off >= all.size()) break;
    const std::string_view entry = rtrim(all.substr(off, static_cast<std::size_t>(width)));
    if (iequal(entry, w)) return i + 1;
    if (entry.size() > w.size() && iequal(entry.substr(0, w.size()), w)) {
      ++matches;
      found = i + 1;
    }
  }
  if (matches == 1) return found;
  return matches > 1 ? -1 : 0;
}

void LOCQOT(CFStr line, const int& length, const int& start, int& first, int& last, int& status) {
  const int n = std::min(length, line.n);
  first = 0;
  last = 0;
  status = 1;
  int i = std::max(start, 1);
  while (i <= n && line.p[i - 1] != '\'') ++i;
  if (i > n) return;
  first = i;
  for (int j = i + 1; j <= n; ++j) {
    if (line.p[j - 1] != '\'') continue;
    if (j < n && line.p[j] == '\'') {
      ++j;  // a doubled apostrophe stands for one inside the string
      continue;
    }
    last = j;
    status = 0;
    return;
  }
  last = n;
  status = -1;
}

void RPLSTR(FStr line, int& length, const int& first, const int& last, CFStr text, int& status) {
  status = -1;
  if (first < 1 || last < first - 1 || length < 0 || length > line.n || last > length) return;
  const long newlen = static_cast<long>(length) - (last - first + 1) + text.n;
  if (newlen > line.n) return;
  std::string tail(line.p + last, static_cast<std::size_t>(length - last));
  std::string out(line.p, static_cast<std::size_t>(first - 1));
  out.append(text.p, static_cast<std::size_t>(text.n));
  out += tail;
  line.assign(out);
  length = static_cast<int>(newlen);
  status = 0;
}

int chrvwdC(const char* text) {
  if (!text) return 0;
  for (const char* c = text; *c; ++c)
    if (*c == '*' || *c == '?') return 1;
  return 0;
}

int chrmwdC(const char* name, const char* pattern) {
  return base::wild_match(rtrim(name ? name : ""), rtrim(pattern ? pattern : "")) ? 0 : 1;
}

void CHRNUM(const double& value, const int& ndec, FStr text, int& length) {
  char buf[400];
  const int d = std::clamp(ndec, 0, 30);
  int k = std::isfinite(value) ? std::snprintf(buf, sizeof buf, "%.*f", d, value) : std::snprintf(buf, sizeof buf, "*");
  if (k < 0) k = 0;
  const std::string_view s(buf, static_cast<std::size_t>(std::min(k, static_cast<int>(sizeof buf) - 1)));
  text.assign(s);
  length = std::min(static_cast<int>(s.size()), text.n);
}

void OSTIME(FStr text, std::span<int, 10> v) {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  std::tm tm{};
  localtime_r(&ts.tv_sec, &tm);
  const int hs = static_cast<int>(ts.tv_nsec / 10000000);
  v[0] = tm.tm_year + 1900;
  v[1] = tm.tm_mon + 1;
  v[2] = tm.tm_mday;
  v[3] = tm.tm_hour;
  v[4] = tm.tm_min;
  v[5] = tm.tm_sec;
  v[6] = hs;
  v[7] = ((tm.tm_hour * 60 + tm.tm_min) * 60 + tm.tm_sec) * 100 + hs;
  v[8] = tm.tm_wday == 0 ? 7 : tm.tm_wday;
  v[9] = tm.tm_yday + 1;
  char buf[40];
  std::snprintf(buf, sizeof buf, "%04d%02d%02d%02d%02d%02d%02d", v[0] % 10000, v[1], v[2], v[3], v[4], v[5], v[6]);
  text.assign(buf);
}

void OSCPU(double& seconds) {
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  seconds = static_cast<double>(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) +
            static_cast<double>(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
}

void OSDIO(double& count, int& ndec) {
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  count = static_cast<double>(ru.ru_inblock + ru.ru_oublock);
  ndec = 0;
}

void MESCMD(CFStr command) { usage_state().command = std::string(command.trimmed()); }

void USAGE(CFStr line) {
  MESCHR(usage_state().command);
  MESCHR(line.view(), line.n > 0 ? line.n : -1);
  INFORM("Usage: %1% %2%");
}

void USAGEC(CFStr line) {
  const std::string indent(usage_state().command.size() + 7, ' ');
  MESCHR(indent, static_cast<int>(indent.size()));
  MESCHR(line.view(), line.n > 0 ? line.n : -1);
  INFORM("%1% %2%");
}

void MESINI() {
  MESON();
  MESSET(0);
}

void MESQIT() { std::fflush(stdout); }

void P23QIT() { std::fflush(stdout); }

void MESWAT(const int& code, CFStr name, int& status) {
  WatchState& w = watch();
  status = 0;
  if (code == 1) {
    if (w.sink) base::remove_sink(w.sink);
    w.sink = 0;
    w.file.reset();
    w.path.clear();
    w.echo_start = w.echo_end = -1;
    return;
  }
  if (code != 2 && code != 3) {
    status = 1;
    return;
  }
  const std::string path(name.trimmed());
  std::FILE* f = path.empty() ? nullptr : std::fopen(path.c_str(), code == 2 ? "w+" : "a+");
  if (!f) {
    status = 1;
    return;
  }
  if (w.sink) base::remove_sink(w.sink);
  w.file.reset(f);
  w.path = path;
  w.echo_start = w.echo_end = -1;
  w.sink = base::add_sink([](const base::Message& m) {
    if (std::FILE* out = watch().file.get()) {
      std::fputs(m.text.c_str(), out);
      std::fputc('\n', out);
      std::fflush(out);
    }
  });
}

void ECHLIN(CFStr text, const int& count) {
  WatchState& w = watch();
  const long before = watch_size();
  show_line(text, count);
  const long after = before < 0 ? -1 : watch_size();
  if (after > before) {
    w.echo_start = before;
    w.echo_end = after;
  }
}

void ECHBAK() {
  WatchState& w = watch();
  const long start = w.echo_start, end = w.echo_end;
  w.echo_start = w.echo_end = -1;
  std::FILE* f = w.file.get();
  const long size = watch_size();
  if (!f || start < 0 || end <= start || size < end) return;
  // What was written after the record stays, moved up in its place.
  std::string tail(static_cast<std::size_t>(size - end), '\0');
  if (std::fseek(f, end, SEEK_SET) != 0 || std::fread(tail.data(), 1, tail.size(), f) != tail.size()) return;
  if (std::fflush(f) != 0 || ::ftruncate(fileno(f), start) != 0) return;
  std::fseek(f, start, SEEK_SET);
  std::fwrite(tail.data(), 1, tail.size(), f);
  std::fflush(f);
}

void MERZEP(CFStr text, const int& length) { show_line(text, length); }

void CMOPEN() { command_channel().open = true; }

void CMCLOS() {
  command_channel().open = false;
  std::fflush(stdout);
  std::fflush(stderr);
  if (std::FILE* f = watch().file.get()) std::fflush(f);
}

bool command_channel_open() { return command_channel().open; }

void CMDTIM(CFStr text, const int& seconds) {
  if (!text.trimmed().empty()) {
    MESCHR(text);
    INFORM("%1%");
  }
  if (seconds > 0) std::this_thread::sleep_for(std::chrono::seconds(seconds));
}

void cmdtimC(const char* text, int length, int seconds) {
  CMDTIM(text ? CFStr(text, std::max(length, 0)) : CFStr(), seconds);
}

bool meswat_open() { return watch().file != nullptr; }

std::string meswat_name() { return watch().file ? watch().path : std::string(); }

}  // namespace vm
