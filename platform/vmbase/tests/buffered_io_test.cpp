// Buffered input and output of indexed files and record files: whatever the
// order of reads and writes, a buffered handle reads what an unbuffered one
// reads and leaves the same bytes on disk.
#include <gtest/gtest.h>
#include <unistd.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "testkit/files.hpp"
#include "testkit/temp_dir.hpp"
#include "vmbase/ifile.hpp"
#include "vmbase/vfile.hpp"

namespace {

using testkit::slurp;
using testkit::TempDir;

constexpr int kLen = 12;

std::string record_text(int recno, int version) {
  std::string s = std::to_string(recno) + ":" + std::to_string(version);
  s.resize(kLen, '.');
  return s;
}

// One step of a script: write record n (version v), read record n, or write
// record n straight through the descriptor.
struct Step {
  char op;  // 'w', 'r', 'd'
  int recno;
};

struct Script {
  const char* name;
  std::vector<Step> steps;
};

// Runs a script on a buffered and an unbuffered handle side by side.
void run_side_by_side(const Script& script) {
  SCOPED_TRACE(script.name);
  TempDir d;
  vm::base::IndexedFile plain, buffered;
  ASSERT_TRUE(plain.create(d / "plain.dat", kLen));
  ASSERT_TRUE(buffered.create(d / "buffered.dat", kLen));
  buffered.set_buffered(true);
  int version = 0;
  for (std::size_t i = 0; i < script.steps.size(); ++i) {
    const Step& s = script.steps[i];
    SCOPED_TRACE("step " + std::to_string(i));
    if (s.op == 'w') {
      const std::string r = record_text(s.recno, ++version);
      ASSERT_EQ(plain.write(s.recno, {r.data(), r.size()}), 0);
      ASSERT_EQ(buffered.write(s.recno, {r.data(), r.size()}), 0);
    } else if (s.op == 'd') {
      const std::string r = record_text(s.recno, ++version);
      const off_t at = static_cast<off_t>((s.recno - 1) * kLen);
      ASSERT_EQ(::pwrite(plain.fd(), r.data(), r.size(), at), kLen);
      ASSERT_EQ(::pwrite(buffered.fd(), r.data(), r.size(), at), kLen);
      plain.grown(at + kLen);
      buffered.grown(at + kLen);
    } else {
      std::vector<char> a(kLen, 'x'), b(kLen, 'y');
      const int sa = plain.read(s.recno, a);
      EXPECT_EQ(buffered.read(s.recno, b), sa);
      if (sa == 0) {
        EXPECT_EQ(std::string(b.begin(), b.end()), std::string(a.begin(), a.end()));
      }
    }
    EXPECT_EQ(buffered.count(), plain.count());
  }
  ASSERT_TRUE(buffered.flush());
  plain.close();
  buffered.close();
  EXPECT_EQ(slurp(d / "buffered.dat"), slurp(d / "plain.dat"));
}

}  // namespace

TEST(BufferedIndexedFile, ReadsAndLeavesWhatAnUnbufferedHandleDoes) {
  const std::vector<Script> scripts = {
      {"appends then reads in order", {{'w', 1}, {'w', 2}, {'w', 3}, {'r', 1}, {'r', 2}, {'r', 3}, {'r', 4}}},
      {"a rewrite of a gathered record", {{'w', 1}, {'w', 2}, {'w', 1}, {'r', 1}, {'r', 2}}},
      {"a rewrite inside the block read ahead", {{'w', 1}, {'w', 2}, {'w', 3}, {'r', 1}, {'w', 2}, {'r', 2}, {'r', 3}}},
      {"a write past the end leaves a gap of zeros", {{'w', 1}, {'w', 5}, {'r', 3}, {'r', 5}, {'r', 6}}},
      {"a gap read while its later records are gathered", {{'w', 2}, {'r', 1}, {'w', 3}, {'r', 1}, {'r', 3}}},
      {"writes straight through the descriptor",
       {{'w', 1}, {'w', 2}, {'r', 1}, {'d', 2}, {'r', 2}, {'d', 4}, {'r', 4}}},
      {"a broken run of records", {{'w', 3}, {'w', 4}, {'w', 1}, {'w', 2}, {'r', 4}, {'r', 1}}},
  };
  for (const Script& s : scripts) run_side_by_side(s);

  // And a long random script, with runs longer than one buffer.
  Script random{"random", {}};
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> recno(1, 60000), op(0, 9);
  for (int i = 0; i < 40000; ++i) random.steps.push_back({op(rng) < 6 ? 'w' : 'r', recno(rng)});
  for (int i = 1; i <= 30000; ++i) random.steps.push_back({'w', i});
  for (int i = 1; i <= 30000; i += 7) random.steps.push_back({'r', i});
  run_side_by_side(random);
}

TEST(BufferedIndexedFile, SwitchingOffWritesOutWhatIsGathered) {
  TempDir d;
  vm::base::IndexedFile f;
  ASSERT_TRUE(f.create(d / "a.dat", kLen));
  f.set_buffered(true);
  const std::string r = record_text(1, 1);
  ASSERT_EQ(f.write(1, {r.data(), r.size()}), 0);
  EXPECT_EQ(slurp(d / "a.dat"), "") << "gathered, not yet written";
  f.set_buffered(false);
  EXPECT_EQ(slurp(d / "a.dat"), r);
}

