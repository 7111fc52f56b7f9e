// A resident font made from DejaVu Sans by the developer tool, in a font
// index of its own, with the outline text engine opened on it in the
// font's folder.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "testkit/files.hpp"
#include "testkit/programs.hpp"
#include "testkit/run_program.hpp"
#include "testkit/temp_dir.hpp"
#include "vplib/oftext/oftext.hpp"

namespace vp {

inline constexpr const char* kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

class ResidentText : public ::testing::Test {
 protected:
  void SetUp() override {
    if (access(kDejaVuSans, R_OK) != 0) GTEST_SKIP() << "DejaVu Sans is not installed";
    dir_ = std::make_unique<testkit::TempDir>();
    const auto made = testkit::run_program(
        {testkit::vokdev(), "font", "mkres", kDejaVuSans, dir_->path(), "--typeface", "1000"}, *dir_);
    ASSERT_EQ(made.code, 0) << made.err;
    make_library();
    testkit::spit(*dir_ / "fontindex", "INTELLIFONT 100 " + (*dir_ / "lib.fnt") +
                                           " 1000\n"
                                           "DAZ 101 " +
                                           (*dir_ / "daz.fnt") +
                                           "\n"
                                           "FONTSET RES 100\n");
    char cwd[4096] = {};
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    cwd_ = cwd;
    ASSERT_EQ(chdir(dir_->path().c_str()), 0);
    setenv("VMFONTINDEX", (*dir_ / "fontindex").c_str(), 1);
    int status = -1;
    OFOPEN(status);
    ASSERT_EQ(status, 0);
    OFSRES(300, 300, status);
    OFFNTS(100, status);
    ASSERT_EQ(status, 0);
  }
  void TearDown() override {
    of_close();
    unsetenv("VMFONTINDEX");
    if (!cwd_.empty()) (void)chdir(cwd_.c_str());
  }
  // The resident font as the one typeface of a font library file: the
  // format word, the header records (key 2: the directory), the directory
  // and the font, whose header's data offset moves with it.
  void make_library() {
    std::string font = testkit::slurp(*dir_ / "f1000.fnt");
    const std::string directory = testkit::slurp(*dir_ / "if.fnt");
    ASSERT_GE(directory.size(), 20u);
    ASSERT_GE(font.size(), 4u);
    auto u16 = [](std::string& s, unsigned v) {
      s.push_back(static_cast<char>(v & 0xFF));
      s.push_back(static_cast<char>((v >> 8) & 0xFF));
    };
    auto u32 = [&](std::string& s, std::uint32_t v) {
      u16(s, v & 0xFFFF);
      u16(s, v >> 16);
    };
    const unsigned header_size = static_cast<unsigned char>(directory[16]) | static_cast<unsigned char>(directory[17])
                                                                                 << 8;
    std::string lib;
    u16(lib, 68);
    u16(lib, 2), u32(lib, 16), u16(lib, 0);
    u16(lib, 0xFFFF), u32(lib, 0);
    u32(lib, 1000), u32(lib, 30), u16(lib, header_size);
    u32(lib, 0xFFFFFFFF);
    // The data offset and each character's offset (8-byte index entries
    // after the 6-byte head) are offsets in the file.
    auto shift = [&](std::size_t at) {
      std::uint32_t v = 0;
      for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(font[at + static_cast<std::size_t>(i)]);
      v += static_cast<std::uint32_t>(lib.size());
      for (int i = 0; i < 4; ++i) font[at + static_cast<std::size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    shift(0);
    for (std::size_t at = 6; at + 8 <= header_size && at + 8 <= font.size(); at += 8) {
      if (static_cast<unsigned char>(font[at]) == 0xFF && static_cast<unsigned char>(font[at + 1]) == 0xFF) break;
      shift(at + 2);
    }
    testkit::spit(*dir_ / "lib.fnt", lib + font);
  }
  std::unique_ptr<testkit::TempDir> dir_;
  std::string cwd_;
};

}  // namespace vp
