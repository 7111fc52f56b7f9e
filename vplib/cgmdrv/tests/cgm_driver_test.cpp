// The CGM driver through the update-driver switch, read back by small
// decoders of the binary and clear-text encodings written here from
// ISO 8632-3 and 8632-4 (not the system's own interpreter).
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "testkit/files.hpp"
#include "testkit/temp_dir.hpp"
#include "vmbase/msg.hpp"
#include "voklib/page_state.hpp"
#include "vplib/hardcopy/cgm_driver.hpp"
#include "vplib/hardcopy/devopt.hpp"
#include "vplib/hardcopy/metafile.hpp"
#include "vplib/symbols/colour.hpp"

namespace {

// Draws one fixed scene through the UPD calls into files of three encodings and checks what was
// written. read_binary and read_clear_text reduce a file to the same list of Element values, so
// two encodings can be compared with ==, and of() picks the elements of one class and id out of
// such a list. The fixture resets the process-wide state that the calls share and works in a
// temporary directory. A page runs from UPDOPN and UPDBGN through the drawing calls to UPDEND, and
// only then is its file read back.
struct Element {
  int cls = 0, id = 0;
  std::vector<long long> numbers;  // what the test decodes of its parameters
  std::string text;
  bool operator==(const Element&) const = default;
};

// The first byte is widened to unsigned before its shift, since 24 places would push a set top bit
// into the sign of an int. The final cast makes the value signed: FF FF FF 9C gives -100. Four
// bytes must be present from AT.
std::int32_t be32(const std::vector<unsigned char>& b, std::size_t at) {
  return static_cast<std::int32_t>((static_cast<std::uint32_t>(b[at]) << 24) | (b[at + 1] << 16) | (b[at + 2] << 8) |
                                   b[at + 3]);
}
int be16(const std::vector<unsigned char>& b, std::size_t at) {
  return static_cast<std::int16_t>((b[at] << 8) | b[at + 1]);
}

// Binary: command headers, long forms and partitions; the parameters of the
// elements the tests look at decoded with 32-bit VDC and 16-bit enums.
std::vector<Element> read_binary(const std::vector<unsigned char>& f) {
  std::vector<Element> out;
  std::size_t at = 0;
  while (at + 2 <= f.size()) {
    // A header packs class (4 bits), id (7 bits) and length (5 bits): 0x4027 is class 4, id 1 with
    // 7 bytes of parameters, which a pad byte rounds up to 8.
    const unsigned h = (f[at] << 8) | f[at + 1];
    at += 2;
    Element e;
    e.cls = static_cast<int>(h >> 12);
    e.id = static_cast<int>((h >> 5) & 0x7f);
    std::vector<unsigned char> p;
    std::size_t len = h & 31;
    // Length 31 marks the long form: partitions follow, each led by a word whose top bit says that
    // another comes and whose low 15 bits give its size, so 0x8004 is four bytes with more to
    // follow. The pieces are joined in p, and the decoding below never sees their bounds.
    if (len == 31) {
      bool more = true;
      while (more && at + 2 <= f.size()) {
        const unsigned w = (f[at] << 8) | f[at + 1];
        at += 2;
        more = (w & 0x8000) != 0;
        const std::size_t n = w & 0x7fff;
        p.insert(p.end(), f.begin() + static_cast<long>(at), f.begin() + static_cast<long>(std::min(at + n, f.size())));
        // An odd partition is padded to an even length; without this step over the pad byte the
        // next word would be read one byte off.
        at += n + (n % 2);
      }
    } else {
      p.assign(f.begin() + static_cast<long>(at), f.begin() + static_cast<long>(std::min(at + len, f.size())));
      at += len + (len % 2);
    }
    const bool points = (e.cls == 4 && (e.id == 1 || e.id == 7)) || (e.cls == 2 && e.id == 6);
    if (points) {
      for (std::size_t k = 0; k + 4 <= p.size(); k += 4) e.numbers.push_back(be32(p, k));
    } else if (e.cls == 4 && e.id == 8) {
      // A polygon set vertex takes ten bytes, four each for x and y and two for the edge flag, and
      // adds three numbers.
      for (std::size_t k = 0; k + 10 <= p.size(); k += 10)
        e.numbers.insert(e.numbers.end(), {be32(p, k), be32(p, k + 4), be16(p, k + 8)});
    } else if (e.cls == 5 && e.id == 30) {
      e.numbers.push_back(be16(p, 0));
    } else if (e.cls == 6 && e.id == 1) {
      e.numbers.push_back(be32(p, 0));
      // The identifier fills bytes 0 to 3 and the string's length byte is p[4], so the text starts
      // at byte 5.
      e.text.assign(p.begin() + 5, p.begin() + 5 + p[4]);
    } else if (e.cls == 4 && e.id == 9) {
      // Three corner points of eight bytes each come first, which puts the cell counts at bytes 24
      // and 28.
      e.numbers.insert(e.numbers.end(), {be32(p, 24), be32(p, 28)});  // nx, ny
    }
    out.push_back(std::move(e));
  }
  return out;
}

// Clear text: "KEYWORD parameters;" with the keywords of the elements above.
std::vector<Element> read_clear_text(const std::string& t) {
  static const std::map<std::string, std::pair<int, int>> kKeys = {
      {"BEGMF", {0, 1}},        {"ENDMF", {0, 2}},         {"BEGPIC", {0, 3}},      {"BEGPICBODY", {0, 4}},
      {"ENDPIC", {0, 5}},       {"MFVERSION", {1, 1}},     {"VDCTYPE", {1, 3}},     {"INTEGERPREC", {1, 4}},
      {"REALPREC", {1, 5}},     {"INDEXPREC", {1, 6}},     {"COLRPREC", {1, 7}},    {"COLRINDEXPREC", {1, 8}},
      {"MAXCOLRINDEX", {1, 9}}, {"COLRVALUEEXT", {1, 10}}, {"MFELEMLIST", {1, 11}}, {"SCALEMODE", {2, 1}},
      {"COLRMODE", {2, 2}},     {"LINEWIDTHMODE", {2, 3}}, {"VDCEXT", {2, 6}},      {"VDCINTEGERPREC", {3, 1}},
      {"TRANSPARENCY", {3, 4}}, {"CLIPRECT", {3, 5}},      {"LINE", {4, 1}},        {"TEXT", {4, 4}},
      {"POLYGON", {4, 7}},      {"POLYGONSET", {4, 8}},    {"CELLARRAY", {4, 9}},   {"LINEWIDTH", {5, 3}},
      {"LINECOLR", {5, 4}},     {"TEXTPREC", {5, 11}},     {"CHAREXPAN", {5, 12}},  {"CHARSPACE", {5, 13}},
      {"TEXTCOLR", {5, 14}},    {"CHARHEIGHT", {5, 15}},   {"CHARORI", {5, 16}},    {"INTSTYLE", {5, 22}},
      {"FILLCOLR", {5, 23}},    {"EDGEVIS", {5, 30}},      {"ESCAPE", {6, 1}}};
  // These words map to the enum values of the binary form, so that an edge flag compares equal in
  // both: CLOSEVIS is 3.
  static const std::map<std::string, int> kFlags = {{"INVIS", 0},    {"VIS", 1}, {"CLOSEINVIS", 2},
                                                    {"CLOSEVIS", 3}, {"OFF", 0}, {"ON", 1}};
  std::vector<Element> out;
  std::istringstream in(t);
  std::string statement;
  while (std::getline(in, statement, ';')) {
    std::string quotedtext;
    // The string is taken out before punctuation is blanked, so brackets and commas inside it
    // survive. Everything from the first quote on is then cut, leaving the keyword and the
    // parameters ahead of the string.
    if (const auto q = statement.find('"'); q != std::string::npos) {
      quotedtext = statement.substr(q + 1, statement.rfind('"') - q - 1);
      statement.erase(q);
    }
    for (char& c : statement)
      if (c == '(' || c == ')' || c == ',') c = ' ';
    std::istringstream words(statement);
    std::string key;
    if (!(words >> key)) continue;
    const auto k = kKeys.find(key);
    if (k == kKeys.end()) {
      // An unknown keyword is kept under class -1, which no four-bit binary class can equal, with
      // the word itself as text.
      out.push_back({-1, -1, {}, key});
      continue;
    }
    Element e{k->second.first, k->second.second, {}, {}};
    const bool decoded = (e.cls == 4 && (e.id == 1 || e.id == 7 || e.id == 8 || e.id == 9)) ||
                         (e.cls == 2 && e.id == 6) || (e.cls == 5 && e.id == 30) || (e.cls == 6 && e.id == 1);
    std::vector<long long> all;
    for (std::string w; words >> w;) {
      if (const auto f = kFlags.find(w); f != kFlags.end()) all.push_back(f->second);
      else if (!w.empty() && (std::isdigit(static_cast<unsigned char>(w[0])) || w[0] == '-'))
        all.push_back(std::stoll(w));
    }
    // Numbers are kept just for the elements that read_binary decodes. For the others both sides
    // stay empty, and comparing two lists then compares how often the element occurs.
    if (decoded) e.numbers = all;
    // The three corner points are numbers 0 to 5, so nx and ny are numbers 6 and 7.
    if (e.cls == 4 && e.id == 9) e.numbers = {all[6], all[7]};
    if (e.cls == 6 && e.id == 1) e.text = quotedtext;
    out.push_back(std::move(e));
  }
  return out;
}

vp::Colour cmyk(float c, float m, float y, float k) {
  vp::Colour w{};
  int st = 0;
  vp::CMYKCLR(c, m, y, k, 100, w, st);
  return w;
}

class CgmDriver : public ::testing::Test {
 protected:
  void SetUp() override {
    vp::opt_clear();
    vp::cal_reset();
    vok::pgecmn = vok::PageState{};
    vm::MESOFF(2);
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_.path());
  }
  void TearDown() override {
    // The old directory is restored while dir_ still exists, as members are destroyed after
    // TearDown.
    std::filesystem::current_path(old_);
    vm::MESON();
  }
  // Opens device TYPE on NAME and begins the page.
  void open(int type, const std::string& name) {
    int status = 0;
    vp::UPDOPN(type, vm::CFStr(dir_ / name), status);
    ASSERT_EQ(status, 0);
    vp::DeviceValues v{};
    vp::UPDBGN(v);
    begin_values = v;
  }
  // Draws the test's scene on device TYPE into NAME.
  void draw(int type, const std::string& name, const std::string& options = "") {
    // Clearing the options for every scene keeps a setting such as 16BIT, given to one draw, from
    // reaching the next.
    vp::opt_clear();
    if (!options.empty()) {
      testkit::spit(dir_ / "o.opt", options);
      ASSERT_EQ(vp::opt_read_file((dir_ / "o.opt").c_str()), 0);
    }
    open(type, name);
    vp::UPDLCL(cmyk(100, 0, 0, 0));
    const std::int32_t line[] = {400, 400, 800, 1200, 1600, 400};
    vp::UPDLIN(3, line);
    vp::UPDFCL(cmyk(0, 100, 100, 0));
    const std::int32_t closed[] = {0, 0, 100, 0, 100, 100, 0, 100, 0, 0};
    // UPDPNB has to precede the polygon it governs: after 0 the outline is expected as POLYGON
    // (4,7), after 1 as POLYGONSET (4,8).
    vp::UPDPNB(0);
    vp::UPDPLG(5, closed);
    // An outer square with a hole: rings, outer first.
    const std::int32_t holed[] = {0,   0,   800, 0,   800, 800, 0,   800, 0,   0,
                                  200, 200, 200, 600, 600, 600, 600, 200, 200, 200};
    vp::UPDPNB(1);
    vp::UPDPLG(10, holed);
    // One escape number takes two routes: "0" is expected back as edge visibility (5,30), "edges"
    // as an ESCAPE element (6,1).
    vp::UPDESC(10530, "0");
    vp::UPDESC(10530, "edges");
    // The two texts differ in the last argument alone, 100 and then 160, so their attributes need
    // writing just once.
    for (int i = 0; i < 2; ++i) vp::UPDTXT("MAP   ", 6, 0, 50, 40, 0, 0, 1, cmyk(0, 0, 0, 100), 100, 100 + i * 60);
    std::vector<std::uint32_t> pixels(4000 * 10, 0x80808000u);
    vp::UPDIMG(0, 0, 4000, 10, 4000, 10, pixels);
    std::vector<std::uint32_t> wide(20000, 0);
    vp::UPDIMG(0, 0, 100, 1, 20000, 1, wide);
    vp::UPDEND();
  }
  static std::vector<Element> of(const std::vector<Element>& all, int cls, int id) {
    std::vector<Element> r;
    for (const Element& e : all)
      if (e.cls == cls && e.id == id) r.push_back(e);
    return r;
  }

