// The polygon record in memory and its transfer to and from a coverage's
// PAL file. A record can hold any number of arc entries; the file takes them
// in blocks of vm::kPalBlock, which these routines cut and join.
#pragma once

#include <cstdint>
#include <vector>

namespace plx {

// One arc of a polygon boundary: the arc number (negative when the polygon
// runs against the arc's direction, 0 for the start of an island ring), the
// node at which the boundary enters the arc, and the polygon on its other
// side.
struct pal_entry {
  int32_t arc = 0;
  int32_t node = 0;
  int32_t poly = 0;
  bool operator==(const pal_entry&) const = default;
};

struct pal_rec {
  double box[4];  // xmin, ymin, xmax, ymax
  std::vector<pal_entry> arcs;
  int32_t count() const { return static_cast<int32_t>(arcs.size()); }
};

// A fresh record: no entries and the box (largest double, largest double,
// -largest float, -largest float), which any point widens.
void pal_rec_init(pal_rec& rec);
void pal_rec_free(pal_rec& rec);

// Record `record` of the open PAL file on `channel`: 0, or -1 (silently when
// the record does not exist, with "  Error reading pal file." when the file
// is damaged). A record without entries keeps the fresh box.
int pal_read(int channel, int record, pal_rec& rec);
// The next record in sequence; `word` receives its number. -1 at the end.
int pal_read_next(int channel, int& word, pal_rec& rec);

// Appends the record (`word` receives its number), or writes it as record
// `record`. 0, or -1 when the file refuses it.
int pal_write(int channel, int& word, const pal_rec& rec);
int pal_write_at(int channel, int record, const pal_rec& rec);

}  // namespace plx
