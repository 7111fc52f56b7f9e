#include "vmshape/vmshape.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "testkit/files.hpp"
#include "testkit/run_program.hpp"
#include "testkit/temp_dir.hpp"

using namespace vm::shape;
namespace fs = std::filesystem;

namespace {

bool have_ogr() { return testkit::run_shell("command -v ogr2ogr >/dev/null 2>&1").code == 0; }

// Writes NAME.shp from CSV rows with a WKT column, as an outside writer does.
bool write_shape(const testkit::TempDir& dir, const std::string& name, const std::string& csv) {
  testkit::spit(dir / (name + ".csv"), csv);
  const auto r = testkit::run_shell("cd '" + dir.path() + "' && ogr2ogr -q " + name + ".shp " + name +
                                    ".csv -oo GEOM_POSSIBLE_NAMES=WKT -oo KEEP_GEOM_COLUMNS=NO "
                                    "-oo AUTODETECT_TYPE=YES 2>&1");
  return r.code == 0;
}

const char kPoints[] =
    "WKT,NAME,CODE,RATE,DAY\n"
    "\"POINT (1 2)\",alpha,3,1.5,2024-01-31\n"
    "\"POINT (5 6)\",beta,7,-2.25,2023-12-01\n";
const char kPolygons[] =
    "WKT,NAME\n"
    "\"POLYGON ((0 0,0 10,10 10,10 0,0 0),(2 2,3 2,3 3,2 2))\",sq\n"
    "\"POLYGON ((20 20,20 30,30 30,20 20))\",tri\n";

void patch(const std::string& path, std::size_t at, const std::vector<unsigned char>& bytes) {
  auto b = testkit::read_bytes(path);
  ASSERT_LE(at + bytes.size(), b.size());
  std::memcpy(&b[at], bytes.data(), bytes.size());
  testkit::write_bytes(path, b);
}
std::vector<unsigned char> le(std::int32_t v) {
  return {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8), static_cast<unsigned char>(v >> 16),
          static_cast<unsigned char>(v >> 24)};
}
std::vector<unsigned char> be(std::uint32_t v) {
  return {static_cast<unsigned char>(v >> 24), static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 8),
          static_cast<unsigned char>(v)};
}

}  // namespace

TEST(VmShape, ReadsGeometryAndColumnsOfAnOutsideWriter) {
  if (!have_ogr()) GTEST_SKIP() << "ogr2ogr is not installed";
  testkit::TempDir d;
  ASSERT_TRUE(write_shape(d, "pts", kPoints));
  ASSERT_TRUE(write_shape(d, "poly", kPolygons));

  EXPECT_EQ(ShapeFile_Exists(d / "pts", 0), 1);
  EXPECT_EQ(ShapeFile_Exists(d / "pts.shp", 1), 1);
  EXPECT_EQ(ShapeFile_Exists(d / "none", 0), 0);

  ShapeFilePtr f = ShapeFile_Open(d / "pts.dbf", 1);
  ASSERT_TRUE(f);
  ASSERT_EQ(ShapeAttribute_Open(*f), 0);
  EXPECT_EQ(ShapeAttribute_Open(*f), kAttributesOpen);
  Header h;
  ShapeFile_MetaData(*f, h);
  EXPECT_EQ(h.type, kPoint);
  EXPECT_EQ(h.count, 2);
  EXPECT_DOUBLE_EQ(h.box[0], 1);
  EXPECT_DOUBLE_EQ(h.box[3], 6);
  ASSERT_EQ(h.column_count, 4);
  EXPECT_STREQ(h.columns[0].name, "NAME");
  EXPECT_EQ(h.columns[0].type, 'C');
  EXPECT_EQ(h.columns[1].type, 'N');
  EXPECT_EQ(h.columns[3].type, 'D');
  EXPECT_EQ(h.columns[3].width, 8);

  ShapePtr s = Shape_Allocate(f.get(), 1, 1);
  ASSERT_EQ(ShapeFile_ReadRandom(*f, 2, *s), 0);
  EXPECT_EQ(s->point_count, 1);
  EXPECT_DOUBLE_EQ(s->points[0], 5);
  EXPECT_DOUBLE_EQ(s->points[1], 6);
  ColumnValue v;
  ASSERT_EQ(ShapeAttribute_GetColumn(*s, 1, v), 0);
  EXPECT_STREQ(v.text, "beta");
  ASSERT_EQ(ShapeAttribute_GetColumn(*s, 3, v), 0);
  EXPECT_DOUBLE_EQ(v.number, -2.25);
  ASSERT_EQ(ShapeAttribute_GetColumn(*s, 4, v), 0);
  EXPECT_EQ(v.year, 2023);
  EXPECT_EQ(v.month, 12);
  EXPECT_EQ(v.day, 1);
  EXPECT_EQ(ShapeAttribute_GetColumn(*s, 5, v), kBadColumn);
  // A value set stays with the shape until the next read.
  ColumnValue w;
  w.number = 42;
  ASSERT_EQ(ShapeAttribute_SetColumn(*s, 2, w), 0);
  ASSERT_EQ(ShapeAttribute_GetColumn(*s, 2, v), 0);
  EXPECT_DOUBLE_EQ(v.number, 42);
  ASSERT_EQ(ShapeFile_ReadRandom(*f, 1, *s), 0);
  ASSERT_EQ(ShapeAttribute_GetColumn(*s, 2, v), 0);
  EXPECT_DOUBLE_EQ(v.number, 3);
  EXPECT_EQ(ShapeFile_ReadRandom(*f, 3, *s), kEndOfFile);
  EXPECT_EQ(ShapeFile_ReadRandom(*f, 0, *s), kEndOfFile);

  ShapeFilePtr g = ShapeFile_Open(d / "poly", 1);
  ASSERT_TRUE(g);
  ShapePtr p = Shape_Allocate(g.get(), 1, 1);
  ASSERT_EQ(ShapeFile_ReadRandom(*g, 1, *p), 0);
  EXPECT_EQ(p->type, kPolygon);
  EXPECT_EQ(p->part_count, 2);
  EXPECT_EQ(p->point_count, 9);
  EXPECT_EQ(p->part_starts[1], 5);
  EXPECT_EQ(Shape_Verify(*p, 1, 1), 0);
  // Without its table a shape has no values.
  EXPECT_EQ(ShapeAttribute_GetColumn(*p, 1, v), kNoAttributes);
}

