#include <algorithm>
#include <cstdio>
#include <cmath>
#include <utility>
#include <vector>
#include <cstring>
#include <deque>
#include <optional>
#include <string>

#include "handler_words.hpp"
#include "line_text.hpp"
#include "text_files.hpp"
#include "vmbase/zepaids.hpp"
#include "vmbase/cliaids.hpp"
#include "vmbase/iacport.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/statusline.hpp"
#include "vmbase/text.hpp"
#include "vmbase/units.hpp"
#include "zep/sources.hpp"
#include "zep/iaclink.hpp"
#include "zep/lifecycle.hpp"
#include "zep/menusy.hpp"
#include "zep/reader.hpp"
#include "zep/registration.hpp"
#include "zep/records.hpp"
#include "zep/services.hpp"
#include "zep/stacks.hpp"
#include "threads.hpp"
#include "zep/zepmsg.hpp"

namespace zep {

TabletMenu tablet_menu;

namespace {

constexpr int kHistory = 50;

struct History {
  std::deque<std::string> lines;  // oldest first
  int oldest = 1;                 // number of the oldest kept command
};
History& history() {
  static History h;
  return h;
}

MenuPointFn& point_reader() {
  static MenuPointFn fn = nullptr;
  return fn;
}

void lost_source(const char* what, int code) {
  if (what) {
    vm::MESINT(code);
    vm::MESCHR(std::string_view(what));
    ZEPMSG(kError, "Cannot read file, %2% status code %1%");
  }
  ZEPMSG(kError, "Input source lost, executing &STOP directive");
  SRCSTP();
  vm::MESSET(0);
}

void store_history(const std::string& line) {
  History& h = history();
  if (static_cast<int>(h.lines.size()) == kHistory) {
    h.lines.pop_front();
    ++h.oldest;
  }
  h.lines.push_back(line);
}

int newest_number() { return history().oldest + static_cast<int>(history().lines.size()) - 1; }

// COMMAND with the base library's edit applied; the command unchanged
// when the edit fails.
std::string apply_edit(const std::string& command, const std::string& edit, int width) {
  std::string field = command;
  int length = static_cast<int>(command.size());
  int status = 0;
  vm::CHREDT(vm::FStr(field, std::max(width, length)), length, edit, status);
  return status == 0 ? field.substr(0, static_cast<std::size_t>(length)) : command;
}

TerminalReadFn& terminal_fn() {
  static TerminalReadFn fn = nullptr;
  return fn;
}

// The trace of a line that SRCGET hands out.
void trace_line() {
  if (!debug.gen) return;
  if (source.filtyp == 2) {
    vm::MESCHR(vm::CFStr(source.filnam, std::clamp(source.filnam_len, 0, 128)));
    vm::MESINT(source.fillin);
    ZEPMSG(kTrace, "File %1%  Line %2%");
  } else {
    vm::MESCHR(std::string_view(source_type_name(source.filtyp)), 14);
    ZEPMSG(kTrace, "%1%  :");
  }
}

}  // namespace

void set_terminal_reader(TerminalReadFn fn) { terminal_fn() = fn; }

bool terminal_read(std::string& line) {
  if (terminal_fn()) return terminal_fn()(line);
  char buf[4096];
  if (!std::fgets(buf, sizeof buf, stdin)) return false;
  line = buf;
  // A longer line is taken in pieces of the buffer.
  while (!line.empty() && line.back() != '\n') {
    if (!std::fgets(buf, sizeof buf, stdin)) break;
    line += buf;
  }
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  return true;
}

void set_menu_point_reader(MenuPointFn fn) { point_reader() = fn; }

void SRCUNC(vm::CFStr line, int& length) {
  const std::string_view v(line.p, static_cast<std::size_t>(std::clamp(length, 0, line.n)));
  const std::size_t p = v.find("/*");
  if (p == std::string_view::npos) return;
  std::size_t n = p;
  while (n > 0 && v[n - 1] == ' ') --n;
  length = static_cast<int>(n);
}

int SRCHIS(vm::FStr line, int& length) {
  std::string s(line.p, static_cast<std::size_t>(std::clamp(length, 0, line.n)));
  while (!s.empty() && s.back() == ' ') s.pop_back();
  History& h = history();
  auto set = [&](const std::string& r) {
    line.assign(r);
    length = static_cast<int>(std::min<std::size_t>(r.size(), static_cast<std::size_t>(line.n)));
  };
  if (s.empty()) return 0;
  if (s[0] != '^' || s.size() < 2) {
    store_history(s);
    return 0;
  }
  const std::string rest = s.substr(1);
  if (rest == "?") {
    vm::MESINT(static_cast<int>(h.lines.size()));
    vm::INFORM("Last %1% commands:");
    for (std::size_t i = 0; i < h.lines.size(); ++i) {
      vm::MESINT(h.oldest + static_cast<int>(i));
      vm::MESCHR(h.lines[i]);
      vm::INFORM("(%1%) %2%");
    }
    return 1;
  }
  if (rest == "/") {
    static constexpr const char* kHelp[] = {
        "Command line history options:",
        " ",
        "        ^?       - list commands",
        "        ^/       - display this help message",
        "        ^^{:c}   - redo last command, apply optional edit \"c\" first",
        "        ^^string - redo last command, append string",
        "        ^n{:c}   - redo command number \"n\", apply optional edit \"c\" first",
        "        ^string  - redo the command that starts with string",
        " ",
        "Editing operations:",
        " ",
        "        C/old/new/[G] (change)      A string      (append)",
        "        M/old/new/[G] (modify)      O string      (overlay)",
        "                                    R string      (replace)",
    };
    for (const char* l : kHelp) vm::INFORM(std::string_view(l));
    return 1;
  }
  std::string redone;
  bool by_caret = false;
  if (rest[0] == '^') {
    if (h.lines.empty()) {
      vm::INFORM("No last command to execute");
      store_history(s);
      return 0;
    }
    const std::string& last = h.lines.back();
    const std::string tail = rest.substr(1);
    if (tail.empty()) redone = last;
    else if (tail[0] == ':') redone = apply_edit(last, tail.substr(1), line.n);
    else redone = last + tail;
    by_caret = true;
  } else {
    const std::size_t colon = rest.find(':');
    const std::string key = rest.substr(0, colon);
    const std::string edit = colon == std::string::npos ? "" : rest.substr(colon + 1);
    const bool number = !key.empty() && key.find_first_not_of("0123456789") == std::string::npos && key.size() < 10;
    if (number) {
      const int n = std::stoi(key);
      if (n < h.oldest || n > newest_number()) {
        vm::MESINT(n);
        vm::MESINT(h.oldest);
        vm::MESINT(newest_number());
        vm::INFORM("%1% Not within valid range %2%,%3%");
        store_history(s);
        return 0;
      }
      redone = h.lines[static_cast<std::size_t>(n - h.oldest)];
    } else {
      auto it = std::find_if(h.lines.rbegin(), h.lines.rend(),
                             [&](const std::string& c) { return c.compare(0, key.size(), key) == 0; });
      if (it == h.lines.rend()) {
        store_history(s);
        return 0;
      }
      redone = *it;
    }
    if (!edit.empty()) redone = apply_edit(redone, edit, line.n);
  }
  vm::INFORM(redone);
  if (!(by_caret && !h.lines.empty() && h.lines.back() == redone)) store_history(redone);
  set(redone);
  return 0;
}

void MENUGT(vm::FStr line) {
  line.blank();
  std::string built;
  TabletMenu& m = tablet_menu;
  const std::size_t width = static_cast<std::size_t>(line.n);
  auto append = [&](std::string_view t) {
    while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
    const std::size_t room = width - std::min(width, built.size());
    const std::string_view part = t.substr(0, std::min(room, t.size()));
    built += part;
    vm::MESSTR(part, static_cast<int>(part.size()));
    if (part.size() < t.size()) vm::MESBEL();
  };
  auto append_blank = [&] {
    if (built.size() >= width) return;
    built += ' ';
    vm::MESSTR(" ", 1);
  };
  auto typed = [&] {
    vm::MESSTR(":", 1);
    std::string typed_line;
    if (terminal_read(typed_line))
      append(std::string_view(typed_line).substr(0, std::min<std::size_t>(128, typed_line.size())));
  };
  // A failed read or the fifth invalid pick in a row hands control back to
  // the program: the line is "&RETURN" and the count starts again.
  auto return_control = [&] {
    m.invalid = 0;
    vm::NONFTL("Control of this program is now being returned...");
    line.assign("&RETURN");
  };
  for (;;) {
    float x = 0, y = 0;
    int st = -1;
    if (point_reader()) point_reader()(x, y, st);
    else MENUXY(x, y, st);
    if (st != 0) return return_control();
    int cell = 0;
    const double dx = static_cast<double>(m.x2) - m.x1, dy = static_cast<double>(m.y2) - m.y1;
    // Either extent too small leaves nothing to divide by: the pick is invalid.
    if (std::abs(dx) >= 0.00005 && std::abs(dy) >= 0.00005 && m.columns > 0 && m.rows > 0) {
      const double cx = (x - m.x1) / dx * m.columns + 1, cy = (y - m.y1) / dy * m.rows + 1;
      if (cx >= 1 && cx < m.columns + 1 && cy >= 1 && cy < m.rows + 1) {
        const int col = static_cast<int>(cx), row = static_cast<int>(cy);
        cell = (row - 1) * m.columns + col;
        if (cell > kTabletCells) cell = 0;
      }
    }
    const int type = cell ? m.types[cell - 1] : 0;
    if (type < 1 || type > 8) {
      ++m.invalid;
      vm::MESBEL();
      if (m.invalid >= 5) return return_control();
      continue;
    }
    m.invalid = 0;
    const std::string_view t(m.texts[cell - 1], 80);
    switch (type) {
      case 1: append(t); break;
      case 2:
        append(t);
        append_blank();
        break;
      case 3:
        append(t);
        vm::MESLIN("", 0);
        line.assign(built);
        return;
      case 4:
        typed();
        line.assign(built);
        return;
      case 5:
        built.clear();
        vm::INFORM("**KILLED**");
        break;
      case 6:
        if (built.empty()) {
          vm::MESBEL();
        } else {
          built.pop_back();
          vm::MESBAK(1);
        }
        break;
      case 7:
        append(t), typed();
        line.assign(built);
        return;
      case 8:
        append(t);
        append_blank();
        typed();
        line.assign(built);
        return;
      default: break;
    }
  }
  line.assign(built);
}

void SRCRDW(const int& unit, const int& coords, vm::FStr line, int& length, int& status) {
  std::string rec;
  for (;;) {
    if (!files::read_line(unit, rec)) {
      status = -1;
      line.assign(" ");
      length = 1;
      return;
    }
    if (rec.find("|>> ") != std::string::npos) continue;
    std::string got;
    bool ok = false;
    if (rec.find("|><|") != std::string::npos) {
      ok = true;  // an empty command
    } else if (std::size_t a = rec.find("|> "); a != std::string::npos) {
      const std::size_t b = rec.find(" <|", a + 3);
      if (b != std::string::npos) got = rec.substr(a + 3, b - a - 3), ok = true;
    } else if (coords == 1) {
      if (std::size_t c = rec.find("|>* "); c != std::string::npos) {
        const std::size_t d = rec.find(" *<|", c + 4);
        if (d != std::string::npos) got = rec.substr(c + 4, d - c - 4), ok = true;
      }
    }
    if (!ok) continue;
    status = 0;
    if (got.find_first_not_of(' ') == std::string::npos) {
      line.assign(" ");
      length = 1;
    } else {
      line.assign(got);
      length = static_cast<int>(std::min<std::size_t>(got.size(), static_cast<std::size_t>(line.n)));
    }
    return;
  }
}

void SRCRDL(vm::FStr line, int& length, int& status) {
  status = 0;
  length = 0;
  line.blank();
  std::string raw;
  bool from_terminal = false, from_menu = false;
  const int type = source.filtyp;
  auto end_of_source = [&] {
    line.assign("&RETURN");
    length = 7;
    status = 1;
  };
  if (source.qmenu) {
    vm::MESSTR("* ", 2);
    char buf[1024];
    MENUGT(buf);
    raw = std::string(vm::CFStr(buf).trimmed());
    from_menu = true;
  } else if (source.qalpha) {
    // Asking a menu for a line ends the no-flush request of &TYPE.
    reader.noflush = 0;
    // The screen-menu manager answers with the picked menu and action: the
    // current menu alone is asked with one thread or for a key menu,
    // otherwise every menu that may take the focus.
    std::vector<int> ids{source.menuid};
    const int threads =
        static_cast<int>(std::count_if(std::begin(thread.used), std::end(thread.used), [](word u) { return u != 0; }));
    if (threads > 1 && source.filtyp != 24) {
      THRFCA();
      if (thread.focus_count > 0)
        ids.assign(thread.focus_ids, thread.focus_ids + std::clamp(thread.focus_count, 0, kThreads));
    }
    // Messages switched off, the information messages or all of them, are
    // shown while the menu waits.
    std::optional<words::LetMessagesThrough> through;
    through.emplace();
    char buf[1024];
    int st = 0, picked = 0;
    for (int attempt = 0; attempt < 2; ++attempt) {
      int n = 0;
      picked = 0;
      SMGMNG(static_cast<int>(ids.size()), ids.data(), picked, vm::FStr(buf), n, st);
      if (st == 0 || st == -99) {
        raw.assign(buf, static_cast<std::size_t>(std::clamp(n, 0, 1024)));
        break;
      }
      if (attempt == 0) {
        SMGMNI(source.menuid, vm::CFStr(source.filnam, std::clamp(source.filnam_len, 0, 128)).trimmed(),
               current_thread_name(), source.filtyp - 20, st);
        st = -1;
      }
    }
    through.reset();
    // Another thread's menu answered: that thread goes on.
    if ((st == 0 || st == -99) && !reader.iac_flag && picked != 0 && picked != source.menuid) THRMEN(picked);
    if (st == -99) {
      const std::string pin(vm::CFStr(source.pinact).trimmed());
      raw = pin.empty() ? std::string("&RETURN") : "&RETURN; " + pin;
    } else if (st != 0) {
      ZEPMSG(kError, "Unable to get input from menu");
      lost_source(nullptr, 0);
      return end_of_source();
    }
    from_menu = true;
  } else if (type == 1) {
    if (!reader.no_prompt) ZEPDPR();
    for (;;) {
      if (!terminal_read(raw)) {
        raw = std::string(vm::CFStr(zepcmn.p.eof_text, std::clamp(zepcmn.p.eof_len, 0, 128)).trimmed());
        vm::INFORM(raw);
        break;
      }
      if (raw.size() > 1024) raw.resize(1024);
      if (reader.iac_flag) break;
      char buf[1024];
      vm::FStr f(buf);
      f.assign(raw);
      int n = static_cast<int>(raw.size());
      if (SRCHIS(f, n) == 0) {
        raw.assign(buf, static_cast<std::size_t>(std::clamp(n, 0, 1024)));
        break;
      }
      ZEPDPR();
    }
    from_terminal = true;
  } else if (type == 2) {
    int st = 0;
    src_read_file_line(raw, st);
    // The file's reader counts the lines it read; here logical lines are
    // counted by SRCGET and continuation lines apart.
    if (st == 0) --source.fillin;
    if (st == 1) return end_of_source();
    if (st != 0) {
      lost_source("READ", st);
      return end_of_source();
    }
    if (!raw.empty() && raw.back() == '\r') raw.back() = ' ';
    source.lineread = 1;
  } else if (type == 3) {
    char buf[1024];
    int n = 0, st = 0;
    SRCRDW(source.fillun, 0, buf, n, st);
    if (st != 0) return end_of_source();
    raw.assign(buf, static_cast<std::size_t>(std::clamp(n, 0, 1024)));
    source.lineread = 1;
  } else if (type == 30) {
    char buf[1024];
    int n = 0, st = 0;
    SRCRDC(buf, n, st);
    if (st != 0) return end_of_source();
    raw.assign(buf, static_cast<std::size_t>(std::clamp(n, 0, 1024)));
  } else if (type == 40) {
    // The link's commands arrive through IACLIN, which the input check that
    // IACREAD calls uses. A link that ends while the program waits leaves it
    // without input: it is told to quit, as at the bottom without a link.
    if (debug.iac) ZEPMSG(kTrace, "iac: calling iacread");
    const bool came = vm::IACREAD();
    source.filtyp = 1;
    if (!came || !reader.iac_flag) {
      if (debug.thr || debug.iac) ZEPMSG(kTrace, "iac: QNOTTY and no IAC, returning QUIT");
      raw = "QUIT";
    }
  } else {
    lost_source(nullptr, 0);
    return end_of_source();
  }
  if (raw.size() > 1024) raw.resize(1024);
  if (reader.iac_flag) {
    if (debug.iac) ZEPMSG(kTrace, "iac: iac command received");
    raw.assign(reader.iac_line, static_cast<std::size_t>(std::clamp(reader.iac_len, 0, 1024)));
    reader.iac_flag = 0;
    THRIAC();
    reader.no_prompt = 1;
  } else {
    reader.no_prompt = 0;
  }
  if (from_menu) watch_record("|>> ", " <<|", "|>><<|", raw);
  if (from_terminal) watch_record("|> ", " <|", "|><|", raw);
  // SRCGET counts the line once it is back; a message about its quoted
  // strings already names the line they are on.
  const int here = source.filcnu + 1;
  source.fillin += here;
  const int reserved = text::reserve(raw);
  source.fillin -= here;
  if (reserved != 0) raw.clear();
  line.assign(raw);
  length = static_cast<int>(raw.size());
}

void SRCGET(int& status) {
  status = 0;
  ZepcmnWords& w = zepcmn.m.w;
  if (w.linpnd) {
    w.linpnd = 0;
    return;
  }
  if (source.notty && source.depth == 1 && source.filtyp == 1) {
    // Without a terminal, the bottom of the input is the link.
    if (!iac_linked()) {
      if (debug.thr || debug.iac) ZEPMSG(kTrace, "iac: QNOTTY and no IAC, returning QUIT");
      text::set_current_line("QUIT");
      trace_line();
      return;
    }
    int threads = 0;
    for (int t = 0; t < kThreads; ++t) threads += thread.used[t] ? 1 : 0;
    if (threads > 1) {
      if (debug.thr || debug.iac) ZEPMSG(kTrace, "iac: returning from TTY - other threads UP");
      text::set_current_line("&RETURN");
      trace_line();
      return;
    }
    if (debug.thr || debug.iac) ZEPMSG(kTrace, "setting FILTYP to FTIAC");
    source.filtyp = 40;
  }
  const std::string sup = special_char(kSuppress);
  const std::string cont = special_char(kContinue);
  const std::string sep = special_char(kSeparate);
  if (source.blstk == 0) {
    source.qbrkup = 0;
    source.fillin += source.filcnu;
    source.filcnu = 0;
    int len = 0, st = 0;
    for (;;) {
      SRCRDL(source.inplin, len, st);
      if (st == 1) {
        source.leninp = 0;
        text::set_current_line("");
        status = -2;
        return;
      }
      source.fillin += 1;
      SRCUNC(source.inplin, len);
      if (len == 0 && source.filtyp == 2 && w.datdep == 0) continue;
      break;
    }
    source.leninp = len;
    std::string raw(source.inplin, static_cast<std::size_t>(len));
    if (raw.empty()) {
      text::set_current_line("");
      source.numlin = 1;
      trace_line();
      return;
    }
    std::size_t pos = 0;
    std::string first(text::next_word(raw, pos));
    if (first.size() > 1024) {
      text::set_current_line("");
      status = -1;
      return;
    }
    const bool suppressed = !sup.empty() && first.compare(0, sup.size(), sup) == 0;
    if (!suppressed) {
      auto ends_with_cont = [&](const std::string& s) {
        std::string t = s;
        while (!t.empty() && t.back() == ' ') t.pop_back();
        return !cont.empty() && t.size() >= cont.size() && t.compare(t.size() - cont.size(), cont.size(), cont) == 0;
      };
      while (ends_with_cont(raw)) {
        while (!raw.empty() && raw.back() == ' ') raw.pop_back();
        raw.resize(raw.size() - cont.size());
        char more[1024];
        int mlen = 0, mst = 0;
        SRCRDL(more, mlen, mst);
        if (mst == 1) {
          text::set_current_line("");
          status = -2;
          return;
        }
        source.filcnu += 1;
        SRCUNC(more, mlen);
        if (mlen == 0) break;
        raw.append(more, static_cast<std::size_t>(mlen));
        if (raw.size() > 1024) {
          ZEPMSG(kWarning, "Line truncated, too many characters");
          if (raw.find_first_not_of(' ', 1024) != std::string::npos) count_cut_line();
          raw.resize(1024);
        }
        text::reserve(raw);
        int rl = static_cast<int>(raw.size());
        SRCUNC(raw, rl);
        raw.resize(static_cast<std::size_t>(rl));
      }
      if (w.abbrev) {
        char buf[1024];
        vm::FStr f(buf);
        f.assign(raw);
        int n = static_cast<int>(raw.size()), st2 = 0;
        ZEPABB(f, n, st2);
        if (st2 != 0) {
          ZEPMSG(kError, "Error performing abbreviation substitution");
          text::set_current_line("");
          status = -1;
          return;
        }
        raw.assign(buf, static_cast<std::size_t>(n));
        pos = 0;
        first = std::string(text::next_word(raw, pos));
      }
    }
    std::memcpy(source.inplin, raw.data(), raw.size());
    source.leninp = static_cast<word>(raw.size());
    source.numlin = 1;
    if (!sep.empty() && raw.find(sep) != std::string::npos && !w.pass && !suppressed) {
      // Pieces as (start, end) from 1, pushed last first so that the first is on top.
      std::vector<std::pair<int, int>> pieces;
      std::size_t start = 0;
      for (;;) {
        const std::size_t s = raw.find(sep, start);
        if (s == std::string::npos) {
          pieces.emplace_back(static_cast<int>(start) + 1, static_cast<int>(raw.size()));
          break;
        }
        pieces.emplace_back(static_cast<int>(start) + 1, static_cast<int>(s));
        start = s + sep.size();
      }
      source.numlin = static_cast<word>(pieces.size());
      for (auto it = pieces.rbegin(); it != pieces.rend(); ++it) {
        STKPSH(source.blstk, it->first);
        STKPSH(source.elstk, it->second);
      }
    }
  }
  int b = 1, e = source.leninp;
  if (source.numlin == 1 && source.blstk == 0) {
    source.qbrkup = 0;
  } else {
    STKPOP(source.blstk, b);
    STKPOP(source.elstk, e);
    if (!source.qbrkup) {
      std::string_view name = vm::CFStr(source.filnam, std::clamp(source.filnam_len, 0, 128)).trimmed();
      const std::size_t slash = name.rfind('/');
      if (slash != std::string_view::npos) name.remove_prefix(slash + 1);
      vm::FStr(source.begin_name).assign(name);
    }
    source.qbrkup = 1;
    source.lineread = 1;
  }
  if (e < b) text::set_current_line("");
  else text::set_current_line(std::string_view(source.inplin + b - 1, static_cast<std::size_t>(e - b + 1)));
  trace_line();
}

void watch_record(const char* open, const char* close, const char* empty, const std::string& line) {
  if (!zepcmn.m.w.watch || zepcmn.m.w.watchcmd || source.encoded) return;
  const std::string rec = line.empty() ? std::string(empty) : std::string(open) + line + close;
  vm::ECHLIN(rec, static_cast<int>(rec.size()));
}

}  // namespace zep
