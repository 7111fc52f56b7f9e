// Reports of texts that are no message templates (a server's text, a fixed
// text of the client), for the entries of the database client.
#pragma once

#include "vmbase/msg.hpp"

namespace vok::dbrep {

inline void nonftl(const char* text) {
  vm::meschrC(text);
  vm::nonftlC("%1%");
}
inline void notice(const char* text) {
  vm::meschrC(text);
  vm::informC("%1%");
}

}  // namespace vok::dbrep
