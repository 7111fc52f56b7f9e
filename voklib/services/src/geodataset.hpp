// Making coverages, grids and stacks "external": their attribute tables are
// re-registered for the place where the dataset now lies, with a dated line
// in the dataset's log file.
#pragma once

#include <string>
#include <vector>

#include "vmbase/ftext.hpp"

namespace vok {

// Status 0; -1 not a coverage, grid or stack; -10 re-registering failed.
void GEOEXT(vm::CFStr dataset, int& status);
void GEOEX2(vm::CFStr dataset, vm::CFStr log_text, int& status);
int geoextC(const char* dataset);
int geoex2C(const char* dataset, const char* log_text);
// Appends the log line "(I8,I4,I4,I6,I6,A)" to the dataset's log file.
void GEOLOG(vm::CFStr path, vm::CFStr log_text, int& status);
// The log line itself for a date, a time and a text.
std::string geolog_line(int date, int time, std::string_view text);

// Every coverage, grid and stack at any depth of the workspace made
// external. The status is the first failure met, else 0.
void WORKSPACE_EXTERNAL_F(vm::CFStr workspace, int& status);

struct ScanBuffer {
  static constexpr int kEntries = 199;
  std::vector<std::string> coverages;
  std::vector<std::string> grids;
};
void workspace_external_scan(const char* directory, ScanBuffer& buffer, int& status);

}  // namespace vok
