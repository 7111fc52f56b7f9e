// Several items of an open table defined in one step. Each item added on its
// own (MERADI) rewrites the table's item file and directory entry, each a
// whole-file commit; a table made item by item pays that once per item.
//
//   {
//     vm::feat::ItemBatch batch(ch);
//     for (...) meradiC(ch, ...);
//   }  // one item file and one directory entry written here
//
// While the batch lives, items added to an empty table, or redefined items,
// change only the open table: the item routines of the channel see them at
// once; the item file and the directory entry are written once, when the
// batch ends or commit() is called. They are also written before anything
// could depend on them on disk: a record put on the channel, the table
// closed, a table opened (another channel may open this one), a table
// renamed. An item that makes records of a table holding records longer
// still rewrites the table as without a batch (the whole item list with it).
// A crash before the write leaves the table as it was before the batch.
#pragma once

#include <cstdint>

namespace vm::feat {

class ItemBatch {
 public:
  explicit ItemBatch(int ch);
  ~ItemBatch();
  ItemBatch(const ItemBatch&) = delete;
  ItemBatch& operator=(const ItemBatch&) = delete;
  // Writes the items now and ends the batch: 0, or -1 when they could not
  // be written (the open table keeps them; a later write may still succeed).
  int commit();

 private:
  int ch_ = 0;
  std::uint64_t serial_ = 0;  // the table the batch began on
};

}  // namespace vm::feat
