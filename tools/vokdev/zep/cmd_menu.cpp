// vokdev menu: reads menu files into the menu stores and prints them.
//
//   read FILE [TYPE] [--class 1|2]   open and check FILE (TYPE 0 takes the
//                                    header's), read it with its kind's reader
//                                    (forms laid out for the display class,
//                                    default 1) and print the record an
//                                    element a line, then "status S"
//   roundtrip FILE...                store each file, list the stores, send the
//                                    menu share of the macro state to a scratch
//                                    argument file, empty the stores, receive
//                                    it, print "--" and list them again
//   field FORM NAME VALUE [--class 1|2]
//                                    read the form FORM and check VALUE for
//                                    its field NAME: "status S value=\"V\""
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "vmbase/bitmap.hpp"
#include "vmbase/cmdusage.hpp"
#include "vmbase/memchan.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/path.hpp"
#include "vmbase/sfile.hpp"
#include "vmbase/text.hpp"
#include "vokdev.hpp"
#include "zep/forms.hpp"
#include "zep/lifecycle.hpp"
#include "zep/menus.hpp"
#include "zep/records.hpp"
#include "zep/state_transfer.hpp"
#include "zep/strpool.hpp"

namespace {

int usage_error(const std::string& what) {
  std::fprintf(stderr, "vokdev menu: %s\n", what.c_str());
  return 2;
}

std::string text_of(int handle) {
  if (handle <= 0) return {};
  std::string t(static_cast<std::size_t>(zep::strqln(handle)) + 1, ' ');
  int n = 0;
  zep::strget(handle, vm::FStr(t, static_cast<int>(t.size())), n);
  return t.substr(0, static_cast<std::size_t>(std::max(n, 0)));
}

// A text handle quoted, or a code (a word of zero or below that is no handle)
// as a number.
std::string quoted(int handle) {
  if (handle < 0) return std::to_string(handle);
  return "\"" + text_of(handle) + "\"";
}
std::string quoted(std::string_view t) { return "\"" + std::string(t) + "\""; }

void print_pulldown() {
  using namespace zep::pdw;
  const int* r = zep::pdmenu.rec;
  const int nh = std::clamp(r[kHeaders], 0, kMaxHeaders), nc = std::clamp(r[kChoices], 0, kMaxChoices);
  for (int h = 0; h < nh; ++h) {
    std::printf("header %d text=%s action=%s ref=%s state=%d choices=%d first=%d widest=%d\n", h + 1,
                quoted(r[kHText + h]).c_str(), quoted(r[kHAction + h]).c_str(), quoted(r[kHRef + h]).c_str(),
                r[kHState + h], r[kHCount + h], r[kHFirst + h], r[kHWidest + h]);
  }
  for (int c = 0; c < nc; ++c) {
    std::printf("choice %d text=%s action=%s ref=%s state=%d\n", c + 1, quoted(r[kCText + c]).c_str(),
                quoted(r[kCAction + c]).c_str(), quoted(r[kCRef + c]).c_str(), r[kCState + c]);
  }
}

void print_matrix() {
  using namespace zep::mxw;
  const int* r = zep::mxmenu.rec;
  const std::string_view texts(zep::mxmenu.texts, sizeof zep::mxmenu.texts);
  const std::string title(vm::CFStr(texts.substr(kMaxItems * kLabel, kTitle)).trimmed());
  std::printf("matrix items=%d layout=%d side=%d widest=%d title=%s\n", r[kItems], r[kLayout], r[kSide], r[kWidest],
              quoted(title).c_str());
  const int n = std::clamp(r[kItems], 0, kMaxItems);
  for (int i = 0; i < n; ++i) {
    const std::string label(vm::CFStr(texts.substr(static_cast<std::size_t>(i) * kLabel, kLabel)).trimmed());
    std::printf("item %d label=%s action=%s\n", i + 1, quoted(label).c_str(), quoted(r[kAction + i]).c_str());
  }
}

void print_key() {
  using namespace zep::kyw;
  const int* r = zep::kystore.rec;
  const int n = std::clamp(r[kHelpLength], 0, kHelpChars);
  std::printf("help=%s\n", quoted(std::string_view(zep::kystore.help, static_cast<std::size_t>(n))).c_str());
  for (int c = 1; c <= 127; ++c)
    if (r[kAction + c] != 0) std::printf("key %d action=%s\n", c, quoted(r[kAction + c]).c_str());
}

std::string real_text(double v) { return vm::base::number_text(v); }

std::string lower_name(int area, int i) { return quoted(std::string(zep::fm_text(area, i).trimmed())); }

void print_form() {
  using namespace zep::fmw;
  using zep::fm;
  std::printf(
      "form fields=%d rows=%d columns=%d start=%d next=%d choices=%d headers=%d barchoices=%d menu=%d "
      "immediate=%d init=%s msgvar=%s\n",
      fm(kNfld), fm(kNrow), fm(kNcol), fm(kStrt), fm(kNxtm), fm(kNcho), fm(kNhdr), fm(kNmch), fm(kHasm), fm(kImmd),
      quoted(fm(kInit)).c_str(), lower_name(kMsgVar, 1).c_str());
  const int n = std::clamp(fm(kNfld), 0, kMaxFields);
  for (int i = 1; i <= n; ++i) {
    std::printf(
        "field %d fldtyp=%d flddty=%d fldnam=%s fldvar=%s fldlvr=%s fldnxf=%s fldrow=%d fldcol=%d "
        "fldwid=%d fldopt=%d fldsiz=%d fldnrw=%d fldena=%d fldval=%s fldinv=%s fldarg=%s fldlsa=%s "
        "fldhlp=%s fldret=%s fldqry=%s flderr=%s fldico=%s fldlo=%s fldhi=%s fldstp=%s fldch1=%d "
        "fldnch=%d\n",
        i, fm(kType, i), fm(kDtype, i), lower_name(kNames, i).c_str(), lower_name(kVars, i).c_str(),
        lower_name(kListVars, i).c_str(), lower_name(kNexts, i).c_str(), fm(kRow, i), fm(kCol, i), fm(kWidth, i),
        fm(kOpt, i), fm(kSize, i), fm(kNrw, i), fm(kEna, i), quoted(fm(kVal, i)).c_str(), quoted(fm(kInv, i)).c_str(),
        quoted(fm(kArg, i)).c_str(), quoted(fm(kLsa, i)).c_str(), quoted(fm(kHlp, i)).c_str(),
        quoted(fm(kRet, i)).c_str(), quoted(fm(kQry, i)).c_str(), quoted(fm(kErr, i)).c_str(),
        quoted(fm(kIco, i)).c_str(), real_text(zep::fm_real(kLo, i)).c_str(), real_text(zep::fm_real(kHi, i)).c_str(),
        real_text(zep::fm_real(kStep, i)).c_str(), fm(kCh1, i), fm(kNch, i));
  }
  const int nc = std::clamp(fm(kNcho), 0, kMaxChoices);
  for (int c = 1; c <= nc; ++c) {
    std::printf("choice %d text=%s value=%s length=%d\n", c, quoted(fm(kChoTxt, c)).c_str(),
                quoted(fm(kChoVal, c)).c_str(), fm(kChoLen, c));
  }
  const int nh = std::clamp(fm(kNhdr), 0, kMaxHeaders), nb = std::clamp(fm(kNmch), 0, kMaxBarChoices);
  for (int h = 1; h <= nh; ++h) {
    std::printf("bar %d text=%s action=%s ref=%s state=%d choices=%d first=%d widest=%d\n", h,
                quoted(fm(kMbhTxt, h)).c_str(), quoted(fm(kMbhAct, h)).c_str(), quoted(fm(kMbhNam, h)).c_str(),
                fm(kMbhEna, h), fm(kMbhNch, h), fm(kMbhFst, h), fm(kMbhWid, h));
  }
  for (int c = 1; c <= nb; ++c) {
    std::printf("barchoice %d text=%s action=%s ref=%s state=%d\n", c, quoted(fm(kMbcTxt, c)).c_str(),
                quoted(fm(kMbcAct, c)).c_str(), quoted(fm(kMbcNam, c)).c_str(), fm(kMbcEna, c));
  }
}

// Opens, checks and reads FILE as a menu of TYPE (0: the header's), a form
// laid out for DCLASS. The status of the check or of the reader; KIND gets
// the kind read.
int read_menu(const std::string& file, int type, int& kind, int dclass = 1) {
  int unit = 0, st = 0;
  kind = 0;
  zep::MNOPEN(file, unit, st);
  if (st != 0) return st;
  zep::MNVLID(unit, file, type, st);
  if (st < 0) return st;
  kind = type == 0 ? st : type;
  switch (kind) {
    case 1:
    case 2:
    case 8:
    case 9: zep::PDREAD(unit, kind, st); break;
    case 3: zep::MXREAD(unit, st); break;
    case 4: zep::KYREAD(unit, st); break;
    case 7:
      zep::FMREAD(unit, st);
      if (st == 0) zep::FMLAY(dclass, st);
      break;
    default:
      zep::MNCLOS(unit);
      vm::MESCHR(file);
      vm::NONFTL("menu file %1% does not contain a screen menu");
      st = -4;
      break;
  }
  return st;
}

// The display class of "--class C" at ARGS[I] (I moves past it); 0 when it
// is not one.
int class_of(const std::vector<std::string>& args, std::size_t& i) {
  if (i + 1 >= args.size()) return 0;
  const std::string& c = args[++i];
  return c == "1" ? 1 : c == "2" ? 2 : 0;
}

int cmd_read(const std::vector<std::string>& args) {
  std::string file;
  int type = 0, dclass = 1;
  for (std::size_t i = 1; i < args.size(); ++i) {
    if (args[i] == "--class") {
      dclass = class_of(args, i);
      if (dclass == 0) return usage_error("--class takes 1 or 2");
    } else if (file.empty()) {
      file = args[i];
    } else {
      int st = 0;
      vm::DECINT(args[i], type, st);
      if (st != 0 || type < 0 || type > 9) return usage_error("bad TYPE '" + args[i] + "'");
    }
  }
  if (file.empty()) return usage_error("read needs FILE");
  int kind = 0;
  zep::smgsys.display_class = dclass;
  const int st = read_menu(file, type, kind, dclass);
  if (st == 0) {
    std::printf("menu type=%d\n", kind);
    if (kind == 3) print_matrix();
    else if (kind == 4) print_key();
    else if (kind == 7) print_form();
    else print_pulldown();
  }
  std::printf("status %d\n", st);
  return st == 0 ? 0 : 1;
}

void list_store(const char* kind, const zep::MenuStore& s, int offset) {
  if (s.channel == 0) return;
  std::vector<int> rec(static_cast<std::size_t>(zep::kFmRecord), 0);
  for (int r = 1; r <= s.highest; ++r) {
    if (vm::BITGET(r, s.stored) == 0) continue;
    int st = 0;
    vm::MEMGET(s.channel, r, rec.data(), st);
    std::string name(16, ' '), file(128, ' ');
    vm::STRCH(rec.data() + 1, 16, vm::FStr(name, 16));
    vm::STRCH(rec.data() + 5, 128, vm::FStr(file, 128));
    std::printf("store %s %d file=%s name=%s\n", kind, r + offset, quoted(vm::CFStr(file).trimmed()).c_str(),
                quoted(vm::CFStr(name).trimmed()).c_str());
  }
}

void list_stores() {
  list_store("pulldown", zep::pdmenu.s, zep::kPdOffset);
  list_store("matrix", zep::mxmenu.s, zep::kMxOffset);
  list_store("key", zep::kystore.s, zep::kKyOffset);
  list_store("form", zep::fmstore.s, zep::kFmOffset);
}

int cmd_roundtrip(const std::vector<std::string>& args) {
  if (args.size() < 2) return usage_error("roundtrip needs FILE...");
  int rc = 0;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& file = args[i];
    int kind = 0;
    if (read_menu(file, 0, kind) != 0) {
      rc = 1;
      continue;
    }
    std::string name = vm::base::upper(file.substr(file.find_last_of('/') + 1));
    const std::size_t dot = name.find('.');
    if (dot != std::string::npos) name.resize(dot);
    int id = 0;
    if (kind == 3) zep::MXSTOR(file, name, id);
    else if (kind == 4) zep::KYSTOR(file, name, id);
    else if (kind == 7) zep::FMSTOR(file, name, id);
    else zep::PDSTOR(file, name, id);
  }
  list_stores();
  std::string reason;
  const std::string dir = vm::base::run_dir(reason);
  if (dir.empty()) return usage_error("no run directory: " + reason);
  const std::string scratch = dir + "/menu-roundtrip-" + std::to_string(::getpid());
  vm::SSETFIL(scratch);
  vm::SCREAT();
  zep::SMGSND();
  vm::SCLOSE();
  zep::PDQIT();
  zep::MXQIT();
  zep::KYQIT();
  zep::FMQIT();
  vm::SSETFIL(scratch);
  int st = 0;
  vm::SOPEN(st);
  if (st != 0) return usage_error("cannot read back " + scratch);
  zep::SMGRCV();
  vm::SCLOSE();
  ::unlink(scratch.c_str());
  std::printf("--\n");
  list_stores();
  return rc;
}

