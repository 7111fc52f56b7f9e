// The TrueType interpreter over a small machine of its own: instruction
// results (written to storage cell 0 by each program), point moves, the
// definitions of the font program, and the limits that end a run.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tt_fixed.hpp"
#include "tt_interp.hpp"
#include "vplib/rasterizer/tt_scaler.hpp"
#include "vplib/rasterizer/tt_session.hpp"

namespace vp::fr {
namespace {

using Code = std::vector<std::uint8_t>;

using Zone = TtZone;
using Machine = TtMachine;

// PUSHB n bytes.
Code push(std::initializer_list<std::uint8_t> v) {
  Code c;
  c.reserve(v.size() + 1);
  c.push_back(static_cast<std::uint8_t>(0xAF + v.size()));
  for (std::uint8_t b : v) c.push_back(b);
  return c;
}
Code operator+(Code a, const Code& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
const Code kStore = {0x42};  // WS: pops the value, then the index (0, pushed first)

TEST(TtInterp, InstructionResults) {
  struct Case {
    const char* what;
    Code code;  // leaves the index 0 and one value for WS
    std::int32_t want;
  } cases[] = {
      {"PUSHW sign-extends", push({0}) + Code{0xB8, 0xFF, 0xFE}, -2},
      {"NPUSHB 0 pushes nothing", push({0}) + Code{0x40, 0x00, 0x24}, 1},
      {"DIV by 0 saturates", push({0, 1, 0}) + Code{0x62}, 0x7FFFFFFF},
      {"DIV in 26.6", push({0, 128, 64}) + Code{0x62}, 128},
      {"MUL in 26.6", push({0, 64, 64}) + Code{0x63}, 64},
      {"ODD rounds to the grid whatever the state", push({0}) + Code{0x7D} + push({100}) + Code{0x56}, 0},
      {"EVEN of 1.5 pixels", push({0, 96}) + Code{0x57}, 1},
      {"RUTG -10", push({0}) + Code{0x7C, 0xB8, 0xFF, 0xF6, 0x68}, -64},
      {"RDTG 10", push({0}) + Code{0x7D} + push({10}) + Code{0x68}, 0},
      {"RTHG 20", push({0}) + Code{0x19} + push({20}) + Code{0x68}, 32},
      {"RTG -1", push({0}) + Code{0x18, 0xB8, 0xFF, 0xFF, 0x68}, 0},
      {"SROUND 0x48 rounds to the grid", push({0, 0x48}) + Code{0x76} + push({96}) + Code{0x68}, 128},
      {"NROUND keeps the value", push({0, 33}) + Code{0x6C}, 33},
      {"FLOOR and CEILING", push({0, 65}) + Code{0x66} + push({1}) + Code{0x67, 0x60}, 128},
      {"CINDEX copies the k-th", push({0, 7, 8, 9, 3}) + Code{0x25, 0x23, 0x21, 0x23, 0x21, 0x23, 0x21}, 7},
      {"MINDEX moves the k-th up", push({0, 5, 6, 7, 3}) + Code{0x26, 0x23, 0x21, 0x23, 0x21}, 5},
      {"ROLL brings the third up", push({0, 1, 2, 3}) + Code{0x8A, 0x23, 0x21, 0x23, 0x21}, 1},
      {"IF false takes ELSE", push({0, 0}) + Code{0x58} + push({1}) + Code{0x1B} + push({2}) + Code{0x59}, 2},
      {"IF skips push data that look like EIF", push({0, 0}) + Code{0x58, 0xB0, 0x59, 0x1B} + push({4}) + Code{0x59},
       4},
      {"JROF jumps over a push", push({0, 3, 0}) + Code{0x79} + push({9}) + push({4}), 4},
      {"MPPEM", push({0}) + Code{0x4B}, 12},
      {"GETINFO version", push({0, 1}) + Code{0x88}, 1},
      {"RCVT", push({0, 2}) + Code{0x45}, 640},
      {"the glyph's advance", push({0}) + Code{0x28}, 500},
  };
  for (const Case& c : cases) {
    Machine m;
    m.cvt[2] = 640;
    m.glyph.ox[6] = 500;  // advance phantom (the origin phantom at 0)
    ASSERT_EQ(m.run(c.code + kStore), 0) << c.what;
    EXPECT_EQ(m.storage[0], c.want) << c.what;
  }
}

TEST(TtInterp, LimitsEndTheRunWithTheirStatus) {
  struct Case {
    const char* what;
    Code code;
    int status;
  } cases[] = {
      {"pop from an empty stack", {0x21}, kTtStackUnderflow},
      {"push past the stack", Code{0x40, 64} + Code(64, 1) + push({1}), kTtStackOverflow},
      {"a jump backwards forever", {0xB8, 0xFF, 0xFD, 0x1C}, kTtTooManyInstructions},
      {"a jump out of the program", push({50}) + Code{0x1C}, kTtPastProgram},
      {"a push cut short", {0xB1, 1}, kTtPastProgram},
      {"storage past the area", push({8, 1}) + kStore, kTtBadStorage},
      {"cvt past the table", push({8}) + Code{0x45}, kTtBadCvt},
      {"zone 2", push({2}) + Code{0x13}, kTtBadZone},
      {"point past the zone", push({9}) + Code{0x2E}, kTtBadPoint},
      {"contour past the glyph", push({3}) + Code{0x34}, kTtBadContour},
      {"an undefined function", push({1}) + Code{0x2B}, kTtBadFunction},
      {"a function number past the table", push({9}) + Code{0x2B}, kTtBadFunction},
      {"ENDF outside a definition", {0x2D}, kTtBadInstruction},
      {"opcode 0x7B", {0x7B}, kTtBadInstruction},
      {"an undefined opcode", {0x91}, kTtBadInstruction},
      {"FDEF in a glyph program", push({0}) + Code{0x2C, 0x2D}, kTtBadInstruction},
      {"a loop of points past the stack", push({1, 20}) + Code{0x17, 0x3C}, kTtStackUnderflow},
  };
  for (const Case& c : cases) {
    Machine m;
    EXPECT_EQ(m.run(c.code), c.status) << c.what;
  }
  // The interpreter block must carry its marker.
  Machine m;
  m.interp.assign(m.interp.size(), 0);
  EXPECT_EQ(m.run(push({0, 1}) + kStore), kTtInterpNotReady);
}

TEST(TtInterp, DefinitionsOfTheFontProgram) {
  Machine m;
  // FDEF 0 { storage[1] = 5 }, FDEF 1 { CALL 1 }, FDEF 2 { storage[1] += 1 },
  // FDEF 3 { storage[0] = cvt[2] }, IDEF 0x91 { storage[0] = 7 }.
  const Code fpgm = push({0}) + Code{0x2C} + push({1, 5}) + kStore + Code{0x2D} +                  //
                    push({1}) + Code{0x2C} + push({1}) + Code{0x2B, 0x2D} +                        //
                    push({2}) + Code{0x2C} + push({1, 1, 1}) + Code{0x43, 0x60} + kStore +         //
                    Code{0x2D} + push({3}) + Code{0x2C} + push({0, 2}) + Code{0x45} + kStore +     //
                    Code{0x2D} + push({0x91}) + Code{0x89} + push({0, 7}) + kStore + Code{0x2D} +  //
                    push({3}) + Code{0x2B};
  m.cvt[2] = 640;
  m.storage[0] = -1;
  ASSERT_EQ(m.run(fpgm, true), 0);
  EXPECT_EQ(m.storage[1], 0);  // recorded, not run
  EXPECT_EQ(m.storage[0], 0);  // cvt reads in the font program give 0
  EXPECT_EQ(m.run(push({0}) + Code{0x2B}), 0);
  EXPECT_EQ(m.storage[1], 5);
  EXPECT_EQ(m.run(push({3}) + Code{0x2B}), 0);
  EXPECT_EQ(m.storage[0], 640);  // the same function in a glyph program
  EXPECT_EQ(m.run({0x91}), 0);
  EXPECT_EQ(m.storage[0], 7);
  // LOOPCALL runs its body count times.
  EXPECT_EQ(m.run(push({3, 2}) + Code{0x2A}), 0);
  EXPECT_EQ(m.storage[1], 8);
  // A function that calls itself ends at the nesting limit.
  EXPECT_EQ(m.run(push({1}) + Code{0x2B}), kTtCallsTooDeep);
  // Instruction definitions past maxInstructionDefs are refused.
  Machine n;
  EXPECT_EQ(
      n.run(push({0x92}) + Code{0x89, 0x2D} + push({0x93}) + Code{0x89, 0x2D} + push({0x94}) + Code{0x89, 0x2D}, true),
      kTtTooManyDefinitions);
}

TEST(TtInterp, PointMoves) {
  {
    // MDAP rounds a point in x and touches it; a glyph program at 1 ppem
    // does not run at all.
    Machine m;
    m.glyph.set(1, 100, 30);
    ASSERT_EQ(m.run(push({1}) + Code{0x2F}), 0);
    EXPECT_EQ(m.glyph.x[1], 128);
    EXPECT_EQ(m.glyph.touch[1], 1);
    m.gs.ppem = 1;
    m.glyph.x[1] = 100;
    ASSERT_EQ(m.run(push({1}) + Code{0x2F}), 0);
    EXPECT_EQ(m.glyph.x[1], 100);
  }
  {
    // A projection vector perpendicular to the freedom vector: p.f is
    // taken as 1, so SCFS moves along y by the x difference.
    Machine m;
    m.glyph.set(1, 10, 20);
    ASSERT_EQ(m.run(Code{0x03, 0x04} + push({1, 50}) + Code{0x48}), 0);
    EXPECT_EQ(m.glyph.x[1], 10);
    EXPECT_EQ(m.glyph.y[1], 60);
    EXPECT_EQ(m.glyph.touch[1], 2);
  }
  {
    // DELTAP1 at 12 ppem, delta base 9 and shift 3: 0x37 is size 3, step
    // -1, an eighth of a pixel.
    Machine m;
    m.glyph.set(1, 100, 0);
    ASSERT_EQ(m.run(push({0x37, 1, 1}) + Code{0x5D}), 0);
    EXPECT_EQ(m.glyph.x[1], 92);
    ASSERT_EQ(m.run(push({0x47, 1, 1}) + Code{0x5D}), 0);  // another size
    EXPECT_EQ(m.glyph.x[1], 92);
  }
  for (bool flip : {true, false}) {
    // MIRP of a negative cvt value against a positive original distance:
    // auto-flip takes the value's magnitude (0.89 pixel rounds to 1),
    // without it the cut-in falls back to the original distance (1.56
    // pixels rounds to 2).
    Machine m;
    m.cvt[0] = -57;
    m.glyph.set(0, 0, 0);
    m.glyph.set(1, 100, 0);
    Code c = flip ? Code{} : Code{0x4E};
    ASSERT_EQ(m.run(c + push({0}) + Code{0x10} + push({1, 0}) + Code{0xE4}), 0);
    EXPECT_EQ(m.glyph.x[1], flip ? 64 : 128) << flip;
  }
  {
    // ISECT of a vertical and a horizontal line is exact; parallel lines
    // give the mean of their midpoints.
    Machine m;
    m.glyph.set(0, 10, -100), m.glyph.set(1, 10, 100);  // vertical, x = 10
    m.glyph.set(2, -50, 33), m.glyph.set(3, 70, 33);    // horizontal, y = 33
    ASSERT_EQ(m.run(push({4, 0, 1, 2, 3}) + Code{0x0F}), 0);
    EXPECT_EQ(m.glyph.x[4], 10);
    EXPECT_EQ(m.glyph.y[4], 33);
    EXPECT_EQ(m.glyph.touch[4], 3);
    m.glyph.set(2, 20, -100), m.glyph.set(3, 20, 100);
    ASSERT_EQ(m.run(push({4, 0, 1, 2, 3}) + Code{0x0F}), 0);
    EXPECT_EQ(m.glyph.x[4], 15);
    EXPECT_EQ(m.glyph.y[4], 0);
  }
  {
    // IUP: untouched points between two touched ones are interpolated by
    // their font units, those outside the pair are shifted.
    Machine m;
    m.glyph.set(0, 0, 0), m.glyph.set(1, 100, 0), m.glyph.set(2, 200, 0), m.glyph.set(3, 300, 0);
    m.glyph.set(4, -50, 0);
    m.glyph.x[0] = 10, m.glyph.touch[0] = 1;
    m.glyph.x[2] = 230, m.glyph.touch[2] = 1;
    ASSERT_EQ(m.run({0x31}), 0);
    EXPECT_EQ(m.glyph.x[1], 120);  // halfway between 10 and 230
    EXPECT_EQ(m.glyph.x[3], 330);  // beyond the pair: moved with point 2
    EXPECT_EQ(m.glyph.x[4], -40);  // below it: moved with point 0
  }
  {
    // IUP over spans of 16 bits interpolates by one multiply-divide (half
    // way along 13/64 is 6.5/64, rounded up); over longer spans through
    // the 16.16 ratio of the spans (half way along 5/64 over 40000 units
    // comes to 2/64).
    struct Case {
      std::int32_t units, moved_to, want;
    } cases[] = {{12, 13, 7}, {40000, 5, 2}};
    for (const Case& k : cases) {
      Machine m;
      m.glyph.set(0, 0, 0), m.glyph.set(1, k.units / 2, 0), m.glyph.set(2, k.units, 0);
      m.glyph.set(3, k.units + 10, 0), m.glyph.set(4, k.units + 20, 0);
      m.glyph.touch[0] = 1;
      m.glyph.x[2] = k.moved_to, m.glyph.touch[2] = 1;
      ASSERT_EQ(m.run({0x31}), 0);
      EXPECT_EQ(m.glyph.x[1], k.want) << k.units;
    }
  }
  {
    // SFVTPV makes p.f 1.0 whatever the projection vector: a vector of
    // half length (0.5, 0.5) given by SPVFS moves SCFS's point by half the
    // distance along each axis.
    Machine m;
    m.glyph.set(1, 0, 0);
    ASSERT_EQ(m.run(Code{0xB9, 0x20, 0x00, 0x20, 0x00, 0x0A, 0x0E} + push({1, 64}) + Code{0x48}), 0);
    EXPECT_EQ(m.glyph.x[1], 32);
    EXPECT_EQ(m.glyph.y[1], 32);
    EXPECT_EQ(m.glyph.touch[1], 3);
  }
  {
    // IP keeps a point's relative place between the reference points.
    Machine m;
    m.glyph.set(0, 0, 0), m.glyph.set(1, 100, 0), m.glyph.set(2, 400, 0);
    m.glyph.x[2] = 800;
    ASSERT_EQ(m.run(push({0}) + Code{0x11} + push({2}) + Code{0x12} + push({1}) + Code{0x39}), 0);
    EXPECT_EQ(m.glyph.x[1], 200);
  }
}

// Coordinates that a program drives past the 32-bit range wrap as the
// stack's arithmetic does.
TEST(TtInterp, CoordinatesPastTheRangeWrap) {
  Machine m;
  m.glyph.set(1, 0x7FFFFFC0, 0);
  ASSERT_EQ(m.run(push({1, 128}) + Code{0x38}), 0);  // SHPIX
  EXPECT_EQ(m.glyph.x[1], static_cast<std::int32_t>(0x7FFFFFC0u + 128u));
  m.glyph.set(2, -0x7FFFFFC0, 0);
  m.glyph.x[1] = 0x7FFFFFC0;
  ASSERT_EQ(m.run(push({2, 1}) + Code{0x49}), 0);  // MD[0] of the current positions
  EXPECT_EQ(m.stack[0], static_cast<std::int32_t>(0x80u));
}

TEST(TtInterp, GraphicsStateInstructions) {
  Machine m;
  // SCANTYPE outside 0..2 is ignored; INSTCTRL is obeyed only by the
  // pre-program.
  ASSERT_EQ(m.run(push({1}) + Code{0x8D} + push({4}) + Code{0x8D} + push({1, 1}) + Code{0x8E}), 0);
  EXPECT_EQ(m.gs.gs.scan_control >> 16, 1u);
  EXPECT_EQ(m.gs.gs.instruct_control, 0u);
  m.gs.pre_program_running = true;
  ASSERT_EQ(m.run(push({1, 1}) + Code{0x8E}), 0);
  EXPECT_EQ(m.gs.gs.instruct_control, 1u);
  // SSW keeps the font units and their scaled value.
  ASSERT_EQ(m.run(push({70}) + Code{0x1F}), 0);
  EXPECT_EQ(m.gs.gs.single_width_units, 70);
  EXPECT_EQ(m.gs.gs.single_width, 70);
}

}  // namespace
}  // namespace vp::fr
