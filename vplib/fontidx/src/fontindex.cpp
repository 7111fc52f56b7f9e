// The fonts, their variables and font sets of the FONTINDEX file, the
// lookups by name and the current font set.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>
#include <unordered_map>

#include "fontidx_state.hpp"
#include "tokens.hpp"
#include "vmbase/dirservices.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/text.hpp"
#include "vplib/fontidx/fontidx.hpp"

namespace vp {
namespace fontidx_detail {

// Holds the font index in one static state and fills it by reading a file twice, first for fonts
// and their variables, then for font sets. Names map to positions in the font list, which the
// sets, the current selection and a one-entry cache also store, so all of these are dropped
// together when the index is cleared. Definitions depend on order: a variable or an extra name
// goes to the newest font, and a member without a set name to the newest set. Selecting a font set
// copies its members, and later member lookups use that copy.
FontIndexState& state() {
  static FontIndexState s;
  return s;
}

std::string normalised(std::string_view name) {
  std::string r = vm::base::upper(name);
  std::erase(r, ' ');
  return r;
}

// Compares exactly, so the name must already be in the form in which it was stored; -1 means
// unknown.
int font_by_name(const std::string& name) {
  const auto& m = state().font_names;
  const auto it = m.find(name);
  return it == m.end() ? -1 : it->second;
}

}  // namespace fontidx_detail

using namespace fontidx_detail;

namespace {

int set_by_name(const std::string& name) {
  const auto& sets = state().sets;
  for (std::size_t i = sets.size(); i-- > 0;)
    for (const std::string& n : sets[i].names)
      if (n == name) return static_cast<int>(i);
  return -1;
}

// Font i of the list counted from the newest.
int list_index(int index) {
  // With five fonts, index 0 gives position 4 and index 4 gives position 0; an index outside the
  // list gives -1.
  const int n = static_cast<int>(state().fonts.size());
  return index < 0 || index >= n ? -1 : n - 1 - index;
}

void report(const char* message, int line_number, std::string_view line) {
  // The newline goes first, since in a CR LF ending the carriage return becomes last only after
  // that.
  if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  vm::informC(message);
  char text[300];
  // The precision is needed because a string_view need not end in a null. A long line is cut to
  // the buffer.
  std::snprintf(text, sizeof text, "   %4d : %.*s", line_number, static_cast<int>(line.size()), line.data());
  vm::meschrC(text);
  vm::informC("%1%");
}

bool decimal(std::string_view s, std::uint32_t& value) {
  // Ten digits always fit the 64-bit sum, so it cannot overflow; the later test then refuses
  // anything above 4294967295.
  if (s.empty() || s.size() > 10) return false;
  std::uint64_t v = 0;
  for (char c : s) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    v = v * 10 + static_cast<unsigned>(c - '0');
  }
  if (v > 0xFFFFFFFFu) return false;
  value = static_cast<std::uint32_t>(v);
  return true;
}

// A variable line: the key ends at a blank, tab or equals sign; the value
// runs from the first non-blank after the equals sign to the end of the line
// or a comment.
void variable_line(std::string_view line, std::size_t eq, int number) {
  std::size_t b = 0;
  while (b < line.size() && (line[b] == ' ' || line[b] == '\t')) ++b;
  std::size_t e = b;
  while (e < line.size() && line[e] != ' ' && line[e] != '\t' && line[e] != '=') ++e;
  const std::string key = vm::base::upper(line.substr(b, e - b));
  std::string_view value = line.substr(eq + 1);
  while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
  const std::size_t comment = value.find("/*");
  if (comment != std::string_view::npos) value = value.substr(0, comment);
  while (!value.empty() &&
         (value.back() == ' ' || value.back() == '\t' || value.back() == '\n' || value.back() == '\r'))
    value.remove_suffix(1);
  if (key.empty() || value.empty() || fontidx_add_variable(key, value) != 0)
    report("FONTINDEX: INVALID VARIABLE DECLARATION", number, line);
}

void font_line(const std::vector<Token>& t, std::string_view line, int number) {
  const std::string keyword = vm::base::upper(t[0].text);
  // Font sets are left without a message here, as the second pass handles them.
  if (keyword == "FONTSET") return;
  // The position in this table becomes the kind number, so its order must stay in step with the
  // kind constants.
  static constexpr const char* kKinds[] = {"INTELLIFONT", "POSTSCRIPT", "TRUETYPE", "DAZ"};
  int kind = -1;
  for (int k = 0; k < 4; ++k)
    if (keyword == kKinds[k]) kind = k;
  if (kind < 0) return report("FONTINDEX: INVALID FONT TYPE", number, line);
  const std::string name = normalised(t[1].text);
  bool ok = !name.empty();
  // Two words give another name to the newest font, which must be of the same kind. With a file
  // name the line defines a new font, and an Intellifont also needs its typeface number as a
  // fourth word.
  if (ok && t.size() == 2) {
    ok = fontidx_add_font(kind, name, nullptr, 0) == 0;
  } else if (ok) {
    const std::string file = vm::sub_env(t[2].text);
    std::uint32_t typeface = 0;
    if (kind == kIntellifont) ok = t.size() >= 4 && decimal(t[3].text, typeface);
    ok = ok && fontidx_add_font(kind, name, &file, typeface) == 0;
  }
  if (!ok) report("FONTINDEX: INVALID FONT DEFINITION", number, line);
}

void fontset_line(const std::vector<Token>& t, std::string_view line, int number) {
  const std::string set_name = vm::base::upper(t[1].text);
  // With no members listed, the name becomes a further name of the newest set.
  if (t.size() == 2) {
    if (fontidx_add_fontset(&set_name, nullptr) != 0) report("FONTINDEX: INVALID FONT SET DEFINITION", number, line);
    return;
  }
  // The set is made with the first member that can be had; the members after
  // it join it. A set name in use makes no set, and the members are not
  // given to another set.
  bool made = false;
  for (std::size_t i = 2; i < t.size(); ++i) {
    const std::string font = vm::base::upper(t[i].text);
    const int st = made ? fontidx_add_fontset(nullptr, &font) : fontidx_add_fontset(&set_name, &font);
    if (st == 0) {
      made = true;
      continue;
    }
    report("FONTINDEX: INVALID FONT SET DEFINITION", number, line);
    // A set name that is in use or too long would fail again for every remaining member. An
    // unknown font or one of kind DAZ spoils just its own place, so the next member may still make
    // the set.
    if (!made && (st == 2 || st == 8)) return;
  }
}

}  // namespace

