// "vokdev prj run SCRIPT": the projection library's routines by their names,
// one a line, their inputs in order as in "gk run" (numbers, "texts",
// [arrays], @names of kept outputs); results and outputs are printed after
// the name. The routine tables are split by the library's areas.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "gk_script.hpp"
#include "projectsys/prjdef.hpp"

namespace vokdev::prj_script {

// The projection pair, the points, arcs and boxes, the driver, the datum
// shifts, the zone table and coverage arcs.
const gkscript::Table& pair_routines();
// Projection files, the parser, the call table and its entries, sides,
// prompts, comparing and describing, and dataset units.
const gkscript::Table& definition_routines();
// The transformation package's helpers and the routines of every code:
// codes 1 to 20, the further codes and the extended dispatcher's codes.
const gkscript::Table& package_routines();

// N numbers, as one array of N or N numbers in a row.
template <std::size_t N>
std::array<double, N> fixed(gkscript::Call& c) {
  const std::vector<double> v = c.numbers(N);
  std::array<double, N> a{};
  for (std::size_t i = 0; i < N; ++i) a[i] = v[i];
  return a;
}

// The values of a definition in the order of the projection files' routines:
// flip Xshift Yshift Quadrant Sys Zone Iunit Runit Izunit Rzunit "Czunit"
// Sphere [Pparm] ("Format") Ideni Densif Igener Gener; Idat is not read.
prj::ProjectionDefinition take_definition(gkscript::Call& c, bool with_format);
// Prints all nineteen values in the same order, Idat last.
void show_definition(gkscript::Call& c, const prj::ProjectionDefinition& d);
// A text field of the given width that the routine fills.
std::string field(int width);
std::string trimmed(const std::string& s);

// Runs the script; lines that the command reader asks for come from
// `input` ("" the standard input).
int run(const std::string& path, const std::string& input);

}  // namespace vokdev::prj_script
