// What a conversion wrote: the counts that the end of a run reports.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "process/run_summary.hpp"

namespace plx {

using vok::report_counts;
using vok::written_count;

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
