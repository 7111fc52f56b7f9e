#include <string>

#include "selsys/layer_entries.hpp"
#include "vmbase/cliaids.hpp"
#include "vmbase/interrupt.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/path.hpp"
#include "vmfeat/coverage.hpp"
#include "vmfeat/item_listing.hpp"
#include "vmfeat/mero.hpp"
#include "vplib/featdraw/feature_drawing.hpp"

namespace vp {

namespace {

// The scan mode that gives the features tile by tile.
constexpr int kTileByTile = 3;
constexpr int kScanEnd = 100;

}  // namespace

void ILISTI(vm::CFStr layer, const int& cls, vm::CFStr subclass, vm::CFStr items, const int& count, const int& choice,
            const int& first, const int& last, int& started, int& status) {
  started = 0;
  status = 0;
  int channel = 0, st = 0;
  sel::LSLFIDSTA(layer, cls, subclass, 0, kTileByTile, channel, st);
  if (st != 0 || channel <= 0) {
    status = -2;
    return;
  }
  int table = 0, counted = 0;
  auto close_table = [&] {
    if (table > 0) vm::MERCLS(table);
    table = 0;
  };
  for (;;) {
    int feature = 0, key = 0, fresh = 0;
    std::string name(256, ' ');
    sel::LSLFIDNXT(channel, feature, key, fresh, vm::FStr(name, 256), st);
    if (st == kScanEnd) break;
    if (st != 0) {
      status = -4;
      break;
    }
    if (vm::QBREAK()) {
      status = -3;
      break;
    }
    // Past the last record nothing more is printed, not the next header.
    ++counted;
    if (last != 0 && counted > last) break;
    if (fresh != 0 || table <= 0) {
      close_table();
      // The tile as the file system names it (the scan delivers it cased).
      const std::string tile_name = vm::base::resolve(vm::CFStr(name).trimmed());
      const vm::CFStr tile(tile_name);
      int nrec = 0, reclen = 0;
      if (cls != 0) {
        vm::MEROAT(tile, cls, subclass, 1, table, nrec, reclen);
      } else {
        std::string dir(128, ' '), user(8, ' '), tab(32, ' ');
        vm::MERPTH(tile, vm::FStr(dir, 128), vm::FStr(user, 8), vm::FStr(tab, 32), st);
        if (st == 0) vm::MEROPN(vm::CFStr(tab), vm::CFStr(dir), vm::CFStr(user), 1, table, nrec, reclen);
      }
      if (table <= 0) {
        table = 0;
        vm::MESCHR(tile);
        vm::NONFTL("Unable to open %1%");
        status = -2;
        break;
      }
      vm::MERHDR(table, items, count, choice, st);
      if (st != 0) {
        status = -2;
        break;
      }
    }
    if (first != 0 && counted < first) continue;
    if (started == 0) {
      vm::P23INI();
      started = 1;
    }
    int stop = 0;
    vm::MERDSP(table, feature, items, count, choice, stop, st);
    if (stop != 0) {
      status = -3;
      break;
    }
  }
  sel::LSLFIDEND(channel);
  close_table();
}

}  // namespace vp
