// The column descriptors and the BLOB block that a server builds in a cursor
// area, read through this process's view of the segment.
#pragma once

#include <string>

#include "vmipc/csa_layout.hpp"

namespace vok {

using csa::kBlobEntrySize;
using csa::kColEntrySize;
using csa::kLocatorSize;

// One descriptor entry; offsets are segment offsets.
struct AreaColumn {
  std::string name;
  int code = 0;  // without its sign
  bool nullable = false;
  int width = 0;
  long values = -1;  // the value array
  long indicators = -1;
  int elem = 0;     // bytes per row
  long entry = -1;  // the entry itself
};

// Which descriptor: result columns, insert values or statement parameters.
enum class Desc { Result, Insert, Param };

// The number of entries (`statement` false) or of statement columns.
int area_columns(int c, bool statement, Desc d = Desc::Result);
// Entry `column`; false when the cursor, the descriptor or the entry is
// missing or reaches outside the segment.
bool area_column(int c, int column, AreaColumn& out, Desc d = Desc::Result);
// The same result entry without a copy: valid until the next call for the
// channel; nullptr where area_column() gives false.
const AreaColumn* area_result_column(int c, int column);
// Forgets what was read of a channel's descriptor (a statement runs on it).
void area_forget(int c);
// The segment offset of the BLOB block, or -1.
long area_blob_block(int c);
// Row slot of a column (row -1: the current row); -1 outside its array.
long area_elem(int c, const AreaColumn& col, int row = -1);
bool area_null(int c, const AreaColumn& col, int row = -1);
void area_set_null(int c, const AreaColumn& col, bool null, int row = -1);

}  // namespace vok
