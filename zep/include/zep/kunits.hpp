// Macro file units (K-units): 24 read-only units on macro files served from
// an in-memory cache of whole files. A file is read from disk once per change
// of its stamp; its lines sit in 32-character blocks found through two bit
// maps, and its "&ROUTINE" labels are indexed as it loads. Encoded files are
// unscrambled as they load, so the cache always holds plain text.
#pragma once

#include <cstdio>
#include <memory>

#include "vmbase/ftext.hpp"
#include "zep/records.hpp"

namespace zep {

// KOPEN statuses besides 0: -1 stamp or encoded header unreadable, -2 declined
// (read the file through an ordinary unit instead), -3 read error.
void KOPEN(int& unit, const int& parent, vm::CFStr name, int& encoding, int& status);
// Status 0 a line, -1 the line was cut to the buffer, 1 end of file.
void KREAD(const int& unit, vm::FStr line, int& length, int& status);
// Status 0, or -1 when the new position lies beyond one past the last line.
void KSKIP(const int& unit, const int& count, int& status);
// The line of the "&ROUTINE" label NAME (upper case), -1 when not indexed.
void KLOC(const int& unit, vm::CFStr name, int& line);
void KREWND(const int& unit);
void KCLOSE(const int& unit);
void KREMOV(const int& slot);
// The file's modification time (seconds) as STATF gives it, and its status.
void KFLSDR(vm::CFStr name, int& stamp, int& status);
// The whole stamp a cached copy is checked against.
void kflsdr_stamp(vm::CFStr name, KStamp& stamp, int& status);

// The loader's file routines.
struct KFileCloser {
  void operator()(std::FILE* f) const {
    if (f) std::fclose(f);
  }
};
using KHandle = std::unique_ptr<std::FILE, KFileCloser>;
void kfopen(KHandle& handle, vm::CFStr name, int& status);
void kfclose(KHandle& handle);
// Reads one line of at most size-1 characters into a blank-padded buffer of
// `size` characters: 0 a line, -1 end of file, -2 a read error. A longer
// line comes back in pieces, each one a line.
void kfgets(KHandle& handle, vm::FStr buffer, const int& size, int& status);

}  // namespace zep
