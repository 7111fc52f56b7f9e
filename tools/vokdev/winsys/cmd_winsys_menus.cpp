// "vokdev win run": the menu system's routines (the menu store and files,
// the screen-menu manager and dispatchers, the forms and their fields on
// screen) by their names, bound from their declarations as the window
// bridge's are: texts as "texts" (with their length where the routine
// takes one), texts it writes as ?.
#include <string>
#include <string_view>
#include <vector>

#include "zep/encoded.hpp"
#include "zep/forms.hpp"
#include "zep/lifecycle.hpp"
#include "zep/menus.hpp"
#include "zep/menusy.hpp"
#include "zep/reader.hpp"
#include "zep/screenforms.hpp"
#include "zep/services.hpp"
#include "zep/smgsys.hpp"
#include "winsys_script_bind.hpp"

namespace vokdev::winsys::script {

void add_menu_routines(Table& t) {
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
  t["SMGINI"] = bound(zep::SMGINI);
  t["SMGLOC"] = bound(zep::SMGLOC);
  t["SMGRSP"] = bound(zep::SMGRSP);
  t["SMGSAV"] = bound(zep::SMGSAV);
  t["SMGTIM"] = bound(zep::SMGTIM);
  t["STKPPD"] = bound(zep::STKPPD);
  t["STRVAL"] = bound(zep::STRVAL);
  t["pd_parse_menu"] = bound(zep::pd_parse_menu);
  t["FL2DVL"] = bound(zep::FL2DVL);
  t["FL2GSY"] = bound(zep::FL2GSY);
  t["FL2MSG"] = bound(zep::FL2MSG);
  t["FL2POP"] = bound(zep::FL2POP);
  t["FL2PSC"] = bound(zep::FL2PSC);
  t["FL2SCR"] = bound(zep::FL2SCR);
  t["FL2SET"] = bound(zep::FL2SET);
  t["FL2STD"] = bound(zep::FL2STD);
}

}  // namespace vokdev::winsys::script