void fontidx_clear() {
  FontIndexState& s = state();
  s.fonts.clear();
  s.font_names.clear();
  s.sets.clear();
  s.current.clear();
  // The cached position refers to the font list just emptied, so it must not survive it.
  s.cache_font = -1;
  s.cache_name.clear();
}

int fontidx_read(std::string_view path) {
  fontidx_clear();
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(std::string(path).c_str(), "r"), &std::fclose);
  if (!f) return 2;
  // Sets wait for the second pass so that they can name fonts defined further down the file. Bad
  // lines are reported and skipped, and the result is still 0.
  for (int pass = 1; pass <= 2; ++pass) {
    std::rewind(f.get());
    LineReader reader(f.get());
    std::string line;
    int number = 0;
    while (reader.next(line)) {
      ++number;
      const std::size_t eq = line.find('='), slash = line.find('/');
      // An equals sign marks a variable when it comes before the first slash: NAME=/x is one,
      // while in POSTSCRIPT F /a=b it belongs to the file name.
      const bool variable = eq != std::string::npos && (slash == std::string::npos || eq < slash);
      if (pass == 1 && variable) {
        variable_line(line, eq, number);
        continue;
      }
      if (eq != std::string::npos && pass == 2) continue;
      if (variable) continue;
      const std::vector<Token> t = tokens(line);
      if (t.size() < 2) continue;
      if (pass == 1) font_line(t, line, number);
      else if (vm::base::upper(t[0].text) == "FONTSET") fontset_line(t, line, number);
    }
  }
  return 0;
}

