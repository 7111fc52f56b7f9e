// The bytes of written images: every encoding, kind of pixel and bit depth,
// rows handed over in uneven bands, a drawing between the bands and a tile,
// pinned by a hash of the document after its set-up. A change of any byte
// of the image writer shows here. PackBits rows against a byte-at-a-time
// coding.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "testkit/files.hpp"
#include "testkit/temp_dir.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/text.hpp"
#include "voklib/page_state.hpp"
#include "vplib/hardcopy/devopt.hpp"
#include "vplib/hardcopy/metafile.hpp"
#include "vplib/hardcopy/postscript.hpp"

namespace {

constexpr int kCols = 257, kRows = 61;

// Noise with runs of one colour of many lengths (1 to 300 pixels), half of
// them grey (runs of equal bytes in colour rows too), so that literal and
// repeat counts reach their limits.
std::vector<std::uint32_t> pixels() {
  std::vector<std::uint32_t> px(static_cast<std::size_t>(kCols) * kRows);
  std::uint32_t seed = 99u;
  auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
  std::size_t i = 0;
  while (i < px.size()) {
    const std::uint32_t r = next();
    const std::size_t len = (r >> 28) < 8 ? 1 : (r >> 28) < 12 ? 2 + (r >> 8) % 5 : 1 + (r >> 8) % 300;
    const std::uint32_t c = next(), grey = (c >> 24) * 0x01010100u;
    const std::uint32_t colour = (r >> 4) & 1 ? grey : c & 0xFFFFFF00u;
    for (std::size_t k = 0; k < len && i < px.size(); ++k, ++i) px[i] = (r >> 28) < 8 ? next() & 0xFFFFFF00u : colour;
  }
  return px;
}

// FNV-1a over the text after "%%EndSetup" (the header holds the date and
// the prolog the procedure sets).
std::uint64_t hash_after_setup(const std::string& text) {
  const std::size_t at = text.find("%%EndSetup\n");
  std::uint64_t h = 1469598103934665603ull;
  if (at == std::string::npos) return 0;
  for (std::size_t i = at; i < text.size(); ++i) {
    h ^= static_cast<unsigned char>(text[i]);
    h *= 1099511628211ull;
  }
  return h;
}

class ImageBytes : public ::testing::Test {
 protected:
  void SetUp() override {
    vp::opt_clear();
    vok::pgecmn = vok::PageState{};
    vm::MESOFF(2);
    vm::MESCLR();
    old_dir_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_.path());
  }
  void TearDown() override {
    std::filesystem::current_path(old_dir_);
    vm::MESON();
  }
  // A page of three images of kind `mode` (bands of 1, 7, 13 and 40 rows, a
  // line drawn after the second band of the second) and a tile, written to
  // `name` (blank: the standard output).
  void page(const std::string& options, int mode, const std::string& name) {
    vp::opt_clear();
    std::string line;
    for (char c : options + "\n") {
      if (c != '\n') {
        line += c;
        continue;
      }
      if (!line.empty()) vp::opt_add_line(line.c_str());
      line.clear();
    }
    int status = 0;
    vp::UPDOPN(2, vm::CFStr(name), status);
    ASSERT_EQ(status, 0);
    vp::DeviceValues v{};
    vp::UPDBGN(v);
    const auto px = pixels();
    for (int image = 0; image < 3; ++image) {
      const int rows = image == 2 ? 1 : kRows;
      vp::UPDIMB(mode, kCols, rows, 600, 300, 30 * image, 40 * image);
      int at = 0, band = 0;
      const int bands[] = {1, 7, 13, 40};
      while (at < rows) {
        const int n = std::min(bands[band % 4], rows - at);
        vp::UPDIMG(0, 0, 0, 0, kCols, n,
                   std::span<const std::uint32_t>(px.data() + static_cast<std::size_t>(at) * kCols,
                                                  static_cast<std::size_t>(n) * kCols));
        at += n;
        if (image == 1 && ++band == 2) vp::UPDLIN(2, std::vector<std::int32_t>{0, 0, 300, 150});
        else if (image != 1) ++band;
      }
    }
    const std::vector<std::uint8_t> tile = {0x81, 0x42, 0, 0, 0x24, 0x18, 0, 0, 0xFF, 0x00, 0, 0};
    vp::UPDTLD(3, 9, 3, tile);
    vp::UPDEND();
  }

  testkit::TempDir dir_;
  std::filesystem::path old_dir_;
};

TEST_F(ImageBytes, DocumentsKeepTheirBytes) {
  struct Case {
    std::string options;
    int mode;
    std::uint64_t hash;
  };
  const std::vector<Case> cases = {
      {"COMPRESS 0", 0, 13746500456767825813ull},
      {"COMPRESS 0", 1, 14626532152005731363ull},
      {"COMPRESS 0", -1, 419747341334250844ull},
      {"COMPRESS 0\nIMGBITS 4", 0, 7352838774247753423ull},
      {"COMPRESS 0\nIMGBITS 2", 1, 12799400012367590313ull},
      {"COMPRESS 1", 0, 5750600958009117171ull},
      {"COMPRESS 1", 1, 4039336106555837907ull},
      {"COMPRESS 1", -1, 17592801868266757201ull},
      {"COMPRESS 2", 0, 3094820925543733219ull},
      {"COMPRESS 2", 1, 818269069609577609ull},
      {"COMPRESS 2", -1, 16767589022175248466ull},
      {"COMPRESS 2\nIMGBITS 4", 0, 16633621583732742962ull},
      {"COMPRESS 2\nMONOTHRESH 60", -1, 14377840491279541302ull},
  };
  for (const auto& c : cases) {
    const std::string name = dir_ / "img.ps";
    page(c.options, c.mode, name);
    const std::string text = testkit::slurp(name);
    EXPECT_EQ(hash_after_setup(text), c.hash) << c.options << " mode " << c.mode << " size " << text.size();
  }
}

