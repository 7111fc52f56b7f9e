// Feature classes whose features gather several primitives: route systems
// over the arcs of their edges, region subclasses over the polygons of their
// faces, and tables of their own with a join table for the other primitives.
#pragma once

#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "mero_handle.hpp"

namespace plx {

// Section record `section` of a route system: route record number, arc
// number, the measures along the route, positions 0 and 100, and the
// section's number and id. 0 or -1.
int update_sec_table(int route, int arc, int section, const mero_table_rec& sections, char* record, int length,
                     double from_measure, double to_measure);

// The PAT records by cover id: (cover id, record number) pairs, sorted.
using pat_id_index = std::vector<std::pair<std::int32_t, std::int32_t>>;
// Reads the cover id item of every record of the PAT open on `pat`: 0, or
// -1 after the report when a record cannot be read or decoded.
int index_pat_cover_ids(int pat, int records, int length, std::string_view cover, pat_id_index& index);

// Cross-references of region `region` to every polygon whose cover id is
// `face`, written as the next records of the RXP file; `rxp_count` runs
// across the calls of one region subclass. `cover_number` is the start,
// width, type and decimals of the PAT's cover number item. 0 or -1.
int update_rxp_file(int region, std::int32_t face, int& rxp_count, int rxp, int pat, const pat_id_index& index,
                    int pat_length, char* pat_record, const int (&cover_number)[4], std::string_view cover);

// Join table record `join`: feature record number and primitive id. 0 or -1.
int update_mero_join_table(int feature, std::int32_t primitive, int join, const mero_table_rec& table, char* record,
                           int length);
// Creates the join table "<CLASS>.AJOIN" (.PJOIN, .TJOIN, .XJOIN, .NJOIN for
// primitive types 1 to 5) in the MERO directory of the coverage's workspace,
// with its two items; the handle holds it open. 0 or -1.
int create_join_table(std::string_view coverage, std::string_view feature_class, int primitive_type,
                      mero_table_rec& handle);

// Builds the region polygons and the region attribute table of a subclass
// from its cross-references, through a temporary coverage. 0 or -1.
int propagate_region_subclass(std::string_view coverage, std::string_view subclass);

}  // namespace plx
