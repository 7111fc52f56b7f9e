// What a converter wrote, said at the end of a run that did all it was
// asked: one line per table, feature class or data set with its count, then
// the total.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vok {

struct written_count {
  std::string name;
  long long count = 0;
};

// "<n> <noun>": `noun` is the plural, the singular stands for a count of 1
// ("1 feature", "1 feature class", "1 data set").
std::string counted(long long n, std::string_view noun);

// "<lead><name>: <count> <noun>" for each, then "<lead>Total: <sum> <noun>
// in <n> <group>", as information reports (both nouns plural).
void report_counts(const std::vector<written_count>& counts, std::string_view noun, std::string_view group,
                   std::string_view lead = "");

}  // namespace vok
