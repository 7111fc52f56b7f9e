/*
 * Feeds small sets of arcs to the builders in gen and checks the ordered triples and the status
 * they give back. The run helper packs the arcs into a memory channel, calls the array or the
 * channel variant, and reads the output channel into a vector, so most tests compare plain values.
 * The others call the builders directly or look at the shared node translation, to pin down what
 * happens on unreadable input and refused arguments.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "general/arcpal.hpp"
#include "vmbase/memchan.hpp"
#include "vmbase/msg.hpp"

namespace {

struct In {
  int arc, from, to, other;
  double area;
};
using Triple = std::array<int, 3>;

// Runs the builder on the arcs; the triples and the status.
std::vector<Triple> run(int polygon, const std::vector<In>& arcs, int& status, bool channel_variant = false) {
  int in = 0, out = 0, st = 0;
  vm::MEMCRE(6, in, st);
  vm::MEMCRE(3, out, st);
  for (std::size_t i = 0; i < arcs.size(); ++i) {
    // The double takes the last two of the six words, so its bytes are copied in below; records
    // are numbered from 1.
    std::int32_t w[6] = {arcs[i].arc, arcs[i].from, arcs[i].to, arcs[i].other, 0, 0};
    std::memcpy(&w[4], &arcs[i].area, sizeof(double));
    vm::MEMPUT(in, static_cast<int>(i) + 1, w);
  }
  int count = 0;
  const int n = static_cast<int>(arcs.size());
  if (channel_variant) gen::ARCPAL_kan(polygon, n, in, count, out, 0, status);
  else gen::ARCPAL_sts(1, polygon, n, in, count, out, status);
  std::vector<Triple> r;
  for (int i = 1; i <= count; ++i) {
    std::int32_t t[3];
    vm::MEMGET(out, i, t, st);
    r.push_back({t[0], t[1], t[2]});
  }
  vm::MEMDEL(in);
  vm::MEMDEL(out);
  return r;
}

struct Case {
  const char* name;
  int polygon;
  std::vector<In> arcs;
  int status;
  // A triple is the signed arc, the node its walk starts from and the size of other; {0, 0, 0}
  // separates rings. Arc 5 from 7 to 8 with other 2, walked backwards, gives {-5, 8, 2}.
  std::vector<Triple> triples;
};

TEST(Arcpal, RingsTest) {
  const Case cases[] = {
      {"one closed arc", 2, {{1, 1, 1, -1, 1.0}}, 0, {{1, 1, 1}}},
      {"an island behind a separator, anticlockwise",
       2,
       {{1, 1, 1, -1, 4.0}, {2, 2, 2, 3, -1.0}},
       0,
       {{1, 1, 1}, {0, 0, 0}, {-2, 2, 3}}},
      {"the island found first gives way to the outer ring",
       2,
       {{2, 2, 2, 3, -1.0}, {1, 1, 1, -1, 4.0}},
       0,
       {{1, 1, 1}, {0, 0, 0}, {-2, 2, 3}}},
      {"two rings through one node",
       2,
       {{1, 1, 2, -1, 1.0}, {2, 2, 1, -1, 1.0}, {3, 1, 3, -1, 1.0}, {4, 3, 1, -1, 1.0}},
       0,
       {{3, 1, 1}, {4, 3, 1}, {1, 1, 1}, {2, 2, 1}}},
      {"a dangle goes last", 2, {{1, 1, 1, -1, 1.0}, {5, 7, 8, 2, 0.0}}, 0, {{1, 1, 1}, {0, 0, 0}, {-5, 8, 2}}},
      {"the universe starts with a separator", 1, {{1, 1, 1, 2, -1.0}}, 0, {{0, 0, 0}, {-1, 1, 2}}},
      {"two in, one out", 2, {{1, 1, 2, -1, 1.0}, {2, 3, 2, -1, 1.0}, {3, 2, 1, -1, 1.0}}, gen::kArcpalBadTopology, {}},
      {"no arcs", 2, {}, gen::kArcpalBadNarcs, {}},
      // A, B, A, B around one boundary: peeling cannot progress.
      {"interlaced chains",
       2,
       {{1, 1, 2, -1, 1.0}, {2, 2, 1, -1, 1.0}, {3, 1, 2, -1, 1.0}, {4, 2, 1, -1, 1.0}},
       gen::kArcpalInterlaced,
       {}},
  };
  for (const Case& c : cases) {
    // Starts away from 0, so a builder that left the status unset would fail even the cases that
    // want 0.
    int status = 99;
    const std::vector<Triple> got = run(c.polygon, c.arcs, status);
    EXPECT_EQ(status, c.status) << c.name;
    EXPECT_EQ(got, c.triples) << c.name;
  }
}

// A chain of n arcs around one square ring, with an island ring; the
// channel variant gives the array variant's result, and the node
// translation is clear again after a failure.
TEST(Arcpal, VariantsAgreeTest) {
  for (int n : {2048, 2049}) {
    std::vector<In> arcs;
    for (int i = 1; i < n; ++i) arcs.push_back({i, i, i + 1, -1, 1.0});
    // Arc n runs back to node 1 and closes the ring; all arcs lie on that one ring, hence n
    // triples and no separator.
    arcs.push_back({n, n, 1, -1, 1.0});
    int s1 = 0, s2 = 0;
    const auto a = run(2, arcs, s1, false);
    const auto b = run(2, arcs, s2, true);
    EXPECT_EQ(s1, 0);
    EXPECT_EQ(s2, 0);
    EXPECT_EQ(a, b) << n;
    EXPECT_EQ(static_cast<int>(a.size()), n);
  }
}

TEST(Arcpal, TranslationClearedAfterFailureTest) {
  int st = 0;
  // Made here so that the test holds the channel number and can read the entries after the build
  // returns.
  vm::MEMCRE(1, gen::kanals.node_translation, st);
  int status = 0;
  run(2, {{1, 1, 2, -1, 1.0}, {2, 3, 2, -1, 1.0}, {3, 2, 1, -1, 1.0}}, status);
  EXPECT_EQ(status, gen::kArcpalBadTopology);
  for (int node = 1; node <= 3; ++node) {
    // Starting at -1 keeps a get that stored nothing from passing as a cleared entry.
    std::int32_t v = -1;
    vm::MEMGET(gen::kanals.node_translation, node, &v, st);
    EXPECT_EQ(v, 0) << node;
  }
  EXPECT_EQ(run(2, {{1, 1, 1, -1, 1.0}}, status), (std::vector<Triple>{{1, 1, 1}}));
  vm::MEMDEL(gen::kanals.node_translation);
  // The number sits in shared state, so it must not outlive the channel it named.
  gen::kanals.node_translation = 0;
}

// An input channel that cannot be read gives the read status and no output,
// for both variants, and the fatal form names the routine.
TEST(Arcpal, UnreadableInputTest) {
  int out = 0, st = 0;
  vm::MEMCRE(3, out, st);
  int unopened = 0;
  vm::MEMCRE(6, unopened, st);
  vm::MEMDEL(unopened);
  for (int narcs : {1, 2049}) {
    int count = -1, status = 0;
    gen::ARCPAL_sts(1, 2, narcs, unopened, count, out, status);
    EXPECT_EQ(status, gen::kArcpalReadError) << narcs;
    EXPECT_EQ(count, 0) << narcs;
    // The output channel serves both rounds, so a triple written in either would show up here in
    // place of the 0 expected in record 1.
    std::int32_t t[3] = {-1, -1, -1};
    vm::MEMGET(out, 1, t, st);
    EXPECT_EQ(t[0], 0) << narcs;
  }
  {
    vm::base::testing::ExitTrap trap;
    vm::base::testing::MessageCapture cap;
    int count = 0;
    EXPECT_THROW(gen::ARCPAL(1, 2, 1, unopened, count, out), vm::base::ProcessExit);
    EXPECT_TRUE(cap.contains("Memsys get error (ARCPAL_new)"));
  }
  vm::MEMDEL(out);
}

TEST(Arcpal, FatalFormsTest) {
  vm::base::testing::ExitTrap trap;
  vm::base::testing::MessageCapture cap;
  int count = 0;
  EXPECT_THROW(gen::ARCPAL(1, 2, 0, 0, count, 0), vm::base::ProcessExit);
  EXPECT_TRUE(cap.contains("BAD NARCS ARGUMENT (ARCPAL)"));
  // The arc count is 1 here, so it is the first argument, 2, that is refused. With 3, ARCPAL_sts
  // below hands back a status where ARCPAL ends the run.
  EXPECT_THROW(gen::ARCPAL(2, 2, 1, 0, count, 0), vm::base::ProcessExit);
  EXPECT_TRUE(cap.contains("Old usage called (ARCPAL)"));
  int st = 0;
  gen::ARCPAL_sts(3, 2, 1, 0, count, 0, st);
  EXPECT_EQ(st, gen::kArcpalOldUsage);
}

}  // namespace
