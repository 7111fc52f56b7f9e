// The second-stage function switch: the functions that prompt the user or
// deal with files, menus and angles, with their option words.
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "choosers_internal.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/zepaids.hpp"
#include "zep/choosers.hpp"
#include "zep/encoded.hpp"
#include "functions.hpp"
#include "zep/records.hpp"
#include "screen.hpp"
#include "zep/services.hpp"
#include "zep/sources.hpp"
#include "zep/symbols.hpp"
#include "zep/workers.hpp"
#include "zep/zepmsg.hpp"

namespace zep {
namespace {

// Informational and all messages are on while a prompt is up, so that it
// is always seen; the settings come back afterwards.
class PromptVisible {
 public:
  PromptVisible() : info_(vm::base::info_enabled()), all_(vm::base::all_enabled()) {
    if (!info_ || !all_) vm::MESON();
  }
  ~PromptVisible() {
    if (!all_) vm::MESOFF(1);
    else if (!info_) vm::MESOFF(0);
  }
  PromptVisible(const PromptVisible&) = delete;
  PromptVisible& operator=(const PromptVisible&) = delete;

 private:
  bool info_;
  bool all_;
};

// The function's menu is being set up or run: the thread routines leave the
// threads as they are meanwhile.
class FunctionMenuActive {
 public:
  FunctionMenuActive() { zepcmn.p.evaluator_flag = 1; }
  ~FunctionMenuActive() { zepcmn.p.evaluator_flag = 0; }
  FunctionMenuActive(const FunctionMenuActive&) = delete;
  FunctionMenuActive& operator=(const FunctionMenuActive&) = delete;
};

// A blank outside the quoted strings of TEXT.
bool blank_outside_quotes(std::string_view text) {
  bool inside = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\'') {
      if (inside && i + 1 < text.size() && text[i + 1] == '\'') ++i;
      else inside = !inside;
    } else if (!inside && (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\b')) {
      return true;
    }
  }
  return false;
}

// A prompted answer stays one argument when it is spliced in.
int quote_prompted(std::string& result) {
  if (result.empty()) {
    result = "' '";
    return 0;
  }
  if (!blank_outside_quotes(result)) return 0;
  int st = 0;
  result = zep_quote(result, 1024, st);
  return st;
}

void menu(std::vector<std::string>& a, std::string& r, int& status) {
  const int n = static_cast<int>(a.size());
  ZepcmnWords& w = zepcmn.m.w;
  int st = 0;
  if (!ZEPOKT(st)) {
    status = 99;
    return;
  }
  int type = 0;
  bool force = false, noclear = false;
  static const std::initializer_list<const char*> kMenu = {"-PULLDOWN", "-SIDEBAR", "-MATRIX", "-KEY",     "-FORCE",
                                                           "-NOCLEAR",  "-CLEAR",   "-FORM",   "-POSITION"};
  if (n == 1) {
    if (match_word(a[0], {"-CLEAR"}, 10) == 1) {
      if (!w.evl[0]) {
        status = 1;
        return;
      }
      SMGMNE(w.evl[1], 1);
      w.evl[0] = 0;
      vm::FStr(zepcmn.p.evaluator_text).blank();
      r = "0";
      return;
    }
  } else {
    status = 2;
    const int k = match_word(a[1], kMenu, 10);
    if (k >= 1 && k <= 4) type = k;
    else if (k == 5) force = true;
    else if (k == 6) noclear = true;
    else if (k == 7 || k == 8) type = 7;
    else if (k == 9) {
      // The position needs both of its numbers.
      if (n < 4) {
        status = -2;
        return;
      }
      long x = 0, y = 0;
      char* end = nullptr;
      x = std::strtol(a[2].c_str(), &end, 10);
      if (a[2].empty() || *end) {
        status = 3;
        return;
      }
      y = std::strtol(a[3].c_str(), &end, 10);
      if (a[3].empty() || *end) {
        status = 4;
        return;
      }
      const int pos[7] = {5, 1, static_cast<int>(x), static_cast<int>(y), 0, 0, 0};
      const int size[3] = {0, 0, 0};
      SMGMNA(pos, size, " ", st);
    } else {
      return;
    }
    if (k != 9 && n == 3) {
      status = 3;
      const int k3 = match_word(a[2], kMenu, 10);
      if (!((k3 == 5 || k3 == 6) && (type >= 1 && type <= 7))) return;
      if (k3 == 5) force = true;
      else noclear = true;
    } else if (k != 9 && n == 4) {
      status = 3;
      if (match_word(a[2], kMenu, 10) != 5) return;
      status = 4;
      if (match_word(a[3], kMenu, 10) != 6) return;
      force = noclear = true;
    }
  }
  char found[128];
  SRCFND(found, a[0], 2);
  const std::string file = vm::CFStr(found).str();
  if (file.empty()) {
    status = 1;
    return;
  }
  status = 0;
  const std::string held = vm::CFStr(zepcmn.p.evaluator_text).str();
  int menu = w.evl[0] ? w.evl[1] : 0;
  if (!(w.evl[0] && held == file)) {
    if (source.qalpha && SMGQON(source.menuid)) SMGMNE(source.menuid, 0);
    if (w.evl[0]) SMGMNE(w.evl[1], 1);
    w.evl[0] = 0;
    // The force flag is the menu manager's: a stored menu is read again
    // from its file only when the file changed.
    (void)force;
    {
      const FunctionMenuActive active;
      SMGMNI(menu, file, "FUNCTION", type, st);
    }
    if (st == -10) {
      ZEPMSG(kError, "Terminal type has not been set with the &TERMINAL directive");
    } else if (st != 0) {
      status = (n == 1 || st == -1 || st == -2) ? 1 : 2;
      return;
    }
  }
  char answer[1025];
  vm::FStr(answer).blank();
  {
    PromptVisible visible;
    const FunctionMenuActive active;
    int picked = 0, length = 0;
    do SMGMNG(1, &menu, picked, vm::FStr(answer, 1024), length, st);
    while (st == -99);
  }
  if (st != 0) status = 1;
  else r = vm::CFStr(answer, 1024).str();
  if (!noclear || source.qalpha) {
    SMGMNE(menu, 1);
    w.evl[0] = 0;
    vm::FStr(zepcmn.p.evaluator_text).blank();
    // The menu of a menu source went down for the function's menu: it is
    // put up again from its file.
    if (source.qalpha) {
      const std::string own(vm::CFStr(source.filnam, std::clamp(source.filnam_len, 0, 128)).trimmed());
      int again = 0;
      SMGMNI(source.menuid, own, current_thread_name(), source.filtyp - 20, again);
      if (again != 0) {
        vm::MESCHR(own);
        ZEPMSG(kError, "Unable to re-initialize menu %1%");
      }
    }
  } else {
    w.evl[0] = 1;
    w.evl[1] = menu;
    vm::FStr(zepcmn.p.evaluator_text).assign(a[0]);
  }
}

// The choosers: the option parser first, then the terminal type, then the
// chooser with its prompts visible; the answer quoted when it would split.
void chooser(int code, std::vector<std::string>& a, std::string& r, int& status) {
  DatasetOptions dataset;
  ItemOptions item;
  FileOptions file;
  LibraryOptions library;
  DatabaseOptions database;
  UniqueOptions unique;
  SymbolOptions symbol;
  LayerOptions layers;
  int count = 0, longest = 0, flags = 0;
  PopupPosition position{};
  std::string prompt;
  switch (code) {
    case 32: FUNACV(a, dataset, status); break;
    case 67: FUNATN(a, dataset, status); break;
    case 72: FUNAGR(a, dataset, status); break;
    case 74: FUNASK(a, dataset, status); break;
    case 75: FUNAIM(a, dataset, status); break;
    case 33: FUNAIT(a, item, status); break;
    case 58: FUNALB(a, library, status); break;
    case 59: FUNAFL(a, file, status); break;
    case 60: getchoice_prepare(a, count, longest, position, flags, prompt, -1, -1, status); break;
    case 69: FUNAUN(a, unique, status); break;
    case 71: FUNASY(a, symbol, status); break;
    case 84: FUNADB(a, database, status); break;
    case 98: FUNALAYERS(a, layers, status); break;
    case 97:
    case 99: break;
    default: status = zep_not_available(code); return;
  }
  if (status != 0) return;
  int st = 0;
  if (!ZEPOKT(st)) {
    status = 99;
    return;
  }
  {
    PromptVisible visible;
    switch (code) {
      case 32:
      case 67:
      case 72:
      case 74:
      case 75: FUNCOV(dataset, r, status); break;
      case 33: FUNITM(item, r, status); break;
      case 58: FUNLIB(library, r, status); break;
      case 59: FUNFIL(file, r, status); break;
      case 60: FUNCHC(count, longest, position, flags, prompt, r, status); break;
      case 69: FUNUNI(unique, r, status); break;
      case 71: FUNSYM(symbol, r, status); break;
      case 84: FUNDBE(database, r, status); break;
      case 98: FUNLAYERS(layers, r, status); break;
      case 97: FUNDATALAYERS(a[0], r, status); break;
      case 99: FUNLAYERCOLS(a[0], r, status); break;
    }
  }
  if (status != 0) {
    r.clear();
    return;
  }
  if (code == 60 && zep_choicelist_has_entries(-1, -1)) {
    // The value paired with the choice goes into the -VAR variable.
    const std::string var = GETVALVAR(-1, -1).substr(0, 80);
    std::string value = zep_choicelist_current_text(-1, -1);
    if (value.size() > 1024) value.resize(1024);
    if (!var.empty())
      SYMSET(var, value.empty() ? std::string(" ") : value, static_cast<int>(std::max<std::size_t>(value.size(), 1)));
    zep_choicelist_clear(-1, -1);
  }
  status = quote_prompted(r);
}

}  // namespace

