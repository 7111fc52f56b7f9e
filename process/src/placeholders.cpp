#include "placeholders.hpp"

#include "voklib/tin_handles.hpp"

namespace vok {

TinHandleTable* tin_handle_table() { return &tin_handles(); }

}  // namespace vok
