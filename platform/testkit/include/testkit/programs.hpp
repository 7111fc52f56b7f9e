// The programs a test runs: this tree's own, and the outside tools it
// compares with (a test skips when one is missing).
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace testkit {

// The path of a program built in this tree ("vokdev", "vmdump", ...).
std::string built(std::string_view program);
// The path of the developer tool every routine script runs through.
std::string vokdev();

// The full path of `program` along PATH; empty when there is none.
std::string found(std::string_view program);
// Whether `program` is found along PATH.
bool have(std::string_view program);
// Whether the shell line `check` exits 0 (its output is dropped).
bool succeeds(std::string_view check);
// Whether GDAL's command-line programs are installed (ogr2ogr, ogrinfo,
// gdal_translate, gdalinfo).
bool have_gdal();
// Whether /usr/bin/python3 imports GDAL's OGR bindings.
bool have_gdal_python();

// The lines of `text` without their ends; a last line without one counts.
std::vector<std::string> lines_of(std::string_view text);
// The lines of `text` that begin with none of `prefixes`.
std::vector<std::string> lines_without(std::string_view text, std::initializer_list<std::string_view> prefixes);

}  // namespace testkit
