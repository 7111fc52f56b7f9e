#include <fcntl.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "file_fixture.hpp"
#include "testkit/files.hpp"
#include "zep/sources.hpp"
#include "zep/encoded.hpp"
#include "zep/kunits.hpp"
#include "zep/records.hpp"
#include "zep/services.hpp"

namespace zep {
namespace {

using testing::FileKernel;
using KUnits = FileKernel;

int open_unit(const std::string& name, int parent = 0, int* status = nullptr) {
  int unit = 0, kind = 0, st = 0;
  KOPEN(unit, parent, name, kind, st);
  if (status) *status = st;
  return st == 0 ? unit : 0;
}

std::vector<std::string> read_all(int unit) {
  std::vector<std::string> out;
  for (;;) {
    char buf[1024];
    int len = 0, st = 0;
    KREAD(unit, buf, len, st);
    if (st == 1) return out;
    out.emplace_back(buf, static_cast<std::size_t>(len));
  }
}

const KSlot& slot_of(int unit) { return kfile.slots[kfile.slot[unit - 1] - 1]; }

TEST_F(KUnits, LinesComeBackWithCommentsCutAndLongLinesWhole) {
  const std::string l33(33, 'x');
  const std::string l1000 = std::string(990, 'y') + "0123456789";
  write("a.zep", {"copy a b /* note", "say 'a /* b' /* kept", "/* only a comment", "", "   ", l33, l1000, "last"});
  const int u = open_unit("a.zep");
  ASSERT_GT(u, 0);
  EXPECT_EQ(read_all(u),
            (std::vector<std::string>{"copy a b", "say 'a /* b' /* kept", "", "", "", l33, l1000, "last"}));
  // 33 characters take two blocks: the start and end maps say where.
  const KSlot& k = slot_of(u);
  EXPECT_EQ(k.lines, 8);
  KCLOSE(u);
}

TEST_F(KUnits, EmptyFileShortBufferSkipAndRewind) {
  write("e.zep", {});
  int u = open_unit("e.zep");
  ASSERT_GT(u, 0);
  char buf[8];
  int len = 0, st = 0;
  KREAD(u, buf, len, st);
  EXPECT_EQ(st, 1);
  KCLOSE(u);

  write("s.zep", {"one", "a longer line", "three", "four"});
  u = open_unit("s.zep");
  KREAD(u, buf, len, st);
  EXPECT_EQ(st, 0);
  KREAD(u, buf, len, st);
  EXPECT_EQ(st, -1);
  EXPECT_EQ(len, 8);
  EXPECT_EQ(std::string(buf, 8), "a longer");
  KSKIP(u, 2, st);  // exactly the rest
  EXPECT_EQ(st, 0);
  KREAD(u, buf, len, st);
  EXPECT_EQ(st, 1);
  KREWND(u);
  KSKIP(u, 2, st);
  EXPECT_EQ(st, 0);
  char line[16];
  KREAD(u, line, len, st);
  EXPECT_EQ(std::string(line, len), "three");
  KSKIP(u, 5, st);
  EXPECT_EQ(st, -1);
  KREAD(u, line, len, st);
  EXPECT_EQ(st, 1);
  KCLOSE(u);
}

TEST_F(KUnits, RoutineLabelsAreIndexedAtLoad) {
  std::vector<std::string> lines = {"&routine first", "  &ROUTINE   Second extra", "&rout abbreviated",
                                    "&routine " + std::string(24, 'n'), "&routine " + std::string(23, 'm')};
  for (int i = 0; i < 40; ++i) lines.push_back("&routine r" + std::to_string(i));
  write("r.zep", lines);
  const int u = open_unit("r.zep");
  ASSERT_GT(u, 0);
  struct Case {
    std::string name;
    int line;
  };
  const std::vector<Case> cases = {{"FIRST", 1},
                                   {"SECOND", 2},
                                   {"ABBREVIATED", -1},
                                   {std::string(24, 'N'), -1},
                                   {std::string(23, 'M'), 5},
                                   {"R0", 6},
                                   {"R31", 37},
                                   {"R32", -1},
                                   {"first", -1},
                                   {std::string(30, 'X'), -1}};
  for (const auto& c : cases) {
    int line = 0;
    KLOC(u, c.name, line);
    EXPECT_EQ(line, c.line) << c.name;
  }
  EXPECT_EQ(slot_of(u).routines, kKRoutines);
  KCLOSE(u);
}

TEST_F(KUnits, SharedSlotsLeastRecentlyUsedReuseAndPinnedParents) {
  write("same.zep", {"a", "b"});
  const int u1 = open_unit("same.zep");
  const int u2 = open_unit("same.zep");
  ASSERT_GT(u2, 0);
  EXPECT_EQ(kfile.slot[u1 - 1], kfile.slot[u2 - 1]);
  EXPECT_EQ(slot_of(u1).opens, 2);
  KCLOSE(u1);
  EXPECT_EQ(read_all(u2), (std::vector<std::string>{"a", "b"}));

  // A file opened from u2 is pinned to u2's slot.
  write("child.zep", {"c"});
  const int child = open_unit("child.zep", u2);
  const int child_slot = kfile.slot[child - 1];
  KCLOSE(child);
  EXPECT_EQ(kfile.slots[child_slot - 1].parent, kfile.slot[u2 - 1]);

  // More files than slots, each opened and closed in turn: every idle slot is
  // reused oldest first, but never the pinned child or the open parent.
  for (int i = 0; i < 40; ++i) {
    const std::string n = "f" + std::to_string(i) + ".zep";
    write(n, {n});
    const int u = open_unit(n);
    ASSERT_GT(u, 0) << n;
    EXPECT_NE(kfile.slot[u - 1], child_slot);
    EXPECT_NE(kfile.slot[u - 1], kfile.slot[u2 - 1]);
    EXPECT_EQ(read_all(u), std::vector<std::string>{n});
    KCLOSE(u);
  }
  EXPECT_TRUE(vm::CFStr(kfile.slots[child_slot - 1].path).trimmed().ends_with("/child.zep"));
  // The oldest files went first: f0 is gone, the newest is still cached.
  int found39 = 0, found0 = 0;
  for (const KSlot& k : kfile.slots) {
    const auto p = vm::CFStr(k.path).trimmed();
    found39 += p.ends_with("/f39.zep");
    found0 += p.ends_with("/f0.zep");
  }
  EXPECT_EQ(found39, 1);
  EXPECT_EQ(found0, 0);

  // Closing the parent's unit releases the pin.
  KCLOSE(u2);
  EXPECT_EQ(kfile.slots[child_slot - 1].parent, 0);
}

TEST_F(KUnits, RewriteWithinTheSameSecondIsReloadedIntoTheSameSlot) {
  const std::string p = write("w.zep", {"old text"});
  int u = open_unit("w.zep");
  const int slot = kfile.slot[u - 1];
  KCLOSE(u);
  struct stat st {};
  ASSERT_EQ(::stat(p.c_str(), &st), 0);
  write("w.zep", {"new text"});  // same size
  timespec times[2] = {st.st_atim, st.st_mtim};
  times[1].tv_nsec = (st.st_mtim.tv_nsec + 1) % 1000000000;
  ASSERT_EQ(::utimensat(AT_FDCWD, p.c_str(), times, 0), 0);
  u = open_unit("w.zep");
  EXPECT_EQ(kfile.slot[u - 1], slot);
  EXPECT_EQ(read_all(u), std::vector<std::string>{"new text"});
  KCLOSE(u);

  // Rewritten while a unit still reads it: that unit keeps the old copy.
  u = open_unit("w.zep");
  write("w.zep", {"third version", "two lines"});
  const int v = open_unit("w.zep");
  EXPECT_NE(kfile.slot[v - 1], kfile.slot[u - 1]);
  EXPECT_EQ(read_all(u), std::vector<std::string>{"new text"});
  EXPECT_EQ(read_all(v), (std::vector<std::string>{"third version", "two lines"}));
  const int old_slot = kfile.slot[u - 1];
  KCLOSE(u);
  EXPECT_EQ(kfile.slots[old_slot - 1].lines, 0);
  KCLOSE(v);
}

TEST_F(KUnits, NamesDifferingInCaseAreDifferentFiles) {
  write("Case.zep", {"upper"});
  write("case.zep", {"lower"});
  const int a = open_unit("Case.zep");
  const int b = open_unit("case.zep");
  EXPECT_NE(kfile.slot[a - 1], kfile.slot[b - 1]);
  EXPECT_EQ(read_all(a), std::vector<std::string>{"upper"});
  EXPECT_EQ(read_all(b), std::vector<std::string>{"lower"});
  KCLOSE(a);
  KCLOSE(b);
}

TEST_F(KUnits, DeclinedOpens) {
  // A file larger than the whole cache: every idle, unpinned slot is emptied
  // and the open still declines.
  write("keep.zep", {"k"});
  const int keep = open_unit("keep.zep");
  write("idle.zep", {"i"});
  KCLOSE(open_unit("idle.zep"));
  std::vector<std::string> big(kKBlocks + 1, "x");
  write("big.zep", big);
  int st = 0;
  EXPECT_EQ(open_unit("big.zep", 0, &st), 0);
  EXPECT_EQ(st, -2);
  int cached = 0;
  for (const KSlot& k : kfile.slots) cached += k.lines > 0;
  EXPECT_EQ(cached, 1);  // only the open one
  EXPECT_EQ(read_all(keep), std::vector<std::string>{"k"});
  // The blocks of the failed load were given back: a file that needs nearly
  // the whole cache still fits.
  std::vector<std::string> nearly(kKBlocks - 1, "y");
  write("nearly.zep", nearly);
  const int n = open_unit("nearly.zep", 0, &st);
  EXPECT_EQ(st, 0);
  KCLOSE(n);
  KCLOSE(keep);

  EXPECT_EQ(open_unit("missing.zep", 0, &st), 0);
  EXPECT_EQ(st, -2);
  KSET(0);
  EXPECT_EQ(open_unit("keep.zep", 0, &st), 0);
  EXPECT_EQ(st, -2);
  KSET(1);

  // 24 units in use: the 25th declines.
  std::vector<int> units;
  for (int i = 0; i < kKUnits; ++i) units.push_back(open_unit("keep.zep"));
  EXPECT_EQ(open_unit("keep.zep", 0, &st), 0);
  EXPECT_EQ(st, -2);
  for (int u : units) KCLOSE(u);
}

TEST_F(KUnits, AFullCacheMakesRoomForEveryLineOfTheFile) {
  // "a" holds one line of two blocks, "b" the rest of the cache; "a" is the
  // older one, the empty slots older still (the new file's slot is one of
  // them).
  write("a.zep", {std::string(40, 'a')});
  const int a = open_unit("a.zep");
  read_all(a);
  KCLOSE(a);
  write("b.zep", std::vector<std::string>(kKBlocks - 2, "b"));
  const int b = open_unit("b.zep");
  ASSERT_NE(b, 0);
  read_all(b);
  KCLOSE(b);
  // With no block free, room is made for all of the file's two lines before
  // any is read: emptying "a" frees one line's worth, so "b" goes too.
  write("c.zep", {"c1", "c2"});
  int st = 0;
  const int c = open_unit("c.zep", 0, &st);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(read_all(c), (std::vector<std::string>{"c1", "c2"}));
  int cached = 0;
  for (const KSlot& k : kfile.slots) cached += k.lines > 0;
  EXPECT_EQ(cached, 1);
  KCLOSE(c);
}

TEST_F(KUnits, EncodedFilesAreUnscrambledAsTheyLoad) {
  write("src.zep", {"plain /* gone", "", "&routine enc"});
  int st = 0;
  ENCFIL("src.zep", "src.eaf", "a comment", st);
  ASSERT_EQ(st, 0);
  int unit = 0, kind = 0;
  KOPEN(unit, 0, "src.eaf", kind, st);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(kind, 3);
  EXPECT_EQ(read_all(unit), (std::vector<std::string>{"plain", "", "&routine enc"}));
  int line = 0;
  KLOC(unit, "ENC", line);
  EXPECT_EQ(line, 3);
  KCLOSE(unit);

  write("bad.eaf", {"not an encoded header"});
  KOPEN(unit, 0, "bad.eaf", kind, st);
  EXPECT_EQ(st, -1);
}

// Damaged macro files, one per defect, kept as seeds of the file reader's
// fuzz target: a first byte whose lowest bit asks for the encoded name, then
// the file.
std::string write_file_seed(const std::string& dir, const char* seed) {
  const auto bytes = testkit::read_bytes(std::string(VOK_SOURCE_DIR) + "/fuzz/file_seeds/" + seed);
  EXPECT_FALSE(bytes.empty());
  const std::string path = dir + ((bytes[0] & 1) ? "/f.eaf" : "/f.zep");
  testkit::write_bytes(path, std::vector<unsigned char>(bytes.begin() + 1, bytes.end()));
  return path;
}

TEST_F(KUnits, ALineLongerThanTheReadersIsCutNeverSplit) {
  // "/* ", 1,020 characters, then text past the reader's 1,024: the whole
  // line is a comment, and the file's next line comes next.
  const std::string path = write_file_seed(dir_, "comment_line_over_reader_length");
  const int u = open_unit(path);
  ASSERT_GT(u, 0);
  char buf[1024];
  int len = 0, st = 0;
  KREAD(u, buf, len, st);
  EXPECT_EQ(st, -1);
  EXPECT_EQ(len, 0);
  KREAD(u, buf, len, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(std::string(buf, static_cast<std::size_t>(len)), "next");
  KREAD(u, buf, len, st);
  EXPECT_EQ(st, 1);
  KCLOSE(u);

  // Through the cache and through an ordinary unit, the source reader gives
  // the line cut to 1,024 characters with a warning, then the next line.
  for (const int caching : {1, 0}) {
    SCOPED_TRACE(caching);
    vm::base::reset_messages();
    KSET(caching);
    SRCFIL(path, "", st);
    ASSERT_EQ(st, 0);
    std::vector<std::string> lines;
    std::string line;
    for (;;) {
      src_read_file_line(line, st);
      if (st != 0) break;
      lines.push_back(line);
    }
    SRCRTN();
    ASSERT_EQ(lines.size(), 2u);
    // The cache drops comments as it loads; the ordinary unit leaves that
    // to the line reader.
    EXPECT_EQ(lines[0], caching ? std::string() : "/* " + std::string(1020, 'x') + "h");
    EXPECT_EQ(lines[1], "next");
    EXPECT_NE(text().find("Line truncated, too many characters"), std::string::npos) << text();
  }
  KSET(1);
}

// The loader's line reader hands a line longer than its buffer out in
// pieces, each a line; a line that just fills the buffer is one line, with
// its carriage return and line feed dropped.
TEST_F(KUnits, LoaderLinesLongerThanTheBufferComeInPieces) {
  const std::string name = path("pieces.txt");
  {
    std::FILE* f = std::fopen(name.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("abcdefghij\nwxyz\r\nuvw\r\n", f);
    std::fclose(f);
  }
  KHandle h;
  int st = 0;
  kfopen(h, name, st);
  ASSERT_EQ(st, 0);
  std::vector<std::string> got;
  for (;;) {
    char buf[5];
    kfgets(h, vm::FStr(buf, 5), 5, st);
    if (st != 0) break;
    got.emplace_back(vm::CFStr(buf, 5).trimmed());
  }
  EXPECT_EQ(st, -1);
  EXPECT_EQ(got, (std::vector<std::string>{"abcd", "efgh", "ij", "wxyz", "uvw"}));
  kfclose(h);
  EXPECT_FALSE(h);
}

TEST_F(KUnits, EncodedFilesWithoutAWholeHeaderAreRefused) {
  for (const char* seed : {"encoded_header_cut"}) {
    SCOPED_TRACE(seed);
    const std::string path = write_file_seed(dir_, seed);
    int status = 0;
    EXPECT_EQ(open_unit(path, 0, &status), 0);
    EXPECT_EQ(status, -1);
    char comment[128];
    ENCCHK(path, comment, status);
    EXPECT_EQ(status, -2);
    vm::base::reset_messages();
    KSET(0);
    SRCFIL(path, "", status);
    EXPECT_EQ(status, -1);
    EXPECT_NE(text().find("Cannot read encoded ZEP file"), std::string::npos) << text();
    KSET(1);
  }
}

TEST_F(KUnits, BadUnitsAreFatal) {
  const int u = open_unit((write("x.zep", {"x"}), "x.zep"));
  KCLOSE(u);
  struct Case {
    void (*call)();
    const char* text;
  };
  static int closed;
  closed = u;
  const Case cases[] = {
      {[] {
         char b[4];
         int l, s;
         KREAD(0, b, l, s);
       },
       "Invalid LUN (KREAD)"},
      {[] {
         char b[4];
         int l, s;
         KREAD(closed, b, l, s);
       },
       "Unit closed (KREAD)"},
      {[] {
         int s;
         KSKIP(25, 1, s);
       },
       "Invalid LUN (KSKIP)"},
      {[] {
         int s;
         KSKIP(closed, 1, s);
       },
       "Unit closed (KSKIP)"},
      {[] {
         int l;
         KLOC(closed, "A", l);
       },
       "Unit closed (KLOC)"},
      {[] { KREWND(-1); }, "Invalid LUN (KREWND)"},
      {[] { KCLOSE(closed); }, "Unit already closed (KCLOSE)"},
      {[] { KCLOSE(99); }, "Invalid LUN (KCLOSE)"},
      {[] {
         int u2, k, s;
         KOPEN(u2, 30, "x.zep", k, s);
       },
       "Invalid PARLUN (KOPEN)"},
      {[] {
         int u2, k, s;
         KOPEN(u2, closed, "x.zep", k, s);
       },
       "Parent unit closed (KOPEN)"},
  };
  for (const auto& c : cases) {
    cap_.clear();
    EXPECT_THROW(c.call(), vm::base::ProcessExit) << c.text;
    EXPECT_TRUE(cap_.contains(c.text)) << c.text;
  }
}

}  // namespace
}  // namespace zep
