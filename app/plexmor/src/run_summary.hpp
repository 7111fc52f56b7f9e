// What a conversion wrote, said at the end of a run that did all it was
// asked: one line per feature class or table with its count, then the total.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace plx {

struct written_count {
  std::string name;
  long long count = 0;
};

// " <name>: <count> <noun>" for each, then " Total: <sum> <noun> in <n> <group>"
// (both nouns plural; the singular is used for a count of 1).
void report_counts(const std::vector<written_count>& counts, const char* noun, const char* group);

// The feature classes of coverages with the records of their attribute
// tables, named <coverage> <class>[.<subclass>].
std::vector<written_count> coverage_feature_counts(const std::vector<std::string>& coverages);

// The feature tables of a VPF coverage directory (.pft, .lft, .aft, .tft,
// .cft) by file name, with their rows.
std::map<std::string, long long> feature_table_rows(const std::string& coverage_path);
// The rows each feature table gained since `before`: the tables an export
// wrote into.
std::vector<written_count> rows_written(const std::map<std::string, long long>& before,
                                        const std::map<std::string, long long>& after);

}  // namespace plx
