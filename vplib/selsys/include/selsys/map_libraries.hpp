// Map libraries: up to 100 libraries set at once, the layer references that
// name their layers (library.layer, database.library.layer, .layer) and the
// state of the one tile scan in progress.
#pragma once

#include <array>
#include <span>
#include <string>

#include "vmbase/ftext.hpp"

namespace sel {

inline constexpr int kLibrarySlotCount = 100;

struct LibrarySlot {
  int set = 0;       // LBSET
  std::string name;  // LBNAME, upper case
  std::string loc;   // LBLOC, the library's workspace
  std::string db;    // LBDB, tiling-scheme libraries only
  int type = 0;      // LBTYPE: 1 registered, 2 path or database.library, 3 directory holding "index"
  int tiled = 0;     // LBTILD
  int scheme = 0;    // LBTHDL
  int records = -1;  // LBTREC: INDEX record of each tile number
  int tiles = -1;    // LBTBIT
  int count = 0;     // LBNREC
  int keys = 0;      // LBNKEY
};

struct LibraryEnvironment {
  std::array<LibrarySlot, kLibrarySlotCount> slots;
  int names = 0;           // LNMIDX: channel of the layer-name index, 0 none
  std::string names_file;  // LNMSCR
  // The current tile scan.
  int lib = 0;                // SCLIB
  int pos = -1;               // SCPOS
  int cnt = 0;                // SCCNT
  int tab = -1;               // SCTAB
  int layer_item[4] = {};     // SCLITM
  int location_item[4] = {};  // SCLOCI
  int pre = -1;               // SCPRE
  int pre_tiles = 0;          // SCPTIL
  int server = 0;             // SCDSRV
  std::string layer;          // SCLYR
  std::string coverage;       // SCCOV
  std::string dataset;        // SCDSN
};
extern LibraryEnvironment libenv;

// The slot (1 to 100) as a record; slot numbers outside give nullptr.
LibrarySlot* library_slot(int slot);

void LIBINI();
void LIBFIN();
void LIBALL(std::span<const vm::CFStr> names, const int& count, int& status);
void LIBCLS(std::span<const vm::CFStr> names, const int& count, int& status);
void LIBPRS(vm::CFStr reference, int& slot, vm::FStr database, vm::FStr library, vm::FStr layer, const int& report,
            int& status);
void LIBPRL(vm::CFStr reference, int& slot, vm::FStr layer, int& status);
void LIBPRQ(vm::CFStr reference, int& slot, vm::FStr library, vm::FStr layer, int& status);
void LIBSLT(vm::CFStr name, vm::FStr database, vm::FStr library, int& slot);
void LIBLOC(vm::CFStr name, vm::FStr location, int& status);
void LIBFUL(vm::CFStr reference, vm::FStr full, int& status);
void LIBLNM(vm::CFStr reference, vm::FStr path, int& status);
void LIBKIND(vm::CFStr reference, int& kind);
void LFCEXI(vm::CFStr reference, const int& cls, vm::CFStr subclass, int& status);
void LIBVAL(const int& kinfo, int& value, vm::FStr text);
void LIBVL2(const int& kinfo, const int& slot, vm::CFStr name, int& value, vm::FStr text);
// Short name and location of a library reference; the kind of LIBSNM is 1
// database.library, 2 a plain name, 3 a directory, 4 a "database" directory.
void LIBSNM(vm::CFStr reference, vm::FStr name, int& kind);
void LIBLCN(vm::CFStr reference, vm::FStr location);

void libiniC();
void libfinC();
int liballC(const char* name);
int libclsC(const char* name);
int libprsC(const char* reference, int* slot, char* database, char* library, char* layer, int report);
int lfcexiC(const char* reference, int cls, const char* subclass);
void libvalC(int kinfo, int* value, char* text);
void libvl2C(int kinfo, int slot, const char* name, int* value, char* text);
int libkindC(const char* reference);

}  // namespace sel
