/*
 * Round-trips text lines through the in-place scrambling pair ENCENC and ENCDEC, then checks the
 * file routines built around encoded records. ENCFIL writes a header record followed by one record
 * per source line, ENCCHK gets the comment back out of that header, and ENCOPN reports the kind of
 * a file according to its extension and a mode. Statuses are zero or a small negative number that
 * tells one failure from another. The last test covers the terminal type check, which depends on a
 * flag in the shared macro state.
 */
#include <fstream>
#include <string>
#include <vector>

#include "file_fixture.hpp"
#include "zep/encoded.hpp"
#include "zep/records.hpp"

namespace zep {
namespace {

using Encoded = testing::FileKernel;

// Splits at newlines only, so an empty line comes back as an empty string and a file that cannot
// be opened gives no records.
std::vector<std::string> records(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::vector<std::string> r;
  for (std::string l; std::getline(f, l);) r.push_back(l);
  return r;
}

TEST_F(Encoded, EveryKindReadsBackToTheLine) {
  const std::vector<std::string> lines = {"",
                                          "a",
                                          "copy roads roads2",
                                          "  leading and trailing  ",
                                          "tab\there ~!@#$%^&*()_+{}|:\"<>?`-=[]\\;',./",
                                          std::string("\x01\x7f\xc3\xa9 bytes", 9),
                                          std::string(1024, 'z'),
                                          std::string(1023, 'q') + " "};
  for (int kind : {1, 2, 3}) {
    for (const std::string& in : lines) {
      std::string buf = in;
      // The routines work in place and may lengthen the text: kind 1 turns the 1024-character line
      // into 1025, so the buffer needs room beyond the longest line.
      buf.resize(1031, ' ');
      int len = vm::LENCHR(vm::CFStr(in));
      ENCENC(kind, vm::FStr(buf.data(), 1031), len);
      const std::string scrambled = buf.substr(0, static_cast<std::size_t>(len));
      if (kind == 1) {
        EXPECT_EQ(len, vm::LENCHR(vm::CFStr(in)) + 1);
      }
      // A newline inside a scrambled line would split it into two records in the file.
      EXPECT_EQ(scrambled.find('\n'), std::string::npos);
      // The empty line has to be left out because searching for an empty string always succeeds,
      // and a single letter could turn up by chance.
      if (kind == 3 && in.size() > 4) {
        EXPECT_EQ(scrambled.find(std::string(vm::CFStr(in).trimmed())), std::string::npos);
      }
      // What a text file gives back: the record without its trailing blanks.
      std::string back = scrambled;
      back.resize(1031, ' ');
      // The length is measured again instead of reusing len, since a scrambled text that ends in
      // blanks comes back shorter.
      int blen = vm::LENCHR(vm::CFStr(scrambled));
      ENCDEC(kind, vm::FStr(back.data(), 1031), blen);
      EXPECT_EQ(back.substr(0, static_cast<std::size_t>(blen)), std::string(vm::CFStr(in).trimmed()))
          << "kind " << kind << " line '" << in.substr(0, 20) << "'";
    }
  }
}

TEST_F(Encoded, InvalidKindsAreFatal) {
  for (int kind : {0, 4, -1}) {
    char buf[8] = "abc";
    int len = 3;
    cap_.clear();
    EXPECT_THROW(ENCENC(kind, buf, len), vm::base::ProcessExit);
    // Each message carries its routine's name, so the second check cannot be met by the output of
    // the first call.
    EXPECT_TRUE(cap_.contains("Invalid ENCTYP (ENCENC)"));
    EXPECT_THROW(ENCDEC(kind, buf, len), vm::base::ProcessExit);
    EXPECT_TRUE(cap_.contains("Invalid ENCTYP (ENCDEC)"));
  }
}

TEST_F(Encoded, FileCopiesHeadersAndComments) {
  write("m.zep", {"&type hello", "", "secret text here"});
  int st = 0;
  ENCFIL("m.zep", "m.eaf", "", st);
  ASSERT_EQ(st, 0);
  const auto recs = records(path("m.eaf"));
  // One header and three lines make four records, which puts the empty second line at index 2.
  ASSERT_EQ(recs.size(), 4u);
  EXPECT_EQ(recs[2], "");  // an empty line stays an empty record
  for (const auto& r : recs) EXPECT_EQ(r.find("secret"), std::string::npos);
  char comment[128];
  ENCCHK("m.eaf", comment, st);
  EXPECT_EQ(st, 0);
  // Without a comment: the source's name and when it was encoded.
  EXPECT_TRUE(vm::CFStr(comment).trimmed().starts_with("m.zep ")) << vm::CFStr(comment).str();
  // "m.zep " takes 6 characters, so a length above 20 means at least 15 more follow the name.
  EXPECT_GT(vm::LENCHR(vm::CFStr(comment)), 20);

  ENCFIL("m.zep", "n.eaf", "  shipped by us", st);
  ENCCHK("n.eaf", comment, st);
  // The leading blanks of the comment given are dropped.
  EXPECT_EQ(vm::CFStr(comment).str(), "shipped by us");

  // Failures of the copy.
  ENCFIL("none.zep", "x.eaf", "", st);
  EXPECT_EQ(st, -1);
  ENCFIL("m.zep", "nodir/x.eaf", "", st);
  EXPECT_EQ(st, -2);
  // A source that opens but cannot be read (the process's memory file reads
  // fail at its start): the target goes.
  ENCFIL("/proc/" + std::to_string(::getpid()) + "/mem", "f.eaf", "", st);
  EXPECT_EQ(st, -3);
  EXPECT_FALSE(std::filesystem::exists(path("f.eaf")));
  ENCCHK("none.eaf", comment, st);
  EXPECT_EQ(st, -1);
  write("empty.eaf", {});
  ENCCHK("empty.eaf", comment, st);
  EXPECT_EQ(st, -2);
}

TEST_F(Encoded, RecognisingEncodedFiles) {
  write("m.zep", {"line"});
  int st = 0;
  ENCFIL("m.zep", "copy.zep", "plain name", st);
  ENCFIL("m.zep", "good.eaf", "c", st);
  ENCFIL("m.zep", "good.emf", "c", st);
  write("text.eaf", {"just text"});
  write("empty.eaf", {});
  // Kind 7 and a letter in the first place, each scrambled as a header is.
  auto header = [&](const std::string& name, const std::string& head) {
    std::string buf = head;
    buf.resize(128, ' ');
    int len = static_cast<int>(head.size());
    ENCENC(3, vm::FStr(buf.data(), 128), len);
    write(name, {buf.substr(0, static_cast<std::size_t>(len))});
  };
  header("seven.eaf", "7 made elsewhere");
  header("zero.eaf", "0 made elsewhere");
  // A header record longer than 128 characters is cut there, not refused.
  const std::string long_comment = "long " + std::string(150, 'c');
  {
    std::string buf = "3 " + long_comment;
    buf.resize(160, ' ');
    // The comment has 5 + 150 = 155 characters, and "3 " brings the header to 157.
    int len = static_cast<int>(long_comment.size()) + 2;
    ENCENC(3, vm::FStr(buf.data(), 160), len);
    ASSERT_GT(len, 128);
    write("long.eaf", {buf.substr(0, static_cast<std::size_t>(len)), "line"});
  }
  char comment[128];
  ENCCHK("long.eaf", comment, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(vm::CFStr(comment, 120).str(), long_comment.substr(0, 120));
  struct Case {
    const char* name;
    int mode;
    int kind;
    int status;
  };
  // Name, mode, expected kind, expected status. Mode 1 examines .eaf but not .emf, which mode 2
  // does. A file not examined gives kind 0 and status 0 even if it is absent, as gone.zep shows; a
  // failure also gives kind 0.
  const Case cases[] = {
      {"copy.zep", 1, 0, 0},  // the plain extension is never examined
      {"copy.zep", 0, 3, 0},  // unless every file is
      {"good.eaf", 1, 3, 0},   {"good.emf", 1, 0, 0},  {"good.emf", 2, 3, 0},   {"text.eaf", 1, 0, -3},
      {"seven.eaf", 1, 0, -4}, {"zero.eaf", 1, 0, -4}, {"empty.eaf", 1, 0, -2}, {"gone.eaf", 1, 0, -1},
      {"gone.zep", 1, 0, 0},   {"long.eaf", 1, 3, 0},
  };
  for (const auto& c : cases) {
    // Starts at a value no case expects, so a call that leaves the kind unset is noticed.
    int kind = -9;
    ENCOPN(std::string_view(c.name), c.mode, 0, kind, st);
    EXPECT_EQ(st, c.status) << c.name << " mode " << c.mode;
    EXPECT_EQ(kind, c.kind) << c.name << " mode " << c.mode;
  }
}

TEST_F(Encoded, TerminalTypeCheck) {
  int st = 0;
  zepcmn.m.w.termset = 0;
  EXPECT_FALSE(ZEPOKT(st));
  EXPECT_EQ(st, -1);
  EXPECT_TRUE(cap_.contains("Terminal type has not been set with the &TERMINAL directive"));
  zepcmn.m.w.termset = 1;
  EXPECT_TRUE(ZEPOKT(st));
  // The refusal above left -1 here, so this shows that success writes the status too.
  EXPECT_EQ(st, 0);
}

}  // namespace
}  // namespace zep