  testkit::TempDir dir_;
  std::filesystem::path old_;
  vp::DeviceValues begin_values{};
};

TEST_F(CgmDriver, BinaryAndClearTextHoldTheSameElements) {
  draw(6, "scene.cgm");
  draw(5, "scene.txt");
  const auto bin = read_binary(testkit::read_bytes(dir_ / "scene.cgm"));
  const auto txt = read_clear_text(testkit::slurp(dir_ / "scene.txt"));
  ASSERT_FALSE(bin.empty());
  // Every drawing element alike in both encodings.
  for (const Element& e : bin) {
    // Delimiters (0), metafile descriptors (1) and control elements (3) are left out; picture
    // descriptors, primitives, attributes and escapes are compared.
    if (e.cls < 2 || e.cls == 3) continue;
    EXPECT_EQ(of(bin, e.cls, e.id), of(txt, e.cls, e.id)) << "element " << e.cls << "," << e.id;
  }
  // At 400 units to the inch, 8.5 inches are 3400 and 11 inches are 4400.
  EXPECT_EQ(of(bin, 2, 6), (std::vector<Element>{{2, 6, {0, 0, 3400, 4400}, ""}})) << "8.5 by 11 inches";
  EXPECT_EQ(of(bin, 4, 1), (std::vector<Element>{{4, 1, {400, 400, 800, 1200, 1600, 400}, ""}}));
  EXPECT_EQ(of(bin, 4, 7), (std::vector<Element>{{4, 7, {0, 0, 100, 0, 100, 100, 0, 100}, ""}}))
      << "the repeated first point dropped";
  const auto sets = of(bin, 4, 8);
  ASSERT_EQ(sets.size(), 1u);
  // Ten points in two rings of five, visible edges, each ring's last closing.
  ASSERT_EQ(sets[0].numbers.size(), 30u);
  // The flag is the third number of each point: k = 4 reads number 14 and k = 9 number 29, the two
  // that must close a ring.
  for (std::size_t k = 0; k < 10; ++k) EXPECT_EQ(sets[0].numbers[3 * k + 2], k % 5 == 4 ? 3 : 1) << k;
  EXPECT_EQ(of(bin, 5, 30), (std::vector<Element>{{5, 30, {0}, ""}})) << "escape 10530 with a number";
  EXPECT_EQ(of(bin, 6, 1), (std::vector<Element>{{6, 1, {10530}, "edges"}})) << "and with a text";
  // Text attributes once for two texts of the same kind.
  for (const auto& [c, i] : std::vector<std::pair<int, int>>{{5, 15}, {5, 16}, {5, 12}, {5, 13}, {5, 14}})
    EXPECT_EQ(of(bin, c, i).size(), 1u) << c << "," << i;
  EXPECT_EQ(of(bin, 4, 4).size(), 2u);
  // Images: rows of 4000 cells go 4 to a cell array; a row of 20000 cells
  // writes nothing.
  const auto cells = of(bin, 4, 9);
  // Ten rows split as 4 + 4 + 2 make three arrays; a fourth would mean that the row of 20000 cells
  // had been written.
  ASSERT_EQ(cells.size(), 3u);
  EXPECT_EQ(cells[0].numbers, (std::vector<long long>{4000, 4}));
  EXPECT_EQ(cells[2].numbers, (std::vector<long long>{4000, 2}));
  EXPECT_EQ(of(txt, 4, 9).size(), 3u);
  // The begin reports the page in 1/400 inch.
  EXPECT_FLOAT_EQ(begin_values[2], 400.0f);
}