// A buffered handle given a new record length writes out what it gathered
// and reads the file in the new records from then on, as a handle opened
// on it again with that length would; a closed handle takes none.
TEST(BufferedIndexedFile, ANewRecordLengthReadsAsAReopenedHandle) {
  TempDir d;
  vm::base::IndexedFile f;
  EXPECT_FALSE(f.set_reclen(kLen));
  ASSERT_TRUE(f.create(d / "a.dat", kLen));
  f.set_buffered(true);
  for (int i = 1; i <= 4; ++i) {
    const std::string r = record_text(i, 1);
    ASSERT_EQ(f.write(i, {r.data(), r.size()}), 0);
  }
  std::vector<char> first(kLen);
  ASSERT_EQ(f.read(1, first), 0);  // leaves a block read ahead
  ASSERT_TRUE(f.set_reclen(2 * kLen));
  EXPECT_EQ(slurp(d / "a.dat").size(), static_cast<std::size_t>(4 * kLen));
  EXPECT_EQ(f.count(), 2);
  std::vector<char> rec(2 * kLen);
  ASSERT_EQ(f.read(2, rec), 0);
  EXPECT_EQ(std::string(rec.begin(), rec.end()), record_text(3, 1) + record_text(4, 1));
  const std::string w = record_text(5, 2) + record_text(6, 2);
  ASSERT_EQ(f.write(3, {w.data(), w.size()}), 0);
  ASSERT_EQ(f.read(3, rec), 0);
  EXPECT_EQ(std::string(rec.begin(), rec.end()), w);
  f.close();
  EXPECT_EQ(slurp(d / "a.dat").substr(4 * kLen), w);
}

// Record files read ahead and copy records still in the write buffer: every
// record reads back as last written, before and after commits and reopening.
// Two handles are on the same file when each opened that file, whatever
// names reach it now: a link to it is the same file, a file renamed over
// its name is not.
TEST(IndexedFileIdentity, TheFileEachOpenedNotItsName) {
  TempDir d;
  const std::string a = d.file("a.dat"), b = d.file("b.dat"), link = d.file("l.dat");
  vm::base::IndexedFile made, first, second, other;
  ASSERT_TRUE(made.create(a, 4));
  const std::string rec = "abcd";
  ASSERT_EQ(made.write(1, {rec.data(), rec.size()}), 0);
  ASSERT_TRUE(made.flush());
  ASSERT_EQ(::symlink(a.c_str(), link.c_str()), 0);
  testkit::spit(b, "wxyz");
  ASSERT_TRUE(first.open(a, 4, 1));
  ASSERT_TRUE(second.open(link, 4, 2));
  ASSERT_TRUE(other.open(b, 4, 1));
  EXPECT_TRUE(made.same_file(first));
  EXPECT_TRUE(first.same_file(second));
  EXPECT_FALSE(first.same_file(other));
  // b renamed onto a: the open handles keep the file they opened.
  ASSERT_EQ(::rename(b.c_str(), a.c_str()), 0);
  EXPECT_TRUE(first.same_file(second));
  EXPECT_FALSE(first.same_file(other));
  vm::base::IndexedFile again;
  ASSERT_TRUE(again.open(a, 4, 1));
  EXPECT_TRUE(again.same_file(other));
  EXPECT_FALSE(again.same_file(first));
  again.close();
  EXPECT_FALSE(again.same_file(other));
  EXPECT_EQ(first.size(), 4);
}

TEST(RecordFileReading, RecordsReadBackAsWrittenAcrossBuffersAndCommits) {
  TempDir d;
  const auto path = d / "r.vrec";
  vm::base::RecordFile f;
  ASSERT_TRUE(f.create(path, 7, {1, 2, 3, 4}));
  std::map<std::int64_t, std::string> model;
  std::mt19937 rng(11);
  std::uniform_int_distribution<int> len(0, 300), recno(1, 3000), op(0, 19);
  auto payload = [&](std::int64_t n, int k) {
    std::string s(static_cast<std::size_t>(4 * k), '\0');
    for (std::size_t i = 0; i < s.size(); ++i) s[i] = static_cast<char>('a' + (n + i) % 26);
    return s;
  };
  auto check = [&](std::int64_t n) {
    std::vector<char> out;
    const auto it = model.find(n);
    const int st = f.read(n, out);
    if (it == model.end()) {
      EXPECT_NE(st, 0) << n;
    } else {
      ASSERT_EQ(st, 0) << n;
      EXPECT_EQ(std::string(out.begin(), out.end()), it->second) << n;
    }
  };
  for (int i = 0; i < 20000; ++i) {
    const int o = op(rng);
    const std::int64_t n = recno(rng);
    if (o < 10) {
      // Now and then one larger than a block read ahead, or than the buffer.
      const int words = o != 0 ? len(rng) : i % 40 == 0 ? 300000 : 70000;
      const std::string p = payload(n, words);
      ASSERT_TRUE(f.write(n, {p.data(), p.size()}));
      model[n] = p;
    } else if (o == 19) {
      ASSERT_TRUE(f.commit());
    } else {
      check(n);
    }
  }
  for (std::int64_t n = 1; n <= f.count(); ++n) check(n);
  ASSERT_TRUE(f.close());
  ASSERT_TRUE(f.open(path, 1));
  for (std::int64_t n = 1; n <= 3000; ++n) check(n);
}
