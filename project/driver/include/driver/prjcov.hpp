// Projecting a coverage's arcs through the pair: each input arc is
// densified and generalized in the input units (side 1), projected point by
// point, cut where it crosses the horizon or where points cannot be
// projected, densified and generalized again in the output units (side 2),
// and written as output arcs of at most 500 points under new arc numbers,
// each with a copy of the input arc's attributes.
#pragma once

#include <array>
#include <span>

#include "vmbase/ftext.hpp"
#include "vmfeat/coverage.hpp"

namespace prj {

// Reads the next arc of the input arc file and projects it into the output
// arc file. mu1 and mu2 are record-file channels of the measures (-1 for
// none). status 0; -1 some points could not be projected (the arc was cut
// around them); -2 the arc could not be read; a driver status 1 to 8 ends the
// arc with its message; other statuses of the driver end it likewise.
void PRJCOV(const int& inunit, const int& outunit, const int& mu1, const int& mu2, std::array<double, 4>& extent,
            int& status);
// Writes projected points (n pairs in `xy`, one measure each) as output arcs
// with the header of the input arc.
void PRJWAR(const int& outunit, const int& mu1, const int& mu2, const vm::ArcRecord& header, const int& inarc,
            std::span<const double> xy, std::span<const float> measures);

// The arc attribute tables of the input and output coverages: PRJAAT opens
// the input one and creates the output one (status 0; -1 the input table
// cannot be opened; -2 the output table cannot be created or has no cover-ID
// item); PRJAAR copies one record; PRJAAC closes both.
void PRJAAT(vm::CFStr incov, vm::CFStr outcov, int& status);
void PRJAAR(const int& inrec, const int& outrec);
void PRJAAC();

// Side 2's axis transformation when it is not geographic: every element
// within 0.01 of 60 or of 1/60 becomes 1.
void PRJU60();

// The output arc counter of the run.
void reset_output_arcs();
int output_arcs();

}  // namespace prj
