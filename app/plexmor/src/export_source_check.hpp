#pragma once

#include <string>

namespace plx {

// Whether the coverage `cov` can be exported whole: its feature files read,
// its attribute tables hold a row for each feature, and every class that
// the workspace names has its files. -1 after the report naming the file
// and what is missing, 0 otherwise.
int check_export_source(const std::string& cov);

}  // namespace plx