int fontidx_add_font(int kind, std::string_view name_in, const std::string* file, std::uint32_t typeface) {
  if (kind < 0 || kind > 3) return 5;
  FontIndexState& s = state();
  const std::string name(name_in);
  if (name.size() > kFontNameWidth || (file && file->size() > kFontFileWidth)) return 6;
  if (font_by_name(name) >= 0) return 1;
  if (!file) {
    if (s.fonts.empty()) return 2;
    FontEntry& newest = s.fonts.back();
    if (newest.kind != kind) return 3;
    // Names are kept newest first, so the front one, which fontidx_font_at returns, is the last
    // one added.
    newest.names.insert(newest.names.begin(), name);
  } else {
    FontEntry e;
    e.kind = kind;
    e.names.push_back(name);
    e.file = *file;
    e.typeface = kind == kIntellifont ? typeface : 0;
    s.fonts.push_back(std::move(e));
  }
  // The last position is right in both cases: a new font was just appended, and an additional name
  // belongs to the newest font.
  s.font_names.emplace(name, static_cast<int>(s.fonts.size()) - 1);
  return 0;
}

int fontidx_add_variable(std::string_view key, std::string_view value) {
  FontIndexState& s = state();
  if (s.fonts.empty()) return 1;
  if (key.size() > kVariableKeyWidth || value.size() > kVariableValueWidth) return 3;
  auto& v = s.fonts.back().variables;
  // Inserting at the front makes a repeated key override the earlier one, because the lookups stop
  // at the first match.
  v.insert(v.begin(), {std::string(key), std::string(value)});
  return 0;
}

// The two pointers choose the action: both make a new set with its first member, a set name alone
// renames nothing but adds a name to the newest set, and a font name alone adds a member to it.
int fontidx_add_fontset(const std::string* set_name, const std::string* font_name) {
  FontIndexState& s = state();
  if (!set_name && !font_name) return 1;
  if (set_name && set_name->size() > kFontNameWidth) return 8;
  if (set_name && set_by_name(*set_name) >= 0) return 2;
  if (!set_name || !font_name) {
    if (s.sets.empty()) return 6;
  }
  if (!font_name) {
    auto& names = s.sets.back().names;
    names.insert(names.begin(), *set_name);
    return 0;
  }
  const int font = font_by_name(*font_name);
  if (font < 0) return 3;
  if (s.fonts[static_cast<std::size_t>(font)].kind == kDaz) return 4;
  if (!set_name) {
    FontSet& set = s.sets.back();
    if (set.members.size() >= static_cast<std::size_t>(kFontSetMembers)) return 7;
    set.members.push_back({font, *font_name});
    return 0;
  }
  FontSet set;
  set.names.push_back(*set_name);
  set.members.push_back({font, *font_name});
  s.sets.push_back(std::move(set));
  return 0;
}

int fontidx_font_number(const FontEntry& font) {
  if (font.kind == kIntellifont) return static_cast<int>(font.typeface);
  // The first name starting with a digit supplies the number from its leading digits, so 12ABC
  // gives 12. As names are newest first, the latest such name decides.
  for (const std::string& n : font.names) {
    if (n.empty() || !std::isdigit(static_cast<unsigned char>(n[0]))) continue;
    long v = 0;
    // The limit ends the loop after nine significant digits, so the result is at most 999999999
    // and fits an int.
    for (std::size_t i = 0; i < n.size() && std::isdigit(static_cast<unsigned char>(n[i])) && v < 100000000; ++i)
      v = v * 10 + (n[i] - '0');
    return static_cast<int>(v);
  }
  // No name begins with a number: the font has none.
  return 0;
}

int fontidx_find_font(std::string_view name_in, int& kind, std::string& file, int& number) {
  FontIndexState& s = state();
  const std::string name = normalised(name_in);
  int font = -1;
  // The cache remembers the last font found, so repeated questions about it skip the map. Fonts
  // are appended and never reordered, so the position stays right until the index is cleared.
  if (s.cache_font >= 0 && name == s.cache_name) {
    font = s.cache_font;
  } else {
    font = font_by_name(name);
    if (font < 0) return 1;
    s.cache_font = font;
    s.cache_name = name;
  }
  const FontEntry& e = s.fonts[static_cast<std::size_t>(font)];
  kind = e.kind;
  file = e.file;
  number = fontidx_font_number(e);
  s.cache_number = number;
  return 0;
}

int fontidx_get_variable(std::string_view font_name, std::string_view key, std::string& value) {
  int kind = 0, number = 0;
  std::string file;
  if (fontidx_find_font(font_name, kind, file, number) != 0) return 1;
  // A successful fontidx_find_font leaves the font's position in the cache, whether it came from
  // there or from the map, so it can be read back here.
  const FontEntry& e = state().fonts[static_cast<std::size_t>(state().cache_font)];
  // The key is compared exactly, and keys read from a file are stored in upper case;
  // fontidx_font_variable_at ignores case instead.
  for (const auto& [k, v] : e.variables)
    if (k == key) {
      value = v;
      return 0;
    }
  return 2;
}

