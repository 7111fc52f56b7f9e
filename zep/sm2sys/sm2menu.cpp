// The menus on a screen: the table of shown pulldown, matrix and form menus,
// their windows made from the stored records, and the wait for a pick among
// a set of them that gives the picked choice's action.
#include <algorithm>
#include <cstring>
#include <string>

#include "../src/threads.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/zepaids.hpp"
#include "zep/state_transfer.hpp"
#include "zep/host_graphics.hpp"
#include "zep/forms.hpp"
#include "zep/menus.hpp"
#include "zep/records.hpp"
#include "zep/screenforms.hpp"
#include "screenmenus.hpp"
#include "zep/strpool.hpp"
#include "zep/winbridge.hpp"
#include "zep/zepmsg.hpp"

namespace zep {
namespace {

// Keeps windows, stored records and the shared sm2sys table in step while menus come and go.
// SM2MNA records place, size and stripe; SM2MNI then builds a window from the record already
// loaded, saves that record and marks it shown. SM2MNG enables a list of windows, waits, reloads
// the picked menu's record when another is loaded, and turns the picked code into an action
// string. SM2MNE frees the record, closes the window and clears the mark. An id's numeric range
// tells its kind.
constexpr int kHelpSwitch = 8, kCurrent = 9, kStripeLength = 10, kPlacement = 11, kSize = 18, kEnabled = 21,
              kEnabledIds = 22, kMaxEnabled = 20;

// Full menu ids of the records last loaded, by kind, with 0 for none. SM2MNG clears them at the
// start of a wait and SM2MNE when that menu ends, so a stale id cannot make SM2MNG skip a needed
// load.
struct Sunmen {
  int pd = 0, mx = 0, fm = 0;
};
Sunmen& sunmen() {
  static Sunmen s;
  return s;
}

void trace(vm::CFStr text) {
  if (debug.men) ZEPMSG(kTrace, text);
}

bool in(int id, int offset) { return id > offset && id < offset + 999999; }

Placement placement_of() {
  const word* w = sm2sys.w + kPlacement;
  return Placement{w[0], w[1], w[2], w[3], w[4], w[5], w[6]};
}

// The next window's size record lives in the table; ZWSHOW may fill it.
struct SizeRecord {
  WindowSize size;
  SizeRecord() { size = WindowSize{sm2sys.w[kSize], sm2sys.w[kSize + 1], sm2sys.w[kSize + 2]}; }
  void store() const {
    sm2sys.w[kSize] = size.filled;
    sm2sys.w[kSize + 1] = size.width;
    sm2sys.w[kSize + 2] = size.height;
  }
};
// One static record is refilled from the table and handed out by reference, so it still exists
// when ZWSHOW runs after the open call has returned; a later call overwrites it.
SizeRecord& next_size() {
  static SizeRecord r;
  r = SizeRecord();
  return r;
}

// The count moves only when the bit really changes, so marking a menu twice counts it once. Record
// 5 on an empty map grows it to six slots, with slot 0 unused.
void set_shown(std::vector<bool>& map, word& count, int record, bool on) {
  if (record < 1) return;
  if (map.size() <= static_cast<std::size_t>(record)) map.resize(static_cast<std::size_t>(record) + 1, false);
  if (map[static_cast<std::size_t>(record)] == on) return;
  map[static_cast<std::size_t>(record)] = on;
  count += on ? 1 : -1;
}
bool shown(const std::vector<bool>& map, int record) {
  return record >= 1 && static_cast<std::size_t>(record) < map.size() && map[static_cast<std::size_t>(record)];
}

std::string stripe() {
  return std::string(sm2sys.stripe, static_cast<std::size_t>(std::clamp(sm2sys.w[kStripeLength], 0, 128)));
}

void action_of(int handle, vm::FStr action, int& length) {
  action.blank();
  length = 0;
  if (handle > 0) strget(handle, action, length);
}

void end_count(word& count, const char* message) {
  if (count >= 0) return;
  vm::MESRTN("SM2MNE");
  vm::FATAL(std::string_view(message));
}

}  // namespace

// The seven placement words land in table words 11 to 17 and the three size words in 18 to 20,
// just short of the enabled count in 21. The stripe is blanked first because a shorter text would
// otherwise keep the tail of the previous one.
void SM2MNA(const int (&placement)[7], const int (&size)[3], vm::CFStr stripe_text) {
  std::copy(placement, placement + 7, sm2sys.w + kPlacement);
  std::copy(size, size + 3, sm2sys.w + kSize);
  std::memset(sm2sys.stripe, ' ', sizeof sm2sys.stripe);
  const std::string_view s = stripe_text.view().substr(0, 128);
  std::memcpy(sm2sys.stripe, s.data(), s.size());
  sm2sys.w[kStripeLength] = static_cast<int>(vm::CFStr(sm2sys.stripe, 128).trimmed().size());
}

// Key menus have no map, so an id in their range always answers true; an id in no range answers
// false.
bool SM2QON(const int& id) {
  bool on = false;
  if (in(id, kPdOffset)) on = shown(sm2sys.pd_shown, id - kPdOffset);
  else if (in(id, kMxOffset)) on = shown(sm2sys.mx_shown, id - kMxOffset);
  else if (in(id, kFmOffset)) on = shown(sm2sys.fm_shown, id - kFmOffset);
  else on = in(id, kKyOffset);
  if (debug.men) {
    vm::MESINT(id);
    trace(std::string_view(on ? "sm2qon - menuid %1% is on the display" : "sm2qon - menuid %1% is not displayed"));
  }
  return on;
}

void PD2INI(const int& kind, int& status) {
  std::memcpy(pdmenu.stripe, sm2sys.stripe, sizeof pdmenu.stripe);
  const word* r = pdmenu.rec;
  // The cap keeps a larger stored count from reading past the header words. Header 1 is read at
  // kHText + 0 and goes to the bridge as index 0.
  for (int i = 1; i <= std::min(r[pdw::kHeaders], pdw::kMaxHeaders); ++i) {
    char text[128];
    int length = 0;
    action_of(r[pdw::kHText + i - 1], vm::FStr(text), length);
    ZWPDHEADER(vm::CFStr(text, 128), i - 1, length, r[pdw::kHCount + i - 1], r[pdw::kHFirst + i - 1]);
  }
  for (int j = 1; j <= std::min(r[pdw::kChoices], pdw::kMaxChoices); ++j) {
    char text[128];
    int length = 0;
    action_of(r[pdw::kCText + j - 1], vm::FStr(text), length);
    ZWPDITEM(vm::CFStr(text, 128), j - 1, length);
  }
  Placement p = placement_of();
  SizeRecord& size = next_size();
  const std::string s = stripe();
  ZWPDOPEN(kind, sm2sys.w[kCurrent], s, static_cast<int>(s.size()), p, size.size, status);
  size.store();
  ZWSHOW();
  ZWDISABLEALL();
}

// Unlike PD2INI this sends no entries ahead: PDHGET and PDCGET hand them out of pdmenu as the menu
// is built, so pdmenu must hold this menu when the open call is made.
void PD2INI2(const int& kind, int& status) {
  std::memcpy(pdmenu.stripe, sm2sys.stripe, sizeof pdmenu.stripe);
  Placement p = placement_of();
  SizeRecord& size = next_size();
  const std::string s = stripe();
  ZWNPOPEN(kind, sm2sys.w[kCurrent], s, static_cast<int>(s.size()), p, size.size, status);
  size.store();
  ZWSHOW();
  ZWDISABLEALL();
}

void MX2INI(int& status) {
  std::memcpy(mxmenu.stripe, sm2sys.stripe, sizeof mxmenu.stripe);
  const word* r = mxmenu.rec;
  for (int i = 1; i <= std::min(r[mxw::kItems], mxw::kMaxItems); ++i) {
    const vm::CFStr label(mxmenu.texts + (i - 1) * mxw::kLabel, mxw::kLabel);
    ZWMXITEM(label, i, static_cast<int>(label.trimmed().size()));
  }
  if (r[mxw::kTitleLength] != 0) {
    ZWMXITEM(vm::CFStr(mxmenu.texts + mxw::kMaxItems * mxw::kLabel, 80), -1, std::min(r[mxw::kTitleLength], 80));
  }
  Placement p = placement_of();
  SizeRecord& size = next_size();
  const std::string s = stripe();
  ZWMXOPEN(r[mxw::kLayout] == 1 ? 1 : 0, sm2sys.w[kCurrent], s, static_cast<int>(s.size()), r[mxw::kSide], p, size.size,
           status);
  size.store();
  ZWSHOW();
  ZWDISABLEALL();
}

void SM2MNI(const int& id, const int& kind, vm::CFStr, int& status) {
  // Set before the openers run, since PD2INI, PD2INI2 and MX2INI take the window id from this word
  // and not from an argument.
  sm2sys.w[kCurrent] = id;
  if (debug.men) {
    vm::MESINT(id);
    trace("sm2mni - initializing id %1%");
  }
  switch (kind) {
    case 1:
    case 2:
    case 8:
    case 9:
      if (kind <= 2) PD2INI(kind, status);
      else PD2INI2(kind, status);
      // Saved after the opener, which has just copied the stripe into the record, so that the
      // stripe is kept with the menu.
      PDSAVE(id);
      set_shown(sm2sys.pd_shown, sm2sys.pd_count, id - kPdOffset, true);
      break;
    case 3:
      MX2INI(status);
      MXSAVE(id);
      set_shown(sm2sys.mx_shown, sm2sys.mx_count, id - kMxOffset, true);
      break;
    case 4: KY2INI(status); break;
    case 7:
      FM2INI(status);
      FMSAVE(id);
      set_shown(sm2sys.fm_shown, sm2sys.fm_count, id - kFmOffset, true);
      break;
    default: break;
  }
  trace("sm2mni - done");
}

// A menu that could not be read left no window behind.
void SM2MCL(const int&) {}

void SM2MNE(const int& id, const int&) {
  if (debug.men) {
    vm::MESINT(id);
    trace("sm2mne - ending id %1%");
  }
  // A menu that is not shown matches no branch, so ending it twice frees nothing twice.
  if (in(id, kPdOffset) && shown(sm2sys.pd_shown, id - kPdOffset)) {
    PDFREE(id - kPdOffset);
    ZWPDCLOSE(id);
    set_shown(sm2sys.pd_shown, sm2sys.pd_count, id - kPdOffset, false);
    end_count(sm2sys.pd_count, "Bad PDCNT");
    if (sunmen().pd == id) sunmen().pd = 0;
  } else if (in(id, kMxOffset) && shown(sm2sys.mx_shown, id - kMxOffset)) {
    MXFREE(id - kMxOffset);
    ZWMXCLOSE(id);
    set_shown(sm2sys.mx_shown, sm2sys.mx_count, id - kMxOffset, false);
    end_count(sm2sys.mx_count, "Bad MXCNT");
    if (sunmen().mx == id) sunmen().mx = 0;
  } else if (in(id, kFmOffset) && shown(sm2sys.fm_shown, id - kFmOffset)) {
    // FM2END takes no id, so the current window word has to name the form first.
    sm2sys.w[kCurrent] = id;
    FMFREE(id - kFmOffset);
    FM2END();
    set_shown(sm2sys.fm_shown, sm2sys.fm_count, id - kFmOffset, false);
    end_count(sm2sys.fm_count, "Bad FMCNT");
    if (sunmen().fm == id) sunmen().fm = 0;
  }
  trace("sm2mne - done");
}

void PD2MNG(const int& code, vm::FStr action, int& length, int& status) {
  action.blank();
  length = 0;
  status = 0;
  // The sign tells the part: -3 reads the action of header 3 at kHAction + 2, and 3 that of choice
  // 3 at kCAction + 2. Code 0 or one out of range leaves a blank action with status 0.
  if (code < 0 && -code <= pdw::kMaxHeaders) action_of(pdmenu.rec[pdw::kHAction - code - 1], action, length);
  else if (code > 0 && code <= pdw::kMaxChoices) action_of(pdmenu.rec[pdw::kCAction + code - 1], action, length);
}

void MX2MNG(const int& code, vm::FStr action, int& length, int& status) {
  action.blank();
  length = 0;
  status = 0;
  if (code >= 1 && code <= mxw::kMaxItems) action_of(mxmenu.rec[mxw::kAction + code - 1], action, length);
}

void SM2MNG(const int& count, const int* ids, int& picked, vm::FStr action, int& length, int& status) {
  vm::CMCLOS();
  status = 0;
  if (count >= 1 && ids && in(ids[0], kKyOffset)) {
    picked = ids[0];
    KY2GET(action, length, sm2sys.w[kHelpSwitch]);
    return;
  }
  sunmen() = Sunmen{};
  length = 0;
  action.blank();
  const auto listed = [&](int id) { return ids && std::find(ids, ids + std::max(count, 0), id) != ids + count; };
  bool done = false;
  for (int p = 0; p < std::min(count, kMaxEnabled) && ids; ++p) {
    if (!in(ids[p], kFmOffset) || !shown(sm2sys.fm_shown, ids[p] - kFmOffset)) continue;
    int owner = 0;
    THRUID(ids[p], owner);
    sm2sys.form_threads[0][p] = owner;
    if (sm2sys.form_threads[1][p] == 0) sm2sys.form_threads[1][p] = owner;
  }
  // Listed forms are begun first; one that already yields an action ends the call without a wait.
  for (std::size_t r = 1; r < sm2sys.fm_shown.size() && !done; ++r) {
    const int id = kFmOffset + static_cast<int>(r);
    if (!sm2sys.fm_shown[r] || !listed(id)) continue;
    sunmen().fm = id;
    int st = 0;
    FM2BEGIN(id, 1, action, length, st);
    done = length > 0;
  }
  if (!done) {
    // The lists the received state asked to rebuild have been rebuilt.
    SMGRFC();
    // Twenty ids fill table words 22 to 41. They are recorded so that a pop-up opened during the
    // wait can enable the same set again afterwards.
    const int n = std::clamp(count, 0, kMaxEnabled);
    sm2sys.w[kEnabled] = n;
    for (int i = 0; i < n; ++i) sm2sys.w[kEnabledIds + i] = ids[i];
    symbol_windows_redraw(0);
    ZWENABLE(n, ids);
    for (;;) {
      int code = 0, window = 0, state = 0;
      ZWWAIT(code, window, state);
      sm2sys.w[kCurrent] = window;
      sm2sys.picked_form = window;
      // A -99 from a listed window ends the wait with a blank action; from another window it is
      // passed over.
      if (code == -99) {
        if (listed(window)) {
          status = -99;
          break;
        }
        continue;
      }
      if (debug.men) {
        vm::MESINT(window);
        trace("sm2mng - menuid picked %1%");
      }
      if (in(window, kPdOffset)) {
        if (sunmen().pd != window) PDLOAD(window);
        sunmen().pd = window;
        PD2MNG(code, action, length, status);
      } else if (in(window, kMxOffset)) {
        if (sunmen().mx != window) MXLOAD(window);
        sunmen().mx = window;
        MX2MNG(code, action, length, status);
      } else if (in(window, kFmOffset)) {
        const int record = window - kFmOffset;
        if (record >= 1 && record <= kMaxEnabled) {
          int owner = 0;
          THRUID(window, owner);
          sm2sys.form_threads[1][record - 1] = owner != 0 ? owner : sm2sys.form_threads[0][record - 1];
        }
        if (sunmen().fm != window) {
          // Only one form record is loaded at a time, so the form being left is saved before the
          // next overwrites it.
          if (sunmen().fm) FMSAVE(sunmen().fm);
          FMLOAD(window);
          sunmen().fm = window;
        }
        int st = 0;
        FM2MNG(1, code, state, action, length, st);
        // A nonzero result keeps the wait going with the same windows enabled.
        if (st != 0) continue;
        FMSAVE(window);
      }
      break;
    }
  }
  picked = sm2sys.w[kCurrent];
  ZWDISABLEALL();
  sm2sys.w[kEnabled] = 0;
}

void sm2_reset_for_test() { sunmen() = Sunmen{}; }

}  // namespace zep
