#include "voklib/dataset_tests.hpp"

#include <string>

#include "absent_services.hpp"

namespace vok {

void TINEXI(vm::CFStr name, int& exists) { absent::TINEXI(name, exists); }

int CLYEXI(vm::CFStr name) { return absent::cell_layer_exists(std::string(name.trimmed())) ? 1 : 0; }

int STKEXI(vm::CFStr name) { return absent::stack_exists(std::string(name.trimmed())) ? 1 : 0; }

}  // namespace vok
