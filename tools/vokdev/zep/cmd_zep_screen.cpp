// The screen-menu actions of vokdev zep (the window system's input is
// scripted through VMW32_INPUT):
//
//   device NAME              set the terminal device (9999: the screen)
//   graphics MODEL           open the graphics kernel's device MODEL (9999: the
//                            window display) on map composition's page
//   symbol KIND N FIELDS     define symbol N of KIND (LINE, MARKER, SHADE, TEXT)
//                            with the symbol fields, for the forms' symbol lists
//   menu FILE KIND [COUNT]   make the menu file the input source as &MENU does
//                            (KIND 1 pulldown .. 9), then print COUNT (default 1)
//                            command lines of the line reader, each "command: LINE"
//   popup OPTIONS TITLE ENTRY...   the pop-up list; prints "pick N"
//   response PROMPT DEFAULT  the reply form; prints "reply: TEXT"
//   query QUESTION DEFAULT   the query form; prints "answer: TEXT"
//   timed TEXT SECONDS MODE  a timed message
//   message FILE             the file in the message window
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "mapcomp/current_symbols.hpp"
#include "mapcomp/mapcomp.hpp"
#include "vmbase/cmdusage.hpp"
#include "vplib/kernel.hpp"
#include "vplib/workstations.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/text.hpp"
#include "zep/menus.hpp"
#include "zep/menusy.hpp"
#include "zep/reader.hpp"
#include "zep/records.hpp"
#include "zep/registration.hpp"
#include "zep/screenforms.hpp"
#include "zep/smgsys.hpp"
#include "zep/sources.hpp"
#include "zep_screen.hpp"

namespace {

bool integer(const std::string& s, int& v) {
  int st = 0;
  vm::DECINT(s, v, st);
  return st == 0 && !s.empty();
}

const char* default_stripe(int kind) {
  switch (kind) {
    case 1:
    case 8: return "Pulldown";
    case 2:
    case 9: return "Sidebar";
    case 3: return "Matrix";
    case 7: return "Form";
    default: return "";
  }
}

// &MENU FILE KIND as the directive makes it the input source: found along
// the menu path, checked against its kind, placed staggered (a matrix by
// its own default), sized to fit.
int menu_source(const std::string& file, int kind, int count) {
  int st = 0;
  zep::ZEPREG(st);
  char found[128];
  zep::SRCFND(found, file, 2);
  const std::string path(vm::CFStr(found).trimmed());
  if (path.empty()) {
    std::printf("Menu file %s does not exist\n", file.c_str());
    return 1;
  }
  int type = kind == 5 ? 12 : kind == 6 ? 11 : kind + 20;
  int place[7] = {kind == 3 ? -99999 : -1, 0, 0, 0, 0, 0, 0};
  const int size[3] = {1, 0, 0};
  zep::MenuSourceRequest r;
  r.file = path;
  r.size = size;
  r.placement = place;
  r.name = "";
  r.stripe = std::string_view(default_stripe(kind));
  r.pin = "";
  zep::SRCMEN(r, type, st);
  if (st != 0) {
    std::printf("status %d\n", st);
    return 1;
  }
  for (int k = 0; k < count; ++k) {
    char line[1024];
    zep::RDLINE(line, st);
    std::printf("command: %s\n", std::string(vm::CFStr(line).trimmed()).c_str());
    std::fflush(stdout);
  }
  return 0;
}

}  // namespace

bool zep_screen_action(const std::vector<std::string>& args, std::size_t& i, int& rc) {
  const std::string& a = args[i];
  auto need = [&](std::size_t n) { return i + n < args.size(); };
  int n = 0;
  if (a == "graphics" && need(1) && integer(args[i + 1], n)) {
    mc::PGEINI();
    vp::UIOINI();
    int model = n;
    vp::NEWDEV(model, 1);
    const int st = vp::IERRNM(1);
    std::printf("graphics %d status %d\n", n, st);
    if (st != 0) rc = 1;
    i += 2;
  } else if (a == "symbol" && need(3) && integer(args[i + 2], n)) {
    const std::string error = mc::symbol_define(args[i + 1], n, args[i + 3]);
    if (!error.empty()) {
      std::printf("symbol %s %d: %s\n", args[i + 1].c_str(), n, error.c_str());
      rc = 1;
    }
    i += 4;
  } else if (a == "device" && need(1)) {
    int st = 0;
    zep::SMGDEV(args[i + 1], st);
    std::printf("device %s status %d\n", args[i + 1].c_str(), st);
    if (st != 0) rc = 1;
    i += 2;
  } else if (a == "menu" && need(2) && integer(args[i + 2], n) && n >= 1 && n <= 9) {
    int count = 1;
    std::size_t used = 3;
    if (need(3) && integer(args[i + 3], count) && count >= 0) used = 4;
    else count = 1;
    rc = menu_source(args[i + 1], n, count);
    i += used;
  } else if (a == "popup" && need(2) && integer(args[i + 1], n)) {
    std::vector<std::string> entries(args.begin() + static_cast<long>(i) + 3, args.end());
    std::vector<const char*> texts{nullptr};
    for (const std::string& e : entries) texts.push_back(e.c_str());
    int pick = 0;
    zep::SMGPOA(texts.data(), static_cast<int>(entries.size()), n, zep::PopupPosition{}, args[i + 2], pick);
    std::printf("pick %d\n", pick);
    i = args.size();
  } else if (a == "response" && need(2)) {
    char reply[1024];
    int length = 0;
    const std::string& p = args[i + 1];
    const std::string& d = args[i + 2];
    zep::SMGRSP(p, static_cast<int>(p.size()), d, static_cast<int>(d.size()), 1, vm::FStr(reply), length);
    std::printf("reply: %.*s\n", std::max(length, 0), reply);
    i += 3;
  } else if (a == "query" && need(2)) {
    char answer[1024];
    int length = 0, st = 0;
    zep::QRYFRM(args[i + 1], args[i + 2], vm::FStr(answer), length, st);
    std::printf("answer: %s\n", std::string(vm::CFStr(answer, std::clamp(length, 0, 1024)).trimmed()).c_str());
    i += 3;
  } else if (a == "timed" && need(3) && integer(args[i + 2], n)) {
    int mode = 0;
    if (!integer(args[i + 3], mode)) return false;
    zep::SMGTIM(args[i + 1], n, mode);
    i += 4;
  } else if (a == "message" && need(1)) {
    int st = 0;
    zep::SMGFIL(args[i + 1], 0, 0, st);
    if (st != 0) {
      std::printf("status %d\n", st);
      rc = 1;
    }
    i += 2;
  } else {
    return false;
  }
  return true;
}