void EVLHLP(int code, std::vector<std::string>& a, std::string& r, int& status) {
  const int n = static_cast<int>(a.size());
  auto count = [&](int lo, int hi) {
    if (n < lo || n > hi) status = -2;
    return status == 0;
  };
  status = 0;
  r.clear();
  switch (code) {
    case 11: {  // TRIM
      if (!count(1, 3)) return;
      status = 1;
      const std::string text = FUNUQC(a[0]);
      if (text.empty()) {
        r = "' '";
        status = 0;
        return;
      }
      int side = 1;
      if (n >= 2) {
        if (zep_blank(FUNUQC(a[1]))) {
          side = 2;
        } else {
          side = match_word(a[1], {"-BOTH", "-LEFT", "-RIGHT"}, 6);
          if (side < 1) {
            status = 2;
            return;
          }
        }
      }
      std::string ch = " ";
      if (n == 3) {
        ch = FUNUQC(a[2]);
        if (ch.empty()) ch = " ";
      }
      char out[1025];
      int len = 0;
      FUNTRM(text, side, ch, out, len, status);
      if (status != 0) return;
      r.assign(out, static_cast<std::size_t>(std::clamp(len, 0, 1025)));
      status = quote_prompted(r);
      return;
    }
    case 17:  // DATE
      if (!count(0, 1)) return;
      if (n == 1 && !zep_blank(a[0]) &&
          match_word(a[0], {"-DEFAULT", "-FULL",    "-USA",     "-UFULL",   "-VFULL", "-DAY", "-MONTH",
                            "-YEAR",    "-VIS",     "-TIME",    "-AMPM",    "-DOW",   "-CAL", "-TAG",
                            "-FTAG",    "-VMSDATE", "-VMSTIME", "-VMSFULL", "-MERO",  "-DFMT"},
                     8) < 1) {
        status = 1;
        return;
      }
      {
        const int format =
            n == 1 && !zep_blank(a[0])
                ? match_word(a[0], {"-DEFAULT", "-FULL",    "-USA",     "-UFULL",   "-VFULL", "-DAY", "-MONTH",
                                    "-YEAR",    "-VIS",     "-TIME",    "-AMPM",    "-DOW",   "-CAL", "-TAG",
                                    "-FTAG",    "-VMSDATE", "-VMSTIME", "-VMSFULL", "-MERO",  "-DFMT"},
                             8)
                : 1;
        char out[1025];
        int len = 0;
        FUNDAT(format, out, 1025, len, status);
        if (status == 0) r.assign(out, static_cast<std::size_t>(std::clamp(len, 0, 1025)));
      }
      return;
    case 18: {  // QUERY
      if (!count(1, 2)) return;
      const std::string dflt = n == 2 ? a[1] : std::string(" ");
      char answer[1025];
      int len = 0;
      {
        PromptVisible visible;
        FUNQRY(a[0], dflt, vm::FStr(answer, 1024), len, status);
      }
      if (status != 0) return;
      r.assign(answer, static_cast<std::size_t>(std::clamp(len, 0, 1024)));
      status = quote_prompted(r);
      return;
    }
    case 19:  // RESPONSE
      if (!count(1, 3)) return;
      {
        if (n == 3 && match_word(a[2], {"-NOECHO"}, 7) != 1) {
          status = 3;
          return;
        }
        int echo = 1;
        std::string dflt = " ";
        if (n == 2 && match_word(a[1], {"-NOECHO"}, 7) == 1) echo = 0;
        else if (n >= 2) dflt = a[1];
        if (n == 3) echo = 0;
        char out[1025];
        int len = 0;
        {
          PromptVisible visible;
          FUNRSP(a[0], dflt, echo, out, len, status);
        }
        if (status != 0) return;
        r.assign(out, static_cast<std::size_t>(std::clamp(len, 0, 1025)));
        status = quote_prompted(r);
        return;
      }
    case 23:  // GETCHAR
      if (!count(1, 2)) return;
      if (n == 2) {
        const int t = zep_codeset();
        const bool one = t >= 1 ? zep_mb_length(a[1], t) < 2 : a[1].size() == 1;
        if (!one) {
          status = 2;
          return;
        }
      }
      {
        char out[1025];
        int len = 0;
        {
          PromptVisible visible;
          FUNGCH(a[0], n == 2 ? a[1] : std::string(" "), out, len, status);
        }
        if (status != 0) return;
        r.assign(out, static_cast<std::size_t>(std::clamp(len, 0, 1025)));
        status = quote_prompted(r);
      }
      return;
    case 24:  // OPEN
      if (!count(3, 3)) return;
      if (zep_reserved_form(a[1])) {
        vm::MESCHR(a[1]);
        ZEPMSG(kError, "Invalid variable name:  %1%");
        status = 99;
        return;
      }
      {
        const int mode = match_word(a[2], {"-READ", "-WRITE", "-APPEND"}, 8);
        if (mode < 1) {
          status = 3;
          return;
        }
        char out[1025];
        int len = 0, st = 0;
        ZEPUOP(a[0], mode, out, len, st);
        if (st != 0 && st < 100) {
          status = st;
          return;
        }
        const std::string v = std::to_string(st);
        SYMSET(a[1], v, static_cast<int>(v.size()));
        r.assign(out, static_cast<std::size_t>(std::clamp(len, 0, 1025)));
        return;
      }
    case 34:  // MENU
      if (!count(1, 4)) return;
      menu(a, r, status);
      return;
    case 52: {  // RADANG
      if (!count(1, 3)) return;
      const int unit = n >= 2 ? match_word(a[1], {"-DD", "-DMS", "-GRAD", "-GCC"}, 6) : 1;
      if (unit < 1) {
        status = 2;
        return;
      }
      const int form = n == 3 ? match_word(a[2], {"-BEARING", "-NBEARING", "-AZIMUTH", "-SAZIMUTH"}, 10) : 0;
      if (form < 0 || (n == 3 && form < 1)) {
        status = 3;
        return;
      }
      FUNRAN(a[0], unit, form, r, 1024, status);
      return;
    }
    case 56: {  // DELETE
      if (!count(1, 2)) return;
      const int kind = n == 2 ? match_word(a[1], {"-FILE", "-DIRECTORY", "-WORKSPACE", "-MERO"}, 10) : 1;
      if (kind < 1) {
        status = 2;
        return;
      }
      int st = 0;
      FUNDEL(a[0], kind, st);
      r = st == 0 ? "0" : "100";
      return;
    }
    case 60:  // GETCHOICE
      if (!count(1, INT_MAX)) return;
      chooser(code, a, r, status);
      return;
    case 97:  // GETDATALAYER
    case 99:  // GETLAYERCOLS
      if (!count(1, 1)) return;
      chooser(code, a, r, status);
      return;
    default:  // the other choosers
      chooser(code, a, r, status);
      return;
  }
}

}  // namespace zep
