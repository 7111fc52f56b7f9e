// "vokdev shade run" against a model of the shade symbol table kept here,
// written from the table's rules: random calls, the dump after each; the
// state array round trip; colour files from GDAL; the fatal paths.
#include <gtest/gtest.h>

#include <array>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "testkit/files.hpp"
#include "testkit/programs.hpp"
#include "testkit/run_program.hpp"
#include "testkit/temp_dir.hpp"

namespace {

constexpr int kMax = 1060;

struct Entry {
  int symbol = 0, layer = 0;
  std::array<int, 23> w{};
  std::string tile;
};

// The table as the rules describe it.
struct Model {
  std::array<Entry, kMax + 1> e;
  std::array<int, kMax + 1> first{};
  int count = 0, cursym = 0, curlay = 0;

  static bool ok(int v) { return v >= 1 && v <= kMax; }
  static Entry layer_one(int symbol) {
    Entry x;
    x.symbol = symbol;
    x.layer = 1;
    x.w[0] = 1;        // type
    x.w[2] = 1 << 16;  // pen 1's colour words: index 1 in the first halfword
    x.tile = "NONE";
    return x;
  }
  void ini() {
    first.fill(0);
    for (int i = 1; i <= 16; ++i) {
      e[i] = layer_one(i);
      e[i].w[1] = i - 1;
      first[i] = i;
    }
    e[17] = layer_one(1001);
    count = 17;
    cursym = 1000;
    curlay = 0;
    cpy(1, 1000);
  }
  void del(int s) {
    if (!ok(s) || !first[s]) return;
    for (int i = first[s]; i <= count && e[i].symbol == s; ++i) e[i].w[0] = 0;
    first[s] = 0;
  }
  void fix() {
    first.fill(0);
    int j = 0;
    for (int i = 1; i <= count; ++i) {
      if (e[i].w[0] <= 0) continue;
      e[++j] = e[i];
      if (j == 1 || e[j].symbol != e[j - 1].symbol) first[e[j].symbol] = j;
    }
    count = j;
  }
  int put(int s, int l, const Entry& r) {
    if (count == kMax) {
      fix();
      if (count == kMax) return -1;
    }
    if (!ok(s)) return -2;
    if (!ok(l)) return -3;
    int slot = count + 1, threshold = slot;
    bool insert = true;
    if (!first[s]) {
      first[s] = slot;
    } else {
      int i = first[s];
      while (i <= count && e[i].symbol == s && e[i].layer < l) ++i;
      slot = i;
      if (i <= count && e[i].symbol == s) {
        insert = e[i].layer != l;
        threshold = slot;
      } else {
        threshold = slot - 1;
      }
    }
    if (insert) {
      for (int k = count; k >= slot; --k) e[k + 1] = e[k];
      for (int& f : first)
        if (f > threshold) ++f;
      ++count;
    }
    e[slot] = r;
    e[slot].symbol = s;
    e[slot].layer = l;
    return 0;
  }
  int cre(int s) {
    if (!ok(s)) return 0;
    del(s);
    if (count >= kMax) {
      fix();
      if (count >= kMax) return -1;
    }
    e[++count] = layer_one(s);
    first[s] = count;
    return 0;
  }
  int cpy(int from, int to) {
    if (!ok(from) || !ok(to) || from == to) return 0;
    if (!first[from]) return -1;
    del(to);
    int n = 0;
    for (int i = first[from]; i <= count && e[i].symbol == from; ++i) ++n;
    if (count + n >= kMax) fix();
    first[to] = count + 1;
    for (int i = first[from]; i <= count && e[i].symbol == from; ++i) {
      if (count > kMax - 1) {
        del(to);
        return -2;
      }
      e[++count] = e[i];
      e[count].symbol = to;
    }
    return 0;
  }
  void lay(int l) {
    if (ok(cursym) && first[cursym] && l != 0) {
      bool present = false;
      for (int i = first[cursym]; i <= count && e[i].symbol == cursym; ++i) present |= e[i].layer == l;
      if (!present) {
        Entry r;
        r.w[2] = 1;
        put(cursym, l, r);
      }
    }
    curlay = l;
  }
  std::string dump() const {
    std::ostringstream o;
    o << "count " << count << "\ncursym " << cursym << "\ncurlay " << curlay << "\nscale 1\n";
    for (int i = 1; i <= count; ++i) {
      o << i << " " << e[i].symbol << " " << e[i].layer;
      for (int w : e[i].w) o << " " << w;
      o << " " << (e[i].tile.empty() ? "-" : e[i].tile) << "\n";
    }
    return o.str();
  }
};

using testkit::vokdev;

testkit::Outcome run_script(const testkit::TempDir& dir, const std::string& script) {
  testkit::spit(dir / "script", script);
  return testkit::run_shell("'" + vokdev() + "' shade run '" + std::string(dir / "script") + "' 2>&1");
}

// The first line where two outputs part.
std::string first_difference(const std::string& a, const std::string& b) {
  std::istringstream x(a), y(b);
  std::string p, q;
  for (int n = 1;; ++n) {
    const bool more_x = static_cast<bool>(std::getline(x, p)), more_y = static_cast<bool>(std::getline(y, q));
    if (!more_x && !more_y) return "none";
    if (p != q || more_x != more_y) return "line " + std::to_string(n) + ": got \"" + p + "\" want \"" + q + "\"";
  }
}

// Random calls, each followed by a dump; `symbols` and `layers` bound the
// numbers drawn (a few fall outside the table).
void random_calls(Model& m, std::mt19937& rng, int calls, int symbols, int layers, std::string& script,
                  std::string& want, int dump_every = 1) {
  const auto pick = [&](int n) {
    const unsigned r = rng() % 40;
    if (r == 0) return 0;
    if (r == 1) return kMax + 1;
    if (r == 2) return 1000;
    return 1 + static_cast<int>(rng() % static_cast<unsigned>(n));
  };
  for (int c = 0; c < calls; ++c) {
    const int s = pick(symbols), l = pick(layers);
    std::ostringstream line;
    switch (rng() % 8) {
      case 0:
      case 1:
      case 2: {
        Entry r;
        for (int& w : r.w) w = static_cast<int>(rng() % 5 == 0 ? 0 : rng() % 2000) - 100;
        r.w[0] = static_cast<int>(rng() % 4);  // some free entries
        r.tile = "T" + std::to_string(rng() % 1000);
        line << "CSHPUT " << s << " " << l;
        for (int w : r.w) line << " " << w;
        line << " " << r.tile;
        want += "CSHPUT " + std::to_string(m.put(s, l, r)) + "\n";
        break;
      }
      case 3:
        line << "CSHDEL " << s;
        m.del(s);
        break;
      case 4:
        line << "CSHCRE " << s;
        want += "CSHCRE " + std::to_string(m.cre(s)) + "\n";
        break;
      case 5: {
        const int t = pick(symbols);
        line << "CSHCPY " << s << " " << t;
        want += "CSHCPY " + std::to_string(m.cpy(s, t)) + "\n";
        break;
      }
      case 6:
        line << "CSHSYM " << s << "\nCSHLAY " << l % 9;
        m.cursym = s >= 0 && s <= kMax ? s : 0;
        m.lay(l % 9);
        break;
      default:
        line << "CSHFIX";
        m.fix();
        break;
    }
    script += line.str() + "\n";
    if ((c + 1) % dump_every == 0 || c + 1 == calls) {
      script += "dump\n";
      want += m.dump();
    }
  }
}

class ShadeTool : public ::testing::Test {
 protected:
  testkit::TempDir dir;
};

TEST_F(ShadeTool, RandomCallsFollowTheModel) {
  for (unsigned seed : {1u, 2u, 3u}) {
    SCOPED_TRACE(seed);
    std::mt19937 rng(seed);
    Model m;
    m.ini();
    std::string script = "CSHINI\ndump\n", want = m.dump();
    random_calls(m, rng, 400, 25, 6, script, want);
    const auto r = run_script(dir, script);
    ASSERT_EQ(r.code, 0) << r.out.substr(0, 2000);
    EXPECT_EQ(r.out, want) << first_difference(r.out, want);
  }
}

// Near and at 1,060 entries: compaction, table full, copies that fill it.
TEST_F(ShadeTool, AFullTableFollowsTheModel) {
  std::mt19937 rng(7);
  Model m;
  m.ini();
  std::string script = "CSHINI\n", want;
  for (int l = 1; m.count < kMax - 3; ++l) {
    Entry r;
    r.w[0] = 1 + l % 3;
    r.tile = "F";
    script += "CSHPUT 900 " + std::to_string(l) + " " + std::to_string(r.w[0]);
    for (int k = 1; k < 23; ++k) script += " 0";
    script += " F\n";
    want += "CSHPUT " + std::to_string(m.put(900, l, r)) + "\n";
  }
  script += "dump\n";
  want += m.dump();
  random_calls(m, rng, 120, 20, 5, script, want);
  const auto r = run_script(dir, script);
  ASSERT_EQ(r.code, 0) << r.out.substr(0, 2000);
  EXPECT_EQ(r.out, want) << first_difference(r.out, want);
}

TEST_F(ShadeTool, StateArrayRoundTripAndFatalPaths) {
  const std::string array = dir / "state.bin";
  const auto saved = run_script(dir,
                                "CSHINI\nCSHPUT 44 3 5 1 2 3 4 5 6 1.5 7 8 9 10 11 12 2.25 13 14 -1.5 15 16 0 0 0 "
                                "TILE44\nCSHDEL 2\nCSHSYM 44\nCSHLAY 3\nCSHSAV " +
                                    array + " 600\nCSHFIX\ndump\n");
  ASSERT_EQ(saved.code, 0) << saved.out;
  const std::string dump = saved.out.substr(saved.out.find("count "));
  const auto restored = run_script(dir, "CSHNEW\nCSHRST " + array + "\ndump\n");
  ASSERT_EQ(restored.code, 0) << restored.out;
  EXPECT_EQ(restored.out, dump);
  EXPECT_NE(saved.out.find("CSHSAV " + std::to_string(6 + 29 * 18)), std::string::npos) << saved.out;
  // Too small an array, a cut array and a bad mark end the run fatally.
  const auto small = run_script(dir, "CSHINI\nCSHSAV " + array + " 527\n");
  EXPECT_EQ(small.code, 3);
  EXPECT_NE(small.out.find("Not enough room to save CSHSYS state."), std::string::npos) << small.out;
  std::vector<unsigned char> bytes = testkit::read_bytes(array);
  for (const auto& [name, cut] : {std::pair{"cut", bytes.size() - 4}, std::pair{"mark", bytes.size()}}) {
    SCOPED_TRACE(name);
    std::vector<unsigned char> b(bytes.begin(), bytes.begin() + static_cast<long>(cut));
    if (std::string(name) == "mark") b[0] ^= 1;
    testkit::write_bytes(dir / "bad.bin", b);
    const auto r = run_script(dir, "CSHRST " + std::string(dir / "bad.bin") + "\n");
    EXPECT_EQ(r.code, 3);
    EXPECT_NE(r.out.find("Bad CSHSYS State Array"), std::string::npos) << r.out;
  }
}

// The value forms, CPATCH and the colour files' routines by their names,
// once each: each prints its line, and the value forms reach the same
// table as the others (a symbol created is found, a copy made, a colour
// set is read back, the state saved and restored as it was).
TEST_F(ShadeTool, EveryRoutineByItsName) {
  const std::string state = dir / "st.bin", clr = dir / "sc.clr";
  const auto r =
      run_script(dir,
                 "cshiniC\ncshexiC 1\ncshnewC\ncshexiC 1\nCSHCRE 5\ncshsymC 5\ncshlayC 1\n"
                 "cshtruC 1 2 3\ncshgclC\ncshtypC 1\ncshcpyC 5 6\ncshgetC 6 1\ncshdelC 6\n"
                 "cshexiC 6\ncshrmpC 10 2 0 0 0 0 0 0 255 0 255 0 255 0\nvalcshC 1\n"
                 "CPATCH 0 0 1 1\ncpatchC 0 0 1 1\ncpolyC 3 0,1,1 0,0,1\ncshputC 7 1 " +
                     std::string(23, '0').replace(0, 23, "1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0") +
                     " NONE\ncshsavC " + state + " 100000\ncshnewC\ncshrstC " + state + "\ncshexiC 7\ncshsetC " +
                     std::string(dir / "none") + "\nimg_colour_file_path /g elev\nimg_write_shade_colours " + clr +
                     "\nimg_read_colour_file " + clr + "\nshade_colour_table\nshade_colour 10\n");
  ASSERT_EQ(r.code, 0) << r.out;
  for (const char* line :
       {"cshiniC\ncshexiC 1\ncshnewC\ncshexiC 0\n", "cshgclC 1 2 3\n", "cshcpyC 0\ncshgetC 0\n", "cshdelC\ncshexiC 0\n",
        "cshrmpC\nvalcshC ", "CPATCH\ncpatchC\ncpolyC\ncshputC 0\ncshsavC ", "cshrstC\ncshexiC 1\ncshsetC -1\n",
        "img_colour_file_path 1 /g/clr.elev\n", "writeclr ", "readclr ", "table ", "colour 1 "})
    EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
  const auto bad = run_script(dir, "cpolyC 5 0,1 0,1\n");
  EXPECT_EQ(bad.code, 2) << bad.out;
}

TEST_F(ShadeTool, ColoursOfTheShadeset) {
  // Symbols 5, 6 and 9: black and -1 for the numbers between; S1 = 3 takes
  // device colour 3; a process colour converts and keeps its negative kind.
  const std::string s = "CSHNEW\nCSHCRE 5\nCSHCRE 6\nCSHCRE 9\n";
  const auto r = run_script(dir, s +
                                     "CSHPUT 5 1 1 0 196608 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 NONE\n"
                                     "CSHPUT 6 1 1 0 -65536 2097184000 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 NONE\n"
                                     "table\ncolour 5\ncolour 6\ncolour 7\nwriteclr " +
                                     std::string(dir / "out.clr") + "\nreadclr " + std::string(dir / "out.clr") +
                                     "\nreadclr _SHADESET_more\n");
  ASSERT_EQ(r.code, 0) << r.out;
  EXPECT_NE(r.out.find("table 6 5 9\n0 0 0 0 -1\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\n3 0 0 0 -1\n4 0 0 0 -1\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("colour 1 3 "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("colour 1 -1 255 0 0\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("colour -1 "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("writeclr 6\n"), std::string::npos) << r.out;
  const std::string clr = testkit::slurp(dir / "out.clr");
  EXPECT_NE(clr.find("\n5 "), std::string::npos) << clr;
  EXPECT_NE(clr.find("\n9 "), std::string::npos) << clr;
  EXPECT_EQ(clr.find("\n10 "), std::string::npos) << clr;
  EXPECT_NE(r.out.find("readclr 6 5 9\n"), std::string::npos) << r.out;
  const auto none = run_script(dir, "CSHNEW\ntable\n");
  EXPECT_NE(none.out.find("table -1 "), std::string::npos) << none.out;
}

TEST_F(ShadeTool, GdalColourFilesReadAfterALeadingEntry) {
  if (testkit::run_shell("command -v gdal_translate >/dev/null").code != 0) GTEST_SKIP() << "no gdal_translate";
  std::ostringstream vrt;
  vrt << "<VRTDataset rasterXSize=\"4\" rasterYSize=\"1\"><VRTRasterBand dataType=\"Byte\" band=\"1\">"
      << "<ColorInterp>Palette</ColorInterp><ColorTable>";
  for (int i = 0; i < 6; ++i) vrt << "<Entry c1=\"" << i * 10 << "\" c2=\"" << 200 - i << "\" c3=\"7\" c4=\"255\"/>";
  vrt << "</ColorTable><SimpleSource><SourceFilename relativeToVRT=\"1\">px.raw</SourceFilename>"
      << "<SourceBand>1</SourceBand></SimpleSource></VRTRasterBand></VRTDataset>";
  testkit::write_bytes(dir / "px.raw", {0, 1, 2, 3});
  testkit::spit(dir / "px.hdr",
                "ENVI\nsamples = 4\nlines = 1\nbands = 1\nheader offset = 0\nfile type = ENVI Standard\n"
                "data type = 1\ninterleave = bsq\nbyte order = 0\n");
  testkit::spit(dir / "pal.vrt", vrt.str());
  const auto made = testkit::run_shell("gdal_translate -q -of EHdr '" + std::string(dir / "pal.vrt") + "' '" +
                                       std::string(dir / "pal.bil") + "' 2>&1");
  ASSERT_EQ(made.code, 0) << made.out;
  const std::string clr = dir / "pal.clr";
  const auto r = run_script(dir, "readclr " + clr + "\n");
  ASSERT_EQ(r.code, 0) << r.out;
  // Whatever values GDAL lists, each comes back one entry on.
  std::istringstream lines(testkit::slurp(clr));
  int listed = 0;
  for (std::string line; std::getline(lines, line);) {
    int v, red, green, blue;
    if (std::sscanf(line.c_str(), "%d %d %d %d", &v, &red, &green, &blue) != 4) continue;
    ++listed;
    EXPECT_NE(r.out.find("\n" + std::to_string(v + 1) + " " + std::to_string(red) + " " + std::to_string(green) + " " +
                         std::to_string(blue) + "\n"),
              std::string::npos)
        << line << "\n"
        << r.out;
  }
  EXPECT_GT(listed, 0);
  EXPECT_NE(r.out.find("\n0 0 0 0\n"), std::string::npos) << r.out;
}

}  // namespace
