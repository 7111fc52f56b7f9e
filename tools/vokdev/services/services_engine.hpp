// "vokdev services run": the routines of the spatial database engine's
// client, each on the installed client (cmd_services_engine.cpp).
#pragma once

#include "gk_script.hpp"

namespace vokdev::services_script {

void add_engine_client(gkscript::Table& t);

}  // namespace vokdev::services_script
