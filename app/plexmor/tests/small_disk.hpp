// The small file system of the tests of runs that fill their disk:
// testkit's, by its older name.
#pragma once

#include "testkit/small_disk.hpp"

namespace testdisk {

using testkit::SmallDisk;

}  // namespace testdisk