int cmd_field(const std::vector<std::string>& args) {
  std::vector<std::string> plain;
  int dclass = 1;
  for (std::size_t i = 1; i < args.size(); ++i) {
    if (args[i] == "--class") {
      dclass = class_of(args, i);
      if (dclass == 0) return usage_error("--class takes 1 or 2");
    } else {
      plain.push_back(args[i]);
    }
  }
  if (plain.size() != 3) return usage_error("field needs FORM NAME VALUE");
  zep::smgsys.display_class = dclass;
  int kind = 0;
  int st = read_menu(plain[0], 7, kind, dclass);
  if (st != 0) {
    std::printf("status %d\n", st);
    return 1;
  }
  const std::string name = vm::padded(vm::base::upper(plain[1]), zep::fmw::kName);
  int field = 0;
  for (int i = 1; i <= zep::fm(zep::fmw::kNfld) && field == 0; ++i)
    if (zep::fm_text(zep::fmw::kNames, i).view() == name) field = i;
  if (field == 0) return usage_error("the form has no field " + plain[1]);
  std::string value = plain[2];
  int used = static_cast<int>(value.size()), position = 0;
  value.resize(1024, ' ');
  zep::FLDVLD(field, vm::FStr(value, 1024), used, st, position);
  std::printf("status %d value=%s\n", st,
              quoted(std::string_view(value).substr(0, static_cast<std::size_t>(std::clamp(used, 0, 1024)))).c_str());
  return st == 0 ? 0 : 1;
}

int run_menu(const std::vector<std::string>& args) {
  if (args.empty()) return usage_error("no action given");
  if (vm::meswho().empty()) vm::MESIAM("VOKDEV");
  zep::zep_record_init();
  zep::ZEPINI();
  int rc = 0;
  if (args[0] == "read") rc = cmd_read(args);
  else if (args[0] == "roundtrip") rc = cmd_roundtrip(args);
  else if (args[0] == "field") rc = cmd_field(args);
  else rc = usage_error("unknown action '" + args[0] + "'");
  zep::ZEPQIT();
  return rc;
}

}  // namespace

VOKDEV_COMMAND("menu", run_menu,
               "read FILE [TYPE] [--class 1|2] | roundtrip FILE... | field FORM NAME VALUE [--class 1|2]");
