#include "plexmor/steps.hpp"

#include "vmbase/msg.hpp"

namespace plx {

void not_available(std::string_view routine) {
  vm::MESCHR(routine);
  vm::ERROR("%1% is not available yet");
}

}  // namespace plx
