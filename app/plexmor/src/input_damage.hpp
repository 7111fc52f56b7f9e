// Input that a run passes over because it is damaged: a primitive id
// outside its table, a feature row that a primitive names past the end of
// the feature table, a face whose rings cannot be walked, a feature file or
// record of the coverage exported that cannot be read. Each place that
// leaves such a feature, primitive or row out reports it in its own message
// and counts it here; the run that counted any ends failed, with nothing
// it made left.
#pragma once

#include "vmfeat/damage_watch.hpp"

namespace plx {

// Counts one feature, primitive or row of the input left out because it is
// damaged, in the count of the run's damage_watch (none: not counted). The
// feature layer counts the damaged files and records it reads in the same
// count.
inline void passed_over_damaged() { vm::feat::damage_found(); }

// The count of one run, from its construction to its end; an outer count
// goes on after it.
using vm::feat::damage_watch;

}  // namespace plx
