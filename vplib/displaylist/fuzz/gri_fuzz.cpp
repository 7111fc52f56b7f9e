// Graphic image files of any content: read, and every feature that reads
// back holds well-formed commands; a failed read leaves no capture list.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "fuzz_input.hpp"
#include "vmbase/msg.hpp"
#include "vplib/displaylist/capture.hpp"
#include "vplib/displaylist/gri.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  vm::MESOFF(1);
  FuzzInputFile input(data, size, "gri-fuzz.gri");
  int scale = 0, status = 0;
  vp::cap_gri_read(input.path(), scale, status);
  if (status != 0 && status != 1 && status != -1) std::abort();
  if (status == 1 && !vp::capture_state().list.empty()) std::abort();
  for (const auto& e : vp::capture_state().list)
    for (const auto& c : e->covers) {
      vp::WindowQuery(c->list.get(), 1, {0, 0, vp::capture_state().height, vp::capture_state().width});
      vp::FeatureWalk walk(c->list->window[0].featureTree.get());
      for (const vp::FeatureEntry* f; (f = walk.next());)
        if (!vp::command_area_valid(f->commands)) std::abort();
    }
  vp::cap_clist_free();
  return 0;
}
