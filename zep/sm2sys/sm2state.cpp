// The screen runtime's part of the environment: the shown menus travel as
// the table's words, their counts, maps and window rectangles, and are
// opened again at the same places in the receiving program.
#include <cstring>
#include <string>
#include <vector>

#include "../src/sfile_words.hpp"
#include "driver/entry.hpp"
#include "vmbase/msg.hpp"
#include "zep/menus.hpp"
#include "zep/records.hpp"
#include "screenmenus.hpp"
#include "zep/services.hpp"
#include "zep/winbridge.hpp"

namespace zep {
namespace {

constexpr int kSent = 44, kPlacement = 11, kSize = 18, kStripeLength = 10;

[[noreturn]] void eof() { vm::FATAL("End-of-file while re-establishing SM2SYS environment"); }

void send_map(const std::vector<bool>& map) {
  for (std::size_t r = 1; r < map.size(); ++r) {
    if (map[r]) words::put(static_cast<int>(r));
  }
  words::put(-1);
}

// The set bits in ascending order up to -1; every bit takes a word of the
// file, so the file's end bounds the loop.
std::vector<int> receive_map() {
  std::vector<int> records;
  for (;;) {
    int b = 0;
    if (!words::get(b)) eof();
    if (b == -1) return records;
    if (b < 1 || b > (1 << 20)) eof();
    records.push_back(b);
  }
}

struct Kind {
  std::vector<bool>* map;
  int offset;
};
Kind kinds[] = {{&sm2sys.pd_shown, kPdOffset}, {&sm2sys.mx_shown, kMxOffset}, {&sm2sys.fm_shown, kFmOffset}};

std::vector<int> shown_ids(const Kind& k) {
  std::vector<int> ids;
  for (std::size_t r = 1; r < k.map->size(); ++r) {
    if ((*k.map)[r]) ids.push_back(k.offset + static_cast<int>(r));
  }
  return ids;
}

}  // namespace

void SM2SND() {
  words::put(sm2sys.w, kSent);
  words::put(sm2sys.pd_count);
  words::put(sm2sys.mx_count);
  words::put(sm2sys.fm_count);
  for (const Kind& k : kinds) send_map(*k.map);
  for (const Kind& k : kinds) {
    for (const int id : shown_ids(k)) {
      int rect[4] = {0, 0, 0, 0}, st = 0;
      ZWRECT(id, rect[0], rect[1], rect[2], rect[3], st);
      words::put(rect, 4);
      SM2MNE(id, 0);
    }
  }
  int flag = 0;
  wsys::VMWINCLOSE(flag);
}

void SM2RCV() {
  if (!words::get(sm2sys.w, kSent)) eof();
  int kind = 0, st = 0;
  wsys::VMWININIT(kind, st);
  // The menus re-created below are built through the bridge's callbacks.
  zw_install();
  for (int i = 0; i < 7; ++i) sm2sys.w[kPlacement + i] = 0;
  sm2sys.w[kSize] = 1;
  int counts[3] = {0, 0, 0};
  for (int& c : counts) {
    if (!words::get(c)) eof();
  }
  std::vector<int> records[3];
  for (auto& r : records) r = receive_map();
  // Counted again as the menus are opened.
  for (const Kind& k : kinds) k.map->clear();
  sm2sys.pd_count = sm2sys.mx_count = sm2sys.fm_count = 0;
  for (int k = 0; k < 3; ++k) {
    for (const int r : records[k]) {
      const int id = kinds[k].offset + r;
      char stripe[128];
      int type = 0;
      switch (k) {
        case 0:
          PDLOAD(id);
          PDNAME(vm::FStr(stripe));
          PDQTYP(id, type);
          break;
        case 1:
          MXLOAD(id);
          MXNAME(vm::FStr(stripe));
          type = 3;
          break;
        default:
          FMLOAD(id);
          FMNAME(vm::FStr(stripe));
          type = 7;
          break;
      }
      int rect[4];
      if (!words::get(rect, 4)) eof();
      sm2sys.w[kPlacement + 1] = rect[0];
      sm2sys.w[kPlacement + 2] = rect[1];
      sm2sys.w[kSize + 1] = rect[3];
      sm2sys.w[kSize + 2] = rect[2];
      std::memcpy(sm2sys.stripe, stripe, sizeof stripe);
      sm2sys.w[kStripeLength] = static_cast<int>(vm::CFStr(stripe).trimmed().size());
      SM2MNI(id, type, vm::CFStr(stripe), st);
    }
  }
}

void SM2INI() {
  sm2sys.w[0] = 0;
  sm2sys.w[2] = 23;
  sm2sys.w[3] = sm2sys.w[4] = sm2sys.w[7] = 0;
  sm2sys.w[8] = 1;
  sm2sys.picked_form = 0;
  for (auto& table : sm2sys.form_threads) {
    for (word& t : table) t = 0;
  }
  for (const Kind& k : kinds) k.map->assign(1, false);
  sm2sys.pd_count = sm2sys.mx_count = sm2sys.fm_count = 0;
}

void SM2END(const int&) {
  int flag = 0;
  wsys::VMWINCLOSE(flag);
}

void SM2DAL(const int& lines) { sm2sys.w[2] = lines == 0 ? 0 : (lines < 5 ? 5 : lines); }

}  // namespace zep