// Each damage is refused where it is first met: at the open, at the
// attribute table's open or at the record's read.
TEST(VmShape, DamagedFilesAreRefusedNotReadPast) {
  if (!have_ogr()) GTEST_SKIP() << "ogr2ogr is not installed";
  struct Case {
    const char* what;
    std::function<void(const std::string& base)> damage;
    int open_error, attr_error, read_error;
  };
  // Record 1 of poly.shp starts at byte 100: an 8-byte record header, then
  // type (4), box (32), part count at 144, point count at 148, part starts
  // from 152.
  const std::vector<Case> cases = {
      {"main file cut short", [](const std::string& b) { fs::resize_file(b + ".shp", fs::file_size(b + ".shp") - 20); },
       kNotShapeFile, 0, 0},
      {"index entry past the main file", [](const std::string& b) { patch(b + ".shx", 108, be(400)); }, kNotShapeFile,
       0, 0},
      {"index longer than its header says",
       [](const std::string& b) {
         auto x = testkit::read_bytes(b + ".shx");
         x.resize(x.size() + 8, 0);
         testkit::write_bytes(b + ".shx", x);
       },
       kNotShapeFile, 0, 0},
      {"main file of another kind", [](const std::string& b) { patch(b + ".shp", 0, be(1234)); }, kNotShapeFile, 0, 0},
      {"part start beyond the points", [](const std::string& b) { patch(b + ".shp", 156, le(99)); }, 0, 0,
       kPartPastPoints},
      {"first part not at point 0", [](const std::string& b) { patch(b + ".shp", 152, le(1)); }, 0, 0, kPartPastPoints},
      {"point count beyond the record", [](const std::string& b) { patch(b + ".shp", 148, le(0x7ffffff0)); }, 0, 0,
       kEndOfFile},
      {"negative part count", [](const std::string& b) { patch(b + ".shp", 144, le(-3)); }, 0, 0, kNegativeCount},
      {"record of another shape type", [](const std::string& b) { patch(b + ".shp", 108, le(3)); }, 0, 0,
       kBadShapeType},
      {"record length unlike its index", [](const std::string& b) { patch(b + ".shp", 104, be(7)); }, 0, 0,
       kNotShapeFile},
      {"table rows past its file", [](const std::string& b) { patch(b + ".dbf", 4, le(1000)); }, 0, kBadDbfHeader, 0},
      {"table row length unlike its columns",
       [](const std::string& b) {
         patch(b + ".dbf", 10, {3, 0});
       },
       0, kBadDbfHeader, 0},
      {"table header past its file",
       [](const std::string& b) {
         patch(b + ".dbf", 8, {0xff, 0xff});
       },
       0, kBadDbfHeader, 0},
      {"table with fewer rows than shapes", [](const std::string& b) { patch(b + ".dbf", 4, le(1)); }, 0,
       kRowCountMismatch, 0},
      {"table missing", [](const std::string& b) { fs::remove(b + ".dbf"); }, 0, kNoFile, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testkit::TempDir d;
    ASSERT_TRUE(write_shape(d, "poly", kPolygons));
    const std::string base = d / "poly";
    c.damage(base);
    ShapeFilePtr f = ShapeFile_Open(base, 1);
    if (c.open_error) {
      EXPECT_FALSE(f);
      EXPECT_EQ(ShapeFile_ErrorCode(0), c.open_error);
      continue;
    }
    ASSERT_TRUE(f);
    EXPECT_EQ(ShapeAttribute_Open(*f), c.attr_error);
    ShapePtr s = Shape_Allocate(f.get(), 1, 1);
    EXPECT_EQ(ShapeFile_ReadRandom(*f, 1, *s), c.read_error);
    // The other record is untouched by every damage of record 1.
    if (c.read_error) {
      EXPECT_EQ(ShapeFile_ReadRandom(*f, 2, *s), 0);
    }
  }
}

TEST(VmShape, VerifiesShapesInMemory) {
  auto make = [](int type, std::vector<double> xy, std::vector<int> parts) {
    Shape s;
    s.type = type;
    s.point_count = static_cast<int>(xy.size() / 2);
    s.points = std::move(xy);
    s.part_count = static_cast<int>(parts.size());
    s.part_starts = std::move(parts);
    if (s.point_count) {
      s.bounds[0] = s.bounds[2] = s.points[0];
      s.bounds[1] = s.bounds[3] = s.points[1];
      for (int i = 1; i < s.point_count; ++i) {
        s.bounds[0] = std::min(s.bounds[0], s.points[2 * i]);
        s.bounds[1] = std::min(s.bounds[1], s.points[2 * i + 1]);
        s.bounds[2] = std::max(s.bounds[2], s.points[2 * i]);
        s.bounds[3] = std::max(s.bounds[3], s.points[2 * i + 1]);
      }
    }
    return s;
  };
  const std::vector<double> ring = {0, 0, 0, 1, 1, 1, 0, 0};
  struct Case {
    const char* what;
    Shape s;
    int expected;
  };
  std::vector<Case> cases;
  cases.push_back({"closed ring", make(kPolygon, ring, {0}), 0});
  cases.push_back({"open ring", make(kPolygon, {0, 0, 0, 1, 1, 1}, {0}), kRingNotClosed});
  cases.push_back({"polygon without parts", make(kPolygon, ring, {}), kNoParts});
  cases.push_back({"part past the points", make(kArc, {0, 0, 1, 1}, {0, 2}), kPartPastPoints});
  cases.push_back({"parts out of order", make(kArc, {0, 0, 1, 1, 2, 2, 3, 3}, {0, 2, 1}), kPartPastPoints});
  cases.push_back({"point with two points", make(kPoint, {0, 0, 1, 1}, {}), kTooManyPoints});
  cases.push_back({"multipoint with a part", make(kMultiPoint, {0, 0, 1, 1}, {0}), kTooManyParts});
  cases.push_back({"unknown type", make(7, {0, 0}, {}), kBadShapeType});
  Shape nan = make(kArc, {0, 0, 1, 1}, {0});
  nan.points[3] = std::nan("");
  cases.push_back({"NaN coordinate", nan, kBadCoordinate});
  Shape box = make(kArc, {0, 0, 1, 1}, {0});
  box.bounds[2] = 5;
  cases.push_back({"bounds unlike the points", box, kBoundsMismatch});
  Shape over = make(kArc, {0, 0, 1, 1}, {0});
  over.point_count = 3;
  cases.push_back({"count past capacity", over, kTooManyPoints});
  for (const Case& c : cases) EXPECT_EQ(Shape_Verify(c.s, 1, 1), c.expected) << c.what;
}

TEST(VmShape, MessagesCoverTheCodes) {
  EXPECT_EQ(ShapeIO_Message(6), "File probably not shape file.");
  EXPECT_EQ(ShapeIO_Message(42), "Some error has been returned to shapeio by another module.");
  EXPECT_EQ(ShapeIO_Message(43), "");
  EXPECT_EQ(ShapeIO_Message(0), "");
}
