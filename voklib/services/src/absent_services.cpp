#include "absent_services.hpp"

#include "voklib/tin_sessions.hpp"

namespace vok::absent {

void TINEXI(vm::CFStr name, int& exists) {
  bool e = false;
  vok::TINEXI(name, e);
  exists = e ? 1 : 0;
}

int stawsconvC(const char* /*workspace*/, int /*flag*/) { return 0; }

}  // namespace vok::absent
