#include "vmbase/msg.hpp"
#include "vmbase/msg_alias.hpp"

#include <execinfo.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <sstream>
#include <string_view>
#include <variant>

#include "vmbase/calltable.hpp"
#include "vmbase/statusline.hpp"
#include "vmbase/zepentry.hpp"

namespace vm {
namespace base {
namespace {

struct State {
  std::vector<std::string> values;  // already formatted
  std::string routine;
  int condition = 0;
  bool info_on = true;
  bool all_on = true;
  std::string program;
  bool ending = false;
  bool stdout_enabled = true;
  bool collecting = false;             // MESOFF(2): reports are kept, not shown
  std::vector<std::string> collected;  // the texts kept since MESCLR
  int next_sink = 1;
  std::map<int, Sink> sinks;
  ExitHook exit_hook;
  int ndec = -1;  // MESNDC: decimals of numbers given without their own
  struct Alias {
    int id;
    std::string real, shown;
  };
  std::vector<Alias> aliases;  // PathAlias scopes, oldest first
  int next_alias = 1;
  bool popup = false;          // MESPOP(1): reports go to the message window
  bool in_popup = false;       // the window's line routine is running
  std::array<int, 4> place{};  // the popup's x, y, w, h
};

State& st() {
  static State s;
  return s;
}

std::string format_double(double d, int ndec) {
  if (!std::isfinite(d)) return std::isnan(d) ? "NaN" : (d > 0 ? "Infinity" : "-Infinity");
  char buf[64];
  if (ndec >= 0) {
    std::snprintf(buf, sizeof buf, "%.*f", std::min(ndec, 30), d);
    return buf;
  }
  std::snprintf(buf, sizeof buf, "%.15g", d);
  return buf;
}

const char* prefix(Severity s) {
  switch (s) {
    case Severity::Inform: return "";
    case Severity::Warn: return "Warning: ";
    case Severity::Nonftl:
    case Severity::Error: return "Error: ";
    case Severity::Fatal: return "Fatal error: ";
  }
  return "";
}

std::string_view take(CFStr t, int count) {
  if (count > 0) return t.view().substr(0, static_cast<std::size_t>(std::min(count, t.n)));
  return t.trimmed();
}

void emit_text(Severity sev, std::string text);

void emit(Severity sev, std::string_view tmpl) { emit_text(sev, expand(tmpl)); }

void emit_text(Severity sev, std::string text) {
  State& s = st();
  if (!s.aliases.empty()) text = aliased(text);
  std::string routine = std::move(s.routine);
  s.routine.clear();
  if (!routine.empty()) {
    const std::string tail = "(" + routine + ")";
    std::string_view t = text;
    while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
    if (t.size() < tail.size() || t.substr(t.size() - tail.size()) != tail) text += " " + tail;
  }
  switch (sev) {
    case Severity::Inform: break;
    case Severity::Warn: s.condition = std::max(s.condition, 1); break;
    default: s.condition = 2; break;
  }
  if (s.collecting && sev < Severity::Error) {
    s.collected.push_back(text);
    return;
  }
  const bool shown = sev >= Severity::Error || (s.all_on && (sev != Severity::Inform || s.info_on));
  if (!shown) return;
  Message m{sev, routine, text};
  auto* window = s.popup && !s.in_popup && sev < Severity::Error ? BASE_Call().get<TextStatusFn>(kSmgtxtSlot) : nullptr;
  if (window) {
    // One window line for each line of the report.
    s.in_popup = true;
    const std::string whole = prefix(sev) + text;
    std::string_view rest = whole;
    for (;;) {
      const std::size_t nl = rest.find('\n');
      int st = 0;
      window(CFStr(rest.substr(0, nl)), st);
      if (nl == std::string_view::npos) break;
      rest.remove_prefix(nl + 1);
    }
    s.in_popup = false;
  } else if (s.stdout_enabled) {
    std::string out = prefix(sev);
    out += text;
    out += '\n';
    std::fwrite(out.data(), 1, out.size(), stdout);
    std::fflush(stdout);
  }
  // Copy: a sink may add or remove sinks.
  auto sinks = s.sinks;
  for (auto& [id, sink] : sinks) sink(m);
}

[[noreturn]] void end_run(Severity sev, std::string_view tmpl) {
  State& s = st();
  if (s.ending) {
    // A second error while ending: report it and leave at once, so the exit
    // handler cannot loop.
    emit(sev, tmpl);
    EXIT(0);
  }
  emit(sev, tmpl);
  s.ending = true;
  const int code = sev == Severity::Fatal ? 3 : 2;
  if (auto* handler = BASE_Call().get<ExitHandler>(kExitSlot)) handler(code);
  EXIT(code);
}

}  // namespace

std::string expand(std::string_view tmpl) {
  State& s = st();
  std::string out;
  out.reserve(tmpl.size() + 32);
  for (std::size_t i = 0; i < tmpl.size();) {
    const char c = tmpl[i];
    if (c == '/' && i + 1 < tmpl.size() && tmpl[i + 1] == '&') {
      out += '\n';
      i += 2;
      continue;
    }
    if (c == '%') {
      // %n% or %n,w% with n >= 1 and w a signed width; blanks may stand
      // before the width ("%2, -20%").
      std::size_t j = i + 1;
      int n = 0;
      while (j < tmpl.size() && tmpl[j] >= '0' && tmpl[j] <= '9' && n < 1000) n = n * 10 + (tmpl[j++] - '0');
      bool ok = j > i + 1 && n >= 1;
      int width = 0;
      bool has_width = false;
      if (ok && j < tmpl.size() && tmpl[j] == ',') {
        ++j;
        while (j < tmpl.size() && tmpl[j] == ' ') ++j;
        bool neg = false;
        if (j < tmpl.size() && tmpl[j] == '-') {
          neg = true;
          ++j;
        }
        const std::size_t w0 = j;
        while (j < tmpl.size() && tmpl[j] >= '0' && tmpl[j] <= '9' && width < 10000)
          width = width * 10 + (tmpl[j++] - '0');
        ok = j > w0;
        has_width = true;
        if (neg) width = -width;
      }
      if (ok && j < tmpl.size() && tmpl[j] == '%') {
        std::string v = static_cast<std::size_t>(n) <= s.values.size() ? s.values[n - 1] : std::string();
        if (has_width) {
          const std::size_t w = static_cast<std::size_t>(std::abs(width));
          if (v.size() < w) {
            if (width > 0) v.insert(0, w - v.size(), ' ');
            else v.append(w - v.size(), ' ');
          }
        }
        out += v;
        i = j + 1;
        continue;
      }
    }
    out += c;
    ++i;
  }
  s.values.clear();
  return out;
}

std::string aliased(std::string_view text) {
  std::string out(text);
  const auto& aliases = st().aliases;
  for (auto a = aliases.rbegin(); a != aliases.rend(); ++a) {
    if (a->real.empty()) continue;
    for (std::size_t at = 0; (at = out.find(a->real, at)) != std::string::npos; at += a->shown.size())
      out.replace(at, a->real.size(), a->shown);
  }
  return out;
}

PathAlias::PathAlias(std::string real, std::string shown) : id_(st().next_alias++) {
  st().aliases.push_back({id_, std::move(real), std::move(shown)});
}

PathAlias::~PathAlias() {
  auto& aliases = st().aliases;
  std::erase_if(aliases, [this](const State::Alias& a) { return a.id == id_; });
}

int not_implemented(std::string_view name) {
  MESCHR(name);
  NONFTL("Not implemented in platform layer: %1%");
  return -1;
}

int add_sink(Sink sink) {
  State& s = st();
  const int id = s.next_sink++;
  s.sinks.emplace(id, std::move(sink));
  return id;
}

void remove_sink(int id) { st().sinks.erase(id); }

void set_stdout_enabled(bool on) { st().stdout_enabled = on; }

ExitHook set_exit_hook(ExitHook hook) {
  ExitHook old = std::move(st().exit_hook);
  st().exit_hook = std::move(hook);
  return old;
}

struct ExitHookScope::Shared {
  std::function<void()> on_exit;
  ExitHook previous;
  bool active = true;
};

ExitHookScope::ExitHookScope(std::function<void()> on_exit) : shared_(std::make_shared<Shared>()) {
  shared_->on_exit = std::move(on_exit);
  std::weak_ptr<Shared> weak = shared_;
  shared_->previous = set_exit_hook([weak](int code) {
    // The state is held here: the action may end the scope, which replaces
    // this very hook (and so the closure this runs in).
    const std::shared_ptr<Shared> s = weak.lock();
    if (!s || !s->active) return;
    s->active = false;
    ExitHook previous = s->previous;
    set_exit_hook(previous);  // ends this closure: only locals from here on
    if (s->on_exit) s->on_exit();
    if (previous) previous(code);
  });
}

void ExitHookScope::release() {
  if (!shared_ || !shared_->active) return;
  shared_->active = false;
  set_exit_hook(std::move(shared_->previous));
}

bool info_enabled() { return st().info_on; }
bool collecting() { return st().collecting; }
bool all_enabled() { return st().all_on; }

void reset_messages() {
  State& s = st();
  s.values.clear();
  s.routine.clear();
  s.condition = 0;
  s.info_on = true;
  s.all_on = true;
  s.program.clear();
  s.ending = false;
  s.collecting = false;
  s.collected.clear();
  s.ndec = -1;
  s.popup = false;
  s.place = {};
  SETMES(3, 0);
}

namespace testing {

MessageCapture::MessageCapture() {
  sink_ = add_sink([this](const Message& m) { messages_.push_back(m); });
  set_stdout_enabled(false);
}

MessageCapture::~MessageCapture() {
  remove_sink(sink_);
  set_stdout_enabled(true);
}

std::string MessageCapture::text() const {
  std::string r;
  for (const auto& m : messages_) {
    r += m.text;
    r += '\n';
  }
  return r;
}

bool MessageCapture::contains(std::string_view needle) const {
  for (const auto& m : messages_)
    if (m.text.find(needle) != std::string::npos) return true;
  return false;
}

ExitTrap::ExitTrap() {
  previous_ = set_exit_hook([](int code) { throw ProcessExit{code}; });
  st().ending = false;
}

ExitTrap::~ExitTrap() {
  set_exit_hook(std::move(previous_));
  st().ending = false;
}

}  // namespace testing
}  // namespace base

using base::Severity;

void MESCHR(CFStr text, int count) { base::st().values.emplace_back(base::take(text, count)); }
void MESINT(const int& value) { base::st().values.push_back(std::to_string(value)); }
void MESDBL(const double& value, const int& ndec) {
  base::st().values.push_back(base::format_double(value, ndec < 0 ? base::st().ndec : ndec));
}
void MESNDC(const int& ndec) { base::st().ndec = ndec < 0 ? -1 : std::min(ndec, 30); }
int mesndc() { return base::st().ndec; }
void MESRL(const float& value, const int& ndec) {
  base::st().values.push_back(base::format_double(static_cast<double>(value), ndec < 0 ? -1 : ndec));
}
void MESLOG(const int& value) { base::st().values.emplace_back(value ? ".TRUE." : ".FALSE."); }
void MESRTN(CFStr routine) { base::st().routine = std::string(routine.trimmed()); }

void INFORM(CFStr tmpl, int count) { base::emit(Severity::Inform, base::take(tmpl, count)); }
void WARN(CFStr tmpl, int count) { base::emit(Severity::Warn, base::take(tmpl, count)); }
void NONFTL(CFStr tmpl, int count) { base::emit(Severity::Nonftl, base::take(tmpl, count)); }
void ERROR(CFStr tmpl, int count) { base::end_run(Severity::Error, base::take(tmpl, count)); }
void FATAL(CFStr tmpl, int count) { base::end_run(Severity::Fatal, base::take(tmpl, count)); }

void meschrC(const char* text) { MESCHR(std::string_view(text ? text : "")); }
void mesintC(int value) { MESINT(value); }
void mesdblC(double value, int ndec) { MESDBL(value, ndec); }
void mesrtnC(const char* routine) { MESRTN(std::string_view(routine ? routine : "")); }
void informC(const char* t) { INFORM(std::string_view(t ? t : "")); }
void warnC(const char* t) { WARN(std::string_view(t ? t : "")); }
void nonftlC(const char* t) { NONFTL(std::string_view(t ? t : "")); }
void errorC(const char* t) { ERROR(std::string_view(t ? t : "")); }
void fatalC(const char* t) { FATAL(std::string_view(t ? t : "")); }

void MESSUB(CFStr tmpl, FStr out) {
  base::st().routine.clear();
  out.assign(base::expand(tmpl.trimmed()));
}

int messubC(const char* tmpl, char* out, int size) {
  base::st().routine.clear();
  const std::string text = base::expand(tmpl ? std::string_view(tmpl) : std::string_view());
  if (out != nullptr && size > 0) {
    const std::size_t k = std::min(text.size(), static_cast<std::size_t>(size - 1));
    std::memcpy(out, text.data(), k);
    out[k] = '\0';
  }
  return static_cast<int>(text.size());
}

void MESFUL(CFStr tmpl, FStr out, int& length) {
  base::st().routine.clear();
  const std::string text = base::expand(tmpl.trimmed());
  out.assign(text);
  length = static_cast<int>(std::min(text.size(), static_cast<std::size_t>(std::max(out.n, 0))));
}

void MESSEV(int& condition) { condition = base::st().condition; }
void MESSET(const int& condition) { base::st().condition = condition; }

void MESON() {
  base::st().info_on = true;
  base::st().all_on = true;
  base::st().collecting = false;
}
void MESOFF(const int& level) {
  if (level == 2) base::st().collecting = true;
  else if (level >= 1) base::st().all_on = false;
  else base::st().info_on = false;
}

void MESPOP(const int& code, const int& x, const int& y, const int& w, const int& h, int& status) {
  base::State& s = base::st();
  status = 0;
  if (code == 0) {
    s.popup = false;
    SETMES(3, 0);
    return;
  }
  if (code != 1 || !BASE_Call().get<TextStatusFn>(kSmgtxtSlot)) {
    status = -1;
    return;
  }
  if (x != 0 || y != 0 || w != 0 || h != 0) s.place = {x, y, w, h};
  s.popup = true;
  SETMES(3, 1);
}

std::array<int, 4> mespop_place() { return base::st().place; }

void MESCLR() { base::st().collected.clear(); }

void MESLST(FStr text, int& length) {
  std::string all;
  for (const auto& m : base::st().collected) {
    if (!all.empty()) all += '\n';
    all += m;
  }
  const std::size_t room = static_cast<std::size_t>(std::max(0, text.n));
  if (all.size() > room) all.resize(room);
  text.assign(all);
  length = static_cast<int>(all.size());
}

void MESLIN(CFStr line, const int& length) {
  const int n = std::clamp(length, 0, line.n);
  base::st().values.clear();
  base::emit_text(Severity::Inform, std::string(line.p, static_cast<std::size_t>(n)));
}

void MESIAM(CFStr name) { base::st().program = std::string(name.trimmed()); }
void MESWHO(FStr name) { name.assign(base::st().program); }
std::string meswho() { return base::st().program; }

void MESBEL() {
  if (isatty(STDOUT_FILENO)) {
    std::fputc('\a', stdout);
    std::fflush(stdout);
  }
}

void AEXEND(const int& code) {
  if (auto* handler = BASE_Call().get<ExitHandler>(kExitSlot)) handler(code);
}

void EXIT(const int& code) {
  std::fflush(stdout);
  std::fflush(stderr);
  if (base::st().exit_hook) base::st().exit_hook(code);
  std::exit(code);
}

void TRACEBACK() {
  // The program's raw frames are for its developers, not its users: written
  // only when VOK_DEBUG is ON.
  const char* debug = std::getenv("VOK_DEBUG");
  if (!debug || std::string_view(debug) != "ON") return;
  void* frames[64];
  const int n = backtrace(frames, 64);
  std::fputs("Traceback:\n", stderr);
  backtrace_symbols_fd(frames, n, STDERR_FILENO);
}

}  // namespace vm

#include "vmbase/cliaids.hpp"

namespace vm {

void prmstrC(const char* text, int /*flag*/) {
  std::string t = base::aliased(text ? text : "");
  auto& s = base::st();
  if (s.stdout_enabled) {
    std::fwrite(t.data(), 1, t.size(), stdout);
    std::fflush(stdout);
  }
  while (!t.empty() && (t.back() == '\n' || t.back() == '\r')) t.pop_back();
  base::Message m{base::Severity::Inform, "", t};
  auto sinks = s.sinks;
  for (auto& [id, sink] : sinks) sink(m);
}

}  // namespace vm
