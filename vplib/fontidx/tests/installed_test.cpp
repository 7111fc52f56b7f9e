// The installation's code set and FONTINDEX, beside fontconfig's names of
// the font files and Python's Latin-1 decoding.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "testkit/run_program.hpp"
#include "vmbase/msg.hpp"
#include "vplib/fontidx/fontidx.hpp"
#include "vplib/rasterizer/glyph_names.hpp"

namespace {

using vm::base::testing::MessageCapture;

TEST(InstalledFiles, TheCodeSetMapsEachPrintableLatin1Byte) {
  const std::string path = vp::installed_codeset_path();
  ASSERT_EQ(path, std::string(VOK_SHARE_DIR) + "/lib/codeset");
  ASSERT_EQ(vp::codeset_read(path), 0);
  EXPECT_EQ(vp::codeset_size(), 95u + 96u);
  // Python's decoding gives each byte's Unicode value.
  const testkit::Outcome py = testkit::run_shell(
      "python3 -c \"import sys; sys.stdout.write(' '.join(str(ord(c)) for c in "
      "bytes(range(256)).decode('latin-1')))\"");
  std::vector<std::uint32_t> unicode;
  if (py.code == 0) {
    std::size_t at = 0;
    while (at < py.out.size()) {
      unicode.push_back(static_cast<std::uint32_t>(std::stoul(py.out.substr(at))));
      at = py.out.find(' ', at);
      if (at == std::string::npos) break;
      ++at;
    }
    ASSERT_EQ(unicode.size(), 256u);
  } else {
    GTEST_LOG_(INFO) << "python3 is not there: the Unicode values are not checked beside its decoding";
  }
  for (int b = 0; b < 256; ++b) {
    const bool printable = (b >= 0x20 && b <= 0x7E) || b >= 0xA0;
    const long i = vp::codeset_search_value(static_cast<std::uint32_t>(b));
    ASSERT_EQ(i >= 0, printable) << b;
    if (!printable) continue;
    const vp::CodeSetEntry* e = vp::codeset_entry_by_value(static_cast<std::size_t>(i));
    EXPECT_EQ(e->length, 1);
    EXPECT_EQ(e->member, 1);
    if (!unicode.empty()) {
      EXPECT_EQ(static_cast<std::uint32_t>(e->code2), unicode[static_cast<std::size_t>(b)]) << b;
    }
    const auto name = vp::latin1_glyph_name(static_cast<std::uint8_t>(b));
    ASSERT_TRUE(name) << b;
    EXPECT_NE(e->code1, 0) << *name;
    EXPECT_EQ(e->code1, vp::fr::fs_glyph_char_number(*name)) << *name;
    EXPECT_EQ(vp::fr::fs_char_glyph_name(static_cast<std::uint16_t>(e->code1)), *name) << b;
    EXPECT_EQ(vp::codeset_code1_for_unicode(static_cast<std::uint32_t>(e->code2)), e->code1);
    // One value per byte, and back.
    const std::string text(1, static_cast<char>(b));
    std::vector<std::uint32_t> values;
    ASSERT_EQ(vp::fontidx_map_string(text, values), 1);
    EXPECT_EQ(values[0], static_cast<std::uint32_t>(b));
    std::string back;
    vp::fontidx_unmap_string(values, back);
    EXPECT_EQ(back, text);
  }
  EXPECT_EQ(vp::codeset_code1_for_unicode('A'), vp::fr::fs_glyph_char_number("A"));
  EXPECT_EQ(vp::codeset_code1_for_unicode(0x20AC), 0);  // the euro sign is no Latin-1 character
}

TEST(InstalledFiles, TheFontIndexNamesEachFontAsFontconfigDoes) {
  const std::string path = vp::installed_fontindex_path();
  ASSERT_EQ(path, std::string(VOK_SHARE_DIR) + "/lib/fontindex");
  MessageCapture cap;
  ASSERT_EQ(vp::fontidx_read(path), 0);
  EXPECT_TRUE(cap.messages().empty()) << cap.text();
  ASSERT_EQ(vp::fontidx_font_count(), 53u);
  const bool have_fc = testkit::run_shell("command -v fc-scan >/dev/null").code == 0;
  if (!have_fc) GTEST_LOG_(INFO) << "fc-scan is not there: the PostScript names are not checked beside it";
  int postscript = 0, truetype = 0;
  for (int number = 41; number <= 93; ++number) {
    char file[256], ps[128], label[128];
    int status = -1;
    vp::FIXNAM(number, file, status);
    ASSERT_EQ(status, 0) << number;
    const std::string f = vm::FStr(file).str();
    EXPECT_EQ(::access(f.c_str(), R_OK), 0) << f;
    vp::FIXPSN(number, ps, status);
    EXPECT_EQ(status, 0) << number;
    vp::FIXLBL(number, label, status);
    EXPECT_EQ(status, 0) << number;
    int kind = -1, n = 0;
    std::string file2;
    ASSERT_EQ(vp::fontidx_find_font(vm::FStr(ps).str(), kind, file2, n), 0) << number;
    EXPECT_EQ(n, number);
    (kind == vp::kPostscript ? postscript : truetype)++;
    if (have_fc) {
      const auto out = testkit::run_shell("fc-scan --format '%{postscriptname}' '" + f + "'");
      EXPECT_EQ(out.out, vm::FStr(ps).str()) << f;
    }
  }
  EXPECT_EQ(postscript, 35);
  EXPECT_EQ(truetype, 18);
  const std::vector<std::string> sans{"HELVETICA"};
  ASSERT_EQ(vp::fontidx_select_fontset(1, sans), 0);
  int kind = 0, n = 0;
  std::string file;
  ASSERT_EQ(vp::fontidx_fontset_member(2, kind, file, n), 0);
  EXPECT_NE(file.find("StandardSymbolsPS"), std::string::npos);
}

}  // namespace