// Three triangles round one corner, each closing on the point the next
// starts from: every ring reaches the polygon set, four points each with
// the last closing, the first clockwise and the others counter-clockwise.
TEST_F(CgmDriver, RingsInARowThatShareTheirClosingPointAreAllDrawn) {
  // Ten points go in and twelve come out, because the two inner (0,0) points each end one ring and
  // start the next. All three rings are given clockwise, so the second, (0,0) (0,-400) (-400,0),
  // is expected turned round as (0,0) (-400,0) (0,-400).
  const std::int32_t fan[] = {0, 0, 0, 400, 400, 0, 0, 0, 0, -400, -400, 0, 0, 0, -400, 100, -100, 400, 0, 0};
  // x, y and edge flag of each point kept.
  // clang-format off
  const std::vector<long long> want{0, 0, 1,  0, 400, 1,  400, 0, 1,  0, 0, 3,
                                    0, 0, 1,  -400, 0, 1,  0, -400, 1,  0, 0, 3,
                                    0, 0, 1,  -100, 400, 1,  -400, 100, 1,  0, 0, 3};
  // clang-format on
  for (const auto& [type, name] : std::vector<std::pair<int, std::string>>{{6, "fan.cgm"}, {5, "fan.txt"}}) {
    open(type, name);
    vp::UPDPNB(1);
    vp::UPDPLG(10, fan);
    vp::UPDEND();
    const auto all =
        type == 6 ? read_binary(testkit::read_bytes(dir_ / name)) : read_clear_text(testkit::slurp(dir_ / name));
    const auto sets = of(all, 4, 8);
    ASSERT_EQ(sets.size(), 1u) << name;
    EXPECT_EQ(sets[0].numbers, want) << name;
  }
}

