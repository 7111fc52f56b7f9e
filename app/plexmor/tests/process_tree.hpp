// The process helpers of the tool tests: testkit's, by their older names.
#pragma once

#include "testkit/process_tree.hpp"

namespace tooltest {

using testkit::children_of;
using testkit::kill_tree;
using testkit::start_vokrun;
using testkit::state_of;

}  // namespace tooltest
