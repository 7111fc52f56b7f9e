// Test aid of the string pool.
#pragma once

#include <cstddef>
#include <string>

namespace zep::testing {

// Makes every allocation of the pool of `bytes` or more fail as if memory
// were exhausted; SIZE_MAX (the default) lifts the limit.
void strpool_byte_limit(std::size_t bytes);
// The name of the last string dump file written (empty before the first).
const std::string& strpool_last_dump();

}  // namespace zep::testing
