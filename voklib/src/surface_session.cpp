// Until surface interpolation is built, no surface can be opened: the session
// refuses every surface with a message and answers no value.
#include "voklib/surface_session.hpp"

#include "vmbase/msg.hpp"
#include "voklib/tin_sessions.hpp"

namespace vok {

void ZINI(vm::CFStr name, const int& /*kind*/, const int& /*method*/, float& /*zfactor*/, int& status) {
  vm::MESCHR(name);
  vm::nonftlC("Surface interpolation is not available yet: %1% is not opened (ZINI).");
  status = -1;
}
void ZRESET() {}
void ZINTR(const double& /*x*/, const double& /*y*/, float& z) { z = ZNODAT; }
void ZVALDP(const int& /*code*/, double& value) { value = 0; }
void ZPRJUN() {}
void ZEND() {}
double ZINFO(const int& /*code*/) { return 0; }

}  // namespace vok
