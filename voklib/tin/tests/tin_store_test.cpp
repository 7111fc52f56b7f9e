#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "testkit/files.hpp"
#include "tin_fixture.hpp"
#include "voklib/tin_build.hpp"
#include "vmbase/msg.hpp"

namespace {

using namespace vok;
using tintest::TempDir;
using vm::base::testing::MessageCapture;

std::vector<unsigned char> bytes(const std::string& f) { return testkit::read_bytes(f); }
using testkit::write_bytes;
std::uint32_t be32(const std::vector<unsigned char>& b, std::size_t off) {
  return (std::uint32_t(b[off]) << 24) | (std::uint32_t(b[off + 1]) << 16) | (std::uint32_t(b[off + 2]) << 8) |
         b[off + 3];
}

TEST(TinVersion, WordsAndNumbers) {
  struct Case {
    std::uint32_t word;
    int version;
  };
  const Case cases[] = {{70001, 70001}, {60100, 60100}, {0x40c33333, 60100} /* 6.1 */, {0x40c00000, 60000} /* 6.0 */};
  for (const auto& c : cases) EXPECT_EQ(TIN_VersionFromWord(static_cast<std::int32_t>(c.word)), c.version) << c.word;
  EXPECT_EQ(static_cast<std::uint32_t>(TIN_VersionWord(70001)), 70001u);
  EXPECT_EQ(static_cast<std::uint32_t>(TIN_VersionWord(60100)), 0x40c33333u);
  EXPECT_EQ(static_cast<std::uint32_t>(TIN_VersionWord(60000)), 0x40c00000u);
}

TEST(TinStore, SavedTinHasTheFixedLayoutAndReopensWithTheSameRecords) {
  TempDir d;
  const std::string a = d.path + "/sq", b = d.path + "/sq2";
  TIN_Object* tin = tintest::square();
  TIN_SetMask(tin, 2, true);
  ASSERT_GE(TIN_SaveTin(tin, a, nullptr, 0), 0);
  TIN_CloseTin(tin);

  const auto h = bytes(a + "/header.tin");
  ASSERT_EQ(h.size(), 96u);
  EXPECT_EQ(be32(h, 0), 4u);       // nodes
  EXPECT_EQ(be32(h, 4), 2u);       // triangles
  EXPECT_EQ(be32(h, 88), 70001u);  // version as an integer
  EXPECT_EQ(bytes(a + "/xy.tin").size(), 64u);
  EXPECT_EQ(bytes(a + "/z.tin").size(), 16u);
  const auto t = bytes(a + "/triangles.tin");
  ASSERT_EQ(t.size(), 24u);
  EXPECT_EQ(be32(t, 12), 1u);
  EXPECT_EQ(be32(t, 16), 3u);
  EXPECT_EQ(be32(bytes(a + "/edges.tin"), 0), 5u);
  const auto m = bytes(a + "/mask.tin");
  ASSERT_EQ(m.size(), 20u);  // g = 4 words, after the count
  EXPECT_EQ(be32(m, 0), 4u);
  EXPECT_EQ(be32(m, 4), 1u);   // data words
  EXPECT_EQ(be32(m, 12), 2u);  // highest masked triangle
  EXPECT_EQ(be32(m, 16), 2u);  // bit 1: triangle 2

  tin = TIN_OpenTin(a, nullptr, 0);
  ASSERT_NE(tin, nullptr);
  EXPECT_EQ(tin->nodeCount, 4);
  EXPECT_EQ(tin->triangleCount, 2);
  EXPECT_EQ(tin->layout, 60100);
  EXPECT_EQ(tintest::tri(tin, 2), (std::array<int, 3>{1, 3, 4}));
  EXPECT_EQ(tintest::entries(tin, 2), (std::array<int, 3>{0, 1, 0}));
  EXPECT_TRUE(TIN_Unmasked(tin, 1));
  EXPECT_FALSE(TIN_Unmasked(tin, 2));
  double xy[2];
  TIN_GetNodeXY(tin, 3, xy);
  EXPECT_EQ(xy[0], 1.0);
  ASSERT_GE(TIN_SaveTin(tin, b, nullptr, 0), 0);
  TIN_CloseTin(tin);
  for (const char* f : {"header.tin", "xy.tin", "z.tin", "triangles.tin", "edges.tin", "hull.tin", "mask.tin"})
    EXPECT_EQ(bytes(a + "/" + f), bytes(b + "/" + f)) << f;
}

// Saving writes the stored form of the triangles the TIN works on: the TIN
// keeps its triangles after a save, grows on from them, and each save opens
// again with the triangles the TIN had when it was saved.
TEST(TinStore, TinGrowsOnAfterASaveAndEachSaveHoldsItsTriangles) {
  TempDir d;
  std::vector<TinPoint> pts;
  for (int i = 0; i < 400; ++i) pts.push_back(TinPoint{(i * 37 % 101) / 7.0, (i * 61 % 97) / 5.0, float(i)});
  TIN_Object* tin = TIN_BuildFromPoints(std::span(pts).first(300));
  ASSERT_NE(tin, nullptr);
  const auto first = TIN_TriangleSet(tin);
  ASSERT_GE(TIN_SaveTin(tin, d.path + "/a", nullptr, 0), 0);
  EXPECT_EQ(TIN_TriangleSet(tin), first);
  for (std::size_t i = 300; i < pts.size(); ++i) TIN_AddPoint(tin, pts[i]);
  EXPECT_TRUE(TIN_CheckTriangulation(tin).ok());
  const auto second = TIN_TriangleSet(tin);
  ASSERT_NE(second, first);
  ASSERT_GE(TIN_SaveTin(tin, d.path + "/b", nullptr, 0), 0);
  TIN_CloseTin(tin);
  for (const auto& [name, want] : {std::pair{"/a", first}, std::pair{"/b", second}}) {
    tin = TIN_OpenTin(d.path + name, nullptr, 0);
    ASSERT_NE(tin, nullptr) << name;
    EXPECT_EQ(TIN_TriangleSet(tin), want) << name;
    EXPECT_TRUE(TIN_CheckTriangulation(tin).ok()) << name;
    TIN_CloseTin(tin);
  }
}

TEST(TinStore, MaskWordsAndTheMaskFileFollowTheBits) {
  TempDir d;
  const std::string a = d.path + "/m";
  TIN_Object* tin = tintest::square();
  TIN_SetMask(tin, 33, true);
  std::uint32_t w = 0;
  vm::MEM_Get(tin->maskChannel.get(), 5, &w);
  EXPECT_EQ(w, 1u);  // triangle 33 is bit 0 of word 5
  TIN_SetMask(tin, 33, false);
  ASSERT_GE(TIN_SaveTin(tin, a, nullptr, 0), 0);
  TIN_CloseTin(tin);
  EXPECT_FALSE(std::filesystem::exists(a + "/mask.tin"));  // no bit set: no mask file

  // A mask file whose bits are all cleared goes away when a writable TIN closes.
  const TinOption upd{1, 1};
  tin = TIN_OpenTin(a, &upd, 1);
  TIN_SetMask(tin, 1, true);
  TIN_CloseTin(tin);
  ASSERT_TRUE(std::filesystem::exists(a + "/mask.tin"));
  tin = TIN_OpenTin(a, &upd, 1);
  EXPECT_FALSE(TIN_Unmasked(tin, 1));
  TIN_SetMask(tin, 1, false);
  TIN_CloseTin(tin);
  EXPECT_FALSE(std::filesystem::exists(a + "/mask.tin"));
}

TEST(TinStore, ZFactorSavesOverItsOwnFilesAndToAnotherName) {
  TempDir d;
  const std::string a = d.path + "/z", b = d.path + "/z2";
  TIN_Object* tin = tintest::square();
  ASSERT_GE(TIN_SaveTin(tin, a, nullptr, 0), 0);
  TIN_CloseTin(tin);

  const std::int32_t f = TIN_FloatBits(-2.0f);
  const TinOption opts[2] = {{1, 1}, {3, f}};
  tin = TIN_OpenTin(a, opts, 2);
  ASSERT_NE(tin, nullptr);
  float range[2];
  TIN_GetParam(tin, 7, range);
  EXPECT_EQ(range[0], -8.0f);
  EXPECT_EQ(range[1], -2.0f);
  ASSERT_GE(TIN_SaveTin(tin, b, nullptr, 0), 0);  // another name: scaled copy, the open TIN unchanged
  EXPECT_EQ(tin->zFactor, -2.0f);
  EXPECT_EQ(tin->zMin, 1.0f);
  ASSERT_GE(TIN_SaveTin(tin, a, nullptr, 0), 0);  // its own files: values rewritten, factor 1
  EXPECT_EQ(tin->zFactor, 1.0f);
  EXPECT_EQ(tin->zMin, -8.0f);
  EXPECT_EQ(tin->zMax, -2.0f);
  TIN_CloseTin(tin);
  for (const std::string& dir : {a, b}) {
    tin = TIN_OpenTin(dir, nullptr, 0);
    float z;
    TIN_GetNodeZ(tin, 4, &z);
    EXPECT_EQ(z, -8.0f) << dir;
    EXPECT_EQ(tin->zMin, -8.0f) << dir;
    EXPECT_EQ(tin->zMax, -2.0f) << dir;
    TIN_CloseTin(tin);
  }
}

TEST(TinStore, DamagedOrMissingTinsAreRefusedWithAMessage) {
  TempDir d;
  const std::string a = d.path + "/t";
  TIN_Object* tin = tintest::square();
  ASSERT_GE(TIN_SaveTin(tin, a, nullptr, 0), 0);
  TIN_CloseTin(tin);
  const auto good = bytes(a + "/triangles.tin");
  const auto goodHeader = bytes(a + "/header.tin");

  struct Damage {
    const char* what;
    const char* file;
    std::vector<unsigned char> content;
    const char* message;
  };
  auto shortTri = good;
  shortTri.resize(20);
  auto wholeButShort = good;
  wholeButShort.resize(12);
  auto badNode = good;
  badNode[23] = 9;  // node 9 of a 4-node TIN
  auto bigCount = goodHeader;
  bigCount[3] = 200;  // 200 nodes, 4 stored
  const Damage cases[] = {
      {"cut inside a record", "triangles.tin", shortTri, "Can not initialize Tin Environment"},
      {"fewer triangles than counted", "triangles.tin", wholeButShort, "Cannot open Tin"},
      {"node beyond the TIN", "triangles.tin", badNode, "Cannot open Tin"},
      {"node count beyond the stored nodes", "header.tin", bigCount, "Cannot open Tin"},
      {"mask count not matching its words", "mask.tin", {0, 0, 0, 9, 0, 0, 0, 1}, "Cannot open Tin MSK file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    write_bytes(a + "/" + c.file, c.content);
    MessageCapture cap;
    EXPECT_EQ(TIN_OpenTin(a, nullptr, 0), nullptr);
    EXPECT_TRUE(cap.contains(c.message)) << cap.text();
    write_bytes(a + "/triangles.tin", good);
    write_bytes(a + "/header.tin", goodHeader);
    std::filesystem::remove(a + "/mask.tin");
  }
  MessageCapture cap;
  EXPECT_EQ(TIN_OpenTin(d.path + "/none", nullptr, 0), nullptr);
  EXPECT_TRUE(cap.contains("doesn't exist.")) << cap.text();
  EXPECT_TRUE(cap.contains("Cannot open Tin")) << cap.text();
}

// Damaged TINs, one per defect, kept as seeds of the open's fuzz target:
// seven 2-byte big-endian lengths, then the header, xy, z, triangle, edge,
// hull and mask components (the last takes what is left).
void write_tin_seed(const std::string& seed, const std::string& dir) {
  const auto b = testkit::read_bytes(std::string(VOK_SOURCE_DIR) + "/../../tools/tinfuzz/seeds/" + seed);
  ASSERT_GE(b.size(), 14u);
  static const char* names[7] = {"header.tin", "xy.tin", "z.tin", "triangles.tin", "edges.tin", "hull.tin", "mask.tin"};
  std::filesystem::create_directories(dir);
  std::size_t off = 14;
  for (std::size_t i = 0; i < 7; ++i) {
    const std::size_t len = (std::size_t{b[2 * i]} << 8) | b[2 * i + 1];
    const std::size_t n = i == 6 ? b.size() - off : std::min(len, b.size() - off);
    if (i == 6 && n == 0) break;
    write_bytes(dir + "/" + names[i], std::vector<unsigned char>(b.begin() + static_cast<std::ptrdiff_t>(off),
                                                                 b.begin() + static_cast<std::ptrdiff_t>(off + n)));
    off += n;
  }
}

TEST(TinStore, HeadersThatDoNotDescribeTheirTinAreRefused) {
  TempDir d;
  write_tin_seed("ten_points", d.path + "/sound");
  TIN_Object* sound = TIN_OpenTin(d.path + "/sound", nullptr, 0);
  ASSERT_NE(sound, nullptr);
  TIN_CloseTin(sound);
  for (const char* seed : {"header_empty", "header_cut", "node_count_negative", "node_count_past_components",
                           "box_not_a_number", "z_infinite"}) {
    SCOPED_TRACE(seed);
    const std::string a = d.path + "/" + seed;
    write_tin_seed(seed, a);
    MessageCapture cap;
    EXPECT_EQ(TIN_OpenTin(a, nullptr, 0), nullptr);
    EXPECT_TRUE(cap.contains("Cannot open Tin " + a)) << cap.text();
  }
}

TEST(TinStore, FailedSaveIsReportedAsFailed) {
  TempDir d;
  std::ofstream(d.path + "/file") << "x";
  TIN_Object* tin = tintest::square();
  MessageCapture cap;
  EXPECT_EQ(TIN_SaveTin(tin, d.path + "/file/sub", nullptr, 0), -2);
  EXPECT_TRUE(cap.contains("Unable to create directory")) << cap.text();
  // A directory that exists but cannot take the files.
  std::filesystem::create_directory(d.path + "/ro");
  std::filesystem::create_directory(d.path + "/ro/edges.tin");  // a directory in a component's place
  EXPECT_LT(TIN_SaveTin(tin, d.path + "/ro", nullptr, 0), 0);
  TIN_CloseTin(tin);
}

TEST(TinStore, LegacyTinOpensWithItsOldComponentsAndIsConverted) {
  TempDir d;
  const std::string a = d.path + "/new", old = d.path + "/old";
  // Triangle 2 masked; its first node carries the old sign flag.
  TIN_Object* tin =
      tintest::make_tin({{0, 0, 1}, {0, 1, 2}, {1, 1, 3}, {1, 0, 4}}, {{1, 2, 3}, {-1, 3, 4}}, {{5, 0, 0}, {0, 1, 0}});
  TIN_SetMask(tin, 2, true);
  tin->version = 60000;
  ASSERT_GE(TIN_SaveTin(tin, a, nullptr, 0), 0);
  TIN_CloseTin(tin);
  std::filesystem::create_directory(old);
  const std::pair<const char*, const char*> names[] = {{"header.tin", "header.old"}, {"xy.tin", "xy.old"},
                                                       {"z.tin", "z.old"},           {"triangles.tin", "triangles.old"},
                                                       {"edges.tin", "edges.old"},   {"hull.tin", "hull.old"},
                                                       {"mask.tin", "mask.old"}};
  for (const auto& [from, to] : names) std::filesystem::copy_file(a + "/" + from, old + "/" + to);
  EXPECT_EQ(be32(bytes(old + "/header.old"), 88), 0x40c00000u);  // real32 6.0

  EXPECT_TRUE(TIN_Exists(old));
  tin = TIN_OpenTin(old, nullptr, 0);
  ASSERT_NE(tin, nullptr);
  EXPECT_EQ(tin->layout, 60000);
  EXPECT_EQ(tin->version, 60000);
  EXPECT_EQ(tintest::tri(tin, 2), (std::array<int, 3>{1, 3, 4}));
  // The side between the active and the masked triangle is hard from both sides.
  EXPECT_EQ(tintest::entries(tin, 1)[0], -5 - kHardOffset);
  EXPECT_EQ(tintest::entries(tin, 2)[1], -1 - kHardOffset);
  TIN_CloseTin(tin);
}

TEST(TinStore, ParametersAndEmptyHeader) {
  TempDir d;
  TIN_Object* tin = tintest::square();
  const float f = -1.0f;
  TIN_SetParam(tin, 5, &f);
  float r[2];
  TIN_GetParam(tin, 7, r);
  EXPECT_EQ(r[0], -4.0f);
  EXPECT_EQ(r[1], -1.0f);
  float z;
  TIN_GetNodeZ(tin, 2, &z);
  EXPECT_EQ(z, -2.0f);
  int n = 0;
  TIN_GetParam(tin, 0, &n);
  EXPECT_EQ(n, 4);
  TIN_CloseTin(tin);

  // A TIN with no nodes keeps the options' values for what its header would give.
  const std::string a = d.path + "/empty";
  tin = tintest::make_tin({}, {}, {});
  ASSERT_GE(TIN_SaveTin(tin, a, nullptr, 0), 0);
  TIN_CloseTin(tin);
  const TinOption opts[2] = {{9, 60100}, {2, TIN_FloatBits(2.5f)}};
  tin = TIN_OpenTin(a, opts, 2);
  ASSERT_NE(tin, nullptr);
  EXPECT_EQ(tin->version, 60100);
  EXPECT_EQ(tin->extraReal, 2.5f);
  TIN_CloseTin(tin);
  int exists = 0;
  TIFEXI(a + "   ", 75, exists);
  EXPECT_EQ(exists, 1);
  TIFEXI(a, 74, exists);
  EXPECT_EQ(exists, 0);
}

}  // namespace
