#include "selsys/bins.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "vmbase/bitmap.hpp"
#include "vmbase/byteorder.hpp"
#include "vmbase/components.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/vfile.hpp"
#include "vmfeat/geometry.hpp"
#include "driver/driver.hpp"

namespace sel {

BinCommon bincmn;

namespace {

constexpr int kMaxNodes = 131072;
constexpr int kPairsPerRecord = 100;
constexpr int kMaxFeature = 1 << 28;

void install_bins(const std::string& cover, const std::string& cls, const int& kind, const std::array<double, 4>& box,
                  int& bitmap, int& selected, int& features) {
  const double b[4] = {box[0], box[1], box[2], box[3]};
  BINSL22(vm::CFStr(cover), vm::CFStr(cls), kind, b, bitmap, selected, features);
}

BinBitSet g_bit_set = nullptr;
BinBitNot g_bit_not = nullptr;

void set_bit(int map, int bit) {
  if (g_bit_set) g_bit_set(map, bit, 1);
  else vm::BITSET(bit, 1, map);
}
void invert(int map) {
  if (g_bit_not) g_bit_not(map);
  else vm::BITNOT(map);
}

}  // namespace

void set_bin_bit_routines(BinBitSet set, BinBitNot not_routine) {
  g_bit_set = set;
  g_bit_not = not_routine;
}

void install_bin_search() { prj::set_binsl22(&install_bins); }

namespace {
struct Installer {
  Installer() { install_bin_search(); }
} const installer;
}  // namespace

void BINOPN(vm::CFStr file, int& nodes, int& status) {
  nodes = 0;
  status = -1;
  int ch = 0, type = 0, st = 0;
  int info[4] = {};
  vm::VOPEN(file, 1, 2, ch, type, info, st);
  if (st != 0 || ch <= 0) return;
  bincmn.channel = ch;
  // The directory's length gives the node count.
  std::vector<std::int32_t> dir(2 * kMaxNodes + 1);
  int len = 0;
  vm::VREADR(ch, 1, dir.data(), static_cast<int>(dir.size()), len, st);
  if (st != 0 || len < 2 || len > 2 * kMaxNodes) return;
  const int dlen = len;
  // The header follows the items: the feature count and the file's box.
  const int last = vm::VNREC(ch);
  std::int32_t h[9] = {};
  vm::VREADR(ch, last, h, 9, len, st);
  const bool single = type > 0;
  if (st != 0 || last <= 1 || len != (single ? 5 : 9)) return;
  vm::SWI4TN(h, 1);
  if (h[0] < 0) return;
  bincmn.features = h[0];
  for (int i = 0; i < 4; ++i) {
    if (single) {
      float v = 0;
      std::memcpy(&v, h + 1 + i, 4);
      vm::SWR4TN(&v, 1);
      bincmn.box[static_cast<std::size_t>(i)] = v;
    } else {
      double v = 0;
      std::memcpy(&v, h + 1 + 2 * i, 8);
      vm::SWD8TN(&v, 1);
      bincmn.box[static_cast<std::size_t>(i)] = v;
    }
  }
  const double w = bincmn.box[2] - bincmn.box[0], hgt = bincmn.box[3] - bincmn.box[1];
  bincmn.xscale = w > 0 ? 255.0 / w : 0;
  bincmn.yscale = hgt > 0 ? 255.0 / hgt : 0;
  nodes = dlen / 2;
  status = 0;
}

void BINHDR(std::vector<int>& directory, const int& nodes, int& status) {
  status = -1;
  if (bincmn.channel <= 0 || nodes < 1 || nodes > kMaxNodes) return;
  std::vector<std::int32_t> w(2 * static_cast<std::size_t>(nodes));
  int len = 0, st = 0;
  vm::VREADR(bincmn.channel, 1, w.data(), static_cast<int>(w.size()), len, st);
  if (st != 0 || len < 2 * nodes) return;
  vm::SWI4TN(w.data(), static_cast<int>(w.size()));
  directory.assign(w.begin(), w.end());
  status = 0;
}

void BINSEA(const std::vector<int>& directory, const int& nodes, const double (&box)[4], const int& bitmap, int& count,
            int& total, int& status) {
  status = 0;
  total = bincmn.features;
  count = 0;
  const double file_box[4] = {bincmn.box[0], bincmn.box[1], bincmn.box[2], bincmn.box[3]};
  int rel = 0;
  vm::BOXCMP(box, file_box, rel);
  if (rel == 0) {
    count = total;
    invert(bitmap);
    if (total > 0) vm::BITSET(total, 1, bitmap);
    return;
  }
  if (rel == 2) return;
  auto cell = [](double v, double lo, double scale) { return static_cast<int>((v - lo) * scale); };
  const int lx = std::max(0, cell(box[0], file_box[0], bincmn.xscale));
  const int ly = std::max(0, cell(box[1], file_box[1], bincmn.yscale));
  const int hx = std::min(255, cell(box[2], file_box[0], bincmn.xscale) + 1);
  const int hy = std::min(255, cell(box[3], file_box[1], bincmn.yscale) + 1);
  struct Pending {
    int node, x0, y0, x1, y1, axis;
  };
  std::vector<Pending> stack{{1, 0, 0, 256, 256, 1}};
  std::vector<std::int32_t> rec(2 * kPairsPerRecord);
  while (!stack.empty()) {
    Pending p = stack.back();
    stack.pop_back();
    if (p.node > nodes) continue;
    if (p.axis != 0 && lx <= p.x0 && ly <= p.y0 && hx >= p.x1 && hy >= p.y1) p.axis = 0;
    const auto k = static_cast<std::size_t>(p.node - 1);
    int r = directory[2 * k];
    const int items = directory[2 * k + 1];
    for (int done = 0; done < items; ++r) {
      int len = 0, st = 0;
      vm::VREADR(bincmn.channel, r, rec.data(), static_cast<int>(rec.size()), len, st);
      const int pairs = std::min(len / 2, items - done);
      if (st != 0 || r < 2 || pairs < 1) {
        BINCLO();
        vm::FATAL("Cannot read bin record (BINSL2)");
      }
      vm::SWI4TN(rec.data(), 2 * pairs);
      for (int i = 0; i < pairs; ++i) {
        const auto cells = static_cast<std::uint32_t>(rec[static_cast<std::size_t>(2 * i)]);
        const int feature = rec[static_cast<std::size_t>(2 * i + 1)];
        if (feature < 1 || feature > kMaxFeature) {
          status = -1;
          return;
        }
        const int ix0 = static_cast<int>(cells >> 24), iy0 = static_cast<int>((cells >> 16) & 0xFF);
        const int ix1 = static_cast<int>((cells >> 8) & 0xFF), iy1 = static_cast<int>(cells & 0xFF);
        if (p.axis == 0 || (hx >= ix0 && ly <= iy1 && hy >= iy0 && lx <= ix1)) {
          set_bit(bitmap, feature);
          ++count;
        }
      }
      done += pairs;
    }
    if (2 * p.node > nodes) continue;
    if (p.axis == 0) {
      stack.push_back({2 * p.node + 1, p.x0, p.y0, p.x1, p.y1, 0});
      stack.push_back({2 * p.node, p.x0, p.y0, p.x1, p.y1, 0});
    } else if (p.axis == 1) {
      const int m = (p.x0 + p.x1) / 2;
      if (m >= lx) stack.push_back({2 * p.node + 1, p.x0, p.y0, m, p.y1, 2});
      if (m < hx) stack.push_back({2 * p.node, m, p.y0, p.x1, p.y1, 2});
    } else {
      const int m = (p.y0 + p.y1) / 2;
      if (m >= ly) stack.push_back({2 * p.node + 1, p.x0, p.y0, p.x1, m, 1});
      if (m < hy) stack.push_back({2 * p.node, p.x0, m, p.x1, p.y1, 1});
    }
  }
}

void BINCLO() {
  if (bincmn.channel > 0) {
    int st = 0;
    vm::VCLOSE(bincmn.channel, st);
  }
  bincmn.channel = -1;
}

void BINSL22(vm::CFStr cover, vm::CFStr subclass, const int& kind, const double (&box)[4], int& bitmap, int& count,
             int& total) {
  count = total = 0;
  vm::BITCRE(bitmap);
  if (kind < 1 || kind > 5) return;
  const int code = kind == 5 ? 93 : 45 + kind;
  const std::string file = vm::base::component_file(cover.trimmed(), kind >= 4 ? subclass.trimmed() : "", code);
  auto everything = [&] {
    vm::BITCLR(bitmap);
    vm::BITNOT(bitmap);
    count = total = 0;
    BINCLO();
  };
  int nodes = 0, st = 0;
  if (file.empty()) return everything();
  BINOPN(vm::CFStr(file), nodes, st);
  if (st != 0) return everything();
  std::vector<int> directory;
  BINHDR(directory, nodes, st);
  if (st != 0) return everything();
  BINSEA(directory, nodes, box, bitmap, count, total, st);
  // An item naming a feature out of range leaves the index unusable, as a
  // missing one.
  if (st != 0) return everything();
  BINCLO();
}

void BINSL2(vm::CFStr cover, vm::CFStr subclass, const int& kind, const double (&box)[4], int& bitmap, int& count,
            int& total) {
  BINSL22(cover, subclass, kind, box, bitmap, count, total);
}

void BINSEL(vm::CFStr cover, const int& kind, const double (&box)[4], int& bitmap, int& count, int& total) {
  BINSL2(cover, vm::CFStr(" "), kind, box, bitmap, count, total);
}

}  // namespace sel
