#include "input_damage.hpp"

namespace plx {

namespace {

// The watch of the run now going (the import's shared record).
damage_watch*& current() {
  static damage_watch* watch = nullptr;
  return watch;
}

}  // namespace

damage_watch::damage_watch() : outer_(current()) { current() = this; }

damage_watch::~damage_watch() { current() = outer_; }

void passed_over_damaged() {
  if (damage_watch* w = current()) ++w->count_;
}

}  // namespace plx
