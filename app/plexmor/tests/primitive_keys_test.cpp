// The feature key columns of the primitive tables: which feature class
// blocks of an export name a key in the entity node and edge tables.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ccf_fixture.hpp"
#include "primitive_defs.hpp"

namespace {

using plx::testing::CcfTest;

// The names of the columns a header string defines after the table's
// standard ones, in order.
std::vector<std::string> key_columns(const std::string& header) {
  std::vector<std::string> out;
  std::size_t at = 0;
  while ((at = header.find("=I,1,N,", at)) != std::string::npos) {
    const std::size_t from = header.rfind(':', at) + 1;
    const std::string name = header.substr(from, at - from);
    if (name.find('.') != std::string::npos) out.push_back(name);
    ++at;
  }
  return out;
}

class PrimitiveKeys : public CcfTest {};

TEST_F(PrimitiveKeys, OnlyIgnoreAndPlainBlocksReplaceTheDefaultKey) {
  const std::string schema_end = "SCHEMA tower.pft end_id end id\nSCHEMA end tower.pft_id tower.pft id\n";
  const std::string schema_edg = "SCHEMA pipes.lft edg_id edg id\nSCHEMA edg pipes.lft_id pipes.lft id\n";
  const struct {
    const char* what;
    int primitive;
    std::string blocks;
    std::vector<std::string> keys;
  } cases[] = {
      {"no block", plx::kPrimEnd, "", {"epoint.pft_id"}},
      {"ignored", plx::kPrimEnd, "FEATURECLASS POINT IGNORE\n", {}},
      {"a plain block", plx::kPrimEnd, "FEATURECLASS POINT wells.pft\n", {"wells.pft_id"}},
      // A block reading a table of its own adds its schema key; the default
      // class is still written from the point attribute table, with its key.
      {"own table",
       plx::kPrimEnd,
       "FEATURECLASS POINT tower.pft # pts.xtower\n" + schema_end,
       {"tower.pft_id", "epoint.pft_id"}},
      {"own table, default ignored",
       plx::kPrimEnd,
       "FEATURECLASS POINT IGNORE\nFEATURECLASS POINT tower.pft # pts.xtower\n" + schema_end,
       {"tower.pft_id"}},
      {"own table, plain block",
       plx::kPrimEnd,
       "FEATURECLASS POINT tower.pft # pts.xtower\n" + schema_end + "FEATURECLASS POINT wells.pft\n",
       {"tower.pft_id", "wells.pft_id"}},
      {"arcs of their own table",
       plx::kPrimEdg,
       "FEATURECLASS ARC pipes.lft # net.apipes\n" + schema_edg,
       {"pipes.lft_id", "line.lft_id"}},
      {"arcs ignored",
       plx::kPrimEdg,
       "FEATURECLASS ARC IGNORE\nFEATURECLASS ARC pipes.lft # net.apipes\n" + schema_edg,
       {"pipes.lft_id"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    int st = 0;
    auto cc = read("EXPORT\n" + c.blocks + "END\n", st);
    ASSERT_TRUE(cc) << messages();
    const std::string header = plx::build_defstr(c.primitive, cc.get(), 0, (dir_ / "nocov").c_str(), 1, "");
    EXPECT_EQ(key_columns(header), c.keys) << header;
  }
}

}  // namespace
