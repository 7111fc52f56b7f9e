// The menu system's entries for the macro language, by display class (1 a
// terminal, 2 a screen): menus found or read and shown, the wait for a pick,
// their end and placement, the pop-up list, the symbol chooser, replies to
// prompts, timed messages, the graphic input device, the locator and the
// terminal device.
#include <algorithm>
#include <cstring>
#include <string>

#include "driver/entry.hpp"
#include "vmbase/cmdusage.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/showbuf.hpp"
#include "vmbase/text.hpp"
#include "vmbase/zepaids.hpp"
#include "zep/choosers.hpp"
#include "zep/forms.hpp"
#include "zep/menus.hpp"
#include "zep/records.hpp"
#include "zep/screenforms.hpp"
#include "screenmenus.hpp"
#include "zep/services.hpp"
#include "zep/smgsys.hpp"
#include "zep/winbridge.hpp"
#include "zep/zepmsg.hpp"

namespace zep {

namespace {

// Takes menu requests and settles what each needs before a window sees it. Entries that call
// dclass end the program unless the display class, which SMGDEV sets to 2, is 1 or 2. SMGMNI finds
// a stored menu or reads its file, makes it the loaded record, marks it in use and opens it;
// SMGMNG waits for a pick, and SMGMNE closes the menu and drops the mark. The pop-up list and
// symbol chooser take over the message loop, then enable the windows recorded in sm2sys again.
// Replies run on a temporary form that is freed afterwards.
constexpr int kCurrentWindow = 9, kEnabledWord = 21;

int dclass(const char* routine) {
  const int c = smgsys.display_class;
  if (c == 1 || c == 2) return c;
  vm::MESRTN(std::string_view(routine));
  vm::MESINT(c);
  vm::FATAL("Invalid DCLASS %1%");
}

bool in(int id, int offset) { return id > offset && id < offset + 999999; }

// Word 21 holds the count and the ids follow from 22. SM2MNG zeroes the count when its wait ends,
// so outside a wait this enables nothing.
void enable_recorded() { ZWENABLE(std::clamp(sm2sys.w[kEnabledWord], 0, 20), sm2sys.w + kEnabledWord + 1); }

// Reads FILE as a menu of TYPE (0: the kind its header names) and stores it
// under NAME. Status 0, -1 (not opened), -3 (another kind) or the reader's.
int read_and_store(vm::CFStr file, vm::CFStr name, int& type, int& id) {
  int unit = 0, st = 0;
  MNOPEN(file, unit, st);
  if (st != 0) return -1;
  // Type 9 is checked as 8, and the kind comes back in a status that is not negative; type 0 takes
  // that kind as its own.
  MNVLID(unit, file, type == 9 ? 8 : type, st);
  if (st < 0) return st == -3 ? -3 : st;
  int kind = type == 0 ? st : type;
  switch (kind) {
    case 1:
    case 2:
    case 8:
    case 9: PDREAD(unit, kind, st); break;
    case 3: MXREAD(unit, st); break;
    case 4: KYREAD(unit, st); break;
    case 7:
      FMREAD(unit, st);
      if (st == 0) FMLAY(smgsys.display_class, st);
      break;
    default:
      MNCLOS(unit);
      vm::MESCHR(file.trimmed());
      vm::NONFTL("menu file %1% does not contain a screen menu");
      return -4;
  }
  if (st != 0) return st;
  type = kind;
  if (kind == 3) MXSTOR(file, name, id);
  else if (kind == 4) KYSTOR(file, name, id);
  else if (kind == 7) FMSTOR(file, name, id);
  else PDSTOR(file, name, id);
  return 0;
}

// The in-use mark of a stored menu by its identifier's range.
void mark_used(int code, int id, int& result) {
  // The callers pass code 0 to ask, 1 to set the mark and -1 to drop it; an id in no range answers
  // 0.
  result = 0;
  if (in(id, kFmOffset)) FMUSED(code, id, result);
  else if (in(id, kKyOffset)) KYUSED(code, id, result);
  else if (in(id, kMxOffset)) MXUSED(code, id, result);
  else if (in(id, kPdOffset)) PDUSED(code, id, result);
}

void copy_stored(vm::CFStr file, vm::CFStr name, int& id) {
  if (in(id, kFmOffset)) FMCOPY(file, name, id);
  else if (in(id, kKyOffset)) KYCOPY(file, name, id);
  else if (in(id, kMxOffset)) MXCOPY(file, name, id);
  else if (in(id, kPdOffset)) PDCOPY(file, name, id);
}

void load_stored(int id) {
  if (in(id, kFmOffset)) FMLOAD(id);
  else if (in(id, kKyOffset)) KYLOAD(id);
  else if (in(id, kMxOffset)) MXLOAD(id);
  else if (in(id, kPdOffset)) PDLOAD(id);
}

}  // namespace

// ---- menus ------------------------------------------------------------------------

void SMGMCL(const int& menuid) {
  if (smgsys.display_class == 2) SM2MCL(menuid);
}

void SMGMNI(int& id, vm::CFStr file, vm::CFStr name, const int& type, int& status) {
  if (!((type >= 0 && type <= 4) || (type >= 7 && type <= 9))) {
    vm::MESINT(type);
    vm::MESRTN("SMGMNI");
    vm::FATAL("Invalid TYPE %1%");
  }
  status = 0;
  int kind = type, found = 0;
  MNQ(file, kind, found);
  if (found != 0) {
    int used = 0;
    mark_used(0, found, used);
    // The shown maps hold one bit per record, so a menu already in use is copied to give the
    // second window a record of its own.
    if (used != 0) copy_stored(file, name, found);
    else load_stored(found);
  } else {
    kind = type;
    status = read_and_store(file, name, kind, found);
    if (status != 0) {
      SMGMCL(found);
      return;
    }
  }
  id = found;
  int used = 0;
  mark_used(1, id, used);
  // The lookup or the read may have settled on another kind; restoring 9 hands SM2MNI the kind
  // that was asked for.
  if (type == 9) kind = 9;
  // The window takes the place, size and stripe left in sm2sys by SMGMNA, which therefore comes
  // first. Key menus are opened on either display class.
  if (dclass("SMGMNI") == 2 || kind == 4) SM2MNI(id, kind, sm2sys.stripe, status);
}

void SMGMNG(const int& count, const int* ids, int& picked, vm::FStr action, int& length, int& status) {
  status = 0;
  length = 0;
  picked = 0;
  const bool key = count >= 1 && ids && in(ids[0], kKyOffset);
  if (dclass("SMGMNG") == 2 || key) {
    SM2MNG(count, ids, picked, action, length, status);
    return;
  }
  action.blank();
  status = -1;
}

void SMGMNE(const int& id, const int& flag) {
  if (dclass("SMGMNE") == 2 || in(id, kKyOffset)) SM2MNE(id, flag);
  int result = 0;
  // The mark is dropped on either display class, matching the one SMGMNI set, so the stored menu
  // can be shown again without a copy.
  mark_used(-1, id, result);
}

void SMGMNA(const int* placement, const int* size, vm::CFStr stripe, int& status) {
  status = 0;
  if (dclass("SMGMNA") != 2 || !placement || !size) return;
  int p[7], s[3];
  std::copy(placement, placement + 7, p);
  std::copy(size, size + 3, s);
  SM2MNA(p, s, stripe);
}

bool SMGQON(const int& id) {
  if (dclass("SMGQON") == 2 || in(id, kKyOffset)) return SM2QON(id);
  return false;
}

void SMGSYN(const int& id) {
  if (dclass("SMGSYN") == 2) SM2SYN(id);
}

// ---- the pop-up list --------------------------------------------------------------

void SM2POP(int count, int flags, const PopupPosition& position, std::string_view title, int& pick) {
  const bool none = (flags & kFlagNone) != 0, other = (flags & kFlagOther) != 0;
  // Counts the special rows ahead of the list. With both flags _other_ is row 0, _none_ row 1 and
  // entry 1 row 2; the title uses -1 and takes no row.
  int offset = 0;
  if (count == 0 && !other) {
    ZWPOPITEM("Nothing to select", -1, 17);
    ZWPOPITEM("OK", 0, 2);
    (void)none;
  } else {
    if (!vm::CFStr(title).trimmed().empty()) {
      char unq[128];
      int n = 0;
      vm::CHRUNQ(title, vm::FStr(unq), n);
      ZWPOPITEM(vm::CFStr(unq, 128), -1, std::clamp(n, 0, 128));
    }
    if (other) ZWPOPITEM("_other_", offset++, 7);
    if (none) ZWPOPITEM("_none_", offset++, 6);
    for (int k = 1; k <= count; ++k) {
      const std::string e = chooser_entry(k, 80);
      ZWPOPITEM(e, offset + k - 1, static_cast<int>(e.size()));
    }
  }
  int st = 0;
  ZWPOPOPEN(position[1], position[0], kPopupWindow, st);
  if (st != 0) {
    pick = 0;
    return;
  }
  // The notice's one entry is selected, so that OK and Enter answer it (an
  // OK with nothing selected answers as Cancel does).
  const bool notice = count == 0 && !other;
  if (notice) zw_popup_select(0);
  ZWDISABLEALL();
  ZWENABLE(1, &kPopupWindow);
  int control = 0, window = 0, state = 0;
  // Events from other windows are dropped, as only the pop-up's own answer or a window of 0 ends
  // the loop.
  do ZWWAIT(control, window, state);
  while (window != kPopupWindow && window != 0);
  if (window == 0) control = -99;  // the message loop cannot wait any longer
  enable_recorded();
  ZWPOPCLOSE(kPopupWindow);
  if (control == -99) {
    pick = kPickCancel;
    return;
  }
  if (notice) {
    pick = 0;
    return;
  }
  // The list answers the entry number from 1.
  pick = control - offset;
  // Answers count rows from 1. With both special rows offset is 2: answer 5 gives entry 3, _none_
  // gives 0 and _other_ gives -1. Without _none_, offset is 1 and _other_ comes out as 0, which is
  // changed to kPickOther.
  if (!none && pick == 0) pick = kPickOther;
}

void SMGPOA(const char* const* texts, int count, int flags, const PopupPosition& position, std::string_view title,
            int& pick) {
  chooser_list_reset();
  for (int k = 1; k <= count; ++k) {
    // Texts are numbered from 1. A null one becomes an empty entry, so the numbers of those after
    // it do not shift.
    std::string_view t = texts && texts[k] ? std::string_view(texts[k]) : std::string_view();
    chooser_list_add(vm::base::trim_end(t));
  }
  SMGPOP(count, 80, flags, position, title, pick);
  vm::SHWFRE();
}

// ---- the symbol chooser -------------------------------------------------------------

void SM2SYM(const int& kind, vm::CFStr range, const int& range_kind, const int& buttons, vm::CFStr title,
            vm::FStr reply, int& result) {
  int id = 0;
  FMSYM(kind, range, range_kind, buttons, title, id);
  FMLOAD(id);
  vm::CMCLOS();
  sm2sys.w[kCurrentWindow] = id;
  const int place[7] = {5, 0, 0, 0, 0, 0, 0}, size[3] = {1, 0, 0};
  SM2MNA(place, size, "Symbols");
  int st = 0;
  FM2INI(st);
  char text[1024];
  int length = 0;
  FM2BEGIN(id, 0, vm::FStr(text), length, st);
  ZWDISABLEALL();
  ZWENABLE(1, &id);
  reply.blank();
  for (;;) {
    int control = 0, window = 0, state = 0;
    ZWWAIT(control, window, state);
    if (window == 0) control = -99, window = id;  // the message loop cannot wait any longer
    if (window != id) continue;
    if (control == -99) {
      reply.assign(" ");
      break;
    }
    if (fl2sys().message_shown) FL2MSG(" ");
    int field = control, ast = 0;
    FL2ANA(field, state, ast);
    // FL2ANA gets the field by reference; a number outside 1 to kNfld after it is no field of this
    // form, and the wait goes on.
    if (field < 1 || field > fm(fmw::kNfld)) continue;
    char value[1024];
    int n = 0;
    ZWCTLGET(vm::FStr(value), n, field, id, st);
    if (st != 0 || n <= 0) {
      // A button hands back its own text.
      const int t = fm(fmw::kType, field);
      if (t != fmw::kButton) continue;
      const std::string b = fm_string(fm(fmw::kInv, field));
      reply.assign(b);
      break;
    }
    reply.blank();
    reply.assign(std::string_view(value, static_cast<std::size_t>(std::min(n, 1024))));
    FL2SET(field, std::string_view(value, static_cast<std::size_t>(std::min(n, 1024))), st);
    break;
  }
  FM2END();
  enable_recorded();
  const std::string r = vm::base::upper(std::string(reply.trimmed()));
  // The comparison ignores case: None gives -99 and other gives -1. Any other reply gives 1, as
  // does the blank one after a close, so the reply itself tells those apart.
  result = r == "NONE" ? -99 : r == "OTHER" ? -1 : 1;
  FMFREE(id - kFmOffset);
}

// ---- replies ---------------------------------------------------------------------------

void SMGRSP(vm::CFStr prompt, const int& prompt_length, vm::CFStr dflt, const int& default_length, const int& echo,
            vm::FStr reply, int& reply_length) {
  SMGSAV();
  int id = 0;
  FMRSP(prompt, prompt_length, dflt, default_length, echo, id);
  FMLOAD(id);
  // The default is cut to its given length and trimmed before the test. The mark is nine
  // characters long, so a length of 8 cannot match and the ordinary mode 1 is used.
  const bool no_input = vm::base::trim_end(dflt.view().substr(
                            0, static_cast<std::size_t>(std::clamp(default_length, 0, dflt.n)))) == "*NOINPUT*";
  int st = 0;
  reply.blank();
  reply_length = 0;
  SM2FRM(no_input ? 3 : 1, id, reply, reply_length, st);
  FMFREE(id - kFmOffset);
  SMGLOD();
}

void QRYFRM(vm::CFStr question, vm::CFStr dflt, vm::FStr answer, int& length, int& status) {
  SMGSAV();
  int id = 0, m = static_cast<int>(dflt.trimmed().size());
  const int n = static_cast<int>(question.trimmed().size());
  FMQRY(question, n, dflt, m, id);
  FMLOAD(id);
  answer.blank();
  length = 0;
  SM2FRM(2, id, answer, length, status);
  FMFREE(id - kFmOffset);
  SMGLOD();
}

// ---- timed messages, input devices, the locator ---------------------------------------

void SMGTIM(vm::CFStr text, const int& seconds, const int& mode) {
  const int c = smgsys.display_class;
  if (c == 1) return;
  if (c != 2) vm::FATAL("Bad DCLASS value in SMGTIM.");
  ZWTIMMSG(text, seconds, mode);
}

void SMGDAL(const int& lines) {
  if (dclass("SMGDAL") == 2) SM2DAL(lines);
}

void SM2GIN(int& device, int& status) {
  device = 1;
  status = 0;
}

void SMGGIN(int& device, int& status) {
  if (dclass("SMGGIN") == 2) SM2GIN(device, status);
}

void SM2LOC(const int&, double&, double&, int& status) { status = -1; }

void SMGLOC(const int& code, double& x, double& y, int& status) {
  if (dclass("SMGLOC") == 2) SM2LOC(code, x, y, status);
}

// ---- the terminal device -------------------------------------------------------------------

void SM2DEV(vm::CFStr name, int& status) {
  if (vm::CFStr(name).view().substr(0, 4) != "9999") {
    vm::INFORM("Terminal file not found");
    status = -1;
    return;
  }
  // SM2INI leaves one slot in each map, so a second device call finds the map filled and keeps the
  // record of shown menus.
  if (sm2sys.pd_shown.empty()) SM2INI();
  int kind = 0;
  wsys::VMWININIT(kind, status);
  if (status != 0) return;
  sm2sys.w[0] = 48;
  sm2sys.w[1] = 80;
  sm2sys.w[2] = 48;
  int width = 0, height = 0;
  wsys::SCRSIZ(width, height);
  // Words 42 and 43 come right after the 20 enabled ids and are the last of the 44 words SM2SND
  // sends.
  sm2sys.w[42] = width;
  sm2sys.w[43] = height;
  status = 0;
}

void SMGDEV(vm::CFStr name, int& status) {
  char device[128];
  vm::FStr d(device);
  d.blank();
  d.assign(vm::base::upper(name.view().substr(0, std::min(name.n, 128))));
  SM2DEV(vm::CFStr(device), status);
  // Only a successful open changes the device name and class, so a failure leaves the earlier ones
  // in use.
  if (status == 0) {
    std::memcpy(smgsys.device, device, sizeof smgsys.device);
    smgsys.display_class = 2;
    zw_install();
  } else if (status != -1) {
    // A name that was not found keeps -1; another failure is moved down by ten, so 3 becomes -7.
    status -= 10;
  }
}

}  // namespace zep
