// Input that an import passes over because it is damaged: a primitive id
// outside its table, a feature row that a primitive names past the end of
// the feature table, a face whose rings cannot be walked. Each place that
// leaves such a feature, primitive or row out reports it in its own message
// and counts it here; the run that counted any ends failed, with nothing
// it made left.
#pragma once

namespace plx {

// Counts one feature, primitive or row of the input left out because it is
// damaged, in the count of the run's damage_watch (none: not counted).
void passed_over_damaged();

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
  friend void passed_over_damaged();
  int count_ = 0;
  damage_watch* outer_ = nullptr;
};

}  // namespace plx
