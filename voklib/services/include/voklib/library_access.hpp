// The libraries set for the run and the parsing of layer references
// (library and layer, or database, library and layer, joined by points).
// The selection and library-scanning subsystem sets the libraries; until it
// does, none is set.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "vmbase/ftext.hpp"

namespace vok {

struct LibrarySlot {
  std::string database;  // upper case, empty for a plain map library
  std::string library;   // upper case
  std::string location;  // the library's directory
};
inline constexpr int kLibrarySlots = 100;
using LibrarySlots = std::array<std::optional<LibrarySlot>, kLibrarySlots>;
LibrarySlots& library_slots();

// Status 0 a library layer; 1 no library reference (no point, a leading
// "..", a directory part) or a reference that names an existing coverage or
// MERO table; -1 library not set or not unique; -2 layer not found; -3 layer
// not unique. With `report` set a failure is reported.
void LIBPRS(vm::CFStr reference, int& slot, vm::FStr database, vm::FStr library, vm::FStr layer, const int& report,
            int& status);
// Status 0 and the location, or -1 when no such library is set.
void LIBLOC(vm::CFStr name, vm::FStr location, int& status);
// LIBPRS for NUL-terminated texts; the names come back NUL-terminated
// without trailing blanks (buffers of at least 33 bytes).
int libprsC(const char* reference, int* slot, char* database, char* library, char* layer, int report);

// The selection library keeps the libraries set for the run; once it installs
// its routines, LIBPRS and LIBLOC answer from its slots instead of these.
struct LibraryRoutines {
  void (*libprs)(vm::CFStr, int&, vm::FStr, vm::FStr, vm::FStr, const int&, int&) = nullptr;
  void (*libloc)(vm::CFStr, vm::FStr, int&) = nullptr;
};
void set_library_routines(const LibraryRoutines& routines);

}  // namespace vok
