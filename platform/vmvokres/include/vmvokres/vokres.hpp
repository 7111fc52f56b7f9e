// The shared window-resource library: its menus, accelerator table, dialog
// templates, icons and cursors are built in; linking it registers them with
// the Windows layer under the module name "vmvokres".
#pragma once

#include "vmbase/ftext.hpp"

namespace vm {

// Links the named resource library (registers the resources). Status 0.
int VM_DLL_LINK(CFStr library);

}  // namespace vm
