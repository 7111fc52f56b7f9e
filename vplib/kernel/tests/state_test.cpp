#include <gtest/gtest.h>

#include "vplib/kernel.hpp"

TEST(KernelState, Placeholder) { SUCCEED(); }