int fontidx_font_at(int index, std::string& name, int& kind, std::string& file, int& number) {
  const int i = list_index(index);
  if (i < 0) return 1;
  const FontEntry& e = state().fonts[static_cast<std::size_t>(i)];
  name = e.names.front();
  kind = e.kind;
  file = e.file;
  number = fontidx_font_number(e);
  return 0;
}

int fontidx_font_variable_at(int index, std::string_view key, std::string& value) {
  const int i = list_index(index);
  if (i < 0) return 1;
  const std::string wanted = vm::base::upper(key);
  for (const auto& [k, v] : state().fonts[static_cast<std::size_t>(i)].variables)
    if (k.size() == wanted.size() && vm::base::upper(k) == wanted) {
      value = v;
      return 0;
    }
  return 2;
}

int fontidx_name_defined(std::string_view name_in) {
  FontIndexState& s = state();
  const std::string name(name_in);
  // The name is compared as given, so the caller passes it in stored form. Set names count as
  // defined too but are not cached, since the cache holds a font position.
  if (s.cache_font >= 0 && name == s.cache_name) return 0;
  if (set_by_name(name) >= 0) return 0;
  const int font = font_by_name(name);
  if (font < 0) return 1;
  s.cache_font = font;
  s.cache_name = name;
  s.cache_number = fontidx_font_number(s.fonts[static_cast<std::size_t>(font)]);
  return 0;
}

int fontidx_select_fontset(int count, std::span<const std::string> names) {
  if (count < 1 || count > kFontSetMembers || static_cast<std::size_t>(count) > names.size()) return 1;
  FontIndexState& s = state();
  // A single name is tried as a font set first and as a font after that, so a set hides a font of
  // the same name.
  if (count == 1) {
    const int set = set_by_name(vm::base::upper(names[0]));
    if (set >= 0) {
      s.current = s.sets[static_cast<std::size_t>(set)].members;
      return 0;
    }
  }
  // The members are gathered apart and moved in at the end, so an unknown font or one of kind DAZ
  // leaves the previous selection in force.
  std::vector<FontSet::Member> chosen;
  for (int i = 0; i < count; ++i) {
    const std::string name = normalised(names[static_cast<std::size_t>(i)]);
    const int font = font_by_name(name);
    if (font < 0) return 2;
    if (s.fonts[static_cast<std::size_t>(font)].kind == kDaz) return 3;
    chosen.push_back({font, name});
  }
  s.current = std::move(chosen);
  return 0;
}

int fontidx_fontset_member(int member, int& kind, std::string& file, int& number) {
  if (member < 1 || member > kFontSetMembers) return 1;
  const FontIndexState& s = state();
  if (s.current.empty()) return 2;
  // A member beyond the current set falls back to the first: with three members, 5 gives position
  // 0. Just numbers outside 1 to kFontSetMembers are refused.
  const std::size_t m = static_cast<std::size_t>(member) > s.current.size() ? 0 : static_cast<std::size_t>(member - 1);
  const FontEntry& e = s.fonts[static_cast<std::size_t>(s.current[m].font)];
  kind = e.kind;
  file = e.file;
  number = fontidx_font_number(e);
  return 0;
}

std::size_t fontidx_font_count() { return state().fonts.size(); }

const FontEntry* fontidx_font(std::size_t index) {
  // The index is limited before the cast so that a huge one cannot turn negative or wrap to a
  // valid position. The pointer returned may become invalid when another font is added.
  const int i = list_index(static_cast<int>(std::min<std::size_t>(index, 0x7FFFFFFF)));
  return i < 0 ? nullptr : &state().fonts[static_cast<std::size_t>(i)];
}

std::vector<FontSetView> fontidx_fontsets() {
  std::vector<FontSetView> out;
  const auto& sets = state().sets;
  // Sets are returned newest first as copies, with each member under the name through which it was
  // given.
  for (std::size_t i = sets.size(); i-- > 0;) {
    FontSetView v;
    v.names = sets[i].names;
    for (const auto& m : sets[i].members) v.members.push_back(m.name);
    out.push_back(std::move(v));
  }
  return out;
}

}  // namespace vp
