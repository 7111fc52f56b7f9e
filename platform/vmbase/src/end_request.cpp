#include "vmbase/end_request.hpp"

namespace vm::base {
namespace {

volatile sig_atomic_t g_end_requested = 0;
int g_scopes = 0;

extern "C" void note_end_request(int) { g_end_requested = 1; }

}  // namespace

EndRequestScope::EndRequestScope() {
  if (g_scopes++ == 0) g_end_requested = 0;
  struct sigaction sa {};
  sa.sa_handler = note_end_request;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &sa, &old_term_);
  sigaction(SIGINT, &sa, &old_int_);
}

EndRequestScope::~EndRequestScope() {
  sigaction(SIGTERM, &old_term_, nullptr);
  sigaction(SIGINT, &old_int_, nullptr);
  --g_scopes;
}

bool end_requested() { return g_end_requested != 0; }

}  // namespace vm::base
