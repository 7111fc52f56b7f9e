#include "file_channels.hpp"

#include "vmbase/calltable.hpp"
#include "vmbase/cmdusage.hpp"

namespace zep {

void zep_register_file_channels() {
  vm::CallTable& t = vm::BASE_Call();
  t.set<vm::ZepcopFn>(vm::kZepcopSlot, &zepcop);
  t.set<vm::ZepcrdFn>(vm::kZepcrdSlot, &zepcrd);
  t.set<vm::ZepcclFn>(vm::kZepcclSlot, &zepccl);
}

}  // namespace zep