TEST_F(CgmDriver, AMetafileThatCannotBeBegunEndsTheRunWithCodeOne) {
  vp::opt_clear();
  const std::string name = dir_ / "no/such/folder/out.cgm";
  // The block runs in a child process, so its exit, the messages switched back on and the
  // redirected output do not touch the other tests.
  EXPECT_EXIT(
      {
        vm::MESON();
        ::dup2(2, 1);  // the run's messages, where the death test reads them
        vp::cgm_open(6, vm::CFStr(name));
        vp::DeviceValues v{};
        vp::cgm_begin(v);
      },
      ::testing::ExitedWithCode(1), "Unable to open CGM metafile");
}

TEST_F(CgmDriver, PrecisionsAndTheCharacterEncoding) {
  draw(6, "wide.cgm");
  draw(6, "narrow.cgm", "16BIT 1\n");
  const auto wide = testkit::read_bytes(dir_ / "wide.cgm");
  const auto narrow = testkit::read_bytes(dir_ / "narrow.cgm");
  // INTEGER PRECISION (class 1, id 4) holds 32, or 16 with 16BIT.
  auto precision = [](const std::vector<unsigned char>& f) {
    // Walks the headers itself, as read_binary leaves the numbers of this element empty. Only
    // short headers are stepped over, so whatever precedes the element must have at most 30 bytes
    // of parameters.
    std::size_t at = 0;
    while (at + 2 <= f.size()) {
      const unsigned h = (f[at] << 8) | f[at + 1];
      const std::size_t len = h & 31;
      if ((h >> 12) == 1 && ((h >> 5) & 0x7f) == 4) return be16(f, at + 2);
      at += 2 + len + len % 2;
    }
    // Not found gives -1, which fails either expectation below.
    return -1;
  };
  EXPECT_EQ(precision(wide), 32);
  EXPECT_EQ(precision(narrow), 16);
  EXPECT_LT(narrow.size(), wide.size());
  draw(4, "scene.chr");
  const std::string chr = testkit::slurp(dir_ / "scene.chr");
  // The length is checked first because size() - 2 would wrap round on a file of fewer than two
  // bytes.
  ASSERT_GE(chr.size(), 4u);
  EXPECT_EQ(chr.substr(0, 2), "0 ") << "BEGIN METAFILE";
  EXPECT_NE(chr.find("\x1bXedges\x1b\\"), std::string::npos) << "the escape's text as a string";
  EXPECT_EQ(chr.substr(chr.size() - 2), "0!") << "END METAFILE";
}

}  // namespace
