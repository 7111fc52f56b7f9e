// The projection call table: the reader and writer of projection files are
// registered in the base library's projection table at start-up, and the
// program reaches them only through these entries.
#pragma once

#include <string_view>

#include "projectsys/prjdef.hpp"
#include "vmbase/ftext.hpp"

namespace prj {

// Slot types of the projection call table.
using PrjgetFn = void(vm::CFStr name, const int& kind, ProjectionDefinition& def, int& status);
using PrjcreFn = void(vm::CFStr name, const int& kind, const ProjectionDefinition& def, int& status);

inline constexpr int kCallPrjgetSlot = 0;
inline constexpr int kCallPrjcreSlot = 1;
inline constexpr int kPrjgetCSlot = 2;
inline constexpr int kPrjcreCSlot = 3;

// How this program's build of the projection-definition parser and the
// parameter dispatcher behaves. A program that carries its own build sets
// this before it registers the reader and writer.
struct ParserBuild {
  // The value parameter 3 takes each time the parser clears the parameters.
  double cleared_parameter3 = 1.0;
  // True: the dispatcher drops the rest of the command input after the
  // parameters in every mode; false: only when it prompts (mode 1).
  bool drop_rest_in_every_mode = false;
};
ParserBuild& parser_build();

// Registers the dataset units of projection files (slots 4 and 5), which the
// libraries below this one reach through the table; PRJREG does it too.
void register_dataset_units();
// Registers the reader and writer; status 0. Start-up calls it once.
void PRJREG(int& status);
int prjregC();

void CALLPRJGET(vm::CFStr name, const int& kind, ProjectionDefinition& def, int& status);
void CALLPRJCRE(vm::CFStr name, const int& kind, const ProjectionDefinition& def, int& status);

// A dataset's projection definition as the registered reader read it, with
// the reader's status (0, or negative when the definition cannot be read).
struct ProjectionRead {
  int status = 0;
  ProjectionDefinition def;
};
// The projection definition of dataset `name` (kind as CALLPRJGET's)
// through the reader that start-up registered; with no reader registered,
// status 0 and a definition of system kUnknownSys.
ProjectionRead prjget(std::string_view name, int kind);

// NUL-terminated forms. czunit and format are the caller's buffers of at
// least 41 and 81 characters; pparm holds 15 doubles. prjgetC fills them
// from prjget's record; with no reader registered it sets only sys.
int prjgetC(const char* name, int kind, int* flip, double* xshift, double* yshift, int* quadrant, int* sys, int* zone,
            int* iunit, double* runit, int* izunit, double* rzunit, char* czunit, int* sphere, double* pparm,
            char* format, int* ideni, double* densif, int* igener, double* gener, int* idat);
int prjcreC(const char* name, int kind, int flip, double xshift, double yshift, int quadrant, int sys, int zone,
            int iunit, double runit, int izunit, double rzunit, const char* czunit, int sphere, const double* pparm,
            const char* format, int ideni, double densif, int igener, double gener, int idat);

void prjsetC(int side);
int prjscmC(int side, int mode, int itype, const char* name);
void prjnamC(char* buffer, int side);
int prjcm1C(const char* name, int kind);
int prjcp1C(const char* name, int kind);
int prjin1C();
int prjcmpC(const char* name1, int kind1, const char* name2, int kind2);
int prjexiC(const char* name, int kind);
int prjcheckC(const char* name, int kind);

}  // namespace prj
