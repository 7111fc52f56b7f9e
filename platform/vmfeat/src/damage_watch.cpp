#include "vmfeat/damage_watch.hpp"

namespace vm::feat {

namespace {

// The watch of the run now going.
damage_watch*& current() {
  static damage_watch* watch = nullptr;
  return watch;
}

}  // namespace

damage_watch::damage_watch() : outer_(current()) { current() = this; }

damage_watch::~damage_watch() { current() = outer_; }

void damage_found() {
  if (damage_watch* w = current()) ++w->count_;
}

}  // namespace vm::feat
