// The TrueType instruction interpreter: it runs the font program, the
// pre-program and glyph programs (the published TrueType instruction set)
// over the twilight zone and the glyph zone, with the font's global state.
//
// Every index a program hands the interpreter (stack depth, point, contour,
// cvt, storage, function and zone numbers, definitions), the nesting of
// calls and the number of instructions a run executes are checked; a
// program that breaks a limit ends with one of the statuses below and the
// points keep whatever it had done so far.
#pragma once

#include <cstdint>

#include "vplib/rasterizer/tt_scaler.hpp"

namespace vp::fr {

// Statuses of the interpreter.
enum : int {
  kTtBadInstruction = 4353,       // an undefined or misplaced instruction
  kTtInterpNotReady = 4354,       // the interpreter block was not initialised
  kTtStackUnderflow = 4360,       // a pop from an empty stack
  kTtStackOverflow = 4361,        // a push past maxStackElements
  kTtBadPoint = 4362,             // a point number outside its zone
  kTtBadContour = 4363,           // a contour number outside the glyph
  kTtBadCvt = 4364,               // a cvt entry outside the table
  kTtBadStorage = 4365,           // a storage cell outside the area
  kTtBadFunction = 4366,          // a function number outside the table, or undefined
  kTtBadZone = 4367,              // a zone number other than 0 and 1
  kTtTooManyDefinitions = 4368,   // an instruction definition past maxInstructionDefs
  kTtCallsTooDeep = 4369,         // calls nested deeper than kTtMaxCallDepth
  kTtTooManyInstructions = 4370,  // a run past kTtMaxInstructions
  kTtPastProgram = 4371,          // a jump or a read outside the stream
};

inline constexpr int kTtMaxCallDepth = 64;
inline constexpr std::uint32_t kTtMaxInstructions = 1000000;

// Runs the stream [start, end) over the zones (zones[0] the twilight zone,
// zones[1] the glyph zone, each with its `points` in use): 0, or the status
// that ended it. The program context, the program pointers and the working
// graphics state are the global state's.
int fs_tt_execute(TtElement* zones, const std::uint8_t* start, const std::uint8_t* end, TtGlobalState& gs);

}  // namespace vp::fr
