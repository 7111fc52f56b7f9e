// What the database client's files share of the segment: the view of this
// process (nullptr while it is not mapped).
#pragma once

namespace vok {

unsigned char* csa_view();

}  // namespace vok
