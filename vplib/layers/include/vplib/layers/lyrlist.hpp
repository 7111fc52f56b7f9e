// The layer list file: every defined layer with its query, search and
// filter, saved for a later run to restore or describe. The file is a plain
// sequence of layer entries in table order (no header, no count): a record
// of 2296 bytes, then the search shape and the filter shape when the
// record says they follow (a shape record of 112 bytes and its arrays).
#pragma once

#include <string>

namespace vp {

inline constexpr int kLayerListRecordSize = 2296, kLayerListShapeSize = 112;

// 0; -1 the file cannot be created; -2 a layer record, -3 a search shape,
// -4 a filter shape cannot be written.
int lyr_save(const std::string& path);
// The number of layers added; -1 the file cannot be opened; -2 an entry is
// damaged (cut short, a text not ended within its field, a count the file
// cannot hold); -3 the layer table cannot grow. Entries whose source is
// gone or whose name is taken are dropped.
int lyr_restore(const std::string& path);
// The description of every entry through the report output: 0, -1, -2.
int lyr_describe_file(const std::string& path);

}  // namespace vp
