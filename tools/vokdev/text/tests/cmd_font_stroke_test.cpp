// The kernel's stroke fonts: made from the Hershey fonts at build time,
// loaded on first use from their own file or from IGLFNT, and damaged font
// files refused with the kernel's errors.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "testkit/files.hpp"
#include "testkit/programs.hpp"
#include "testkit/run_program.hpp"
#include "testkit/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;

const std::string kVokdev = testkit::vokdev();
const fs::path kFonts = fs::path(VOK_BIN_DIR) / ".." / "share" / "lib" / "fonts";
const fs::path kHershey = "/usr/share/hershey-fonts";

// The glyph records of a Hershey font: a record starts with a five-column
// number and a three-column pair count; long records go on over the next
// lines.
int jhf_glyphs(const fs::path& file) {
  std::ifstream in(file);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) {
    while (!l.empty() && (l.back() == '\r' || l.back() == '\n')) l.pop_back();
    lines.push_back(l);
  }
  int n = 0;
  for (std::size_t i = 0; i < lines.size();) {
    std::string rec = lines[i++];
    if (rec.find_first_not_of(' ') == std::string::npos) continue;
    const std::size_t need = 8 + 2 * static_cast<std::size_t>(std::stoi(rec.substr(5, 3)));
    while (rec.size() < need && i < lines.size()) rec += lines[i++];
    ++n;
  }
  return n;
}

std::vector<fs::path> hershey_files() {
  std::vector<fs::path> files;
  if (fs::is_directory(kHershey))
    for (const auto& e : fs::directory_iterator(kHershey))
      if (e.path().extension() == ".jhf") files.push_back(e.path());
  std::sort(files.begin(), files.end());
  return files;
}

// Font N asked for in DIR (where font files without a path are sought
// first) with the installation HOME.
testkit::Outcome stroke(const testkit::TempDir& dir, int font, const std::string& home) {
  return testkit::run_shell("cd '" + dir.path() + "' && VOKHOME='" + home + "' '" + kVokdev + "' font stroke " +
                            std::to_string(font) + " 2>&1");
}

TEST(StrokeFonts, EachInstalledFontLoadsWithTheRangeOfItsHersheyFont) {
  const std::vector<fs::path> files = hershey_files();
  if (files.empty()) GTEST_SKIP() << "hershey-fonts-data is not installed";
  testkit::TempDir dir;
  const std::string home = (fs::path(VOK_BIN_DIR) / ".." / "share").string();
  for (std::size_t i = 0; i < files.size() && i < 40; ++i) {
    const int n = jhf_glyphs(files[i]);
    const int font = static_cast<int>(i) + 1;
    const testkit::Outcome r = stroke(dir, font, home);
    ASSERT_EQ(r.code, 0) << r.out;
    EXPECT_NE(r.out.find("font " + std::to_string(font) + " first 32 last " + std::to_string(31 + n) + " characters " +
                         std::to_string(n) + "\nerror 0\n"),
              std::string::npos)
        << files[i] << "\n"
        << r.out;
  }
  // Without its own file a font comes from IGLFNT.
  testkit::TempDir other;
  fs::create_directories(fs::path(other.path()) / "lib" / "fonts");
  fs::copy_file(kFonts / "iglfnt", fs::path(other.path()) / "lib" / "fonts" / "iglfnt");
  const int n = jhf_glyphs(files[2]);
  const testkit::Outcome r = stroke(dir, 3, other.path());
  EXPECT_NE(r.out.find("font 3 first 32 last " + std::to_string(31 + n) + " characters " + std::to_string(n)),
            std::string::npos)
      << r.out;
}

// A font file of 20 big-endian reals a record from its words (from word 1).
void write_font_file(const fs::path& path, std::vector<int> words) {
  words.resize((words.size() + 19) / 20 * 20, 0);
  std::string bytes(words.size() * 4, '\0');
  for (std::size_t i = 0; i < words.size(); ++i) {
    const float f = static_cast<float>(words[i]);
    std::uint32_t u = 0;
    std::memcpy(&u, &f, 4);
    for (int b = 0; b < 4; ++b) bytes[i * 4 + static_cast<std::size_t>(b)] = static_cast<char>(u >> (24 - 8 * b));
  }
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A file holding font INDEX, one character (code 65): directory end D at
// INDEX + 4, the header at D + 1, the character after it.
std::vector<int> one_font(int index) {
  const int d = index + 4, p = d + 1, c = p + 11;
  std::vector<int> w(static_cast<std::size_t>(c + 4), 0);
  auto at = [&](int i) -> int& { return w[static_cast<std::size_t>(i - 1)]; };
  at(1) = d;
  at(3 + index) = p;
  at(d) = -9999;
  at(p) = p + 10;
  at(p + 1) = index;
  at(p + 3) = -9, at(p + 4) = 9, at(p + 5) = -9, at(p + 6) = 12;
  at(p + 7) = 65, at(p + 8) = 65, at(p + 9) = c;
  at(p + 10) = -9999;
  at(c) = c + 3, at(c + 1) = -201, at(c + 2) = 50 * 256 + 50, at(c + 3) = -9999;
  return w;
}

TEST(StrokeFonts, DamagedFontFilesGiveTheKernelsErrorsAndFontZero) {
  struct Case {
    const char* what;
    int error;
    void (*damage)(std::vector<int>& w, int index);
  };
  const Case cases[] = {
      {"directory end marker missing", 1622,
       [](std::vector<int>& w, int index) { w[static_cast<std::size_t>(index + 3)] = 7; }},
      {"index past the directory", 1603,
       [](std::vector<int>& w, int index) {
         w[0] = index + 3;
         w[static_cast<std::size_t>(index + 2)] = -9999;
       }},
      {"empty header slot", 1613, [](std::vector<int>& w, int index) { w[static_cast<std::size_t>(index + 2)] = 0; }},
      {"wrong header index", 1623,
       [](std::vector<int>& w, int index) { w[static_cast<std::size_t>(index + 4 + 1)] = index + 1; }},
  };
  for (const Case& c : cases) {
    testkit::TempDir dir;
    testkit::TempDir empty;
    // Font 5's own file (font 0 in it) and IGLFNT (font 5 in it), damaged alike.
    std::vector<int> own = one_font(0), all = one_font(5);
    c.damage(own, 0);
    c.damage(all, 5);
    write_font_file(dir / "fnt005", own);
    write_font_file(dir / "iglfnt", all);
    const testkit::Outcome r = stroke(dir, 5, empty.path());
    ASSERT_EQ(r.code, 0) << r.out;
    EXPECT_NE(r.out.find("font 0 first 0"), std::string::npos) << c.what << "\n" << r.out;
    EXPECT_NE(r.out.find("error " + std::to_string(c.error)), std::string::npos) << c.what << "\n" << r.out;
    EXPECT_NE(r.out.find("Cannot read font 5 from IGLFNT.  Using font 0 instead."), std::string::npos) << c.what << "\n"
                                                                                                       << r.out;
  }
  // Sound files load; 41 without an outline font is not a font.
  testkit::TempDir dir, empty;
  write_font_file(dir / "fnt005", one_font(0));
  EXPECT_NE(stroke(dir, 5, empty.path()).out.find("font 5 first 65 last 65 characters 1"), std::string::npos);
  const testkit::Outcome r = stroke(dir, 41, empty.path());
  EXPECT_NE(r.out.find("Illegal font number 41"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("font 0 first 0"), std::string::npos) << r.out;
}

}  // namespace
