// Map libraries: the catalog "LIBRARIES", a library's tables, the scan of
// its layer table for given layer names, and the directories of libraries
// of the managed spatial database add-on.
#pragma once

#include <span>
#include <string>

#include "vmbase/ftext.hpp"

namespace vok {

// The layer scan's state (one scan at a time).
struct MllCommon {
  static constexpr int kMaxNames = 500;
  char names[kMaxNames][16];
  char location[128];
  int channel;
  int count;
  int record;
  int records;
  int name_item[4];
  int coverage_item[4];
};
extern MllCommon mllcom;

// Status 0 found, -1 catalog not opened, -2 no such library.
void LDREAD(vm::CFStr library, vm::FStr location, int& status);
// Code 2 the "layers" table, 1 the tile index's attribute table; any other
// code is fatal. The status is 0 when the table opened.
void MLOPEN(vm::CFStr location, const int& code, int& channel, int& records, int& descriptor, int& status);
int mlopenC(const char* location, const int* code, int* channel, int* records, int* descriptor);
void MLLSTA(vm::CFStr location, std::span<const vm::CFStr> names, int& status);
// Status 0 a layer found, 1 no further layer.
void MLLNXT(vm::FStr layer, vm::FStr coverage, int& code, int& status);
void MLLEND();

// Database name, a point and a dataset name as a directory: 0, -1 no point
// (or a part that is not a plain name), -2 no definition of the database.
int vokstorm_dataset_path(const char* name, std::string& path);
void DATABASE_PATH_F(vm::CFStr name, vm::FStr path, int& status);

}  // namespace vok
