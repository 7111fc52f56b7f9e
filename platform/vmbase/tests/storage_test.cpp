// Indexed files, record files and whole-file commits.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "testkit/files.hpp"
#include "testkit/temp_dir.hpp"
#include "vmbase/atomic.hpp"
#include "vmbase/bebytes.hpp"
#include "vmbase/ifile.hpp"
#include "vmbase/vfile.hpp"

namespace fs = std::filesystem;
using vm::base::RecordFile;

namespace {

using testkit::slurp;
using testkit::spit;
using testkit::TempDir;

std::span<const char> bytes(const std::string& s) { return {s.data(), s.size()}; }

}  // namespace

TEST(IndexedFile, RecordsByNumberWithZeroGapAndPartialTailIgnored) {
  TempDir d;
  vm::base::IndexedFile f;
  ASSERT_TRUE(f.create(d / "a.dat", 4));
  ASSERT_EQ(f.write(3, bytes("cccc")), 0);
  EXPECT_EQ(f.count(), 3);
  std::vector<char> r(4);
  ASSERT_EQ(f.read(1, r), 0);
  EXPECT_EQ(std::string(r.begin(), r.end()), std::string(4, '\0'));
  ASSERT_EQ(f.read(3, r), 0);
  EXPECT_EQ(std::string(r.begin(), r.end()), "cccc");
  EXPECT_EQ(f.read(4, r), -1);
  EXPECT_EQ(f.read(0, r), -1);
  EXPECT_EQ(f.write(vm::base::kMaxRecordNumber + 1, bytes("xxxx")), -1);
  f.close();
  spit(d / "a.dat", slurp(d / "a.dat") + "zz");
  ASSERT_TRUE(f.open(d / "a.dat", 4, 1));
  EXPECT_EQ(f.count(), 3);
  EXPECT_EQ(f.write(1, bytes("dddd")), -2) << "read-only";
}

