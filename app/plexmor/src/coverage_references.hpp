// The references between the tables of a VPF coverage, checked before an
// import makes anything: a feature that names a primitive, a primitive that
// names a feature, an index that names rows of its table and the feature
// class schema that names tables and their key columns. A table cut at a
// row boundary reads cleanly, and an import of it would end with the
// features of its lost rows left out; a row repeated at the end of a table
// would bring one feature more than the coverage has.
#pragma once

#include <cstdint>
#include <string>

namespace plx {

// 0 when every row of every table that the schema of coverage `cov_path`
// joins reads whole with its row number as its id, and every key of those
// tables on tile `tile` (0: untiled) names a row that is there; -1 after a
// message for each table that is damaged and one naming the coverage
// `vpf_path` as damaged. The primitive tables are those of `prim_dir`.
int check_coverage_references(const std::string& vpf_path, const std::string& cov_path, const std::string& prim_dir,
                              std::int32_t tile);

}  // namespace plx
