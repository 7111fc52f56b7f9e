#include "vplib/anndraw/coverage_annotation.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "driver/driver.hpp"
#include "mapcomp/mapcomp.hpp"
#include "projectsys/prjcmn.hpp"
#include "selsys/accelerator.hpp"
#include "selsys/selected_sets.hpp"
#include "vmbase/datetext.hpp"
#include "vmbase/interrupt.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/path.hpp"
#include "vmbase/text.hpp"
#include "vmbase/zepaids.hpp"
#include "vmfeat/coverage.hpp"
#include "vmfeat/mero.hpp"
#include "vplib/ctxann/annotation.hpp"
#include "vplib/annplot/annotation_plot.hpp"
#include "vplib/ctxsys/ctxsys.hpp"
#include "vplib/displaylist/capture.hpp"

namespace vp {

namespace {

constexpr int kOutlinePoints = 1010;
constexpr int kTableBuffer = 4096;
constexpr int kColourSymbol = 1002;
constexpr int kItemText = 320;

struct Item {
  int def[4] = {0, 0, 0, 0};  // start, width, type, decimals
  bool found = false;
  bool character() const { return def[2] == 2; }
  bool date() const { return def[2] == 1; }
};

Item find_item(int table, vm::CFStr name) {
  Item it;
  int ans = 0;
  vm::MEREXI(table, name, it.def, ans);
  it.found = ans != 0;
  return it;
}

// The text of ITEM in the attribute record BUF (RECLEN bytes), without
// trailing blanks; false when it cannot be decoded.
bool item_text(const std::vector<char>& buf, int reclen, const Item& item, std::string& text) {
  double value = 0;
  std::string field(kItemText, ' ');
  int st = 0;
  vm::MERDEC(buf.data(), reclen, item.def[0], item.def[1], item.def[2], item.def[3], value, vm::FStr(field, kItemText),
             st);
  if (st != 0) return false;
  if (item.character()) {
    text = field;
  } else {
    std::string out(kItemText, ' ');
    int length = 0;
    bool done = false;
    if (item.date()) {
      char format[6];
      vm::MESRDF(format);
      std::string date(10, ' ');
      vm::DTECHR(value, vm::CFStr(format, 6), 10, vm::FStr(date, 10));
      if (date.find_first_not_of(' ') != std::string::npos && date.find('*') == std::string::npos) {
        out = date;
        done = true;
      }
    }
    if (!done) vm::CHRNUM(value, std::clamp(item.def[3], 0, 30), vm::FStr(out, kItemText), length);
    text = out;
  }
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return true;
}

std::string upper(std::string_view s) {
  std::string u(s);
  if (!u.empty()) vm::CHRCAS(vm::FStr(u, static_cast<int>(u.size())));
  return u;
}

// Projects the N points of XY forward as an arc; the points of its first
// part are moved to the front. False when nothing is left, or when WHOLE
// asks for one part and the arc splits.
bool project_arc(double* xy, int n, bool whole, int& kept) {
  std::vector<double> work(xy, xy + 2 * n);
  int parts = 0, st = 0;
  prj::Pieces pieces{};
  prj::TRNPRJ(work, n, 1, 1, parts, pieces, st);
  if (st != 0 || parts < 1 || (whole && parts != 1)) return false;
  const int start = std::clamp(pieces[0][0], 1, n), count = std::clamp(pieces[0][1], 0, n - start + 1);
  if (count < 1) return false;
  std::memcpy(xy, work.data() + 2 * (start - 1), static_cast<std::size_t>(2 * count) * sizeof(double));
  kept = count;
  return true;
}

}  // namespace

void ANNTXT(vm::CFStr coverage, vm::CFStr subclass, vm::CFStr text_item, std::span<const int> levels, const int& choice,
            const float& reading, const int& symbol, const int& colour_flag, const std::array<std::int32_t, 3>& colour,
            int& status) {
  status = 0;
  int exists = 0;
  if (vm::CEXIST(coverage, exists) == 0) {
    vm::MESCHR(coverage);
    vm::NONFTL("%1% does not exist");
    status = -2;
    return;
  }
  const bool all = subclass.trimmed() == "*";
  int list = 0;
  std::string sub(subclass.trimmed());
  if (all) {
    int st = 0;
    vm::COPEN(coverage, vm::feat::kAnnoClass, list, st);
    if (st != 0 || list <= 0) {
      vm::MESCHR(coverage);
      vm::NONFTL("Cannot open %1% for scanning");
      status = st != 0 ? st : -1;
      return;
    }
    char name[33];
    int cls = 0, attr = 0;
    vm::CENTRY(list, cls, vm::FStr(name, 32), attr);
    if (cls == 0) {
      vm::CCLOSE(list);
      return;
    }
    sub = vm::CFStr(name, 32).str();
  }
  const int saved_alignment = static_cast<int>(VALCTX(30));
  auto rec = std::make_unique<vm::AnnoRecord>();
  std::vector<double> outline(2 * kOutlinePoints);

  for (;;) {
    int unit = 0, st = 0;
    vm::ANNOPN(unit, coverage, sub, 1, 1, st);
    if (st != 0 || unit <= 0) {
      vm::NONFTL("Cannot open annotation file");
      status = st != 0 ? st : -1;
      if (list > 0) vm::CCLOSE(list);
      CTXALN(saved_alignment);
      return;
    }
    int table = 0, nrec = 0, reclen = 0;
    vm::MEROAT(coverage, vm::feat::kAnnoClass, sub, 1, table, nrec, reclen);
    if (table <= 0) table = 0;
    Item text_of_item;
    bool by_name = false;  // VM_ANNO_ITEM names each annotation's item
    Item name_item;
    if (table > 0) {
      if (!text_item.trimmed().empty()) {
        text_of_item = find_item(table, text_item);
        if (!text_of_item.found) {
          vm::MESCHR(text_item);
          vm::NONFTL("Text item %1% not found");
          status = -1;
          vm::ANNCLS(unit);
          vm::MERCLS(table);
          if (list > 0) vm::CCLOSE(list);
          CTXALN(saved_alignment);
          return;
        }
      } else {
        name_item = find_item(table, "VM_ANNO_ITEM");
        if (!name_item.found) {
          vm::MERCLS(table);
          table = 0;
        } else if (!name_item.character()) {
          vm::NONFTL("Found VM_ANNO_ITEM within TAT, but not as a character item");
          vm::NONFTL("Defaulting to TXT text value");
          vm::MERCLS(table);
          table = 0;
        } else {
          by_name = true;
        }
      }
    }
    std::vector<char> buf(static_cast<std::size_t>(std::max(reclen, kTableBuffer)) + 1, ' ');

    bool capture = sel::VXQCAP() != 0;
    bool ended = false;
    if (capture) {
      std::string full(vm::kPathWidth, ' ');
      vm::ANAME(coverage, vm::FStr(full, vm::kPathWidth), 0);
      cap_cov_start(vm::CFStr(full).trimmed(), upper(sub), st);
      if (st != 0) {
        vm::NONFTL("Error in cap_cov_start");
        sel::VXSCAP(0);
        capture = false;
        ended = true;
      }
    }
    int nsel = 0, ntot = 0;
    if (!ended) sel::SELMEM(coverage, -vm::feat::kAnnoClass, sub, nsel, ntot);
    if (!ended && !(nsel == 0 && ntot != 0)) {
      // Without a selected set of the subclass every annotation is taken.
      int records = 0;
      if (ntot == 0) vm::ANNREC(unit, records);
      for (int next = 1;; ++next) {
        int f = next;
        if (ntot != 0) sel::SELNXT(f);
        else if (next > records) f = 0;
        if (f <= 0 || vm::QBREAK()) break;
        vm::ANNRDR(unit, f, *rec, st);
        if (st == -2) continue;
        if (st != 0) {
          vm::MESINT(f);
          vm::NONFTL("Annotation %1% cannot be read");
          break;
        }
        std::string why;
        if (!annotation_record_ok(*rec, why)) {
          vm::MESINT(f);
          vm::MESCHR(why);
          vm::NONFTL("Annotation %1% skipped: %2%");
          continue;
        }
        if (table > 0) {
          vm::MERGET(table, f, buf.data(), st);
          Item use = text_of_item;
          bool have = st == 0 && text_of_item.found;
          if (st == 0 && by_name) {
            have = false;
            std::string item_name;
            if (item_text(buf, reclen, name_item, item_name) && !item_name.empty()) {
              const Item named = find_item(table, item_name);
              if (!named.found) {
                vm::MESCHR(item_name);
                vm::NONFTL("Text item %1% from VM_ANNO_ITEM not found. Defaulting");
              } else {
                if (item_name.find("//") != std::string::npos) vm::MERGET(table, f, buf.data(), st);
                use = named;
                have = st == 0;
              }
            }
          }
          std::string t;
          if (have && item_text(buf, reclen, use, t)) {
            t.resize(std::min<std::size_t>(t.size(), vm::kAnnoMaxChars));
            std::memset(rec->text, ' ', sizeof rec->text);
            std::memcpy(rec->text, t.data(), t.size());
            rec->nchar = static_cast<int>(t.size());
          }
        }
        if (capture) {
          cap_feat_start(f, rec->height > 0 ? 0 : 1, st);
          if (st != 0) {
            vm::NONFTL("Error in cap_feat_start");
            sel::VXSCAP(0);
            capture = false;
            break;
          }
        }
        CTXSYM(rec->symbol);
        CTXALN(rec->word);
        mc::CTXIGL();
        int count = 0;
        std::array<double, 4> box{};
        ANNCPL(*rec, 0.0, 0, count, outline, box);
        int visible = 0;
        mc::CVIS(box, visible);
        if (visible == 0) continue;
        if (rec->symbol < 0) continue;
        if (!levels.empty() && std::find(levels.begin(), levels.end(), rec->level) == levels.end()) continue;

        if (prj::VALPRJ(1, 1) != -1) {
          const int at = rec->npts >= 2 ? 1 : 0;
          const double px = rec->pts[2 * at], py = rec->pts[2 * at + 1], half = rec->height / 2;
          std::array<double, 4> around{px - half, py - half, px + half, py + half};
          double ratio = 1.0;
          int pst = 0;
          prj::PRJBOX(around, ratio, pst);
          if (pst == 0) rec->height *= ratio;
          int kept = 0;
          if (rec->npts > 0) {
            if (!project_arc(rec->pts, rec->npts, false, kept)) continue;
            rec->npts = kept;
          }
          const int nlead = std::abs(rec->narrow);
          if (nlead >= 2 && !project_arc(rec->arrows, nlead, true, kept)) continue;
        }
        int saved_units = 0;
        if (!capture) {
          saved_units = static_cast<int>(prj::VALMAP(5));
          mc::CUNITS(3, st);
        }
        if (colour_flag != 0) {
          int cst = 0;
          CTXCPY(symbol > 0 ? symbol : rec->symbol, kColourSymbol, cst);
          CTXSYM(kColourSymbol);
          CTXTRU(colour);
          rec->symbol = kColourSymbol;
        } else if (symbol > 0) {
          rec->symbol = symbol;
        }
        const int words = annotation_words(rec->npts);
        if (choice == 0) ANNPLT(1, *rec, words, 0, colour);
        else SANPLT(1, *rec, words, reading, 0, colour);
        if (!capture) {
          mc::CUNITS(saved_units, st);
        } else {
          cap_feat_end(st);
          if (st != 0) {
            vm::NONFTL("Error in cap_feat_end");
            sel::VXSCAP(0);
            capture = false;
            break;
          }
        }
      }
    }
    vm::ANNCLS(unit);
    if (table > 0) vm::MERCLS(table);
    if (sel::VXQCAP() != 0) cap_cov_env();
    if (!all) break;
    char name[33];
    int cls = 0, attr = 0;
    vm::CENTRY(list, cls, vm::FStr(name, 32), attr);
    if (cls == 0) {
      vm::CCLOSE(list);
      break;
    }
    sub = vm::CFStr(name, 32).str();
  }
  CTXALN(saved_alignment);
  status = 0;
}

}  // namespace vp
