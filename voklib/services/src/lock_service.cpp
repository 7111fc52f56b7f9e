#include "voklib/lock_service.hpp"

namespace vok {

void LCKCON(const char*, int&) {}
void LCKDIS(const char*, int&) {}
void LCKGET(const char*, const int&, const char*, const char*, int&, int&) {}
void LCKREL(const int&, int&) {}
void LCKFND(const int&, char*, char*, char*, char*, int&) {}

}  // namespace vok
