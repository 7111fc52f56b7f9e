// GETCHOICE: the option scan and the gathering of the choices from the call,
// a text file or a MERO table, the choice lists of value pairs kept per
// owner and key, the typed-choice validator and the dialogue.
#include <algorithm>
#include <fstream>
#include <memory>
#include <numeric>
#include <string>
#include <string_view>
#include <vector>

#include "vmbase/msg.hpp"
#include "vmbase/path.hpp"
#include "vmbase/text.hpp"
#include "vmfeat/mero.hpp"
#include "zep/choosers.hpp"
#include "functions.hpp"
#include "zep/scratch.hpp"
#include "zep/services.hpp"
#include "zep/workers.hpp"
#include "zep/zepmsg.hpp"
#include "choosers_internal.hpp"

namespace zep {

struct ChoiceNode {
  int owner = 0, key = 0;
  int current = -1;
  std::vector<std::string> values;
  std::string variable;
  bool has_variable = false;
};

namespace {

// Newest first; nodes are never removed, so the cache never goes stale.
ChoiceLists& nodes() {
  static ChoiceLists n;
  return n;
}
ChoiceNode*& cache() {
  static ChoiceNode* c = nullptr;
  return c;
}
bool& messages_on() {
  static bool on = true;
  return on;
}

enum Cls { c0, c1, c2, c3, c4, c5, c6, c7, c8 };

constexpr int kNext[13][9] = {
    {1, 2, 3, 10, 10, 10, 10, 11, 10},   {1, 10, 10, 10, 10, 10, 9, 10, 10},   {10, 10, 10, 4, 10, 10, 9, 10, 10},
    {10, 10, 10, 5, 10, 10, 10, 10, 10}, {10, 10, 10, 10, 6, 10, 9, 10, 10},   {10, 10, 10, 10, 7, 10, 9, 10, 10},
    {10, 10, 10, 10, 10, 8, 10, 10, 10}, {10, 10, 10, 10, 10, 8, 10, 10, 10},  {10, 10, 10, 10, 10, 10, 9, 10, 10},
    {10, 10, 10, 10, 10, 10, 9, 10, 10}, {10, 10, 10, 10, 10, 10, 10, 10, 10}, {10, 10, 10, 10, 10, 10, 10, 11, 12},
    {10, 10, 10, 10, 10, 8, 10, 10, 12},
};

bool positive_int(const std::string& s, int& v) {
  if (s.empty() || s.size() > 9 || s.find_first_not_of("0123456789") != std::string::npos) return false;
  v = std::stoi(s);
  return v >= 1;
}

// The words of a line as the kernel's word reader gives them.
std::vector<std::string> line_words(const std::string& line) {
  std::vector<std::string> words;
  int pos = 1;
  for (;;) {
    std::string token(1024, ' ');
    int len = 0, kind = 0;
    zep_next_token(line, static_cast<int>(line.size()), pos, vm::FStr(token.data(), 1024), len, kind);
    if (kind == 1) break;
    words.push_back(token.substr(0, static_cast<std::size_t>(std::clamp(len, 0, 1024))));
  }
  return words;
}

struct Source {
  // -FILE
  std::vector<std::string> lines;
  // -MERO
  int ch = 0;
  int records = 0, reclen = 0;
  int ddef[5] = {}, vdef[5] = {};
  ~Source() {
    if (ch > 0) vm::MERCLS(ch);
  }
};

}  // namespace

void getchoice_parse(const std::vector<std::string>& args, Parsed& p) {
  int state = 0;
  bool pairs = false, sort_seen = false;
  int display_col = 0, value_col = 0;
  std::string display_item, value_item;
  bool from_file = false, from_mero = false;
  Source src;
  const std::size_t n = args.size();
  std::size_t last = 0;
  auto fail = [&](int st, const std::string* arg) {
    p.status = st;
    if (arg) p.offending = *arg, p.has_offending = true;
  };
  for (std::size_t i = 0; i < n && p.status == 0; ++i) {
    const std::string& a = args[i];
    const std::string u = vm::base::upper(a);
    Cls c = pairs ? c8 : c0;
    bool takes = false;
    if (u == "-FILE") c = c1, takes = true;
    else if (u == "-MERO") c = c2, takes = true;
    else if (u == "-DISPLAY") c = c3, takes = true;
    else if (u == "-VALUE") c = c4, takes = true;
    else if (u == "-VAR") c = c5, takes = true;
    else if (u == "-PROMPT") c = c6, takes = true;
    else if (u == "-NONE" || u == "-OTHER" || u == "-SORT" || u == "-NOSORT") c = c6;
    else if (u == "-PAIRS") c = c7;
    if (takes && i + 1 >= n) {
      fail(-5, &a);
      break;
    }
    std::string value = takes ? args[i + 1] : std::string();
    if (u == "-PROMPT") {
      if (p.has_prompt) {
        fail(-5, &a);
        break;
      }
      p.prompt = value;
      p.has_prompt = true;
    } else if (u == "-NONE") {
      p.flags |= kFlagNone;
    } else if (u == "-OTHER") {
      p.flags |= kFlagOther;
    } else if (u == "-SORT" || u == "-NOSORT") {
      if (sort_seen) {
        fail(-5, &a);
        break;
      }
      sort_seen = true;
      if (u == "-SORT") p.flags |= kFlagSort;
    } else if (u == "-PAIRS") {
      pairs = true;
    }
    state = kNext[state][c];
    last = takes ? i + 1 : i;
    switch (state) {
      case 1: p.display.push_back(a); break;
      case 2: {
        from_file = true;
        const std::string path = vm::base::resolve(vm::base::lower(vm::base::aname(value, -17)));
        std::ifstream f(path, std::ios::binary);
        if (!f) {
          fail(-6, nullptr);
          break;
        }
        std::string line;
        while (std::getline(f, line)) {
          if (!line.empty() && line.back() == '\r') line.pop_back();
          src.lines.push_back(std::move(line));
        }
        break;
      }
      case 3: {
        from_mero = true;
        char dir[vm::kPathWidth], user[8], table[32];
        int st = 0;
        vm::MERPTH(value, dir, user, table, st);
        if (st == 0)
          vm::MEROPN(vm::CFStr(table, 32).trimmed(), vm::CFStr(dir).trimmed(), vm::CFStr(user, 8).trimmed(), 1, src.ch,
                     src.records, src.reclen);
        if (st != 0 || src.ch < 1) {
          src.ch = 0;
          fail(-2, nullptr);
        }
        break;
      }
      case 4:
        if (!positive_int(value, display_col)) fail(-3, nullptr);
        break;
      case 5: {
        int ans = 0;
        vm::MEREX2(src.ch, vm::base::upper(value), src.ddef, ans);
        if (ans == 0) fail(-3, nullptr);
        display_item = value;
        break;
      }
      case 6:
        if (!positive_int(value, value_col)) fail(-4, nullptr);
        p.has_values = true;
        break;
      case 7: {
        int ans = 0;
        vm::MEREX2(src.ch, vm::base::upper(value), src.vdef, ans);
        if (ans == 0) fail(-4, nullptr);
        value_item = value;
        p.has_values = true;
        break;
      }
      case 8:
        if (c == c5) p.variable = value;
        break;
      case 10: fail(-5, &args[last]); break;
      case 12:
        if (i + 1 >= n) {
          fail(-5, &a);
          break;
        }
        p.display.push_back(a);
        p.values.push_back(args[i + 1]);
        p.has_values = true;
        ++i;
        break;
      default: break;
    }
    if (takes && state != 12) ++i;
  }
  if (p.status != 0) return;
  if (!(state == 1 || state == 2 || state == 4 || state == 5 || state == 8 || state == 9)) {
    p.status = -5;
    return;
  }
  if (from_file) {
    for (const std::string& line : src.lines) {
      if (display_col == 0) {
        p.display.push_back(line);
        continue;
      }
      const std::vector<std::string> words = line_words(line);
      if (static_cast<int>(words.size()) < display_col) {
        p.status = -3;
        return;
      }
      const std::string& d = words[static_cast<std::size_t>(display_col - 1)];
      if (d.size() > 81) {
        p.status = -7;
        return;
      }
      p.display.push_back(d);
      if (value_col > 0) {
        if (static_cast<int>(words.size()) < value_col) {
          p.status = -4;
          return;
        }
        const std::string& v = words[static_cast<std::size_t>(value_col - 1)];
        if (v.size() > 1021) {
          p.status = -8;
          return;
        }
        p.values.push_back(v);
      }
    }
  } else if (from_mero) {
    std::vector<char> rec(static_cast<std::size_t>(std::max(src.reclen, 1)) + 4);
    for (int r = 1; r <= src.records; ++r) {
      int st = 0;
      vm::MERGET(src.ch, r, rec.data(), st);
      if (st != 0) continue;
      auto text = [&](const int(&def)[5], std::string& out) {
        double v = 0;
        char t[321];
        int s = 0;
        vm::MERDEC(rec.data(), src.reclen, def[0], def[1], def[2], def[3], v, vm::FStr(t, 320), s);
        out = trim_copy(std::string_view(t, 320));
        return s == 0;
      };
      std::string d, v;
      // A display item that cannot be written as text fails the call.
      if (!text(src.ddef, d)) {
        p.status = -3;
        return;
      }
      p.display.push_back(d);
      if (!value_item.empty()) {
        if (!text(src.vdef, v)) {
          p.status = -4;
          return;
        }
        p.values.push_back(v);
      }
    }
  }
}

namespace {

const char* message_of(int st) {
  switch (st) {
    case -1: return "Out of Memory in function GETCHOICE";
    case -2: return "Error opening MERO file in function GETCHOICE";
    case -3: return "Bad DISPLAY item/column in function GETCHOICE";
    case -4: return "Bad VALUE item/column in function GETCHOICE";
    case -5: return "Argument >> %1% << invalid, function GETCHOICE";
    case -6: return "Error opening text file in function GETCHOICE";
    case -7: return "Display item or column is too long in function GETCHOICE";
    case -8: return "Value item or column is too long in function GETCHOICE";
    default: return "Unknown error encountered in function GETCHOICE";
  }
}

ScratchList& scratch() {
  static ScratchList s;
  return s;
}

}  // namespace

ChoiceNode* zep_choicelist_find(const ChoiceLists& head, int owner, int key) {
  if (cache() && cache()->owner == owner && cache()->key == key) return cache();
  for (auto it = head.rbegin(); it != head.rend(); ++it)
    if ((*it)->owner == owner && (*it)->key == key) return cache() = it->get();
  return nullptr;
}

ChoiceNode* zep_choicelist_find(int owner, int key) { return zep_choicelist_find(nodes(), owner, key); }

ScratchList& getchoice_scratch() { return scratch(); }

void zep_getchoice_messages(bool on) { messages_on() = on; }

void getchoice_prepare(std::span<const std::string> args, int& count, int& longest, PopupPosition& position, int& flags,
                       std::string& prompt, int owner, int key, int& status) {
  position = {0, 0, 0, 0};
  flags = 0;
  prompt.clear();
  longest = 0;
  std::vector<std::string> copies;
  Parsed p;
  for (const std::string& a : args) {
    if (!scratch_strdup(scratch(), a)) {
      p.status = -1;
      break;
    }
    copies.push_back(a);
  }
  scratch_free(scratch());
  if (p.status == 0) getchoice_parse(copies, p);
  if (p.status != 0) {
    if (messages_on()) {
      if (p.status == -5) vm::MESCHR(p.has_offending ? p.offending : std::string("<end of arg list>"));
      ZEPMSG(kError, std::string_view(message_of(p.status)));
    }
    count = 0;
    status = 99;
    return;
  }
  for (std::string& d : p.display) d = zep_unquote(d);
  for (std::string& v : p.values) v = zep_unquote(v);
  flags = p.flags;
  if (flags & kFlagSort) {
    std::vector<std::size_t> idx(p.display.size());
    std::iota(idx.begin(), idx.end(), std::size_t{0});
    std::stable_sort(idx.begin(), idx.end(), [&](std::size_t a, std::size_t b) { return p.display[a] < p.display[b]; });
    std::vector<std::string> d, v;
    for (std::size_t k : idx) {
      d.push_back(p.display[k]);
      if (k < p.values.size()) v.push_back(p.values[k]);
    }
    p.display = std::move(d);
    if (!p.values.empty()) p.values = std::move(v);
    flags &= ~kFlagSort;
  }
  count = static_cast<int>(p.display.size());
  prompt = p.prompt;
  chooser_list_reset();
  for (int k = 0; k < count; ++k) {
    zep_strlist_put(p.display[static_cast<std::size_t>(k)], k + 1);
    longest =
        std::max(longest, static_cast<int>(std::min<std::size_t>(p.display[static_cast<std::size_t>(k)].size(), 256)));
  }
  funget.count = count;
  funget.width = longest;
  longest = std::max(longest, 1);
  ChoiceNode* node = zep_choicelist_find(owner, key);
  if (!node) {
    nodes().push_back(std::make_unique<ChoiceNode>());
    node = cache() = nodes().back().get();
    node->owner = owner;
    node->key = key;
    node->current = -1;
  }
  node->values.clear();
  node->variable.clear();
  node->has_variable = false;
  if (node->current > count) node->current = -1;
  if (p.has_values) {
    node->values = p.values;
    node->variable = p.variable;
    node->has_variable = true;
    node->current = node->values.empty() ? -1 : 0;
  }
  status = 0;
}

int FUNMCH(std::string_view text_in, int count, int limit) {
  std::string_view text = text_in;
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  const std::size_t L = std::min<std::size_t>(text.size(), static_cast<std::size_t>(std::max(limit, 0)));
  const std::string want(text.substr(0, L));
  if (want.empty()) return 0;
  int found = 0, matches = 0;
  for (int k = 1; k <= count; ++k) {
    const std::string e = chooser_entry(k, 256);
    const auto at = e.find(want);
    if (at == std::string::npos || e.find_first_not_of(' ') < at) continue;
    if (trim_copy(e.substr(at)) == trim_copy(text)) return k;
    found = k;
    ++matches;
  }
  if (matches == 1) return found;
  if (matches > 1) return -1;
  const std::string fold = vm::base::upper(want);
  for (int k = 1; k <= count; ++k) {
    const std::string e = chooser_entry(k, 256);
    if (e.size() < L || vm::base::upper(e.substr(0, L)) != fold) continue;
    if (e == trim_copy(text) || vm::base::upper(e) == vm::base::upper(trim_copy(text))) return k;
    found = k;
    ++matches;
  }
  if (matches == 1) return found;
  return matches > 1 ? -1 : 0;
}

void FUNVCH(std::string& typed, int count, int width, int flags, int& status, int& found) {
  found = 0;
  if (flags == 2 || flags == 3) {
    status = 0;
    return;
  }
  found = FUNMCH(typed, count, width + 1);
  if (found > 0) {
    typed = chooser_entry(found, 256);
    status = 0;
    return;
  }
  status = -1;
}

void FUNCHC(int count, int longest, const PopupPosition& position, int flags, std::string_view prompt,
            std::string& result, int& status) {
  result.clear();
  funget.count = count;
  if (flags & kFlagSort) {
    funget.width = 80;
    int st = 0;
    FUNSORTLIST(st);
    count = funget.count;
  }
  zep_choicelist_set_current(-1, -1, -1);
  const std::string shown = unquote_text(prompt).substr(0, 256);
  const int width = std::max(longest, 7);
  for (;;) {
    funget.pick = kPickCancel;
    SMGPOP(count, width, flags, position, shown, funget.pick);
    const int pick = funget.pick;
    if (pick == kPickNone || pick == kPickCancel) return;
    if (pick >= 1) {
      zep_choicelist_set_current(pick - 1, -1, -1);
      result = chooser_entry(pick, 128);
      status = result.size() > 1024 ? -1 : 0;
      return;
    }
    const std::string ask = trim_copy(prompt).empty() ? std::string("Enter choice ") : shown;
    for (;;) {
      char reply[129];
      int len = 0, st = 0;
      FUNRSP(ask, " ", 1, vm::FStr(reply, 128), len, st);
      std::string typed =
          st == 0 ? std::string(reply, static_cast<std::size_t>(std::clamp(len, 0, 128))) : std::string();
      if (trim_copy(typed).empty()) break;
      int found = 0;
      FUNVCH(typed, count, width, flags, st, found);
      if (st == 0) {
        result = trim_copy(typed);
        status = 0;
        return;
      }
      vm::INFORM("Invalid choice");
    }
  }
}

int zep_choicelist_current(int owner, int key) {
  const ChoiceNode* n = zep_choicelist_find(owner, key);
  return n && n->current >= 0 ? n->current + 1 : 0;
}

void zep_choicelist_set_current(int value, int owner, int key) {
  if (ChoiceNode* n = zep_choicelist_find(owner, key)) n->current = value;
}

bool zep_choicelist_has_entries(int owner, int key) {
  const ChoiceNode* n = zep_choicelist_find(owner, key);
  return n && !n->values.empty();
}

std::string zep_choicelist_current_text(int owner, int key) {
  const ChoiceNode* n = zep_choicelist_find(owner, key);
  if (!n || n->current < 0 || n->current >= static_cast<int>(n->values.size())) return {};
  return n->values[static_cast<std::size_t>(n->current)];
}

std::string GETVALVAR(int owner, int key) {
  const ChoiceNode* n = zep_choicelist_find(owner, key);
  return n && !n->values.empty() ? n->variable : std::string();
}

void getvalvarC(int owner, int key, char* buffer, int capacity) {
  if (!buffer || capacity < 1) return;
  const std::string name = GETVALVAR(owner, key);
  if (static_cast<int>(name.size()) >= capacity)
    vm::FATAL("Cannot copy variable name into specified buffer (GETVALVAR)");
  std::copy(name.begin(), name.end(), buffer);
  buffer[name.size()] = '\0';
}

void choicelist_textC(int owner, int key, char* buffer, int capacity) {
  if (!buffer || capacity < 1) return;
  std::string text = zep_choicelist_current_text(owner, key);
  text.resize(std::min(text.size(), static_cast<std::size_t>(capacity - 1)));
  while (!text.empty() && text.back() == ' ') text.pop_back();
  std::copy(text.begin(), text.end(), buffer);
  buffer[text.size()] = '\0';
}

void zep_choicelist_clear(int owner, int key) {
  ChoiceNode* n = zep_choicelist_find(owner, key);
  if (!n || n->values.empty()) return;
  n->values.clear();
  n->variable.clear();
  n->has_variable = false;
}

void zep_form_list_set(std::string_view options, int& count, int& width, PopupPosition& position, int& flags,
                       std::string& prompt, int owner, int key, int& status) {
  std::string text(options);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  const int most = std::max(1, static_cast<int>((text.size() + 1) / 2));
  std::vector<int> starts(static_cast<std::size_t>(most)), ends(static_cast<std::size_t>(most));
  int n = 0;
  vm::CHRTKN(text, most, starts.data(), ends.data(), n, status);
  if (status != 0) return;
  std::vector<std::string> tokens;
  for (int k = 0; k < n; ++k) {
    const int a = starts[static_cast<std::size_t>(k)], b = ends[static_cast<std::size_t>(k)];
    tokens.push_back(text.substr(static_cast<std::size_t>(a - 1), static_cast<std::size_t>(b - a + 1)));
  }
  getchoice_prepare(tokens, count, width, position, flags, prompt, owner, key, status);
}

}  // namespace zep