// A band whose coded text is larger than a channel's buffer, in one call.
TEST_F(ImageBytes, ABandLargerThanTheChannelBuffer) {
  constexpr int kWide = 800, kTall = 500;
  std::vector<std::uint32_t> px(static_cast<std::size_t>(kWide) * kTall);
  std::uint32_t seed = 7u;
  for (auto& p : px) p = (seed = seed * 1664525u + 1013904223u) & 0xFFFFFF00u;
  const std::vector<std::pair<std::string, std::uint64_t>> cases = {{"COMPRESS 0", 17951297682633839620ull},
                                                                    {"COMPRESS 1", 12224727624865523486ull},
                                                                    {"COMPRESS 2", 12399190813841450403ull}};
  for (const auto& [options, hash] : cases) {
    vp::opt_clear();
    vp::opt_add_line(options.c_str());
    int status = 0;
    const std::string name = dir_ / "big.ps";
    vp::UPDOPN(2, vm::CFStr(name), status);
    ASSERT_EQ(status, 0);
    vp::DeviceValues v{};
    vp::UPDBGN(v);
    vp::UPDIMB(0, kWide, kTall, 1600, 1000, 0, 0);
    vp::UPDIMG(0, 0, 0, 0, kWide, kTall, px);
    vp::UPDEND();
    const std::string text = testkit::slurp(name);
    EXPECT_GT(text.size(), 2u * px.size() * 3);
    EXPECT_EQ(hash_after_setup(text), hash) << options << " size " << text.size();
  }
}

// PackBits as a byte at a time: a run of 3 to 128 equal bytes as 257 - n
// and the byte; else up to 128 bytes, ending before three equal ones.
std::vector<std::uint8_t> packbits_bytewise(const std::vector<std::uint8_t>& in) {
  std::vector<std::uint8_t> out;
  const std::size_t n = in.size();
  std::size_t i = 0;
  while (i < n) {
    std::size_t run = 1;
    while (i + run < n && run < 128 && in[i + run] == in[i]) ++run;
    if (run >= 3) {
      out.push_back(static_cast<std::uint8_t>(257 - run));
      out.push_back(in[i]);
      i += run;
      continue;
    }
    std::size_t lit = 0;
    while (i + lit < n && lit < 128 &&
           !(i + lit + 2 < n && in[i + lit] == in[i + lit + 1] && in[i + lit] == in[i + lit + 2]))
      ++lit;
    out.push_back(static_cast<std::uint8_t>(lit - 1));
    out.insert(out.end(), in.begin() + static_cast<long>(i), in.begin() + static_cast<long>(i + lit));
    i += lit;
  }
  return out;
}

TEST(PackBits, RowsOfEveryLengthAndMixCodeAsAByteAtATime) {
  std::uint32_t seed = 5u;
  auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
  for (std::size_t length = 0; length < 700; length += 1 + length / 16) {
    for (int mix = 0; mix < 4; ++mix) {
      // mix 0: noise; 1: short runs; 2: pairs and triples; 3: long runs
      std::vector<std::uint8_t> row;
      while (row.size() < length) {
        const std::uint32_t r = next();
        const std::size_t len = mix == 0 ? 1 : mix == 1 ? 1 + r % 4 : mix == 2 ? 2 + r % 2 : 1 + r % 400;
        const auto value = static_cast<std::uint8_t>(mix == 2 ? (r >> 8) % 3 : r >> 24);
        for (std::size_t k = 0; k < len && row.size() < length; ++k) row.push_back(value);
      }
      std::vector<std::uint8_t> coded(2 * length + 16);
      const int n = vp::psimg_packbits(row, coded.data());
      coded.resize(static_cast<std::size_t>(n));
      EXPECT_EQ(coded, packbits_bytewise(row)) << "length " << length << " mix " << mix;
    }
  }
}

// Filter mode: the document goes to the standard output (caught in a file);
// after the set-up it is the file's.
TEST_F(ImageBytes, TheStandardOutputGetsItsBytes) {
  testkit::spit(dir_ / "in.eps", "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 144 72\nshowpage\n");
  const std::vector<std::pair<std::string, std::uint64_t>> cases = {{"COMPRESS 0", 13746500456767825813ull},
                                                                    {"COMPRESS 1", 5750600958009117171ull},
                                                                    {"COMPRESS 2", 3094820925543733219ull}};
  for (const auto& [options, hash] : cases) {
    std::fflush(stdout);
    const int saved = ::dup(1);
    std::FILE* capture = std::fopen((dir_ / "filter.ps").c_str(), "wb");
    ASSERT_NE(capture, nullptr);
    ::dup2(::fileno(capture), 1);
    page(options + "\nINPUT " + (dir_ / "in.eps"), 0, "");
    std::fflush(stdout);
    ::dup2(saved, 1);
    ::close(saved);
    std::fclose(capture);
    const std::string text = testkit::slurp(dir_ / "filter.ps");
    EXPECT_EQ(hash_after_setup(text), hash) << options << " size " << text.size();
  }
}

}  // namespace
