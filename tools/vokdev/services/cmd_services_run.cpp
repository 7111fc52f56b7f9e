// "vokdev services run SCRIPT": the command-line services' routines by
// their names, one a line, their inputs in order as in "gk run" (numbers,
// "texts", [arrays], @names of kept outputs); outputs and results are
// printed after the name: the command line and its token scanner, the
// vocabularies, command files and usage files, command arguments,
// workspaces, dataset names, item channels, spatial index files, workspace
// conversion, external geo-datasets, map libraries, layer locks and access
// levels, the managed spatial database's services, the placeholder
// routines of absent add-ons, capture files, the digitizer and the editing
// hooks. Each routine's parameters say how its words are read
// (tin_script_bind.hpp).
#include <cstdio>
#include <string>
#include <vector>

#include "gk_script.hpp"
#include "tin_script_bind.hpp"
#include "vokdev.hpp"
#include "edit_hooks.hpp"
#include "geodataset.hpp"
#include "process/display_queries.hpp"
#include "voklib/access_levels.hpp"
#include "voklib/addons.hpp"
#include "voklib/binsys.hpp"
#include "voklib/capture_files.hpp"
#include "voklib/cliusage.hpp"
#include "voklib/cmdfile.hpp"
#include "voklib/dataset_names.hpp"
#include "voklib/dgtransform.hpp"
#include "voklib/digitizer.hpp"
#include "voklib/image_access.hpp"
#include "voklib/item_channels.hpp"
#include "voklib/lintrp.hpp"
#include "voklib/lock_service.hpp"
#include "voklib/map_libraries.hpp"
#include "voklib/vocab.hpp"
#include "voklib/vokstorm.hpp"
#include "voklib/vslib.hpp"
#include "voklib/workspace_conversion.hpp"
#include "voklib/workspaces.hpp"

