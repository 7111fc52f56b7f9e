// The accessor among the placeholder routines of absent add-ons (the others
// are voklib/addons.hpp's): the table of open TINs, kept by the TIN library.
#pragma once

namespace vok {

struct TinHandleTable;
TinHandleTable* tin_handle_table();

}  // namespace vok
