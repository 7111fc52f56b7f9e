// A run asked to end (SIGTERM, or SIGINT) while it makes something that
// must not be left half made: the request is noted instead of ending the
// process at once, the run asks between its steps, takes back what it
// wrote and ends as a failed run.
#pragma once

#include <signal.h>

namespace vm::base {

// While it lives, SIGTERM and SIGINT are noted for end_requested(). Scopes
// nest; the outermost clears what an earlier run noted, and each puts back
// the handlers it found.
class EndRequestScope {
 public:
  EndRequestScope();
  ~EndRequestScope();
  EndRequestScope(const EndRequestScope&) = delete;
  EndRequestScope& operator=(const EndRequestScope&) = delete;

 private:
  struct sigaction old_term_ {};
  struct sigaction old_int_ {};
};

// Whether an end was asked for since the outermost scope began.
bool end_requested();

}  // namespace vm::base