namespace vokdev::services_script {
namespace {

using tinscript::bound;

const gkscript::Table& routines() {
  static const gkscript::Table table = [] {
    gkscript::Table t;
    t.insert({
        // 3.101
        {"DINRST", bound(&vok::DINRST)},
        {"DINSTR", bound(&vok::DINSTR)},
        {"DINTOK", bound(&vok::DINTOK)},
        {"LINLST", bound(&vok::LINLST)},
        {"LINPUT", bound(&vok::LINPUT)},
        {"LINTRP", bound(&vok::LINTRP)},
        // 3.103
        {"CURVOC", bound(&vok::CURVOC)},
        {"FNDVOC", bound(&vok::FNDVOC)},
        {"LSTVOC", bound(&vok::LSTVOC, "i")},
        {"NVW", bound(&vok::NVW)},
        {"VNUM", bound(&vok::VNUM)},
        {"VOCAB", bound(&vok::VOCAB)},
        // 3.104
        {"LINCFQ", bound(&vok::LINCFQ)},
        {"LINFGT", bound(&vok::LINFGT)},
        {"LINOPN", bound(&vok::LINOPN)},
        {"LINRDF", bound(&vok::LINRDF)},
        {"LINRST", bound(&vok::LINRST)},
        {"LINSRC", bound(&vok::LINSRC)},
        // 3.105
        {"CLIINI", bound(&vok::CLIINI)},
        {"CLIPRS", bound(&vok::CLIPRS)},
        {"CLIPRU", bound(&vok::CLIPRU)},
        {"CLIUSG", bound(&vok::CLIUSG)},
        {"USGFRE", bound(&vok::USGFRE)},
        {"USGLST", bound(&vok::USGLST)},
        {"USGRD", bound(&vok::USGRD)},
        {"USGSAB", bound(&vok::USGSAB)},
        {"VALUSG", bound(&vok::VALUSG)},
        // 3.106
        {"CLIDBL", bound(&vok::CLIDBL)},
        {"CLIEND", bound(&vok::CLIEND)},
        {"CLIINT", bound(&vok::CLIINT)},
        {"CLIKND", bound(&vok::CLIKND)},
        {"CLILIN", bound(&vok::CLILIN)},
        {"CLINEXT", bound(&vok::CLINEXT)},
        {"CLIREL", bound(&vok::CLIREL)},
        {"CLISTR", bound(&vok::CLISTR)},
        // 3.107
        {"VSSHOW", bound(&vok::VSSHOW)},
        {"WRKCPY", bound(&vok::WRKCPY)},
        {"WRKCRE", bound(&vok::WRKCRE)},
        {"WRKDEL", bound(&vok::WRKDEL)},
        {"WRKGET", bound(&vok::WRKGET)},
        {"WRKREN", bound(&vok::WRKREN)},
        {"WRKSET", bound(&vok::WRKSET)},
        // 3.108
        {"DATABASE_DEF_F", bound(&vok::DATABASE_DEF_F)},
        {"LDEXIS", bound(&vok::LDEXIS)},
        {"LIBRARY_LIST_F", bound(&vok::LIBRARY_LIST_F)},
        {"REDRAW", bound(&vok::REDRAW)},
        {"VOKSTORM_NAME_PARSE_F", bound(&vok::VOKSTORM_NAME_PARSE_F)},
        {"dataset_name_compose", bound(&vok::dataset_name_compose)},
        {"dataset_name_split", bound(&vok::dataset_name_split)},
        {"image_type_known", bound(&vok::image_type_known)},
        {"is_image_file", bound(&vok::is_image_file)},
        {"name_pair_add", bound(&vok::name_pair_add)},
        {"name_pair_find", bound(&vok::name_pair_find)},
        {"name_pair_remove", bound(&vok::name_pair_remove)},
        {"vokstorm_layer_path", bound(&vok::vokstorm_layer_path)},
        {"vokstorm_name_parse", bound(&vok::vokstorm_name_parse)},
        // 3.109
        {"GETINF", bound(&vok::GETINF)},
        {"GETINT", bound(&vok::GETINT)},
        {"GETOPE", bound(&vok::GETOPE)},
        {"GETSTR", bound(&vok::GETSTR)},
        // 3.110
        {"BINDEL", bound(&vok::BINDEL)},
        {"BINEX2", bound(&vok::BINEX2)},
        {"BINEXI", bound(&vok::BINEXI)},
        {"CPYADD", bound(&vok::CPYADD)},
        {"CPYTRN", bound(&vok::CPYTRN)},
        {"VSCOPY_HIST", bound(&vok::VSCOPY_HIST)},
        // 3.111
        {"CONVERTWORKSPACE", bound(&vok::CONVERTWORKSPACE)},
        {"CONVERT_WORKSPACE_F", bound(&vok::CONVERT_WORKSPACE_F)},
        // 3.112
        {"GEOEX2", bound(&vok::GEOEX2)},
        {"GEOEXT", bound(&vok::GEOEXT)},
        {"WORKSPACE_EXTERNAL_F", bound(&vok::WORKSPACE_EXTERNAL_F)},
        {"geoextC", bound(&vok::geoextC)},
        // 3.113
        {"convert_mero_dir", bound(&vok::convert_mero_dir)},
        {"rename_mero_files", bound(&vok::rename_mero_files)},
        // 3.114
        {"DATABASE_PATH_F", bound(&vok::DATABASE_PATH_F)},
        {"LDREAD", bound(&vok::LDREAD)},
        {"MLLEND", bound(&vok::MLLEND)},
        {"MLLNXT", bound(&vok::MLLNXT)},
        {"MLOPEN", bound(&vok::MLOPEN)},
        {"vokstorm_dataset_path", bound(&vok::vokstorm_dataset_path)},
        // 3.115
        {"AIDADD", bound(&vok::AIDADD)},
        {"AIDDEL", bound(&vok::AIDDEL)},
        {"AIDDRP", bound(&vok::AIDDRP)},
        {"AIDGET", bound(&vok::AIDGET)},
        {"AIDLST", bound(&vok::AIDLST)},
        {"LACGET", bound(&vok::LACGET)},
        {"LACGRT", bound(&vok::LACGRT)},
        {"LACRVK", bound(&vok::LACRVK)},
        {"LCKCON", bound(&vok::LCKCON)},
        {"LCKDIS", bound(&vok::LCKDIS)},
        {"LCKGET", bound(&vok::LCKGET)},
        {"LCKREL", bound(&vok::LCKREL)},
        {"LIBIDS", bound(&vok::LIBIDS)},
        {"LOCK_LAYER", bound(&vok::LOCK_LAYER)},
        {"LOCK_MERO", bound(&vok::LOCK_MERO)},
        {"UNLOCK_LAYER", bound(&vok::UNLOCK_LAYER)},
        {"UNLOCK_MERO", bound(&vok::UNLOCK_MERO)},
        {"lock_layerC", bound(&vok::lock_layerC)},
        {"lock_meroC", bound(&vok::lock_meroC)},
        {"unlock_layerC", bound(&vok::unlock_layerC)},
        {"unlock_meroC", bound(&vok::unlock_meroC)},
        // 3.117
        {"vokstorm_keyword", bound(&vok::vokstorm_keyword)},
        // 3.118
        {"MESSAG", bound(&vok::MESSAG)},
        {"messagC", bound(&vok::messagC)},
        {"vs_archive_delete", bound(&vok::vs_archive_delete)},
        {"vs_history_create", bound(&vok::vs_history_create)},
        {"vs_history_drop", bound(&vok::vs_history_drop)},
        {"vs_history_enabled", bound(&vok::vs_history_enabled)},
        {"vs_history_remove", bound(&vok::vs_history_remove)},
        {"vs_history_universe", bound(&vok::vs_history_universe)},
        {"vs_layer_history_enabled", bound(&vok::vs_layer_history_enabled)},
        {"vs_library_history_enabled", bound(&vok::vs_library_history_enabled)},
        {"vs_network_indexed", bound(&vok::vs_network_indexed)},
        {"vs_table_history_create", bound(&vok::vs_table_history_create)},
        {"vs_table_history_drop", bound(&vok::vs_table_history_drop)},
        {"vs_table_history_enabled", bound(&vok::vs_table_history_enabled)},
        {"vs_table_history_remove", bound(&vok::vs_table_history_remove)},
        // 3.119
        {"dsrv_count", bound(&vok::dsrv_count)},
        {"dsrv_four_text", bound(&vok::dsrv_four_text)},
        {"dsrv_noarg", bound(&vok::dsrv_noarg)},
        {"dsrv_text_a", bound(&vok::dsrv_text_a)},
        {"dsrv_text_b", bound(&vok::dsrv_text_b)},
        {"dsrv_text_c", bound(&vok::dsrv_text_c)},
        {"dsrv_text_int", bound(&vok::dsrv_text_int)},
        {"zep_progvar_describe", bound(&vok::zep_progvar_describe)},
        {"zep_progvar_list", bound(&vok::zep_progvar_list)},
        {"zep_progvar_set", bound(&vok::zep_progvar_set)},
        // 3.120
        {"CPBNDC", bound(&vok::CPBNDC)},
        {"CPBNDN", bound(&vok::CPBNDN)},
        {"CPBNDR", bound(&vok::CPBNDR)},
        {"CPCHN", bound(&vok::CPCHN)},
        {"CPCLIP", bound(&vok::CPCLIP)},
        {"CPCLOS", bound(&vok::CPCLOS)},
        {"CPDELE", bound(&vok::CPDELE)},
        {"CPEXIS", bound(&vok::CPEXIS)},
        {"CPPOS", bound(&vok::CPPOS)},
        {"CPREW", bound(&vok::CPREW)},
        {"cpclosC", bound(&vok::cpclosC)},
        {"cprewC", bound(&vok::cprewC)},
        // 3.122
        {"DGCOR", bound(&vok::DGCOR)},
        {"DGFLSH", bound(&vok::DGFLSH)},
        {"DGINTF", bound(&vok::DGINTF)},
        {"DGKEY", bound(&vok::DGKEY)},
        {"DGNUMB", bound(&vok::DGNUMB)},
        {"DGSUBS", bound(&vok::DGSUBS)},
        {"DGTRAK", bound(&vok::DGTRAK)},
        {"VALDG", bound(&vok::VALDG)},
        // 3.125
        {"DGCORD", bound(&vok::DGCORD)},
        // 3.126
        {"DVIPOS", bound(&vok::DVIPOS)},
        {"DVISIZ", bound(&vok::DVISIZ)},
        {"EDTCUR", bound(&vok::EDTCUR)},
        {"EDTHK1", bound(&vok::EDTHK1)},
        {"EDTHK3", bound(&vok::EDTHK3)},
        {"EDTHK4", bound(&vok::EDTHK4)},
        {"RDWCAN", bound(&vok::RDWCAN)},
        {"covcleanC", bound(&vok::covcleanC)},
    });
    // clang-format on
    return t;
  }();
  return table;
}

int services(const std::vector<std::string>& args) {
  if (args.size() != 2 || args[0] != "run") {
    std::fprintf(stderr, "usage: vokdev services run SCRIPT\n");
    return 2;
  }
  const int rc = gkscript::run_file(args[1], "services run", {&routines()});
  std::fflush(stdout);
  return rc;
}

}  // namespace
}  // namespace vokdev::services_script

VOKDEV_COMMAND("services", vokdev::services_script::services, "run SCRIPT");
