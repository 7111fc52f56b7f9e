// Interprets a metafile with a recording host that prints every host call
// and every reported status; the element trace at the level given.
#pragma once

#include <cstdio>

namespace vp::cgm {

// Returns 0, or 1 when a status of severity 3 or 4 ended the run.
int cgm_dump(std::FILE* stream, std::FILE* out, int trace_level);

}  // namespace vp::cgm
