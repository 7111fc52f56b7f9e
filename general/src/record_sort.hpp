// Sorting records of 4-byte words in bounded memory: runs of at most a
// given number of records are sorted in memory and spilled to an unnamed
// temporary file, then merged. The sort is stable.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace gen::detail {

using RecordGet = std::function<bool(std::int32_t* record)>;  // false at the end
using RecordLess = std::function<bool(const std::int32_t* a, const std::int32_t* b)>;
using RecordPut = std::function<void(const std::int32_t* record)>;

// False when the temporary file cannot be written or read back.
bool sort_records(int words, std::size_t run, const RecordGet& get, const RecordLess& less, const RecordPut& put);

}  // namespace gen::detail
