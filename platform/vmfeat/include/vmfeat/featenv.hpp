// The feature library's start and end, and its sections of the environment
// in the open SFILE: the coverage state, the ISP section and the relates.
#pragma once

#include <string>
#include <vector>

namespace vm {

void FEATINIT(int& status);
void FEATEND(int& status);
// Start values of the library's state, during start-up.
void MIXINT();

void CSND();
void CRCV();
void ISPSND();
void ISPRCV();
void RELSND();
void RELRCV();

namespace feat {

// The coverage state that travels with the environment.
struct CoverageEnv {
  int precision = 2;                                   // default precision of new coverages
  std::vector<int> options = std::vector<int>(10, 0);  // selection options
};

struct Relate {
  std::string name, table1, item1, table2, item2, type;
};

CoverageEnv& coverage_env();
std::vector<Relate>& relates();

}  // namespace feat
}  // namespace vm
