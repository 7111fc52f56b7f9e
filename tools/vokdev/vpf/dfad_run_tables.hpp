#pragma once

// The routine tables of "vokdev dfad run" beyond the DFAD records: the two
// conversions and their steps. What they keep for a run (open tables,
// arc files) is released when the run ends.
#include <vector>

#include "gk_script.hpp"
#include "quandril/dfad_records.hpp"

namespace vokdev::dfad_script {

// The subregions of an ACC record as one array: ABS REL N, then N vertices
// of LATDEG LATMIN LATSEC LATHEMI LONDEG LONMIN LONSEC LONHEMI (each
// hemisphere as its character code).
std::vector<double> flat_subregions(const std::vector<quandril::acc_subregion>& subs);
std::vector<quandril::acc_subregion> subregions_of(const std::vector<double>& v);
// A DSH record from an array of LEVEL WAC S200 S50 ORIGINLAT ORIGINLON
// LATEXTENT LONEXTENT.
quandril::dsh_record dsh_of(gkscript::Call& c);

// Coverages to a DFAD file: the pairing, the feature code tables and the
// feature geometry.
const gkscript::Table& cover_routines();
void release_cover_handles();
// A DFAD file to coverages: the tables, arcs and files of a manuscript's
// coverages.
const gkscript::Table& workspace_routines();
void release_workspace_handles();
// The manuscript description table and file, and the registration of the
// program's projection-file routines.
const gkscript::Table& description_routines();

}  // namespace vokdev::dfad_script
