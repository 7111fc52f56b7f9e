// &MENU file [kind] [options]: makes a menu file the input source of the
// current thread.
#include <algorithm>
#include <string>
#include <vector>

#include "handler_words.hpp"
#include "threads.hpp"
#include "vmbase/cliaids.hpp"
#include "vmbase/cmdusage.hpp"
#include "zep/encoded.hpp"
#include "zep/host_graphics.hpp"
#include "zep/menus.hpp"
#include "zep/menusy.hpp"
#include "zep/sources.hpp"
#include "zep/winbridge.hpp"

namespace zep {
namespace {

constexpr int kUsage = 38;

void default_placement(int kind, int (&w)[7]) {
  w[3] = -2;
  if (graphics_device() != 9999) {
    w[0] = -1;
    w[3] = 0;
    return;
  }
  if (kind == 1 || kind == 8) w[0] = 17, w[4] = 11;
  else if (kind == 2 || kind == 9) w[0] = 13, w[4] = 11;
  else if (kind == 3 || kind == 7) w[0] = 18, w[4] = 12;
}

// WORD (its quoted strings already put back) without its quotes.
std::string unquoted(const std::string& word, int width) {
  std::string out(static_cast<std::size_t>(width), ' ');
  int n = 0;
  vm::CHRUNQ(word, vm::FStr(out.data(), width), n);
  return out.substr(0, static_cast<std::size_t>(std::clamp(n, 0, width)));
}

bool real(const std::string& word, float& value) {
  double d = 0;
  int st = 0;
  vm::DECSTR(word, d, st);
  value = static_cast<float>(d);
  return st == 0 && !word.empty();
}

bool integer(const std::string& word, int& value) {
  int st = 0;
  vm::DECINT(word, value, st);
  return st == 0 && !word.empty();
}

// The options of the screen kinds from WORDS[I] on. False for a usage.
struct Options {
  int (&place)[7];
  int (&size)[3];
  std::string stripe, pin, reference;
  bool stripe_given = false;
  int kind = 0;
};

bool anchor(const std::string& word, int& number, bool& ambiguous) {
  number = words::keyword(word, {"&UL", "&UC", "&UR", "&CL", "&CC", "&CR", "&LL", "&LC", "&LR"}, 4);
  ambiguous = number < 0;
  return number > 0;
}

// A reference after a relative or absolute position: false when WORDS[I] is
// none (it is then the next option).
bool reference(const std::vector<std::string>& w, std::size_t& i, Options& o, bool& usage) {
  if (i >= w.size()) return false;
  const int r = words::keyword(w[i], {"&SCREEN", "&DISPLAY", "&THREAD", "&WINDOW"}, 10);
  if (r <= 0) return false;
  ++i;
  if (r == 1) {
    o.place[3] = 0;
  } else if (r == 2) {
    o.place[3] = -2;
    o.place[4] = 0;
  } else {
    if (i >= w.size()) {
      usage = true;
      return true;
    }
    o.reference = unquoted(w[i++], 128);
    if (r == 3) {
      int slot = 0;
      THRLOK(o.reference, slot);
      o.place[3] = slot > 0 ? thread.uid[slot - 1] : 0;
    } else {
      // The canvas window of that title: -(its id) - 10.
      const int id = find_canvas(o.reference);
      o.place[3] = id > 0 ? -id - 10 : 0;
    }
    if (o.place[3] == 0) {
      vm::MESCHR(r == 3 ? "Thread" : "Window");
      vm::MESCHR(o.reference);
      ZEPMSG(kWarning, "%1% %2% does not exist, using &SCREEN");
    }
  }
  return true;
}

bool position(const std::vector<std::string>& w, std::size_t& i, Options& o) {
  if (i >= w.size()) return false;
  const std::string& first = w[i];
  if (const int k = words::keyword(first, {"&STAGGERED", "&MENUTYPE"}, 10); k > 0) {
    ++i;
    if (k == 1) o.place[0] = -1;
    else default_placement(o.kind, o.place);
    return true;
  }
  bool usage = false;
  if (const int rel = words::keyword(first, {"&ABOVE", "&BELOW", "&LEFT", "&RIGHT", "&CENTER"}, 8); rel > 0) {
    ++i;
    o.place[0] = rel;
    reference(w, i, o, usage);
    return !usage;
  }
  int number = 0;
  bool ambiguous = false;
  if (anchor(first, number, ambiguous)) {
    ++i;
    o.place[0] = o.place[4] = 10 + number;
  } else if (ambiguous) {
    ZEPMSG(kError, "Invalid absolute position");
    return false;
  } else {
    int x = 0, y = 0;
    if (!integer(first, x)) {
      ZEPMSG(kError, "Invalid X coordinate");
      return false;
    }
    if (i + 1 >= w.size()) return false;
    if (!integer(w[i + 1], y)) {
      ZEPMSG(kError, "Invalid Y coordinate");
      return false;
    }
    i += 2;
    o.place[0] = 0;
    o.place[1] = x;
    o.place[2] = y;
  }
  if (reference(w, i, o, usage)) {
    if (usage) return false;
    if (i < w.size()) {
      int second = 0, x2 = 0, y2 = 0;
      if (anchor(w[i], second, ambiguous)) {
        ++i;
        o.place[4] = 10 + second;
        if (o.place[0] == 0) o.place[0] = 6;
      } else if (integer(w[i], x2)) {
        if (i + 1 >= w.size() || !integer(w[i + 1], y2)) {
          ZEPMSG(kError, "Invalid Y coordinate");
          return false;
        }
        i += 2;
        o.place[4] = 0;
        o.place[5] = x2;
        o.place[6] = y2;
        if (o.place[0] == 0) o.place[0] = 6;
      }
    }
  }
  return true;
}

bool options(const std::vector<std::string>& w, std::size_t i, Options& o) {
  bool seen[6] = {};
  while (i < w.size()) {
    const int k = words::keyword(w[i], {"&FORCE", "&PINACTION", "&SIZE", "&STRIPE", "&POSITION", "&TOP"}, 10);
    if (k <= 0 || seen[k - 1]) return false;
    seen[k - 1] = true;
    ++i;
    switch (k) {
      case 1: break;
      case 2:
        if (i >= w.size()) return false;
        o.pin = unquoted(w[i++], 1024);
        break;
      case 3: {
        int kind = 1;
        if (i < w.size()) {
          const int f = words::keyword(w[i], {"&FRAME", "&CANVAS"}, 10);
          if (f > 0) kind = f, ++i;
        }
        int width = 0, height = 0;
        if (i >= w.size() || !integer(w[i], width) || width <= 0) {
          ZEPMSG(kError, "Invalid width");
          return false;
        }
        if (i + 1 >= w.size() || !integer(w[i + 1], height) || height <= 0) {
          ZEPMSG(kError, "Invalid height");
          return false;
        }
        i += 2;
        o.size[0] = kind;
        o.size[1] = width;
        o.size[2] = height;
        break;
      }
      case 4:
        if (i >= w.size()) return false;
        o.stripe = unquoted(w[i++], 128);
        o.stripe_given = true;
        break;
      case 5:
        if (!position(w, i, o)) return false;
        break;
      default: ZWPLACE(1); break;
    }
  }
  return true;
}

}  // namespace

void ADMENU(int& status) {
  status = 0;
  int unit = 0;
  auto finish = [&](int st) {
    if (unit != 0) MNCLOS(unit);
    if (source.depth < 1) THRABO();
    status = st;
  };
  int place[7] = {0, 0, 0, 0, 0, 0, 0}, size[3] = {1, 0, 0};
  ZWPLACE(0);
  const words::Word file = words::next(128);
  std::vector<std::string> w;
  for (words::Word x = words::next(); !x.none(); x = words::next()) w.push_back(words::shown(x.text));
  if (file.none()) {
    words::release_line();
    return finish(words::usage(kUsage));
  }
  static const int kKinds[] = {1, 2, 3, 4, 5, 6, 7};
  static const char* const kKindWords[] = {"&PULLDOWN", "&SIDEBAR",   "&MATRIX", "&KEY",
                                           "&TABLET",   "&DIGITIZER", "&FORM"};
  int kind = 0;
  bool force = false, have_first = false;
  float coords[4] = {};
  std::size_t i = 0;
  std::string kind_word;
  if (!w.empty()) {
    const int k =
        words::keyword(w[0], {"&PULLDOWN", "&SIDEBAR", "&MATRIX", "&KEY", "&TABLET", "&DIGITIZER", "&FORM"}, 10);
    if (k > 0) {
      kind = kKinds[k - 1];
      kind_word = kKindWords[k - 1];
      i = 1;
    } else if (words::keyword(w[0], {"&FORCE"}, 10) == 1) {
      force = true;
      i = 1;
    } else if (w[0][0] != '&') {
      if (!real(w[0], coords[0])) {
        words::release_line();
        return finish(words::usage(kUsage));
      }
      have_first = true;
      i = 1;
    }
  }
  const std::string given = words::shown(file.text);
  words::release_line();
  char found[128];
  SRCFND(found, given, 2);
  const std::string path(vm::CFStr(found).trimmed());
  if (path.empty()) return finish(words::fail("Menu file %1% does not exist", given));
  int st = 0;
  MNOPEN(path, unit, st);
  if (st != 0) {
    unit = 0;
    return finish(words::fail("Cannot open menu file %1%", path));
  }
  MNVLID(unit, path, kind, st);
  if (st == -3 || st == -10) {
    unit = 0;  // the check closed it
    if (st == -3) return finish(words::fail("Internal menu type is inconsistent with %1% keyword", kind_word));
    return finish(words::fail("File %1% does not contain a valid menu", path));
  }
  if (kind == 0) kind = st;
  if (kind != 4 && kind != 6) {
    int tst = 0;
    if (!ZEPOKT(tst)) return finish(-1);
  }
  const bool tablet = kind == 5 || kind == 6;
  if (have_first && !tablet) return finish(words::usage(kUsage));
  const int current = THRCUR();
  const int type_now = current >= 1 ? thread.type[current - 1] : 0;
  const bool menu_thread = (type_now >= 21 && type_now <= 24) || (type_now >= 27 && type_now <= 29);
  if (thread.next_id == 2) default_placement(kind, place);
  else if (source.depth > 0 && menu_thread) std::copy(source.posary, source.posary + 7, place);
  else place[0] = -1;
  if (kind == 3) place[0] = -99999;
  Options o{place, size, {}, {}, {}};
  o.kind = kind;
  int extent_given = 0;
  if (kind == 4) {
    if (i < w.size() && words::keyword(w[i], {"&FORCE"}, 10) == 1) force = true, ++i;
    if (i != w.size()) return finish(words::usage(kUsage));
  } else if (tablet) {
    if (!have_first && i < w.size() && words::keyword(w[i], {"&FORCE"}, 10) == 1 && i + 1 == w.size()) {
      force = true;
    } else if (i < w.size() || have_first) {
      int n = have_first ? 1 : 0;
      while (n < 4 && i < w.size() && real(w[i], coords[n])) ++n, ++i;
      if (n != 4) return finish(words::usage(kUsage));
      if (i < w.size() && words::keyword(w[i], {"&FORCE"}, 10) == 1) force = true, ++i;
      if (i != w.size()) return finish(words::usage(kUsage));
      extent_given = 1;
    }
  } else {
    if (!options(w, i, o)) return finish(words::usage(kUsage));
  }
  if (!o.stripe_given) {
    const bool unnamed = current >= 1 && thread.generated[current - 1] != 0;
    const char* by_kind = kind == 1 || kind == 8   ? "Pulldown"
                          : kind == 2 || kind == 9 ? "Sidebar"
                          : kind == 3              ? "Matrix"
                          : kind == 7              ? "Form"
                                                   : nullptr;
    if (unnamed && by_kind) o.stripe = by_kind;
    else if (current >= 1) o.stripe = std::string(vm::CFStr(thread.name[current - 1], 32).trimmed());
  }
  if (debug.gen) {
    vm::MESCHR("FILNEW"), vm::MESCHR(path), ZEPMSG(kTrace, "%1,6% %2%");
    vm::MESCHR("STPNEW"), vm::MESCHR(o.stripe), ZEPMSG(kTrace, "%1,6% %2%");
    vm::MESCHR("PINNEW"), vm::MESCHR(o.pin), ZEPMSG(kTrace, "%1,6% %2%");
    vm::MESCHR("MNONEW"), vm::MESCHR(o.reference), ZEPMSG(kTrace, "%1,6% %2%");
    for (const int v : place) vm::MESINT(v);
    ZEPMSG(kTrace, "POSNEW %1% %2% %3% %4% %5% %6% %7%");
    for (const int v : size) vm::MESINT(v);
    ZEPMSG(kTrace, "SIZNEW %1% %2% %3%");
  }
  MenuSourceRequest r;
  r.file = path;
  r.unit = unit;
  r.reread = force ? 1 : 0;
  r.size = size;
  r.placement = place;
  r.name = o.reference;
  r.stripe = o.stripe;
  r.pin = o.pin;
  r.extent_given = extent_given;
  std::copy(coords, coords + 4, r.extent);
  int type = kind == 5 ? 12 : kind == 6 ? 11 : kind + 20;
  unit = 0;  // the menu source takes the unit
  SRCMEN(r, type, st);
  finish(st == 0 ? 0 : -1);
}

}  // namespace zep
