#include "vmbase/interrupt.hpp"

#include <signal.h>

namespace vm {
namespace {

volatile sig_atomic_t g_break = 0;
bool g_caught = false;

extern "C" void on_interrupt(int) { g_break = 1; }

void install(void (*handler)(int)) {
  struct sigaction sa {};
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGINT, &sa, nullptr);
}

}  // namespace

void BRKSET() {
  g_caught = true;
  install(on_interrupt);
}

bool QBREAK() { return g_break != 0; }

void BRKCLR() { g_break = 0; }

namespace {

// Whether SIGINT has a handler of the program's own (a run that notes a
// request to end and stops between its steps): BRKOFF and BRKON leave it,
// since it neither ends the program while a sub-program runs nor loses the
// request.
bool own_handler() {
  struct sigaction now {};
  sigaction(SIGINT, nullptr, &now);
  if ((now.sa_flags & SA_SIGINFO) != 0) return true;
  return now.sa_handler != SIG_DFL && now.sa_handler != SIG_IGN && now.sa_handler != on_interrupt;
}

}  // namespace

void BRKON() {
  if (!own_handler()) install(g_caught ? on_interrupt : SIG_DFL);
}

void BRKOFF() {
  if (!own_handler()) install(SIG_IGN);
}

}  // namespace vm
