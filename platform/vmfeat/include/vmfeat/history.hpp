// History of coverages and tables: historical feature files beside a
// coverage's own ("h" before the feature file's name: harc.adf, hlab.adf,
// hcnt.adf, hpal.adf, hroads.txt), and history tables beside attribute and
// MERO tables (the table's name followed by "__HIST", in the same MERO
// directory, with the table's items).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "vmbase/ftext.hpp"

namespace vm {
namespace feat {

// The historical file of a feature class of a coverage (classes 1 labels,
// 2 arcs, 3 polygons and region PAL files of a subclass, 6 annotation, 9
// CNT, 11 region cross-references); empty for any other class.
std::filesystem::path history_file(const std::filesystem::path& cov, int cls, std::string_view sub);
// The history table's name of a table; empty when it would not fit.
std::string history_table_name(std::string_view table);
// True when the name is a history table's.
bool is_history_table(std::string_view table);

}  // namespace feat

// Historical feature files: created empty (mode 5 of the feature file
// routines), tested and deleted. 0 or -1; HFEXI 1 or 0.
int hfcreC(const char* cov, int cls, const char* sub);
int hfexiC(const char* cov, int cls, const char* sub);
int hfdelC(const char* cov, int cls, const char* sub);
// Copies record 1 of a feature file into the historical file as record 1,
// after `edit` has changed its payload (the raw big-endian words).
int hfcpy1C(const char* cov, int cls, const char* sub, void (*edit)(std::string& payload, int precision));

// History tables of the table open on `ch`: 1 exists, 0 not (MERHAE for
// attribute tables, MERHFE for MERO tables are both this test); MERHFA
// creates it with the table's items (0, -1), MERHFD deletes it (0, -1).
int merhaeC(int ch);
int merhfeC(int ch);
int merhfaC(int ch);
int merhfdC(int ch);
// Opens the history table of the table open on `ch` (modes as MEROPN).
int merhopC(int ch, int mode, int* hch, int* nrec, int* reclen);

// Items of a table open in mode 2: ADDIT adds one at the end of the
// record, DROPIT removes one. 0, or -1.
int additC(int ch, const char* name, int width, int outwidth, int type, int dec);
int DROPIT(const int& ch, CFStr name);
int dropitC(int ch, const char* name);

}  // namespace vm
