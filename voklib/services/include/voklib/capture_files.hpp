// Capture files (".GRA"): the graphics kernel's journal of drawing commands.
// The file being written is the current capture file (cpcmn.current); up to
// five capture files are open for reading on channels 1 to 5. Numbers in the
// file are big-endian; positions count 16-bit units from 1.
//
// VALUES arrays hold NINT 32-bit integers followed by NREAL 32-bit reals, the
// reals as their bit patterns (std::bit_cast<float>).
#pragma once

#include <cstdint>
#include <span>

#include "vmbase/ftext.hpp"
#include "voklib/capture_state.hpp"

namespace vok {

inline constexpr int kCaptureBlockReals = 220;
inline constexpr int kCaptureStateReals = 8;

// Opens a capture file for reading on the lowest free channel; the name gains
// ".GRA" unless it ends in it. No free channel: the fatal error
// "No free channels." (CPOPEN). Status 0; -1 the file does not open; -2 it is
// no capture file; -3 an unknown version ("Unrecognized graphics file
// version.") or an environment block of fewer than 2 or more than 220 reals;
// else the status of the last transfer. A failed open leaves the channel free.
void CPOPEN(int& chan, vm::CFStr name, const int& access, std::span<float, kCaptureStateReals> state,
            std::span<float, kCaptureBlockReals> block, int& status);
// The next record: opcode, counts and values. The end marker gives opcode 0;
// a failed read of the opcode gives opcode -1 and the transfer's status; a
// record that does not fit VALUES (or a negative count) gives opcode -1 and
// status -4.
void CPREAD(const int& chan, int& opcode, int& nint, int& nreal, std::span<std::int32_t> values, int& status);
void CPPOS(const int& chan, int& pos, int& status);
void CPREW(const int& chan, const int& pos, int& status);
// Channel 0 finishes and closes the current capture file; n > 0 closes
// read channel n.
void CPCLOS(const int& chan);
// Appends a record to the current capture file (nothing when none is current
// or while recording is held) and keeps the drawn extent inside LIMITS.
void CPWRIT(const int& opcode, const int& nint, const int& nreal, std::span<std::int32_t> values,
            const float (&limits)[4], int& status);
void CPCHN(int& chan);
void CPBNDC(float& xmin, float& ymin, float& xmax, float& ymax);
void CPBNDN(const float& xmin, const float& ymin, const float& xmax, const float& ymax);
// 0 when the file is a capture file; -1 it does not open; -2 not "CAPT".
void CPEXIS(vm::CFStr name, int& status);
// Extent and scales from the header (scales 1 and 1 for versions 01 and 02):
// 0; -1 open; -2 not a capture file; -3 a failed read.
void CPBNDR(vm::CFStr name, float& xmin, float& ymin, float& xmax, float& ymax, float (&scales)[2], int& status);
// Deletes a capture file: 0; -1, -2 as CPEXIS; -3 the deletion failed.
void CPDELE(vm::CFStr name, int& status);
void CPCLIP(const float& x, const float& y, const float (&limits)[4], float& xout, float& yout);

// The header's version (1 to 5) of the file open on a read channel, 0 when
// the channel is free.
int capture_version(int chan);

// Forms for NUL-terminated names and plain values; the status is the result.
// cpreadC takes the capacity of `values` in words.
int cpopenC(int* chan, const char* name, int access, float* state, float* block);
void cpclosC(int chan);
int cpreadC(int chan, int* opcode, int* nint, int* nreal, std::int32_t* values, int capacity);
int cpwritC(int opcode, int nint, int nreal, std::int32_t* values, const float* limits);
int cpposC(int chan, int* pos);
int cprewC(int chan, int pos);

}  // namespace vok
