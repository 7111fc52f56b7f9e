// The option words of the choosers: the common scan, the option parsers of
// the GET functions and the form-side parsers that split a field's option
// text and call them.
#include <string>
#include <string_view>
#include <vector>

#include "vmbase/cmdusage.hpp"
#include "vmbase/text.hpp"
#include "vmbase/zepaids.hpp"
#include "zep/choosers.hpp"
#include "functions.hpp"
#include "zep/workers.hpp"
#include "choosers_internal.hpp"

namespace zep {
namespace {

using Code = KindWord;

constexpr Code kCoverClasses[] = {
    {"-ALL", 1, 1},     {"#", 1, 1},        {"-ADDRESS", 1, 3}, {"-POINT", 2, 1},
    {"-LINE", 2, 2},    {"-POLYGON", 2, 3}, {"-NODE", 2, 4},    {"-TIC", 2, 5},
    {"-TAT", 2, 6},     {"-SECTION", 2, 7}, {"-ROUTE", 2, 8},   {"-ARC", 2, 2},
    {"-REGION", 2, 11}, {"-NETWORK", 4, 4}, {"-LINK", 4, 5},    {"-ANNOTATIONS", 3, 6},
};
constexpr Code kImageFormats[] = {
    {"-EXT", 80, 0},   {"-ALL", 80, 1},      {"#", 80, 0},      {"-RLC", 80, 2},  {"-SUNRASTER", 80, 3},
    {"-ERDAS", 80, 4}, {"-TIFF", 80, 8},     {"-BIL", 80, 9},   {"-BIP", 80, 10}, {"-GRID", 80, 11},
    {"-BSQ", 80, 12},  {"-IMAGINE", 80, 13}, {"-ADRG", 80, 14}, {"-BMP", 80, 15}, {"-JFIF", 80, 16},
};
// The layer classes of GETLIBRARY (kinds 21 to 24; GETDATABASE adds 4).
constexpr Code kLayerClasses[] = {
    {"-ALL", 21, 1},     {"-POINT", 22, 1},       {"-LINE", 22, 2},    {"-POLYGON", 22, 3}, {"-NODE", 22, 4},
    {"-TIC", 22, 5},     {"-TAT", 22, 6},         {"-SECTION", 22, 7}, {"-ROUTE", 22, 8},   {"-ARC", 22, 2},
    {"-REGION", 22, 11}, {"-ANNOTATIONS", 23, 6}, {"-NETWORK", 24, 4}, {"-LINK", 24, 5},
};

// A layer class word: the word before its first period.
int layer_class(std::string_view arg, int& kind, int& sub) {
  std::string w(arg);
  const auto dot = w.find('.', 1);
  if (dot != std::string::npos) w.resize(dot);
  return find_kind_word(w, kLayerClasses, 12, kind, sub);
}

// Steps 6 of the dataset parsers: the place expanded and split.
void split_place(DatasetOptions& o) {
  const std::string full = vm::base::aname(o.place, -17);
  if (full.empty()) return;
  o.place = dir_part(full);
  o.pattern = file_part(full);
  if (vm::chrvwdC(o.pattern.c_str()) == 0) {
    o.place = full;
    o.pattern = "*";
  }
}

enum class DatasetKind { cover, image, other };

void dataset_parser(std::span<const std::string> args, DatasetOptions& o, int& status, DatasetKind which, int kind,
                    int sub) {
  const std::string keep_subclass = o.subclass;
  o = DatasetOptions{};
  if (which == DatasetKind::other) o.subclass = keep_subclass;
  o.kind = kind;
  o.sub = sub;
  o.flags = 4;
  std::vector<int> pos;
  FUNPOS(args, pos, o.position, o.flags, status);
  const std::size_t most = which == DatasetKind::other ? 2 : 3;
  if (pos.size() > most) {
    status = -2;
    return;
  }
  auto arg = [&](std::size_t k) -> const std::string& { return args[static_cast<std::size_t>(pos[k] - 1)]; };
  if (!pos.empty()) {
    o.place = unquote_text(arg(0));
    if (o.place == "#" || trim_copy(o.place).empty()) o.place = "*";
  }
  if (which != DatasetKind::other && pos.size() >= 2) {
    std::string word, subclass;
    FUNNSP(arg(1), word, subclass);
    word = word.substr(0, 32);
    int k = 0, s = 0;
    const int found = which == DatasetKind::cover ? find_kind_word(word, kCoverClasses, 12, k, s)
                                                  : find_kind_word(word, kImageFormats, 12, k, s);
    if (found < 1) {
      if (trim_copy(arg(1)) != "#") {
        status = pos[1];
        return;
      }
    } else {
      o.kind = k;
      o.sub = s;
    }
    int st = 0;
    FUNSCK(o.kind, o.sub, subclass, st);
    if (st != 0) {
      status = pos[1];
      return;
    }
    o.subclass = subclass;
    if (pos.size() == 3) o.prompt = arg(2);
  } else if (which == DatasetKind::other && pos.size() == 2) {
    o.prompt = arg(1);
  }
  split_place(o);
  status = 0;
}

// Splits a form field's option text into tokens of 128 characters.
bool form_tokens(std::string_view text, int most, bool no_comma, std::vector<std::string>& tokens, int& status) {
  // Both tokenizers split at blanks, so a range such as 1-10,20 stays one
  // token; the symbol fields' one also keeps a quoted prompt with its blanks
  // as one token.
  std::string t(text.substr(0, std::min<std::size_t>(text.size(), 1024)));
  std::vector<int> starts(static_cast<std::size_t>(most)), ends(static_cast<std::size_t>(most));
  int count = 0;
  if (no_comma) vm::CHRTKN_NOCOMMA(t, most, starts.data(), ends.data(), count, status);
  else vm::CHRTKN(t, most, starts.data(), ends.data(), count, status);
  if (status != 0) return false;
  tokens.clear();
  for (int k = 0; k < count; ++k) {
    const int a = starts[static_cast<std::size_t>(k)], b = ends[static_cast<std::size_t>(k)];
    tokens.push_back(t.substr(static_cast<std::size_t>(a - 1), static_cast<std::size_t>(b - a + 1)).substr(0, 128));
  }
  return true;
}

template <class Options, class Parser>
void form_parse(std::string_view text, int most, bool no_comma, Options& o, int& status, Parser parser) {
  std::vector<std::string> tokens;
  if (!form_tokens(text, most, no_comma, tokens, status)) return;
  parser(tokens, o, status);
}

}  // namespace

std::string unquote_text(std::string_view text) {
  const std::string t = trim_copy(text);
  std::vector<char> out(t.size() + 2, ' ');
  int len = 0;
  vm::CHRUNQ(t, vm::FStr(out.data(), static_cast<int>(out.size())), len);
  return std::string(out.data(), static_cast<std::size_t>(std::clamp(len, 0, static_cast<int>(out.size()))));
}

void FUNPOS(std::span<const std::string> args, std::vector<int>& positions, PopupPosition& position, int& flags,
            int& status) {
  bool sort = flags == 4, none = false, other = false;
  positions.clear();
  for (std::size_t k = 0; k < args.size(); ++k) {
    switch (match_word(args[k], {"-NONE", "-OTHER", "-SORT", "-NOSORT"}, 8)) {
      case 1: none = true; break;
      case 2: other = true; break;
      case 3: sort = true; break;
      case 4: sort = false; break;
      default: positions.push_back(static_cast<int>(k) + 1);
    }
  }
  position = {0, 0, 0, 0};
  flags = (none ? 1 : 0) + (other ? 2 : 0) + (sort ? 4 : 0);
  status = 0;
}

void FUNACV(std::span<const std::string> args, DatasetOptions& o, int& status) {
  dataset_parser(args, o, status, DatasetKind::cover, 1, 1);
}
void FUNAIM(std::span<const std::string> args, DatasetOptions& o, int& status) {
  dataset_parser(args, o, status, DatasetKind::image, 80, 0);
}
void FUNASK(std::span<const std::string> args, DatasetOptions& o, int& status) {
  dataset_parser(args, o, status, DatasetKind::other, 70, 1);
}
void FUNAGR(std::span<const std::string> args, DatasetOptions& o, int& status) {
  dataset_parser(args, o, status, DatasetKind::other, 40, 1);
}
void FUNATN(std::span<const std::string> args, DatasetOptions& o, int& status) {
  dataset_parser(args, o, status, DatasetKind::other, 30, 1);
}

void FUNAFL(std::span<const std::string> args, FileOptions& o, int& status) {
  o = FileOptions{};
  std::vector<int> pos;
  FUNPOS(args, pos, o.position, o.flags, status);
  if (pos.size() > 4) {
    status = -2;
    return;
  }
  auto arg = [&](std::size_t k) -> const std::string& { return args[static_cast<std::size_t>(pos[k] - 1)]; };
  auto kind_word = [&](std::string_view w) {
    const int k = match_word(w, {"-FILE", "-DIRECTORY", "-WORKSPACE", "-DRIVES", "-MERO"}, 12);
    if (k >= 1 && k <= 4) o.kind = 60, o.sub = k;
    else if (k == 5) o.kind = 50, o.sub = 1;
    return k >= 1;
  };
  auto noext = [&](std::string_view w) { return match_word(w, {"-NOEXTENSION"}, 12) == 1; };
  const std::size_t n = pos.size();
  if (n >= 1) {
    if (match_word(arg(0), {"-FILE", "-DIRECTORY", "-WORKSPACE", "-DRIVES", "-MERO", "-NOEXTENSION"}, 12) >= 1) {
      status = pos[0];
      return;
    }
    o.place = unquote_text(arg(0));
  }
  if (n == 2) {
    if (noext(arg(1))) {
      status = pos[1];
      return;
    }
    if (!kind_word(arg(1))) o.prompt = arg(1);
  } else if (n >= 3) {
    if (!kind_word(arg(1))) {
      status = pos[1];
      return;
    }
    if (n == 3) {
      if (noext(arg(2))) o.noext = 1;
      else o.prompt = arg(2);
    } else {
      if (!noext(arg(2))) {
        status = pos[2];
        return;
      }
      o.noext = 1;
      o.prompt = arg(3);
    }
  }
  status = 0;
}

void FUNALB(std::span<const std::string> args, LibraryOptions& o, int& status) {
  o = LibraryOptions{};
  std::vector<int> pos;
  FUNPOS(args, pos, o.position, o.flags, status);
  const std::size_t n = pos.size();
  if (n > 4) {
    status = -2;
    return;
  }
  auto arg = [&](std::size_t k) -> const std::string& { return args[static_cast<std::size_t>(pos[k] - 1)]; };
  if (n == 0) return;
  const int w = match_word(arg(0), {"-LIBRARY", "-TILE", "-LAYER"}, 8);
  if (w < 1) {
    status = pos[0];
    return;
  }
  if (w == 1) {
    if (n >= 2) o.name = arg(1);
    if (n >= 3) o.prompt = arg(2);
    if (n == 4) status = pos[3];
    return;
  }
  if (n < 2) {
    status = -2;
    return;
  }
  o.name = arg(1);
  if (w == 2) {
    o.kind = 11;
    if (n >= 3) o.prompt = arg(2);
    if (n == 4) status = pos[3];
    return;
  }
  o.kind = 21;
  if (n == 3) {
    int k = 0, s = 0;
    if (layer_class(arg(2), k, s) >= 1) o.kind = k, o.sub = s;
    else o.prompt = arg(2);
  } else if (n == 4) {
    int k = 0, s = 0;
    if (layer_class(arg(2), k, s) < 1) {
      status = pos[2];
      return;
    }
    o.kind = k;
    o.sub = s;
    o.prompt = arg(3);
  }
}

void FUNADB(std::span<const std::string> args, DatabaseOptions& o, int& status) {
  o = DatabaseOptions{};
  std::vector<int> pos;
  FUNPOS(args, pos, o.position, o.flags, status);
  const std::size_t n = pos.size();
  if (n > 5) {
    status = -2;
    return;
  }
  auto arg = [&](std::size_t k) -> const std::string& { return args[static_cast<std::size_t>(pos[k] - 1)]; };
  auto finish = [&] {
    if (o.name.size() > 2) o.name = unquote_text(o.name);
    if (o.second.size() > 2) o.second = unquote_text(o.second);
    if (o.prompt.size() > 2) o.prompt = unquote_text(o.prompt);
  };
  if (n == 0) return;
  const int w = match_word(arg(0),
                           {"-DATABASE", "-VSDATABASE", "-LIBRARY", "-VSLIBRARY", "-LAYER", "-VSLAYER", "-VSMEROTABLE",
                            "-VSDBMSTABLE", "-VSHISTORICALVIEW", "-VSHVIEW", "-VSCONNECT"},
                           17);
  if (w < 1) {
    status = pos[0];
    return;
  }
  switch (w) {
    case 1:
    case 2:
      o.kind = 12;
      if (n >= 2) o.name = arg(1);
      if (n >= 3) o.prompt = arg(2);
      if (n >= 4) {
        status = pos[3];
        return;
      }
      break;
    case 3:
    case 4:
    case 7:
      o.kind = w == 7 ? 14 : 13;
      if (n < 2) {
        status = -2;
        return;
      }
      o.name = arg(1);
      if (n >= 3) o.second = arg(2);
      if (n >= 4) o.prompt = arg(3);
      break;
    case 5:
    case 6: {
      o.kind = 25;
      if (n < 2) {
        status = -2;
        return;
      }
      o.name = arg(1);
      int k = 0, s = 0;
      if (n == 3) {
        if (layer_class(arg(2), k, s) >= 1) o.kind = k + 4, o.sub = s;
        else o.prompt = arg(2);
      } else if (n == 4) {
        if (layer_class(arg(2), k, s) >= 1) o.kind = k + 4, o.sub = s;
        else o.second = arg(2);
        o.prompt = arg(3);
      } else if (n == 5) {
        if (layer_class(arg(2), k, s) < 1) {
          status = pos[2];
          return;
        }
        o.kind = k + 4;
        o.sub = s;
        o.second = arg(3);
        o.prompt = arg(4);
      }
      break;
    }
    case 8:
      o.kind = 15;
      if (n < 3) {
        status = -2;
        return;
      }
      o.name = arg(1) + "@" + arg(2);
      if (n >= 4) o.second = arg(3);
      if (n >= 5) o.prompt = arg(4);
      break;
    case 9:
    case 10: {
      o.kind = 17;
      if (n > 4) {
        status = -2;
        return;
      }
      int k = 0, s = 0;
      const int at = n >= 2 ? dataset_word(arg(1), k, s) : 0;
      const bool content = at == 20 || at == 31 || at == 33;
      if (content) o.sub = at == 20 ? 25 : at == 31 ? 14 : 15;
      if (n == 2 && !content) o.prompt = arg(1);
      if (n == 3) {
        if (!content) o.second = arg(1);
        o.prompt = arg(2);
      }
      if (n == 4) {
        if (!content) {
          status = pos[3];
          return;
        }
        o.name = arg(2);
        o.prompt = arg(3);
      }
      break;
    }
    case 11:
      o.kind = 18;
      if (n >= 2) o.prompt = arg(1);
      if (n >= 3) {
        status = pos[2];
        return;
      }
      break;
  }
  finish();
  status = 0;
}

void FUNASY(std::span<const std::string> args, SymbolOptions& o, int& status) {
  o = SymbolOptions{};
  std::vector<int> pos;
  o.flags = 0;
  FUNPOS(args, pos, o.position, o.flags, status);
  const std::size_t n = pos.size();
  if (n < 1 || n > 5) {
    status = -2;
    return;
  }
  auto arg = [&](std::size_t k) -> const std::string& { return args[static_cast<std::size_t>(pos[k] - 1)]; };
  o.kind = match_word(arg(0), {"-LINE", "-MARKER", "-SHADE", "-TEXT"}, 8);
  if (o.kind < 1) {
    status = 1;
    return;
  }
  // The rest stands in one of these orders only (M the number mode, R
  // "-RANGE", r its range, P the prompt); an argument that fits no order
  // that the ones before it began gives its place among the positional
  // arguments.
  static constexpr std::string_view kOrders[] = {"M", "P", "Rr", "MP", "MRr", "RrM", "RrP", "MRrP", "RrMP"};
  auto mode = [](std::string_view w) { return match_word(w, {"-NUMBER", "-NONUMBER"}, 9); };
  auto is_range = [](std::string_view w) { return match_word(w, {"-RANGE"}, 6) == 1; };
  auto fits = [&](char role, const std::string& a) {
    switch (role) {
      case 'M': return mode(a) >= 1;
      case 'R': return is_range(a);
      case 'r': return true;
      default: return mode(a) < 1 && !is_range(a);
    }
  };
  const std::size_t rest = n - 1;
  std::string_view order;
  for (std::size_t k = 1; k < n; ++k) {
    std::string_view found;
    for (std::string_view candidate : kOrders) {
      if (candidate.size() != rest) continue;
      bool same = true;
      for (std::size_t j = 1; j <= k && same; ++j) same = fits(candidate[j - 1], arg(j));
      if (same) {
        found = candidate;
        break;
      }
    }
    if (found.empty()) {
      status = static_cast<int>(k) + 1;
      return;
    }
    order = found;
  }
  for (std::size_t k = 1; k < n; ++k) {
    const std::string& a = arg(k);
    const int place = static_cast<int>(k) + 1;
    switch (order[k - 1]) {
      case 'M': o.number_mode = mode(a); break;
      case 'P': o.prompt = unquote_text(a); break;
      case 'r': {
        const std::string range = trim_copy(a);
        std::size_t p = 0;
        int first = 0, last = 0, st = 0;
        while (p < range.size()) {
          FUNRNG(range, p, first, last, st);
          if (st != 0 || first > 1035 || last > 1035) {
            status = place;
            return;
          }
        }
        if (range.empty()) {
          status = place;
          return;
        }
        o.range = range;
        break;
      }
      default: break;
    }
  }
  status = 0;
}

void FUNALAYERS(std::span<const std::string> args, LayerOptions& o, int& status) {
  o = LayerOptions{};
  std::vector<int> pos;
  FUNPOS(args, pos, o.position, o.flags, status);
  if (pos.size() > 2) {
    status = -2;
    return;
  }
  auto arg = [&](std::size_t k) -> const std::string& { return args[static_cast<std::size_t>(pos[k] - 1)]; };
  if (!pos.empty()) {
    const int c = match_word(arg(0),
                             {"-ALL", "#", "-POINT", "-LINE", "-POLYGON", "-NODE", "-TIC", "-TAT", "-SECTION", "-ROUTE",
                              "-ARC", "-REGION", "-LINK", "-ANNOTATIONS"},
                             12);
    if (c < 1) {
      status = pos[0];
      return;
    }
    if (c > 2) o.class_text = trim_copy(arg(0)).substr(0, 32);
  }
  if (pos.size() == 2) {
    if (match_word(arg(1), {"-KIVRA", "-SHAPE", "-ALL"}, 6) < 1) {
      status = pos[1];
      return;
    }
    o.source_text = trim_copy(arg(1));
  }
  status = 0;
}

// ---- form-side parsers -------------------------------------------------------------------

void FUNSCV(std::string_view t, DatasetOptions& o, int& st) { form_parse(t, 8, false, o, st, FUNACV); }
void FUNSIM(std::string_view t, DatasetOptions& o, int& st) { form_parse(t, 8, false, o, st, FUNAIM); }
void FUNSSK(std::string_view t, DatasetOptions& o, int& st) { form_parse(t, 8, false, o, st, FUNASK); }
void FUNSGR(std::string_view t, DatasetOptions& o, int& st) { form_parse(t, 8, false, o, st, FUNAGR); }
void FUNSTN(std::string_view t, DatasetOptions& o, int& st) { form_parse(t, 8, false, o, st, FUNATN); }
void FUNSIT(std::string_view t, ItemOptions& o, int& st) { form_parse(t, 13, false, o, st, FUNAIT); }
void FUNSFL(std::string_view t, FileOptions& o, int& st) { form_parse(t, 13, false, o, st, FUNAFL); }
void FUNSLB(std::string_view t, LibraryOptions& o, int& st) { form_parse(t, 13, false, o, st, FUNALB); }
void FUNSDB(std::string_view t, DatabaseOptions& o, int& st) { form_parse(t, 13, false, o, st, FUNADB); }
void FUNSUN(std::string_view t, UniqueOptions& o, int& st) { form_parse(t, 13, false, o, st, FUNAUN); }
void FUNSSY(std::string_view t, SymbolOptions& o, int& st) { form_parse(t, 7, true, o, st, FUNASY); }
void FUNSLAYERS(std::string_view t, LayerOptions& o, int& st) { form_parse(t, 8, false, o, st, FUNALAYERS); }

}  // namespace zep