TEST(IndexedFile, UnitRoutines) {
  TempDir d;
  const std::string name = d / "u.dat";
  int unit = 0, st = 0;
  vm::ICREAT(unit, vm::CFStr(name), 8, st);
  ASSERT_EQ(st, 0);
  ASSERT_GE(unit, 1001);
  vm::IWRITE(unit, "abcdefgh", 8, 2, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(vm::IRECS(unit, 8), 2);
  EXPECT_EQ(vm::IRECS(unit, 4), 4);
  char buf[8];
  vm::IREAD(unit, buf, 8, 2, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(std::string(buf, 8), "abcdefgh");
  vm::ICLOSE(unit);
  vm::IREAD(unit, buf, 8, 1, st);
  EXPECT_EQ(st, -2) << "closed unit";
  EXPECT_LT(vm::iopenC((d / "missing").c_str(), 8, 1), 1);
}

TEST(RecordFile, WriteReadEraseAndReopen) {
  TempDir d;
  {
    RecordFile f;
    ASSERT_TRUE(f.create(d / "r.vf", 101, {2, 0, 0, 7}));
    EXPECT_EQ(f.append(bytes("abcd")), 1);
    EXPECT_TRUE(f.write(4, bytes("12345678")));
    EXPECT_TRUE(f.erase(1));
    EXPECT_TRUE(f.write(2, bytes("wxyz")));
    EXPECT_TRUE(f.write(2, bytes("WXYZ")));  // a rewrite replaces the record
    ASSERT_TRUE(f.close());
  }
  RecordFile f;
  ASSERT_TRUE(f.open(d / "r.vf", 1)) << f.error();
  EXPECT_EQ(f.type(), 101);
  EXPECT_EQ(f.info()[3], 7);
  EXPECT_EQ(f.count(), 4);
  std::vector<char> r;
  EXPECT_EQ(f.read(1, r), -2);
  EXPECT_EQ(f.read(3, r), 1);
  EXPECT_EQ(f.read(5, r), -1);
  ASSERT_EQ(f.read(2, r), 0);
  EXPECT_EQ(std::string(r.begin(), r.end()), "WXYZ");
  ASSERT_EQ(f.read(4, r), 0);
  EXPECT_EQ(std::string(r.begin(), r.end()), "12345678");
  EXPECT_FALSE(f.write(6, bytes("abcd"))) << "read-only";
}

TEST(RecordFile, ChannelReadsCopyAtMostMaxWordsAndTellTheWholeLength) {
  TempDir d;
  const std::string name = d / "c.vf";
  int ch = 0, st = 0, recno = 0;
  vm::VCREAT(name, 1, 0, 0, 0, 0, ch, st);
  ASSERT_EQ(st, 0);
  // A small record, one larger than a block read ahead, and one written
  // after the file was read (in the write buffer when read back).
  std::vector<std::int32_t> small{1, 2, 3}, large(70000);
  for (std::size_t i = 0; i < large.size(); ++i) large[i] = static_cast<std::int32_t>(i * 7);
  vm::VWRITE(ch, small.data(), 3, recno);
  vm::VWRITE(ch, large.data(), static_cast<int>(large.size()), recno);
  vm::VCLOSE(ch, st);
  int type = 0, info[4];
  vm::VOPEN(name, 2, 0, ch, type, info, st);
  ASSERT_EQ(st, 0);
  const std::vector<std::int32_t> later{9, 8};
  vm::VWRITE(ch, later.data(), 2, recno);
  struct Case {
    int recno, max, len, copied;
  };
  const Case cases[] = {{1, 0, 3, 0},     {1, 2, 3, 2}, {1, 5, 3, 3}, {2, 70000, 70000, 70000},
                        {2, 4, 70000, 4}, {3, 2, 2, 2}};
  const std::vector<std::int32_t>* records[] = {&small, &large, &later};
  for (const Case& c : cases) {
    std::vector<std::int32_t> buf(static_cast<std::size_t>(c.max) + 1, -1);
    int len = -5;
    vm::VREADR(ch, c.recno, buf.data(), c.max, len, st);
    ASSERT_EQ(st, 0) << c.recno << " " << c.max;
    EXPECT_EQ(len, c.len) << c.recno << " " << c.max;
    const auto& want = *records[c.recno - 1];
    for (int i = 0; i < c.copied; ++i) ASSERT_EQ(buf[static_cast<std::size_t>(i)], want[static_cast<std::size_t>(i)]);
    EXPECT_EQ(buf[static_cast<std::size_t>(c.copied)], -1) << "nothing past MAX words";
  }
  // One variable for MAX and the length: the whole record.
  std::vector<std::int32_t> buf(3, -1);
  int both = 0;
  vm::VREADR(ch, 1, buf.data(), both, both, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(both, 3);
  EXPECT_EQ(buf, small);
  // A record that is not there leaves the buffer alone.
  int len = 0;
  buf.assign(3, -1);
  vm::VREADR(ch, 7, buf.data(), 3, len, st);
  EXPECT_EQ(st, -1);
  EXPECT_EQ(len, 0);
  EXPECT_EQ(buf, std::vector<std::int32_t>(3, -1));
  vm::VCLOSE(ch, st);
}

TEST(RecordFile, ManyRewritesAreCompactedOnClose) {
  TempDir d;
  RecordFile f;
  ASSERT_TRUE(f.create(d / "c.vf", 102, {}));
  const std::string big(4000, 'x');
  for (int i = 0; i < 50; ++i) ASSERT_TRUE(f.write(1, bytes(big)));
  ASSERT_TRUE(f.close());
  EXPECT_LT(fs::file_size(d / "c.vf"), 3 * big.size());
  ASSERT_TRUE(f.open(d / "c.vf", 1));
  std::vector<char> r;
  ASSERT_EQ(f.read(1, r), 0);
  EXPECT_EQ(r.size(), big.size());
}

// A crash part way through a commit leaves the file's bytes as the previous
// commit plus any prefix of what followed it, under the previous header.
TEST(RecordFile, InterruptedCommitShowsTheLastCommittedState) {
  TempDir d;
  const fs::path p = d / "k.vf";
  {
    RecordFile f;
    ASSERT_TRUE(f.create(p, 101, {}));
    f.append(bytes("old1"));
    f.append(bytes("old2"));
    ASSERT_TRUE(f.close());
  }
  const std::string before = slurp(p);
  {
    RecordFile f;
    ASSERT_TRUE(f.open(p, 2));
    f.write(1, bytes("new1new1"));
    f.append(bytes("new3"));
    ASSERT_TRUE(f.commit());
    f.close();
  }
  const std::string after = slurp(p);
  ASSERT_GT(after.size(), before.size());
  for (std::size_t cut = before.size(); cut <= after.size(); ++cut) {
    spit(p, before.substr(0, 64) + after.substr(64, cut - 64));
    RecordFile f;
    ASSERT_TRUE(f.open(p, 1)) << "cut at " << cut << ": " << f.error();
    ASSERT_EQ(f.count(), 2);
    std::vector<char> r;
    ASSERT_EQ(f.read(1, r), 0);
    EXPECT_EQ(std::string(r.begin(), r.end()), "old1");
  }
}

TEST(RecordFile, DamagedHeadersAreRefused) {
  TempDir d;
  const fs::path p = d / "bad.vf";
  {
    RecordFile f;
    ASSERT_TRUE(f.create(p, 101, {}));
    f.append(bytes("abcd"));
    ASSERT_TRUE(f.close());
  }
  const std::string good = slurp(p);
  struct Case {
    const char* what;
    std::size_t at;
    std::int64_t value;
    int width;
  };
  const Case cases[] = {
      {"record count past the index", 40, 0x10000000, 4},
      {"negative count", 40, -5, 4},
      {"index past the end", 32, 1 << 30, 8},
      {"index inside the header", 32, 8, 8},
      {"unknown version", 4, 9, 4},
  };
  for (const Case& c : cases) {
    std::string b = good;
    auto* u = reinterpret_cast<unsigned char*>(b.data() + c.at);
    if (c.width == 4) vm::base::put_be32(u, static_cast<std::int32_t>(c.value));
    else vm::base::put_be64(u, c.value);
    spit(p, b);
    RecordFile f;
    EXPECT_FALSE(f.open(p, 1)) << c.what;
    EXPECT_FALSE(f.error().empty()) << c.what;
  }
  // A record whose index entry points past the data area.
  std::string b = good;
  const std::int64_t idx = vm::base::get_be64(reinterpret_cast<unsigned char*>(b.data() + 32));
  vm::base::put_be32(reinterpret_cast<unsigned char*>(b.data() + idx + 8), 1000);
  spit(p, b);
  RecordFile f;
  EXPECT_FALSE(f.open(p, 1));
  spit(p, good.substr(0, 30));
  EXPECT_FALSE(f.open(p, 1));
}

TEST(AtomicCommit, EachInterruptedPhaseKeepsOneWholeVersion) {
  TempDir d;
  const fs::path p = d / "file";
  spit(p, "old");
  for (int phase = 1; phase <= 3; ++phase) {
    spit(p, "old");
    vm::base::testing::set_commit_fault(phase);
    EXPECT_FALSE(vm::base::commit_file(p, "new content"));
    EXPECT_TRUE(vm::base::testing::commit_fault_struck());
    vm::base::testing::set_commit_fault(0);
    EXPECT_EQ(slurp(p), phase < 3 ? "old" : "new content") << "phase " << phase;
  }
  EXPECT_TRUE(vm::base::commit_file(p, "final"));
  EXPECT_EQ(slurp(p), "final");
}

// An empty file (no data flushed before its rename) and a commit that leaves
// the directory's flush to a later one keep the same promise at every phase.
TEST(AtomicCommit, EmptyFilesAndLaterEntryFlushesKeepOneWholeVersion) {
  TempDir d;
  const fs::path p = d / "file";
  const struct {
    const char* data;
    vm::base::EntrySync entry;
  } cases[] = {
      {"", vm::base::EntrySync::now}, {"", vm::base::EntrySync::later}, {"new content", vm::base::EntrySync::later}};
  for (const auto& c : cases)
    for (int phase = 1; phase <= 3; ++phase) {
      SCOPED_TRACE(std::string("data \"") + c.data + "\" phase " + std::to_string(phase));
      spit(p, "old");
      vm::base::testing::set_commit_fault(phase);
      EXPECT_FALSE(vm::base::commit_file(p, c.data, c.entry));
      EXPECT_TRUE(vm::base::testing::commit_fault_struck());
      vm::base::testing::set_commit_fault(0);
      EXPECT_EQ(slurp(p), phase < 3 ? "old" : c.data);
      spit(p, "old");
      EXPECT_TRUE(vm::base::commit_file(p, c.data, c.entry));
      EXPECT_EQ(slurp(p), c.data);
    }
}
