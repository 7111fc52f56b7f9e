// What the database client's files share of the segment: the view of this
// process (nullptr while it is not mapped) and the bounds check of pointers
// that a server wrote.
#pragma once

namespace vok {

unsigned char* csa_view();
// The segment offset of `length` bytes at a pointer that the server of
// `channel` wrote into a cursor area, or -1 when they do not lie inside the
// segment (or the channel is not active).
long csa_server_offset(int channel, unsigned pointer, long length);

}  // namespace vok
