// Feature files found damaged while they are read: one that is there and
// cannot be opened or is not of its kind, one whose size is not what its
// header gives, a record that cannot be read or decoded. Each place that
// finds such damage reports it in its own message (naming the file) and
// counts it here; a run that watches the count ends failed when it
// counted any, since what it wrote would lack what the file held.
#pragma once

namespace vm::feat {

// Counts one damaged feature file or record in the count of the run's
// damage_watch (none: not counted).
void damage_found();

// The count of one run, from its construction to its end; an outer count
// goes on after it.
class damage_watch {
 public:
  damage_watch();
  ~damage_watch();
  damage_watch(const damage_watch&) = delete;
  damage_watch& operator=(const damage_watch&) = delete;
  int count() const { return count_; }

 private:
  friend void damage_found();
  int count_ = 0;
  damage_watch* outer_ = nullptr;
};

}  // namespace vm::feat
