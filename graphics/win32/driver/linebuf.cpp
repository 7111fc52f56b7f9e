#include "driver/linebuf.hpp"

namespace wsys {
namespace {
long g_flushes = 0;
}

// Polylines are drawn at once for now, so the buffer never holds any.
Status LineBufferFlush() {
  ++g_flushes;
  return 1;
}

long LineBufferFlushCount() { return g_flushes; }

}  // namespace wsys
