// `vokdev hc tek`, `hc devcl` and `hc plot` of metafiles: the shipped script against its byte streams, single
// addresses, graphic input from a file of bytes, refused output, and random
// vectors read back by plotutils' tek2plot.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "testkit/files.hpp"
#include "testkit/programs.hpp"
#include "testkit/run_program.hpp"
#include "testkit/temp_dir.hpp"

namespace {

using testkit::TempDir;

const std::string kVokdev = testkit::vokdev();
const std::string kSamples = std::string(VOK_SOURCE_DIR) + "/../../samples/plot/";

using Bytes = std::vector<unsigned char>;

testkit::Outcome tek(const TempDir& dir, const std::string& script, std::vector<std::string> extra = {}) {
  std::vector<std::string> argv{kVokdev, "hc", "tek", script, dir / "out.bytes"};
  argv.insert(argv.end(), extra.begin(), extra.end());
  return testkit::run_program(argv, dir);
}

TEST(HcTek, TheShippedScriptGivesItsByteStreams) {
  for (const auto& [model, golden] :
       std::vector<std::pair<std::string, std::string>>{{"4014", "tek4014.bytes"}, {"4010", "tek4010.bytes"}}) {
    TempDir dir;
    const testkit::Outcome r = tek(dir, kSamples + "tek.scr", {"--model", model});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(testkit::read_bytes(dir / "out.bytes"), testkit::read_bytes(kSamples + golden)) << model;
    if (model == "4014") {
      EXPECT_EQ(r.out, "error 27222\n") << "no character set 1 on the 4014";
    }
  }
}

TEST(HcTek, AddressesInputAndRefusals) {
  TempDir dir;
  testkit::spit(dir / "a.scr", "move 50 50\n");
  ASSERT_EQ(tek(dir, dir / "a.scr").code, 0);
  EXPECT_EQ(testkit::read_bytes(dir / "out.bytes"), (Bytes{29, 48, 96, 96, 48, 64}));
  // A scripted answer: key, high x, low x, high y, low y of the 4014's
  // standard (10-bit) cursor report.
  testkit::write_bytes(dir / "answer.bytes", {'A', 48, 32, 40, 48});
  testkit::spit(dir / "b.scr", "input 3 1\nout 6 1\ninput 3 1\n");
  std::ostringstream expect;
  expect << "point 50.0000 " << std::fixed;
  expect.precision(4);
  expect << 272 * 400.0 / 4096 << "\nerror 27222\nerror 27125\n";
  // The same answer from the file and as the bytes themselves.
  for (const std::string& input : {"@" + dir / "answer.bytes", std::string("A0 (0"), std::string("\\x410 (\\x30")}) {
    const testkit::Outcome r = tek(dir, dir / "b.scr", {"--input", input});
    ASSERT_EQ(r.code, 0) << input << ": " << r.err;
    EXPECT_EQ(r.out, expect.str()) << input << ": the second input finds no answer";
    const Bytes sent = testkit::read_bytes(dir / "out.bytes");
    ASSERT_GE(sent.size(), 3u);
    EXPECT_EQ(Bytes(sent.begin(), sent.begin() + 3), (Bytes{31, 27, 5})) << "the position request";
  }
  EXPECT_EQ(tek(dir, dir / "b.scr", {"--input", "A\\q"}).code, 2) << "a bad escape";
}

TEST(HcDevcl, ProcessColoursFindTheFixedEntriesAndIndicesStay) {
  TempDir dir;
  testkit::spit(dir / "c.scr",
                "count -1\ninit\ncolour 0 0 0 0\ncolour 0 0 0 100\ncolour 0 100 100 0\ncolour 100 0 100 0\n"
                "colour 100 100 0 0\ncolour 7\ndefine 2 0 0 100 0\ncolour 0 0 100 0\nbogus\n");
  const testkit::Outcome r = testkit::run_program({kVokdev, "hc", "devcl", dir / "c.scr"}, dir);
  EXPECT_EQ(r.out, "status 0\nvalue 0\nvalue 1\nvalue 2\nvalue 3\nvalue 4\nvalue 7\nvalue 2\n");
  EXPECT_EQ(r.code, 1) << "a line it cannot read";
  EXPECT_NE(r.err.find("bogus"), std::string::npos);
  // The scene's colour forms give the same answers.
  testkit::spit(dir / "d.scr",
                "count -1\ninit\ncolour c:0,0,0,100,100\ncolour i:7\ndefine 2 c:0,0,100,0,100\n"
                "colour c:0,0,100,0,100\ncolour c:1,2\n");
  const testkit::Outcome f = testkit::run_program({kVokdev, "hc", "devcl", dir / "d.scr"}, dir);
  EXPECT_EQ(f.out, "status 0\nvalue 1\nvalue 7\nvalue 2\n");
  EXPECT_EQ(f.code, 1) << "a colour of two components";
}

// The test plot through the metafile driver: wmf2svg finds as many lines,
// areas, dots and images as the scene draws, the text lines as their
// characters' filled outlines; the placeable header and the enhanced frame
// are those of a letter page.
TEST(HcPlot, MetafilesOfTheTestPlot) {
  TempDir dir;
  const std::string scene = kSamples + "testplot.scn";
  int lines = 0, areas = 0, dots = 0, images = 0, text_areas = 0;
  {
    // A text in an outline font is drawn as the engine's character
    // polygons: as many as `text loops` gives for its characters.
    std::map<std::pair<std::string, char>, int> loops;
    std::string font;
    std::istringstream in(testkit::slurp(scene));
    for (std::string l; std::getline(in, l);) {
      const std::string op = l.substr(0, 4);
      lines += op == "LIN ";
      areas += op == "PLG ";
      dots += op == "DOT ";
      images += op == "IMG ";
      if (op == "FNT ") font = l.substr(4);
      if (op != "TXT ") continue;
      const std::size_t a = l.find('"'), b = l.find('"', a + 1);
      for (const char c : l.substr(a + 1, b - a - 1)) {
        if (c == ' ') continue;
        auto [at, fresh] = loops.try_emplace({font, c}, 0);
        if (fresh) {
          const testkit::Outcome r =
              testkit::run_program({kVokdev, "text", "loops", font, "100", "u:" + std::to_string(c)}, dir);
          ASSERT_EQ(r.code, 0) << r.err;
          for (std::size_t k = r.out.find("polygon "); k != std::string::npos; k = r.out.find("polygon ", k + 1))
            ++at->second;
        }
        text_areas += at->second;
      }
    }
    ASSERT_GT(text_areas, 0);
  }
  for (const std::string type : {"7", "8"}) {
    const std::string out = dir / ("t." + std::string(type == "7" ? "wmf" : "emf"));
    const testkit::Outcome r = testkit::run_program({kVokdev, "hc", "plot", scene, out, "--type", type}, dir);
    ASSERT_EQ(r.code, 0) << r.err;
  }
  const Bytes wmf = testkit::read_bytes(dir / "t.wmf");
  ASSERT_GE(wmf.size(), 22u);
  auto u16 = [&](const Bytes& b, std::size_t at) { return b[at] | (b[at + 1] << 8); };
  EXPECT_EQ(u16(wmf, 10), 4250);
  EXPECT_EQ(u16(wmf, 12), 5500);
  EXPECT_EQ(u16(wmf, 14), 500);
  const Bytes emf = testkit::read_bytes(dir / "t.emf");
  ASSERT_GE(emf.size(), 40u);
  EXPECT_EQ(u16(emf, 32) | (u16(emf, 34) << 16), 21590);
  EXPECT_EQ(u16(emf, 36) | (u16(emf, 38) << 16), 27940);
  {
    // Enhanced records: polygons (16-bit points) of the areas and the text.
    int polygons = 0;
    for (std::size_t at = 0; at + 8 <= emf.size();) {
      const std::uint32_t type = u16(emf, at) | (u16(emf, at + 2) << 16);
      const std::uint32_t size = u16(emf, at + 4) | (u16(emf, at + 6) << 16);
      polygons += type == 86;
      if (size < 8) break;
      at += size;
    }
    EXPECT_EQ(polygons, areas + text_areas);
  }
  if (testkit::run_shell("command -v wmf2svg").code == 0) {
    const testkit::Outcome svg = testkit::run_shell("wmf2svg --inline '" + (dir / "t.wmf") + "'");
    ASSERT_EQ(svg.code, 0);
    auto n = [&](const std::string& tag) {
      int k = 0;
      for (std::size_t at = svg.out.find(tag); at != std::string::npos; at = svg.out.find(tag, at + 1)) ++k;
      return k;
    };
    EXPECT_EQ(n("<polyline"), lines);
    EXPECT_EQ(n("<polygon"), areas + text_areas) << "the areas and the text's characters";
    EXPECT_EQ(n("<ellipse"), dots) << "dots of 2 units or more are outline circles";
    EXPECT_EQ(n("<image"), images);
  }
  if (testkit::run_shell("command -v emf2svg-conv").code == 0) {
    const testkit::Outcome svg =
        testkit::run_shell("emf2svg-conv -i '" + (dir / "t.emf") + "' -o '" + (dir / "t.svg") + "' 2>&1");
    EXPECT_EQ(svg.code, 0) << svg.out;
    EXPECT_NE(testkit::slurp(dir / "t.svg").find("<svg"), std::string::npos);
  }
}

struct Segment {
  int x1, y1, x2, y2;
};

// The vectors tek2plot draws: "$ x y" starts a path, ") x y" continues it.
std::vector<Segment> tek2plot_segments(const std::string& meta) {
  std::vector<Segment> out;
  std::istringstream in(meta);
  std::string op;
  double lx = 0, ly = 0;
  for (std::string line; std::getline(in, line);) {
    std::istringstream w(line);
    double x = 0, y = 0;
    if (!(w >> op >> x >> y)) continue;
    if (op == ")")
      out.push_back({static_cast<int>(lx), static_cast<int>(ly), static_cast<int>(x), static_cast<int>(y)});
    if (op == "$" || op == ")") {
      lx = x;
      ly = y;
    }
  }
  return out;
}

TEST(HcTek, Tek2plotDrawsRandomVectorsAtTheirAddresses) {
  if (testkit::run_shell("command -v tek2plot").code != 0) GTEST_SKIP() << "tek2plot (plotutils) is not installed";
  std::mt19937 random(20261227);
  std::uniform_real_distribution<float> coordinate(0.0f, 99.0f);
  for (const std::string model : {"4014", "4010"}) {
    const bool twelve = model == "4014";
    const float side = twelve ? 4096.0f : 1024.0f;
    for (int round = 0; round < 4; ++round) {
      TempDir dir;
      std::ostringstream script;
      std::vector<Segment> expect;
      int px = 0, py = 0;
      for (int k = 0; k < 60; ++k) {
        const float x = std::round(coordinate(random) * 100) / 100, y = std::round(coordinate(random) * 100) / 100;
        const bool move = k == 0 || random() % 5 == 0;
        script << (move ? "move " : "draw ") << x << ' ' << y << '\n';
        const int ax = static_cast<int>(side * x / 100.0f + 0.5f), ay = static_cast<int>(side * y / 100.0f + 0.5f);
        if (!move) expect.push_back({px, py, ax, ay});
        px = ax;
        py = ay;
      }
      testkit::spit(dir / "r.scr", script.str());
      ASSERT_EQ(tek(dir, dir / "r.scr", {"--model", model}).code, 0);
      const testkit::Outcome plot = testkit::run_shell("tek2plot -T meta -O '" + (dir / "out.bytes") + "'");
      ASSERT_EQ(plot.code, 0) << plot.err;
      const std::vector<Segment> got = tek2plot_segments(plot.out);
      ASSERT_EQ(got.size(), expect.size()) << model << " round " << round;
      // tek2plot works in 4096 addresses, the 4014's 3120 visible rows
      // centred (488 below); a 10-bit address is four of them. It also
      // forgets the low bits of the extra byte when a vector does not resend
      // it, so 12-bit vectors may land up to 3 addresses short.
      const int scale = twelve ? 1 : 4, slack = twelve ? 3 : 0;
      for (std::size_t i = 0; i < got.size(); ++i) {
        const Segment& e = expect[i];
        const Segment& g = got[i];
        EXPECT_NEAR(g.x1, e.x1 * scale, slack) << model << " segment " << i;
        EXPECT_NEAR(g.y1, e.y1 * scale + 488, slack) << model << " segment " << i;
        EXPECT_NEAR(g.x2, e.x2 * scale, slack) << model << " segment " << i;
        EXPECT_NEAR(g.y2, e.y2 * scale + 488, slack) << model << " segment " << i;
      }
    }
  }
}

}  // namespace
