// The menu stores: generic record operations on a memory channel with its
// stored and in-use maps, and the wrappers of the four kinds.
#include <algorithm>
#include <cstring>
#include <map>
#include <string>

#include "vmbase/bitmap.hpp"
#include "vmbase/memchan.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/text.hpp"
#include "zep/kunits.hpp"
#include "zep/forms.hpp"
#include "zep/menus.hpp"
#include "zep/strpool.hpp"
#include "zep/zepmsg.hpp"

namespace zep {

Pdmenu pdmenu;
Mxmenu mxmenu;
Kystore kystore;
Fmstore fmstore;

namespace {

// Header words of every record.
constexpr int kStamp = 0, kName = 1, kFile = 5, kStripe = 1;

void trace(vm::CFStr text) {
  if (debug.men) ZEPMSG(kTrace, text);
}

void put_text(int* buffer, int word, vm::CFStr text, int chars) {
  std::string field(static_cast<std::size_t>(chars), ' ');
  const int n = std::min(text.n, chars);
  if (n > 0) std::memcpy(field.data(), text.p, static_cast<std::size_t>(n));
  int used = 0;
  vm::CHRSTR(field, buffer + word, chars / 4, used);
  // CHRSTR leaves the words past the text as they were; blank them.
  for (int w = (used + 3) / 4; w < chars / 4; ++w) std::memcpy(buffer + word + w, "    ", 4);
}

std::string get_text(const int* buffer, int word, int chars) {
  std::string t(static_cast<std::size_t>(chars), ' ');
  vm::STRCH(buffer + word, chars, vm::FStr(t.data(), chars));
  return t;
}

void pack_stripe(int* buffer, const char* stripe) { put_text(buffer, kStripe, vm::CFStr(stripe, 128), 128); }
void unpack_stripe(const int* buffer, char* stripe) {
  const std::string t = get_text(buffer, kStripe, 128);
  std::memcpy(stripe, t.data(), 128);
}

void release(int& handle) {
  if (handle > 0) strrel(handle);
  handle = 0;
}

// A string of its own holding the text of `handle`; 0 and codes below it
// stay as they are.
int duplicate(int handle) {
  if (handle <= 0) return handle;
  int t = 0;
  strnew(t);
  strcph(handle, t);
  return t;
}

}  // namespace

vm::CFStr menu_kind_name(int type) {
  static const char kNames[8][14] = {"pulldown     ", "sidebar      ", "matrix       ", "key          ",
                                     "tablet       ", "digitizer    ", "form         ", "new pulldown "};
  if (type < 1 || type > 8) return vm::CFStr("             ");
  return vm::CFStr(kNames[type - 1], 13);
}

void MNINI(const int& reclen, int& channel, int& stored, int& inuse, int& current) {
  int st = 0;
  vm::MEMCRE(reclen, channel, st);
  if (st != 0 || channel == 0) vm::FATAL("~ create channel (MNINI)");
  vm::BITCRE(stored);
  vm::BITCRE(inuse);
  current = 0;
}

void MNSTOR(vm::CFStr file, vm::CFStr name, int& record, const int& channel, const int& stored, int& highest,
            int* buffer, int& current) {
  record = vm::BITLOW(stored);
  vm::BITSET(record, 1, stored);
  if (record > highest) highest = record;
  buffer[kStamp] = 0;
  if (!file.trimmed().empty()) {
    int stamp = 0, st = 0;
    KFLSDR(file, stamp, st);
    buffer[kStamp] = st == 0 ? stamp : 0;
  }
  put_text(buffer, kName, name, 16);
  put_text(buffer, kFile, file, 128);
  vm::MEMPUT(channel, record, buffer);
  current = record;
  if (debug.men) {
    vm::MESCHR(file.trimmed());
    vm::MESINT(record);
    trace("mnstor - stored file %1%, menuid %2%");
  }
}

void MNLOAD(const int& record, const int& channel, const int& stored, int* buffer, int& current) {
  if (record < 1 || vm::BITGET(record, stored) == 0) vm::FATAL("bad record (MNLOAD)");
  int st = 0;
  vm::MEMGET(channel, record, buffer, st);
  if (st != 0) vm::FATAL("~ read record (MNLOAD)");
  current = record;
  if (debug.men) {
    vm::MESINT(channel);
    vm::MESINT(record);
    trace("loaded from common - channel %1%  menuid %2%");
  }
}

void MNSAVE(const int& record, const int& channel, const int* buffer) {
  vm::MEMPUT(channel, record, buffer);
  if (debug.men) {
    vm::MESINT(record);
    trace("mnsave - saved %1%");
  }
}

void MNCOPY(vm::CFStr file, vm::CFStr name, int& record, const int& channel, const int& stored, int& highest,
            int* buffer, int& current) {
  if (debug.men) {
    vm::MESINT(record);
    vm::MESCHR(name.trimmed());
    vm::MESCHR(file.trimmed());
    trace("mncopy - copying record %1%, name %2%, file %3%");
  }
  MNLOAD(record, channel, stored, buffer, current);
  MNSTOR(file, name, record, channel, stored, highest, buffer, current);
  if (debug.men) {
    vm::MESINT(record);
    trace("mncopy - copied to record %1%");
  }
}

void MNUSED(const int& code, const int& record, int& result, const int& inuse) {
  result = 0;
  switch (code) {
    case 1:
      vm::BITSET(record, 1, inuse);
      if (debug.men) vm::MESINT(record), trace("mnused - setting record %1% - in use");
      return;
    case -1:
      vm::BITSET(record, 0, inuse);
      if (debug.men) vm::MESINT(record), trace("mnused - setting record %1% - not in use");
      return;
    case 0:
      result = vm::BITGET(record, inuse) != 0 ? 1 : -1;
      if (debug.men) vm::MESINT(record), vm::MESINT(result), trace("mnused - query record %1%, in use %2%");
      return;
    default: vm::FATAL("Invalid CODE (MNUSED)");
  }
}

void MNQLOA(vm::CFStr file, int& record, const int& channel, const int& stored, const int& inuse, const int& highest,
            int* buffer, int& current, MenuFree free_routine) {
  if (debug.men) vm::MESCHR(file.trimmed()), trace("mnqloa - looking for menu %1%");
  std::string want(128, ' ');
  std::memcpy(want.data(), file.p, static_cast<std::size_t>(std::min(file.n, 128)));
  want = vm::base::upper(want);
  for (current = 1; current <= highest; ++current) {
    if (vm::BITGET(current, stored) == 0) continue;
    int st = 0;
    vm::MEMGET(channel, current, buffer, st);
    if (st != 0) vm::FATAL("~ read record (MNQLOA)");
    if (vm::base::upper(get_text(buffer, kFile, 128)) != want) continue;
    int stamp = 0;
    KFLSDR(file, stamp, st);
    if (st != 0) stamp = 0;
    if (stamp == buffer[kStamp]) {
      record = current;
      if (debug.men) vm::MESINT(record), trace("mnqloa - found in memsys, record %1%");
      return;
    }
    // The file changed since it was stored: its old record goes unless shown.
    if (vm::BITGET(current, inuse) == 0) {
      const int r = current;
      free_routine(r);
      current = r;
    }
  }
  record = 0;
  current = 0;
  trace("mnqloa - not in common");
}

void MNQIT(const int& channel, const int& stored, const int& inuse) {
  vm::MEMDEL(channel);
  vm::BITCLS(stored);
  vm::BITCLS(inuse);
}

// ---- pulldown ------------------------------------------------------------

void PDINI() { MNINI(kPdRecord, pdmenu.s.channel, pdmenu.s.stored, pdmenu.s.inuse, pdmenu.s.current); }
void PDQIT() {
  if (pdmenu.s.channel == 0) return;
  MNQIT(pdmenu.s.channel, pdmenu.s.stored, pdmenu.s.inuse);
  pdmenu.s = MenuStore{};
}
void PDSTOR(vm::CFStr file, vm::CFStr name, int& id) {
  int r = 0;
  MNSTOR(file, name, r, pdmenu.s.channel, pdmenu.s.stored, pdmenu.s.highest, pdmenu.rec, pdmenu.s.current);
  id = r + kPdOffset;
}
void PDLOAD(const int& id) {
  MNLOAD(id - kPdOffset, pdmenu.s.channel, pdmenu.s.stored, pdmenu.rec, pdmenu.s.current);
  unpack_stripe(pdmenu.rec, pdmenu.stripe);
}
void PDSAVE(const int& id) {
  pack_stripe(pdmenu.rec, pdmenu.stripe);
  MNSAVE(id - kPdOffset, pdmenu.s.channel, pdmenu.rec);
}
void PDCOPY(vm::CFStr file, vm::CFStr name, int& id) {
  int r = id - kPdOffset;
  MNCOPY(file, name, r, pdmenu.s.channel, pdmenu.s.stored, pdmenu.s.highest, pdmenu.rec, pdmenu.s.current);
  id = r + kPdOffset;
  // The copy gets strings of its own, so that freeing one of the two never
  // takes the other's texts; an action that is its text's own handle stays so.
  int* rec = pdmenu.rec;
  auto own = [](int& text, int& action, int& ref) {
    const bool same = action == text;
    text = duplicate(text);
    action = same ? text : duplicate(action);
    ref = duplicate(ref);
  };
  const int nh = std::clamp(rec[pdw::kHeaders], 0, pdw::kMaxHeaders);
  const int nc = std::clamp(rec[pdw::kChoices], 0, pdw::kMaxChoices);
  for (int i = 0; i < nh; ++i) own(rec[pdw::kHText + i], rec[pdw::kHAction + i], rec[pdw::kHRef + i]);
  for (int i = 0; i < nc; ++i) own(rec[pdw::kCText + i], rec[pdw::kCAction + i], rec[pdw::kCRef + i]);
  MNSAVE(r, pdmenu.s.channel, pdmenu.rec);
}
void PDUSED(const int& code, const int& id, int& result) { MNUSED(code, id - kPdOffset, result, pdmenu.s.inuse); }
void PDQLOA(vm::CFStr file, int& id) {
  int r = 0;
  MNQLOA(file, r, pdmenu.s.channel, pdmenu.s.stored, pdmenu.s.inuse, pdmenu.s.highest, pdmenu.rec, pdmenu.s.current,
         PDFREE);
  id = r > 0 ? r + kPdOffset : 0;
}
void PDFREE(const int& record) {
  vm::BITSET(record, 0, pdmenu.s.stored);
  int st = 0;
  vm::MEMGET(pdmenu.s.channel, record, pdmenu.rec, st);
  if (st != 0) vm::FATAL("~ read record(PDFREE)");
  int* r = pdmenu.rec;
  auto free_entry = [](int& text, int& action, int& ref) {
    if (action > 0 && action != text) release(action);
    release(text);
    release(ref);
  };
  const int nh = std::clamp(r[pdw::kHeaders], 0, pdw::kMaxHeaders);
  const int nc = std::clamp(r[pdw::kChoices], 0, pdw::kMaxChoices);
  for (int i = 0; i < nh; ++i) free_entry(r[pdw::kHText + i], r[pdw::kHAction + i], r[pdw::kHRef + i]);
  for (int i = 0; i < nc; ++i) free_entry(r[pdw::kCText + i], r[pdw::kCAction + i], r[pdw::kCRef + i]);
  pdmenu.s.current = 0;
}
void PDNAME(vm::FStr text) {
  const std::string t = get_text(pdmenu.rec, kStripe, 128);
  vm::FStr(text).assign(t);
}
void PDQTYP(const int& id, int& type) {
  if (pdmenu.s.current != id - kPdOffset) PDLOAD(id);
  type = pdmenu.rec[pdw::kType];
}

// ---- matrix --------------------------------------------------------------

namespace {
void mx_pack() {
  int used = 0;
  vm::CHRSTR(vm::CFStr(mxmenu.texts, mxw::kTextChars), mxmenu.rec + mxw::kTexts, mxw::kTextChars / 4, used);
  for (int w = (used + 3) / 4; w < mxw::kTextChars / 4; ++w) std::memcpy(mxmenu.rec + mxw::kTexts + w, "    ", 4);
}
void mx_unpack() { vm::STRCH(mxmenu.rec + mxw::kTexts, mxw::kTextChars, vm::FStr(mxmenu.texts)); }
}  // namespace

void MXINI() { MNINI(kMxRecord, mxmenu.s.channel, mxmenu.s.stored, mxmenu.s.inuse, mxmenu.s.current); }
void MXQIT() {
  if (mxmenu.s.channel == 0) return;
  MNQIT(mxmenu.s.channel, mxmenu.s.stored, mxmenu.s.inuse);
  mxmenu.s = MenuStore{};
}
void MXSTOR(vm::CFStr file, vm::CFStr name, int& id) {
  mx_pack();
  int r = 0;
  MNSTOR(file, name, r, mxmenu.s.channel, mxmenu.s.stored, mxmenu.s.highest, mxmenu.rec, mxmenu.s.current);
  id = r + kMxOffset;
}
void MXLOAD(const int& id) {
  MNLOAD(id - kMxOffset, mxmenu.s.channel, mxmenu.s.stored, mxmenu.rec, mxmenu.s.current);
  mx_unpack();
  unpack_stripe(mxmenu.rec, mxmenu.stripe);
}
void MXSAVE(const int& id) {
  pack_stripe(mxmenu.rec, mxmenu.stripe);
  mx_pack();
  MNSAVE(id - kMxOffset, mxmenu.s.channel, mxmenu.rec);
}
void MXCOPY(vm::CFStr file, vm::CFStr name, int& id) {
  int r = id - kMxOffset;
  MNCOPY(file, name, r, mxmenu.s.channel, mxmenu.s.stored, mxmenu.s.highest, mxmenu.rec, mxmenu.s.current);
  id = r + kMxOffset;
  // The copy's actions are strings of its own.
  const int n = std::clamp(mxmenu.rec[mxw::kItems], 0, mxw::kMaxItems);
  for (int i = 0; i < n; ++i) mxmenu.rec[mxw::kAction + i] = duplicate(mxmenu.rec[mxw::kAction + i]);
  MNSAVE(r, mxmenu.s.channel, mxmenu.rec);
}
void MXUSED(const int& code, const int& id, int& result) { MNUSED(code, id - kMxOffset, result, mxmenu.s.inuse); }
void MXQLOA(vm::CFStr file, int& id) {
  int r = 0;
  MNQLOA(file, r, mxmenu.s.channel, mxmenu.s.stored, mxmenu.s.inuse, mxmenu.s.highest, mxmenu.rec, mxmenu.s.current,
         MXFREE);
  id = r > 0 ? r + kMxOffset : 0;
}
void MXFREE(const int& record) {
  vm::BITSET(record, 0, mxmenu.s.stored);
  int st = 0;
  vm::MEMGET(mxmenu.s.channel, record, mxmenu.rec, st);
  if (st != 0) vm::FATAL("~ read record(MXFREE)");
  const int n = std::clamp(mxmenu.rec[mxw::kItems], 0, mxw::kMaxItems);
  for (int i = 0; i < n; ++i) release(mxmenu.rec[mxw::kAction + i]);
  mxmenu.s.current = 0;
}
void MXNAME(vm::FStr text) { vm::FStr(text).assign(get_text(mxmenu.rec, kStripe, 128)); }

// ---- key -----------------------------------------------------------------

namespace {
void ky_pack() {
  int used = 0;
  vm::CHRSTR(vm::CFStr(kystore.help, kyw::kHelpChars), kystore.rec + kyw::kHelp, kyw::kHelpChars / 4, used);
  for (int w = (used + 3) / 4; w < kyw::kHelpChars / 4; ++w) std::memcpy(kystore.rec + kyw::kHelp + w, "    ", 4);
}
}  // namespace

void KYINI() { MNINI(kKyRecord, kystore.s.channel, kystore.s.stored, kystore.s.inuse, kystore.s.current); }
void KYQIT() {
  if (kystore.s.channel == 0) return;
  MNQIT(kystore.s.channel, kystore.s.stored, kystore.s.inuse);
  kystore.s = MenuStore{};
}
void KYSTOR(vm::CFStr file, vm::CFStr name, int& id) {
  ky_pack();
  int r = 0;
  MNSTOR(file, name, r, kystore.s.channel, kystore.s.stored, kystore.s.highest, kystore.rec, kystore.s.current);
  id = r + kKyOffset;
}
void KYLOAD(const int& id) {
  MNLOAD(id - kKyOffset, kystore.s.channel, kystore.s.stored, kystore.rec, kystore.s.current);
  vm::STRCH(kystore.rec + kyw::kHelp, kyw::kHelpChars, vm::FStr(kystore.help));
}
void KYSAVE(const int& id) {
  ky_pack();
  MNSAVE(id - kKyOffset, kystore.s.channel, kystore.rec);
}
void KYCOPY(vm::CFStr file, vm::CFStr name, int& id) {
  int r = id - kKyOffset;
  MNCOPY(file, name, r, kystore.s.channel, kystore.s.stored, kystore.s.highest, kystore.rec, kystore.s.current);
  id = r + kKyOffset;
  // The copy's key actions are strings of its own; a handle that both cases
  // of a letter share stays shared in the copy.
  std::map<int, int> copies;
  for (int c = 1; c <= 127; ++c) {
    int& h = kystore.rec[kyw::kAction + c];
    if (h <= 0) continue;
    auto [at, added] = copies.try_emplace(h, 0);
    if (added) at->second = duplicate(h);
    h = at->second;
  }
  MNSAVE(r, kystore.s.channel, kystore.rec);
}
void KYUSED(const int& code, const int& id, int& result) { MNUSED(code, id - kKyOffset, result, kystore.s.inuse); }
void KYQLOA(vm::CFStr file, int& id) {
  int r = 0;
  MNQLOA(file, r, kystore.s.channel, kystore.s.stored, kystore.s.inuse, kystore.s.highest, kystore.rec,
         kystore.s.current, KYFREE);
  id = r > 0 ? r + kKyOffset : 0;
}
void KYFREE(const int& record) {
  vm::BITSET(record, 0, kystore.s.stored);
  int st = 0;
  vm::MEMGET(kystore.s.channel, record, kystore.rec, st);
  if (st != 0) vm::FATAL("~ read record(KYFREE)");
  // The key actions' handles go with the record, as the other kinds' do; a
  // handle shared by the two cases of a letter is released once.
  for (int c = 1; c <= 127; ++c) {
    int& h = kystore.rec[kyw::kAction + c];
    if (h <= 0) continue;
    const int held = h;
    for (int d = c; d <= 127; ++d)
      if (kystore.rec[kyw::kAction + d] == held) kystore.rec[kyw::kAction + d] = 0;
    int r = held;
    release(r);
  }
  kystore.s.current = 0;
}

// ---- form ----------------------------------------------------------------

namespace {
void fm_pack() { put_text(fmstore.rec, fmw::kText, vm::CFStr(fmstore.texts, fmw::kTextChars), fmw::kTextChars); }
void fm_unpack() { vm::STRCH(fmstore.rec + fmw::kText, fmw::kTextChars, vm::FStr(fmstore.texts)); }
}  // namespace

void FMINI() { MNINI(kFmRecord, fmstore.s.channel, fmstore.s.stored, fmstore.s.inuse, fmstore.s.current); }
void FMQIT() {
  if (fmstore.s.channel == 0) return;
  MNQIT(fmstore.s.channel, fmstore.s.stored, fmstore.s.inuse);
  fmstore.s = MenuStore{};
}
void FMSTOR(vm::CFStr file, vm::CFStr name, int& id) {
  fm_pack();
  int r = 0;
  MNSTOR(file, name, r, fmstore.s.channel, fmstore.s.stored, fmstore.s.highest, fmstore.rec, fmstore.s.current);
  id = r + kFmOffset;
}
void FMLOAD(const int& id) {
  MNLOAD(id - kFmOffset, fmstore.s.channel, fmstore.s.stored, fmstore.rec, fmstore.s.current);
  fm_unpack();
  unpack_stripe(fmstore.rec, fmstore.stripe);
}
void FMSAVE(const int& id) {
  pack_stripe(fmstore.rec, fmstore.stripe);
  fm_pack();
  MNSAVE(id - kFmOffset, fmstore.s.channel, fmstore.rec);
}
void FMCOPY(vm::CFStr file, vm::CFStr name, int& id) {
  int r = id - kFmOffset;
  MNCOPY(file, name, r, fmstore.s.channel, fmstore.s.stored, fmstore.s.highest, fmstore.rec, fmstore.s.current);
  id = r + kFmOffset;
  // The copy gets strings of its own, so that freeing one of the two never
  // takes the other's texts.
  fm_duplicate_handles();
  fm(fmw::kNew) = 1;
  fm_pack();
  MNSAVE(r, fmstore.s.channel, fmstore.rec);
}
void FMUSED(const int& code, const int& id, int& result) {
  MNUSED(code, id - kFmOffset, result, fmstore.s.inuse);
  if (code != -1) return;
  // A form freed when its window was ended has no record left to mark.
  if (vm::BITGET(id - kFmOffset, fmstore.s.stored) == 0) return;
  // Released: the next run starts the form afresh. The marks go into the
  // released form's own record, never over another form's.
  if (fmstore.s.current != id - kFmOffset) FMLOAD(id);
  fm(fmw::kNew) = 1;
  const int n = std::clamp(fm(fmw::kNfld), 0, fmw::kMaxFields);
  for (int i = 1; i <= n; ++i) fm(fmw::kChg, i) = 0;
  FMSAVE(id);
}
void FMQLOA(vm::CFStr file, int& id) {
  int r = 0;
  MNQLOA(file, r, fmstore.s.channel, fmstore.s.stored, fmstore.s.inuse, fmstore.s.highest, fmstore.rec,
         fmstore.s.current, FMFREE);
  id = r > 0 ? r + kFmOffset : 0;
}
void FMFREE(const int& record) {
  using namespace fmw;
  vm::BITSET(record, 0, fmstore.s.stored);
  int st = 0;
  vm::MEMGET(fmstore.s.channel, record, fmstore.rec, st);
  if (st != 0) vm::FATAL("~ read record(FMFREE)");
  release(fm(kInit));
  const int n = std::clamp(fm(kNfld), 0, kMaxFields);
  for (int i = 1; i <= n; ++i) {
    // The substituted list source is the record's too.
    for (int h : {kVal, kInv, kArg, kHlp, kRet, kQry, kErr, kIco, kLsa}) release(fm(h, i));
  }
  // So are the labels and values of the choices left in the choice table.
  const int nc = std::clamp(fm(kNcho), 0, kMaxChoices);
  for (int c = 1; c <= nc; ++c) {
    release(fm(kChoTxt, c));
    release(fm(kChoVal, c));
  }
  if (fm(kHasm) == 1) {
    auto free_entry = [](int& text, int& action, int& ref) {
      if (action > 0 && action != text) release(action);
      release(text);
      release(ref);
    };
    const int nh = std::clamp(fm(kNhdr), 0, kMaxHeaders);
    for (int h = 1; h <= nh; ++h) free_entry(fm(kMbhTxt, h), fm(kMbhAct, h), fm(kMbhNam, h));
    const int nb = std::clamp(fm(kNmch), 0, kMaxBarChoices);
    for (int c = 1; c <= nb; ++c) free_entry(fm(kMbcTxt, c), fm(kMbcAct, c), fm(kMbcNam, c));
  }
  fmstore.s.current = 0;
}
void FMNAME(vm::FStr text) { vm::FStr(text).assign(get_text(fmstore.rec, kStripe, 128)); }

// ---- lookup by type ------------------------------------------------------

void MNQ(vm::CFStr file, int& type, int& identifier) {
  if (debug.men) vm::MESINT(type), vm::MESCHR(file.trimmed()), trace("mnq - looking for type %1%, file %2%");
  identifier = 0;
  auto search = [&](int kind) {
    switch (kind) {
      case 1:
      case 2:
      case 8:
      case 9: PDQLOA(file, identifier); break;
      case 3: MXQLOA(file, identifier); break;
      case 4: KYQLOA(file, identifier); break;
      case 7: FMQLOA(file, identifier); break;
      default: break;
    }
    return identifier != 0;
  };
  if (type == 0) {
    // Kinds 1 and 2 both search the pulldown store; 5 and 6 search nothing.
    for (int k = 1; k <= 7; ++k) {
      if (search(k)) {
        type = k;
        if (k == 1) PDQTYP(identifier, type);
        break;
      }
    }
  } else {
    search(type);
  }
  if (debug.men) vm::MESINT(identifier), trace("mnq - menu id is %1%");
}

// ---- saving and loading the current source's menu ------------------------

void SMGSAV() {
  if (!source.qalpha) return;
  switch (source.filtyp) {
    case 21:
    case 22:
    case 28:
    case 29: PDSAVE(source.menuid); break;
    case 23: MXSAVE(source.menuid); break;
    case 24: KYSAVE(source.menuid); break;
    case 27: FMSAVE(source.menuid); break;
    default: break;
  }
}

void SMGLOD() {
  if (!source.qalpha) return;
  switch (source.filtyp) {
    case 21:
    case 22:
    case 28:
    case 29: PDLOAD(source.menuid); break;
    case 23: MXLOAD(source.menuid); break;
    case 24: KYLOAD(source.menuid); break;
    case 27: FMLOAD(source.menuid); break;
    default: break;
  }
}

}  // namespace zep
