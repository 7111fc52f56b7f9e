// Component files of datasets: the file of a coverage (or of one of its
// subclasses) that a component code names, the extension of a file name,
// and the plain copy of a component file.
#pragma once

#include <string>
#include <string_view>

#include "vmbase/ftext.hpp"

namespace vm {

// FNAME: the full path of the component file of code `code` for a subclass
// of a coverage (49 the annotation bin index "<sub>.tbn", 90 the region
// polygons "<sub>.pal", 91 the region cross-references "<sub>.rxp", 92 the
// annotation "<sub>.txt", 93 the region bin index "<sub>.rbn", 94 "<sub>.tat",
// 97 "<sub>.pat", 98 "<sub>.sec", 99 "<sub>.rat", 100090 "<sub>.pah"; the
// subclass in lower case). Status 0, or -1 (and a blank `full`) for an
// unknown code, a subclass that is none or a path that would not fit.
void FNAME(CFStr coverage, CFStr subclass, FStr full, const int& code, int& status);
int fnameC(const char* coverage, const char* subclass, char* full, int code);

// EEXTND: the name with the extension added after a point (a leading point
// of the extension is not doubled). Status 0, or -1 when it would not fit.
void EEXTND(CFStr name, CFStr extension, FStr out, int& status);
int eextndC(const char* name, const char* extension, char* out);

// VCOPY: copies a file (a record file or any other) to a new name, through a
// temporary file renamed into place (inside an import batch, a target the
// batch made is written in place, and is gone when the copy fails). Status
// 0, -1 when the source cannot be read, -2 when the target cannot be written.
void VCOPY(CFStr from, CFStr to, int& status);

namespace base {

// The component file of a coverage for an ANAME code (1 arc.adf, 2 lab.adf,
// 3 pal.adf, 7 cnt.adf, 8 txt.adf, 9 tol.adf, 10 prj.adf, 18 pat.adf,
// 19 aat.adf, 20 nat.adf, 22 bnd.adf, 23 tic.adf or dbltic.adf, 29 pax.adf
// (the polygons of an edited coverage), 31 log,
// 43 add.adf, 46 lbn.adf, 47 abn.adf, 48 pbn.adf; for topology building
// 4, 5, 6 the work files polwork.adf, arcwork.adf, labwork.adf, 11
// arcnode.adf, 12 prf.adf, 21 build.adf, 58-60 and 62-64 the polygon
// scratch tables pitxrf, pitlab, pitarc (and ...2).adf, 61 pitacc.adf), or
// of a subclass for an FNAME code; empty for a code without a file here.
std::string component_file(std::string_view coverage, std::string_view subclass, int code);

}  // namespace base
}  // namespace vm
