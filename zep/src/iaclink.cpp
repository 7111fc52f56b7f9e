#include "zep/iaclink.hpp"

namespace zep {
namespace {

IacHooks& hooks() {
  static IacHooks h;
  return h;
}

// The evaluator's note to switch polling on again.
bool& poll_note() {
  static bool note = false;
  return note;
}

}  // namespace

void set_iac_hooks(const IacHooks& h) { hooks() = h; }
const IacHooks& iac_hooks() { return hooks(); }

int iac_linked() { return hooks().linked ? hooks().linked() : 0; }

bool iac_poll_pause() {
  const IacHooks& h = hooks();
  if (!h.poll_is_on || !h.poll_off || !h.poll_is_on()) return false;
  h.poll_off();
  poll_note() = true;
  return true;
}

void iac_poll_resume(bool paused) {
  if (paused && poll_note() && hooks().poll_on) hooks().poll_on();
  if (paused) poll_note() = false;
}

void iac_poll_forget() { poll_note() = false; }

}  // namespace zep
