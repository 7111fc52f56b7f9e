// "vokdev win run": the menu system's routines (the menu store and files,
// the screen-menu manager and dispatchers, the forms and their fields on
// screen) by their names, bound from their declarations as the window
// bridge's are: texts as "texts" (with their length where the routine
// takes one), texts it writes as ?. The generic store routines take a menu
// kind (1 pulldown, 3 matrix, 4 key, 7 form) where they take a record
// buffer: that kind's store buffer, as its own routines pass it.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "process/joins.hpp"
#include "zep/encoded.hpp"
#include "zep/forms.hpp"
#include "zep/lifecycle.hpp"
#include "zep/menus.hpp"
#include "zep/menusy.hpp"
#include "zep/reader.hpp"
#include "zep/screenforms.hpp"
#include "zep/services.hpp"
#include "zep/smgsys.hpp"
#include "zep/winbridge.hpp"
#include "screenmenus.hpp"
#include "vmbase/memchan.hpp"
#include "winsys_script_bind.hpp"

namespace vokdev::winsys::script {
namespace {

// The record buffer of a menu kind and the routine that frees one of its
// records; none for another kind.
struct KindStore {
  int* buffer = nullptr;
  int words = 0;
  zep::MenuFree free_routine = nullptr;
};
KindStore kind_store(long long kind) {
  switch (kind) {
    case 1: return {zep::pdmenu.rec, zep::kPdRecord, zep::PDFREE};
    case 3: return {zep::mxmenu.rec, zep::kMxRecord, zep::MXFREE};
    case 4: return {zep::kystore.rec, zep::kKyRecord, zep::KYFREE};
    case 7: return {zep::fmstore.rec, zep::kFmRecord, zep::FMFREE};
    default: return {};
  }
}
// The kind's buffer when CHANNEL holds records of its length (a store
// routine moves whole records between the two).
int* store_buffer(const Arg& kind, const Arg& channel) {
  const KindStore k = kind_store(kind.as_int());
  const vm::MemChannel* ch = vm::MEMCHN(static_cast<int>(channel.as_int()));
  if (k.buffer == nullptr || ch == nullptr || ch->recordSize != k.words * static_cast<int>(sizeof(std::int32_t)))
    return nullptr;
  return k.buffer;
}
int word_of(const Arg& a) { return a.is_out ? 0 : static_cast<int>(a.as_int()); }

// MNSTOR and MNCOPY: "FILE" "NAME" RECORD CHANNEL STORED HIGHEST KIND
// CURRENT (RECORD, HIGHEST and CURRENT written back).
template <class F>
Entry store_entry(F f) {
  return {8, [f](HWND, std::vector<Arg>& a) {
            int* buffer = store_buffer(a[6], a[3]);
            if (buffer == nullptr) return std::string("refused");
            int record = word_of(a[2]), highest = word_of(a[5]), current = word_of(a[7]);
            f(vm::CFStr(a[0].text), vm::CFStr(a[1].text), record, static_cast<int>(a[3].as_int()),
              static_cast<int>(a[4].as_int()), highest, buffer, current);
            a[2].set_int(record);
            a[5].set_int(highest);
            a[7].set_int(current);
            return std::string("0");
          }};
}

// The menu builder's callbacks: NAME NUMBER ? ? ? ? (NUMBER advanced, the
// entry's code, label, length and state written back; labels of 512
// characters at most).
template <class F>
Entry entry_getter(F f) {
  return {5, [f](HWND, std::vector<Arg>& a) {
            std::int32_t number = word_of(a[0]), code = 0, length = 0, state = 0;
            std::string text(512, ' ');
            f(number, code, text.data(), length, state, static_cast<std::int32_t>(text.size()));
            a[0].set_int(number);
            a[1].set_int(code);
            a[2].set_text(text.substr(0, static_cast<std::size_t>(std::clamp(length, 0, 512))));
            a[3].set_int(length);
            a[4].set_int(state);
            return std::string("0");
          }};
}

void add_menu_store(Table& t) {
  t["zw_pd_header_get"] = entry_getter(zep::zw_pd_header_get);
  t["zw_pd_choice_get"] = entry_getter(zep::zw_pd_choice_get);
  t["zw_np_header_get"] = entry_getter(zep::zw_np_header_get);
  t["zw_np_choice_get"] = entry_getter(zep::zw_np_choice_get);
  // zw_cmdtim "TEXT" SECONDS
  t["zw_cmdtim"] = {2, [](HWND, std::vector<Arg>& a) {
                      zep::zw_cmdtim(a[0].text.c_str(), static_cast<int>(a[0].text.size()),
                                     static_cast<int>(a[1].as_int()));
                      return std::string("0");
                    }};
  t["MNSTOR"] = store_entry(zep::MNSTOR);
  t["MNCOPY"] = store_entry(zep::MNCOPY);
  // MNLOAD RECORD CHANNEL STORED KIND CURRENT
  t["MNLOAD"] = {5, [](HWND, std::vector<Arg>& a) {
                   int* buffer = store_buffer(a[3], a[1]);
                   if (buffer == nullptr) return std::string("refused");
                   int current = word_of(a[4]);
                   zep::MNLOAD(static_cast<int>(a[0].as_int()), static_cast<int>(a[1].as_int()),
                               static_cast<int>(a[2].as_int()), buffer, current);
                   a[4].set_int(current);
                   return std::string("0");
                 }};
  // MNSAVE RECORD CHANNEL KIND
  t["MNSAVE"] = {3, [](HWND, std::vector<Arg>& a) {
                   const int* buffer = store_buffer(a[2], a[1]);
                   if (buffer == nullptr) return std::string("refused");
                   zep::MNSAVE(static_cast<int>(a[0].as_int()), static_cast<int>(a[1].as_int()), buffer);
                   return std::string("0");
                 }};
  // MNQLOA "FILE" RECORD CHANNEL STORED INUSE HIGHEST KIND CURRENT (the
  // kind's own routine frees a record whose file changed)
  t["MNQLOA"] = {8, [](HWND, std::vector<Arg>& a) {
                   int* buffer = store_buffer(a[6], a[2]);
                   if (buffer == nullptr) return std::string("refused");
                   int record = word_of(a[1]), current = word_of(a[7]);
                   zep::MNQLOA(vm::CFStr(a[0].text), record, static_cast<int>(a[2].as_int()),
                               static_cast<int>(a[3].as_int()), static_cast<int>(a[4].as_int()),
                               static_cast<int>(a[5].as_int()), buffer, current,
                               kind_store(a[6].as_int()).free_routine);
                   a[1].set_int(record);
                   a[7].set_int(current);
                   return std::string("0");
                 }};
}

// The per-kind wrappers of the menu store: identifiers in and out.
void add_kind_wrappers(Table& t) {
  t["PDINI"] = bound(zep::PDINI);
  t["PDQIT"] = bound(zep::PDQIT);
  t["PDSTOR"] = bound(zep::PDSTOR);
  t["PDLOAD"] = bound(zep::PDLOAD);
  t["PDSAVE"] = bound(zep::PDSAVE);
  t["PDCOPY"] = bound(zep::PDCOPY);
  t["PDUSED"] = bound(zep::PDUSED);
  t["PDQLOA"] = bound(zep::PDQLOA);
  t["PDFREE"] = bound(zep::PDFREE);
  t["PDNAME"] = bound(zep::PDNAME);
  t["PDSND"] = bound(zep::PDSND);
  t["PDRCV"] = bound(zep::PDRCV);
  t["MXINI"] = bound(zep::MXINI);
  t["MXQIT"] = bound(zep::MXQIT);
  t["MXSTOR"] = bound(zep::MXSTOR);
  t["MXLOAD"] = bound(zep::MXLOAD);
  t["MXSAVE"] = bound(zep::MXSAVE);
  t["MXCOPY"] = bound(zep::MXCOPY);
  t["MXUSED"] = bound(zep::MXUSED);
  t["MXQLOA"] = bound(zep::MXQLOA);
  t["MXFREE"] = bound(zep::MXFREE);
  t["MXNAME"] = bound(zep::MXNAME);
  t["MXSND"] = bound(zep::MXSND);
  t["MXRCV"] = bound(zep::MXRCV);
  t["KYINI"] = bound(zep::KYINI);
  t["KYQIT"] = bound(zep::KYQIT);
  t["KYSTOR"] = bound(zep::KYSTOR);
  t["KYLOAD"] = bound(zep::KYLOAD);
  t["KYSAVE"] = bound(zep::KYSAVE);
  t["KYCOPY"] = bound(zep::KYCOPY);
  t["KYUSED"] = bound(zep::KYUSED);
  t["KYQLOA"] = bound(zep::KYQLOA);
  t["KYFREE"] = bound(zep::KYFREE);
  t["KYSND"] = bound(zep::KYSND);
  t["KYRCV"] = bound(zep::KYRCV);
  t["FMINI"] = bound(zep::FMINI);
  t["FMQIT"] = bound(zep::FMQIT);
  t["FMSTOR"] = bound(zep::FMSTOR);
  t["FMLOAD"] = bound(zep::FMLOAD);
  t["FMSAVE"] = bound(zep::FMSAVE);
  t["FMCOPY"] = bound(zep::FMCOPY);
  t["FMUSED"] = bound(zep::FMUSED);
  t["FMQLOA"] = bound(zep::FMQLOA);
  t["FMNAME"] = bound(zep::FMNAME);
  t["FMSND"] = bound(zep::FMSND);
}

}  // namespace

void add_menu_routines(Table& t) {
  add_menu_store(t);
  add_kind_wrappers(t);
  t["ENCOPN"] = bound(zep::ENCOPN);
  t["FL2ANA"] = bound(zep::FL2ANA);
  t["FL2DRW"] = bound(zep::FL2DRW);
  t["FL2GET"] = bound(zep::FL2GET);
  t["FL2GSL"] = bound(zep::FL2GSL);
  t["FL2HLP"] = bound(zep::FL2HLP);
  t["FL2NXT"] = bound(zep::FL2NXT);
  t["FL2QCH"] = bound(zep::FL2QCH);
  t["FL2RNG"] = bound(zep::FL2RNG);
  t["FL2SSC"] = bound(zep::FL2SSC);
  t["FL2ZEP"] = bound(zep::FL2ZEP);
  t["FLDCLR"] = bound(zep::FLDCLR);
  t["FLDCPY"] = bound(zep::FLDCPY);
  t["FLDFLG"] = bound(zep::FLDFLG);
  t["FLDFUL"] = bound(zep::FLDFUL);
  t["FLDICN"] = bound(zep::FLDICN);
  t["FLDINI"] = bound(zep::FLDINI);
  t["FLDINS"] = bound(zep::FLDINS);
  t["FLDNXT"] = bound(zep::FLDNXT);
  t["FLDQFL"] = bound(zep::FLDQFL);
  t["FLDSUB"] = bound(zep::FLDSUB);
  t["FLDVLD"] = bound(zep::FLDVLD);
  t["FLDZEP"] = bound(zep::FLDZEP);
  t["FM2BEGIN"] = bound(zep::FM2BEGIN);
  t["FM2END"] = bound(zep::FM2END);
  t["FM2INI"] = bound(zep::FM2INI);
  t["FM2MNG"] = bound(zep::FM2MNG);
  t["FMENABLE"] = bound(zep::FMENABLE);
  t["FMFREE"] = bound(zep::FMFREE);
  t["FMGCHC"] = bound(zep::FMGCHC);
  t["FMGHDR"] = bound(zep::FMGHDR);
  t["FMLAY"] = bound(zep::FMLAY);
  t["FMQRY"] = bound(zep::FMQRY);
  t["FMRCHC"] = bound(zep::FMRCHC);
  t["FMRCV"] = bound(zep::FMRCV);
  t["FMREAD"] = bound(zep::FMREAD);
  t["FMRERR"] = bound(zep::FMRERR);
  t["FMRHDR"] = bound(zep::FMRHDR);
  t["FMROPT"] = bound(zep::FMROPT);
  t["FMRINI"] = bound(zep::FMRINI);
  t["FMRDSP"] = bound(zep::FMRDSP);
  t["FMRINP"] = bound(zep::FMRINP);
  t["FMRBTN"] = bound(zep::FMRBTN);
  t["FMRSBT"] = bound(zep::FMRSBT);
  t["FMRSLD"] = bound(zep::FMRSLD);
  t["FMRCHO"] = bound(zep::FMRCHO);
  t["FMRCHK"] = bound(zep::FMRCHK);
  t["FMRBCK"] = bound(zep::FMRBCK);
  t["FMRLIN"] = bound(zep::FMRLIN);
  t["FMRVAL"] = bound(zep::FMRVAL);
  t["fm_reader_error"] = bound(zep::fm_reader_error);
  t["FMRSP"] = bound(zep::FMRSP);
  t["FMSYM"] = bound(zep::FMSYM);
  t["KY2GET"] = bound(zep::KY2GET);
  t["KY2HLP"] = bound(zep::KY2HLP);
  t["KY2INI"] = bound(zep::KY2INI);
  t["KYREAD"] = bound(zep::KYREAD);
  t["MENUIN"] = bound(zep::MENUIN);
  t["MENUPO"] = bound(zep::MENUPO);
  t["MENURD"] = bound(zep::MENURD);
  t["MENUXY"] = bound(zep::MENUXY);
  t["MNCLOS"] = bound(zep::MNCLOS);
  t["MNINI"] = bound(zep::MNINI);
  t["MNOPEN"] = bound(zep::MNOPEN);
  t["MNQ"] = bound(zep::MNQ);
  t["MNQIT"] = bound(zep::MNQIT);
  t["MNRCV"] = bound(zep::MNRCV);
  t["MNREAD"] = bound(zep::MNREAD);
  t["MNSND"] = bound(zep::MNSND);
  t["MNUNIT"] = bound(zep::MNUNIT);
  t["MNUSED"] = bound(zep::MNUSED);
  t["MNVLID"] = bound(zep::MNVLID);
  t["MXREAD"] = bound(zep::MXREAD);
  t["PDCADD"] = bound(zep::PDCADD);
  t["PDENABLE"] = bound(zep::PDENABLE);
  t["PDHADD"] = bound(zep::PDHADD);
  t["PDQTYP"] = bound(zep::PDQTYP);
  t["PDREAD"] = bound(zep::PDREAD);
  t["SM2DEV"] = bound(zep::SM2DEV);
  t["SM2END"] = bound(zep::SM2END);
  t["SM2FRM"] = bound(zep::SM2FRM);
  t["SM2INI"] = bound(zep::SM2INI);
  t["SM2SYM"] = bound(zep::SM2SYM);
  t["SM2SYN"] = bound(zep::SM2SYN);
  t["SMGDAL"] = bound(zep::SMGDAL);
  t["SMGDEV"] = bound(zep::SMGDEV);
  t["SMGEND"] = bound(zep::SMGEND);
  t["SMGGIN"] = bound(zep::SMGGIN);
  t["SM2GIN"] = bound(zep::SM2GIN);
  t["SM2LOC"] = bound(zep::SM2LOC);
  t["SMGINI"] = bound(zep::SMGINI);
  t["SMGLOC"] = bound(zep::SMGLOC);
  t["SMGRSP"] = bound(zep::SMGRSP);
  t["SMGSAV"] = bound(zep::SMGSAV);
  t["SMGTIM"] = bound(zep::SMGTIM);
  t["STKPPD"] = bound(zep::STKPPD);
  t["STRVAL"] = bound(zep::STRVAL);
  t["pd_parse_menu"] = bound(zep::pd_parse_menu);
  t["pd_read_line"] = bound(zep::pd_read_line);
  t["pd_next_line"] = bound(zep::pd_next_line);
  t["pd_add_header"] = bound(zep::pd_add_header);
  t["pd_add_choice"] = bound(zep::pd_add_choice);
  t["pd_add_form_header"] = bound(zep::pd_add_form_header);
  t["pd_add_form_choice"] = bound(zep::pd_add_form_choice);
  t["MX2INI"] = bound(zep::MX2INI);
  t["PD2INI2"] = bound(zep::PD2INI2);
  t["zw_shwfre"] = bound(zep::zw_shwfre);
  t["zw_control_kind"] = bound(zep::zw_control_kind);
  t["zw_keep_on_screen"] = bound(zep::zw_keep_on_screen);
  t["zw_grid_button_rect"] = bound(zep::zw_grid_button_rect);
  t["zw_draw_symbol"] = bound(vok::zw_draw_symbol);
  t["zw_draw_symbol_set"] = bound(vok::zw_draw_symbol_set);
  t["FL2DVL"] = bound(zep::FL2DVL);
  t["FL2SNP"] = bound(zep::FL2SNP);
  t["FL2GSY"] = bound(zep::FL2GSY);
  t["FL2MSG"] = bound(zep::FL2MSG);
  t["FL2POP"] = bound(zep::FL2POP);
  t["FL2PSC"] = bound(zep::FL2PSC);
  t["FL2SCR"] = bound(zep::FL2SCR);
  t["FL2SET"] = bound(zep::FL2SET);
  t["FL2STD"] = bound(zep::FL2STD);
  t["SMGLOD"] = bound(zep::SMGLOD);
  t["MX2MNG"] = bound(zep::MX2MNG);
  t["PD2INI"] = bound(zep::PD2INI);
  t["PD2MNG"] = bound(zep::PD2MNG);
  // SM2MNA PLACEMENT SIZE "STRIPE": lists of 7 and 3 integers
  t["SM2MNA"] = {3, [](HWND, std::vector<Arg>& a) {
                   if (a[0].list.size() != 7 || a[1].list.size() != 3) return std::string("refused");
                   int placement[7], size[3];
                   for (int k = 0; k < 7; ++k) placement[k] = static_cast<int>(a[0].list[static_cast<std::size_t>(k)]);
                   for (int k = 0; k < 3; ++k) size[k] = static_cast<int>(a[1].list[static_cast<std::size_t>(k)]);
                   zep::SM2MNA(placement, size, vm::CFStr(a[2].text));
                   return std::string("0");
                 }};
  t["SM2MNE"] = bound(zep::SM2MNE);
  t["SM2MNI"] = bound(zep::SM2MNI);
  t["SM2QON"] = bound(zep::SM2QON);
  t["SMGMCL"] = bound(zep::SMGMCL);
  t["SM2MCL"] = bound(zep::SM2MCL);
  t["SM2DAL"] = bound(zep::SM2DAL);
  t["SM2RCV"] = bound(zep::SM2RCV);
  t["SM2SND"] = bound(zep::SM2SND);
}

}  // namespace vokdev::winsys::script
