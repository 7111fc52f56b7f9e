// No printable ASCII character of the test fonts vanishes at 8 to 48 pixels,
// unhinted: every character that the outside rasterizer (tools/ftoracle,
// non-zero winding with dropout control) draws with ink is drawn with ink by
// "vokdev font bitmap" too, for TrueType fonts, the resident fonts made
// from them and Type 1 fonts. Skipped when the outside rasterizer or the
// fonts are absent.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "oracle_bitmaps.hpp"
#include "testkit/files.hpp"
#include "testkit/run_program.hpp"
#include "testkit/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using namespace oracle_bitmaps;

const std::string kType1 = "/usr/share/fonts/type1/urw-base35/";

std::vector<std::string> ascii() {
  std::vector<std::string> v;
  for (int c = 33; c <= 126; ++c) v.push_back(std::to_string(c));
  return v;
}

TEST(ThinGlyphs, NoCharacterWithInkVanishes) {
  std::vector<std::string> needed = {kOracle, kVokdev, kDejaVu, kLiberation};
  for (const char* n : {"NimbusSans-Regular", "NimbusSans-Bold", "NimbusRoman-Regular", "NimbusMonoPS-Regular"})
    needed.push_back(kType1 + n + ".t1");
  for (const std::string& f : needed)
    if (!fs::exists(f)) GTEST_SKIP() << f << " is absent";
  testkit::TempDir dir("vok-thin-");
  // Each font as the engine reads it, with the font the outside rasterizer
  // renders in its place.
  struct Font {
    std::string ours, theirs;
  };
  std::vector<Font> fonts = {{kDejaVu, kDejaVu}, {kLiberation, kLiberation}};
  for (const auto& [font, sub] : {std::pair{kDejaVu, "dejavu"}, std::pair{kLiberation, "liberation"}}) {
    fs::create_directories(dir / sub);
    ASSERT_EQ(testkit::run_program({kVokdev, "font", "mkres", font, dir / sub, "--form", "plain"}, dir).code, 0);
    fonts.push_back({(dir / sub) + ":1000", font});
  }
  for (std::size_t i = 4; i < needed.size(); ++i) fonts.push_back({needed[i], needed[i]});
  std::string vanished;
  int compared = 0;
  for (const Font& f : fonts) {
    for (int ppem = 8; ppem <= 48; ++ppem) {
      const std::string p = std::to_string(ppem);
      ASSERT_EQ(testkit::run_program(
                    {kOracle, f.theirs, p, "33", "126", dir / "o.txt", dir / "b.txt", "--winding", "--dropout"}, dir)
                    .code,
                0);
      const auto theirs = read_bitmaps(testkit::slurp(dir / "b.txt"));
      std::vector<std::string> args = {kVokdev, "font", "bitmap", f.ours, p, "nohint", "0"};
      const auto codes = ascii();
      args.insert(args.end(), codes.begin(), codes.end());
      const auto ours = read_bitmaps(testkit::run_program(args, dir).out);
      for (const auto& [code, b] : theirs) {
        if (b.pixels().empty()) continue;
        ++compared;
        const auto it = ours.find(code);
        if (it == ours.end() || it->second.pixels().empty())
          vanished += " " + fs::path(f.ours).filename().string() + "@" + p + ":" + code;
      }
    }
  }
  EXPECT_GT(compared, 8 * 41 * 90);
  EXPECT_EQ(vanished, "") << "characters drawn empty where the outside rasterizer draws ink";
}

}  // namespace
