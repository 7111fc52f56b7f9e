// The selected features of map-library layers drawn and listed tile by tile.
#include "seldraw/layer_drawing.hpp"

#include <algorithm>
#include <cctype>
#include <string>

#include "vplib/anndraw/coverage_annotation.hpp"
#include "vplib/displaylist/capture.hpp"
#include "vplib/featdraw/feature_drawing.hpp"
#include "mapcomp/mapcomp.hpp"
#include "mapcomp/symbol_drawing.hpp"
#include "selsys/accelerator.hpp"
#include "selsys/layer_scans.hpp"
#include "selsys/map_libraries.hpp"
#include "selsys/selected_sets.hpp"
#include "selsys/tile_scans.hpp"
#include "vmbase/cliaids.hpp"
#include "vmbase/interrupt.hpp"
#include "vmbase/msg.hpp"
#include "vmfeat/coverage.hpp"
#include "vplib/featdraw/route_drawing.hpp"
#include "vmbase/text.hpp"

namespace sel {

namespace {

std::string upper(std::string_view s) { return vm::base::upper(s); }

// The dataset of the tile the scan just delivered, as the file system names
// it (the delivered name is in lower case).
std::string tile_dataset(const char* delivered) {
  std::string p = lsl_current_path();
  return p.empty() ? std::string(delivered) : p;
}

void record(const std::string& line) { mc::record_call(line); }

// The canvas loop: DRAW runs once for the current canvas, or once for every
// linked canvas of class 1.
template <class Draw>
void canvas_loop(Draw draw) {
  for (;;) {
    int more = 0;
    mc::CANLOP(1, more);
    if (more == 0) draw();
    mc::CANLOP(2, more);
    if (more != 1) break;
  }
}

// One scan of COVER's class CLS (and SUBCLASS), its tiles limited to the map
// extent when LIMIT is set; DRAW gets each tile's dataset and gives a
// status. The scan goes on while KEEP_GOING accepts the status. Returns the
// last status (0 when the scan did not start or had no tile).
template <class Draw, class Keep>
int scan_tiles(vm::CFStr cover, int cls, std::string_view subclass, bool limit, Draw draw, Keep keep_going) {
  lsllockreqC();
  const std::string ref(cover.trimmed());
  const std::string sub(subclass);
  if (lslsta1C(ref.c_str(), cls, sub.c_str()) != 0) return 0;
  if (limit) LIBMAPE();
  int status = 0;
  char name[256];
  while (lslnxtC(name) == 0) {
    status = draw(tile_dataset(name));
    if (!keep_going(status)) break;
  }
  lslendC();
  return status;
}

template <class Draw>
void draw_pattern(vm::CFStr cover, int cls, std::string_view subclass, Draw draw, int& status) {
  status = 0;
  vm::BRKSET();
  mc::BATDRW(1);
  canvas_loop([&] { status = scan_tiles(cover, cls, subclass, true, draw, [](int st) { return st == 0; }); });
  mc::BATDRW(0);
  vm::BRKCLR();
}

using RouteDrawer = void (*)(vm::CFStr, vm::CFStr, vm::CFStr, vm::CFStr, vm::CFStr, vm::CFStr, int,
                             const std::array<std::int32_t, 3>&, int&);

void route_lines(int cls, const char* drawer_name, RouteDrawer drawer, vm::CFStr cover, vm::CFStr route_system,
                 vm::CFStr symbol_item, vm::CFStr symbol_table, vm::CFStr offset_item, vm::CFStr offset_table,
                 int colour_flag, const std::array<std::int32_t, 3>& colour, int& status) {
  const std::string rs(route_system.trimmed());
  status = 0;
  vm::BRKSET();
  mc::BATDRW(1);
  bool failed = false;
  int st = 0;
  vp::SWOPEN(st);
  if (st != 0) {
    vm::NONFTL("Error initializing drawing system");
    failed = true;
  }
  if (!failed) {
    const int init = scan_tiles(
        cover, cls, rs, true,
        [&](const std::string& tile) {
          int s = 0;
          vp::SWINIT(vm::CFStr(tile), vm::CFStr(rs), s);
          return s;
        },
        [](int s) { return s == 0; });
    if (init != 0) failed = true;
  }
  if (!failed) {
    vp::SWSYMB(st);
    if (st != 0) {
      vm::NONFTL("Error initializing drawing system");
      failed = true;
    }
  }
  if (!failed) {
    const std::string items = std::string(symbol_item.trimmed()) + " " + std::string(symbol_table.trimmed()) + " " +
                              std::string(offset_item.trimmed()) + " " + std::string(offset_table.trimmed());
    canvas_loop([&] {
      lsllockreqC();
      const std::string ref(cover.trimmed());
      int s = 0;
      if (lslsta1C(ref.c_str(), cls, rs.c_str()) == 0) {
        char name[256];
        while (lslnxtC(name) == 0) {
          const std::string tile = tile_dataset(name);
          record(std::string(drawer_name) + " " + tile + " " + rs + " " + items);
          drawer(vm::CFStr(tile), vm::CFStr(rs), symbol_item, symbol_table, offset_item, offset_table, colour_flag,
                 colour, s);
          if (s != 0) break;
        }
        lslendC();
      }
      vp::ERRMSG(s);
      status = s;
    });
  }
  vp::SWEND();
  if (failed) {
    int more = 0;
    mc::CANLOP(0, more);
  }
  mc::BATDRW(0);
  vm::BRKCLR();
}

}  // namespace

void LDWPNT(vm::CFStr cover, const int& option, int& status) {
  draw_pattern(
      cover, 1, "",
      [&](const std::string& tile) {
        record("FDWPNT " + tile + " " + std::to_string(option));
        int st = 0;
        vp::FDWPNT(vm::CFStr(tile), option, st);
        return st;
      },
      status);
}

void LDWARC(vm::CFStr cover, const int& option, int& status) {
  draw_pattern(
      cover, 2, "",
      [&](const std::string& tile) {
        record("FDWARC " + tile + " " + std::to_string(option));
        int st = 0;
        vp::FDWARC(vm::CFStr(tile), option, st);
        return st;
      },
      status);
}

void LDWPOL(vm::CFStr cover, int& status) {
  draw_pattern(
      cover, 3, "",
      [&](const std::string& tile) {
        record("FDWPOL " + tile);
        int st = 0;
        vp::FDWPOL(vm::CFStr(tile), st);
        return st;
      },
      status);
}

void LDWNOD(vm::CFStr cover, const int& option, vm::CFStr item, int& status) {
  draw_pattern(
      cover, 4, "",
      [&](const std::string& tile) {
        record("FDWNOD " + tile + " " + std::to_string(option) + " " + std::string(item.trimmed()));
        int st = 0;
        vp::FDWNOD(vm::CFStr(tile), option, item, st);
        return st;
      },
      status);
}

void LDWREG(vm::CFStr cover, vm::CFStr subclass, int& status) {
  const std::string sub(subclass.trimmed());
  status = 0;
  vm::BRKSET();
  mc::BATDRW(1);
  canvas_loop([&] {
    int kind = 0;
    LIBKIND(cover, kind);
    if (kind < 0) return;
    status = scan_tiles(
        cover, 11, sub, true,
        [&](const std::string& tile) {
          record("FDWREG " + tile + " " + sub);
          int st = 0;
          vp::FDWREG(vm::CFStr(tile), vm::CFStr(sub), st);
          return st;
        },
        [](int st) { return st == 0 || st == -6; });
    if (status == -6 && kind == 0) {
      vm::MESCHR(vm::CFStr(sub));
      vm::INFORM("Region subclass %1% does not exist");
      vm::INFORM("within the specified cover");
      vm::NONFTL("or has incomplete topology.");
    }
  });
  mc::BATDRW(0);
  vm::BRKCLR();
}

void LDWSLN2(vm::CFStr cover, vm::CFStr route_system, vm::CFStr symbol_item, vm::CFStr symbol_table,
             vm::CFStr offset_item, vm::CFStr offset_table, int& colour_flag, std::array<std::int32_t, 3>& colour,
             int& status) {
  route_lines(7, "CDWSLN", &vp::CDWSLN, cover, route_system, symbol_item, symbol_table, offset_item, offset_table,
              colour_flag, colour, status);
}

void LDWRLN2(vm::CFStr cover, vm::CFStr route_system, vm::CFStr symbol_item, vm::CFStr symbol_table,
             vm::CFStr offset_item, vm::CFStr offset_table, int& colour_flag, std::array<std::int32_t, 3>& colour,
             int& status) {
  route_lines(8, "CDWRLN", &vp::CDWRLN, cover, route_system, symbol_item, symbol_table, offset_item, offset_table,
              colour_flag, colour, status);
}

void LDWSLN(vm::CFStr cover, vm::CFStr route_system, vm::CFStr symbol_item, vm::CFStr symbol_table,
            vm::CFStr offset_item, vm::CFStr offset_table, int& status) {
  int flag = 0;
  std::array<std::int32_t, 3> colour{};
  LDWSLN2(cover, route_system, symbol_item, symbol_table, offset_item, offset_table, flag, colour, status);
}

void LDWRLN(vm::CFStr cover, vm::CFStr route_system, vm::CFStr symbol_item, vm::CFStr symbol_table,
            vm::CFStr offset_item, vm::CFStr offset_table, int& status) {
  int flag = 0;
  std::array<std::int32_t, 3> colour{};
  LDWRLN2(cover, route_system, symbol_item, symbol_table, offset_item, offset_table, flag, colour, status);
}

void LANTXT(vm::CFStr cover, vm::CFStr subclass, const TextValues& values, int& status) {
  int out1 = 0, out2 = 0;
  LANTXT2(cover, subclass, values, out1, out2, status);
}

void LANTXT2(vm::CFStr cover, vm::CFStr subclass, const TextValues& values, int& out1, int& out2, int& status) {
  status = 0;
  const std::string sub(subclass.trimmed());
  const bool all = sub == "*";
  const std::string class_name = all ? std::string("ALL") : upper(sub);
  const bool armed = VXQCAP() == 0;
  if (armed) vm::BRKSET();
  bool done = false;
  int element = 0;
  auto open_capture = [&]() {
    int st = 0;
    vp::cap_clist_init(cover.trimmed(), 6, 6, class_name, element, st);
    if (st != 0) {
      vm::NONFTL("Error in cap_clist_init");
      VXSCAP(0);
      return false;
    }
    return true;
  };
  canvas_loop([&] {
    if (done) return;
    char path_buf[256];
    int lnm = 0;
    LIBLNM(cover, vm::FStr(path_buf), lnm);
    const std::string path(vm::CFStr(path_buf).trimmed());
    const std::string ref(cover.trimmed());
    // Start the scan on the subclass, or on every annotation subclass.
    lsllockreqC();
    int started = -1;
    if (all) {
      int ch = 0, st = 0;
      vm::COPEN(vm::CFStr(lnm == 0 ? path : ref), 6, ch, st);
      if (st != 0) {
        vm::MESCHR(vm::CFStr(lnm == 0 ? path : ref));
        vm::NONFTL("Cannot open %1% for scanning");
        done = true;
        return;
      }
      for (bool first = true;;) {
        int cls = 0, attr = 0;
        char name[13];
        vm::CENTRY(ch, cls, vm::FStr(name), attr);
        if (cls == 0) break;
        const std::string s(vm::CFStr(name).trimmed());
        if (first) started = lslsta1C(ref.c_str(), 6, s.c_str());
        else if (started == 0) lslsta_addC(ref.c_str(), 6, s.c_str());
        first = false;
      }
      vm::CCLOSE(ch);
    } else {
      started = lslsta1C(ref.c_str(), 6, sub.c_str());
    }
    const bool capture = VXQCAP() != 0;
    if (lnm == 0) {
      LIBMAPE();
      if (capture && !open_capture()) {
        lslendC();
        done = true;
        return;
      }
      char name[256];
      while (started == 0 && lslnxtC(name) == 0) {
        const std::string tile = tile_dataset(name);
        if (!all && vm::ANNEXI(vm::CFStr(tile), vm::CFStr(sub)) == 0) continue;
        int st = 0;
        ANNTXT(vm::CFStr(tile), subclass, values, out1, out2, st);
        status = st;
        if (st != 0) {
          if (capture) {
            vp::cap_clist_drop();
            lslendC();
            done = true;
            return;
          }
          break;
        }
      }
      lslendC();
    } else {
      if (started == 0) lslendC();
      if (capture && !open_capture()) {
        done = true;
        return;
      }
      int st = 0;
      ANNTXT(cover, subclass, values, out1, out2, st);
      status = st;
      if (st != 0 && capture) {
        vp::cap_clist_drop();
        done = true;
        return;
      }
    }
    if (capture) {
      vm::MESINT(element);
      vm::INFORM("Element %1%");
      done = true;
    }
  });
  if (armed) vm::BRKCLR();
}

void LLISTI(vm::CFStr cover, const int& cls, vm::CFStr subclass, vm::CFStr items, const int& count, const int& choice,
            int& listed, int& wrote, int& status) {
  vm::BRKSET();
  listed = 0;
  wrote = 0;
  ILISTI(cover, cls, subclass, items, count, choice, listed, wrote, status);
  if (wrote != 0) vm::P23END();
  vm::BRKCLR();
}

void ANNTXT(vm::CFStr coverage, vm::CFStr subclass, const TextValues& values, int& out1, int& out2, int& status) {
  record("ANNTXT " + std::string(coverage.trimmed()) + " " + std::string(subclass.trimmed()) + " " +
         std::string(vm::CFStr(values.item.data(), static_cast<int>(values.item.size())).trimmed()) + " " +
         std::to_string(values.levels) + " " + std::to_string(values.choice) + " " + std::to_string(values.symbol) +
         " " + std::to_string(values.colour_flag));
  out1 = 0;
  out2 = 0;
  std::vector<int> levels = values.level_list;
  levels.resize(static_cast<std::size_t>(std::max(values.levels, 0)), 0);
  const std::string item(vm::CFStr(values.item.data(), static_cast<int>(values.item.size())).trimmed());
  vp::ANNTXT(coverage, subclass, vm::CFStr(item), levels, values.choice, values.angle, values.symbol,
             values.colour_flag, values.colour, status);
}

void ILISTI(vm::CFStr cover, const int& cls, vm::CFStr subclass, vm::CFStr items, const int& count, const int& choice,
            int& listed, int& wrote, int& status) {
  // One line for each dataset: the coverage, or each tile of a layer.
  auto list = [&](const std::string& dataset) {
    int nsel = 0, ntot = 0;
    SELMEM(vm::CFStr(dataset), cls, subclass, nsel, ntot);
    std::string line = "ILISTI " + dataset + " " + std::to_string(cls) + " " + std::string(subclass.trimmed()) + " " +
                       std::string(items.trimmed()) + " " + std::to_string(count) + " " + std::to_string(choice) + " :";
    if (ntot > 0) {
      for (int f = 0;;) {
        SELNXT(f);
        if (f <= 0) break;
        line += " " + std::to_string(f);
        ++listed;
      }
    }
    record(line);
  };
  listed = 0;
  int kind = 0;
  LIBKIND(cover, kind);
  if (kind > 0) {
    const std::string ref(cover.trimmed()), sub(subclass.trimmed());
    if (lslsta1C(ref.c_str(), cls, sub.c_str()) == 0) {
      char name[256];
      while (lslnxtC(name) == 0) list(tile_dataset(name));
      lslendC();
    }
  } else {
    list(std::string(cover.trimmed()));
  }
  int started = 0;
  vp::ILISTI(cover, cls, subclass, items, count, choice, 0, 0, started, status);
  wrote = started;
}

}  // namespace sel
