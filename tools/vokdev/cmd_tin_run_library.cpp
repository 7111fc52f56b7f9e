// The TIN library's own functions in "vokdev tin run", on the current TIN
// of the handle layer.
#include "gk_script.hpp"
#include "tin_script_bind.hpp"

namespace vokdev::tin_script {

namespace {

using gkscript::Call;
using tinscript::bound;

const gkscript::Table& routines() {
  // clang-format off
  static const gkscript::Table table{
      {"TIFEXI", bound(vok::TIFEXI)},
  };
  // clang-format on
  return table;
}

}  // namespace

const gkscript::Table& library_routines() { return routines(); }

}  // namespace vokdev::tin_script
