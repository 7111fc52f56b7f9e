#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "../src/strpool_testing.hpp"
#include "kernel_fixture.hpp"
#include "zep/strpool.hpp"
#include "zep/symbols.hpp"

namespace zep {
namespace {

using testing::Kernel;

class Pool : public Kernel {};

std::string text_of(int h) {
  char buf[256];
  int n = 0;
  strget(h, buf, n);
  return std::string(buf, static_cast<std::size_t>(n));
}

TEST_F(Pool, GrowsPastItsFirstSizeKeepingEveryString) {
  ZEPRLS(false);
  zep_record_init();
  ZEPINI();
  // A string behind a reserved token stays one through the growth.
  char token[8];
  int toklen = 0, reserved = 0;
  RSVTOK(token, toklen, reserved);
  ASSERT_TRUE(strqrs(reserved));
  const std::string earlier = testing::strpool_last_dump();
  // The terminal's name is the only string of a fresh kernel.
  const int start = strpool_in_use();
  std::vector<int> handles;
  for (int i = start + 1; i <= 1999; ++i) {
    const std::string s = "value " + std::to_string(i);
    handles.push_back(strmak(s, static_cast<int>(s.size())));
  }
  EXPECT_EQ(handles.back(), 1999);
  EXPECT_EQ(strpool_size(), 2000);
  int h = 0;
  strnew(h);
  EXPECT_EQ(h, 2000);
  EXPECT_EQ(strpool_size(), 3200);
  EXPECT_STREQ(strpool_dump_path(), "");
  // The growth went through a dump file, which is gone afterwards.
  const std::string dump = testing::strpool_last_dump();
  EXPECT_FALSE(dump.empty());
  EXPECT_NE(dump, earlier);
  EXPECT_NE(::access(dump.c_str(), F_OK), 0);
  EXPECT_TRUE(strqrs(reserved));
  for (int k : handles) ASSERT_EQ(text_of(k), "value " + std::to_string(k));
  // Further growth follows the same factor.
  for (int i = 2001; i <= 3200; ++i) strnew(h);
  EXPECT_EQ(h, 3200);
  EXPECT_EQ(strpool_size(), 5120);
  EXPECT_EQ(text_of(1999), "value 1999");
}

TEST_F(Pool, ReleaseAndReuse) {
  const int a = strmak("abc", 3);
  const int b = strmak("def", 3);
  strrel(a);
  int c = 0;
  strnew(c);
  EXPECT_EQ(c, a);
  EXPECT_EQ(strqln(c), 0);
  EXPECT_EQ(text_of(b), "def");
  cap_.clear();
  strrel(a);
  strrel(a);
  EXPECT_EQ(cap_.messages().size(), 1u);
  EXPECT_TRUE(cap_.contains("Attempt to release an unallocated string handle."));
  strrel(123456);
  strrel(0);
  EXPECT_EQ(text_of(b), "def");
}

TEST_F(Pool, TextOperations) {
  const int h = strmak("0123456789", 10);
  char four[4];
  int n = -1;
  strget(h, four, n);
  EXPECT_EQ(n, 4);
  EXPECT_EQ(std::string(four, 4), "0123");
  strget(0, four, n);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(std::string(four, 4), "    ");

  const int g = strmak("ab", 2);
  strapp(h, g);
  EXPECT_EQ(text_of(g), "ab0123456789");
  strcph(g, g);
  EXPECT_EQ(text_of(g), "ab0123456789");
  strcph(h, g);
  EXPECT_EQ(text_of(g), "0123456789");
  EXPECT_EQ(strqln(g), 10);
  EXPECT_EQ(strqln(0), 0);

  // Texts may hold any bytes.
  const char raw[] = {'a', '\0', 'b'};
  strput(g, vm::CFStr(raw, 3), 3);
  EXPECT_EQ(strqln(g), 3);
  EXPECT_EQ(text_of(g), std::string(raw, 3));

  struct Case {
    const char* text;
    bool blank;
  };
  for (const Case& c : {Case{" x", true}, Case{"x ", false}}) {
    strput(g, std::string_view(c.text), static_cast<int>(std::strlen(c.text)));
    EXPECT_EQ(strqbl(g), c.blank) << c.text;
  }
  strblk(g);
  EXPECT_EQ(text_of(g), " ");
  EXPECT_TRUE(strqbl(0));
  cap_.clear();
  strput(g, "", 0);
  EXPECT_FALSE(strqbl(g));
  EXPECT_TRUE(cap_.contains("Empty string passed to strqbl()"));

  char cbuf[5];
  int clen = 0;
  strgetC(h, cbuf, clen, 5);
  EXPECT_EQ(clen, 4);
  EXPECT_STREQ(cbuf, "0123");
}

TEST_F(Pool, DumpAndLoadKeepHandlesInAPrivateFile) {
  const int a = strmak("alpha", 5);
  const int b = strmak("beta", 4);
  const int c = strmak("gamma", 5);
  strrel(b);
  strdmp();
  const std::string path = strpool_dump_path();
  ASSERT_FALSE(path.empty());
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  const std::string dir = path.substr(0, path.rfind('/'));
  ASSERT_EQ(::stat(dir.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  strlod();
  EXPECT_NE(::access(path.c_str(), F_OK), 0);
  EXPECT_EQ(text_of(a), "alpha");
  EXPECT_EQ(text_of(c), "gamma");
  EXPECT_EQ(strpool_size(), 2000);
  // The free list runs upward from the lowest free entry.
  int h = 0;
  strnew(h);
  EXPECT_EQ(h, b);
  strnew(h);
  EXPECT_EQ(h, c + 1);
}

TEST_F(Pool, DamagedDumpFileIsRefused) {
  struct Case {
    const char* what;
    std::vector<int> words;
  };
  const Case cases[] = {
      {"size too small", {1}},
      {"handle past the size", {2000, 2000, 1}},
      {"handle zero", {2000, 0, 1}},
      {"negative length", {2000, 3, -5}},
      {"length past the end of the file", {2000, 3, 1000}},
      {"duplicate handle", {2000, 3, 0, 3, 0}},
      {"cut record", {2000, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    strini();
    strmak("x", 1);
    strdmp();
    const std::string path = strpool_dump_path();
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(c.words.data(), 4, c.words.size(), f);
    std::fclose(f);
    cap_.clear();
    EXPECT_THROW(strlod(), vm::base::ProcessExit);
    EXPECT_TRUE(cap_.contains("Cannot read from string dump file"));
    EXPECT_NE(::access(path.c_str(), F_OK), 0);
  }
  strini();
}

TEST_F(Pool, QuotedStringsAreReserved) {
  char line[64];
  std::string s = "SAY 'a b' AND 'it''s'";
  vm::FStr(line).assign(s);
  int len = static_cast<int>(s.size());
  int status = -9;
  ZEPCRV(line, len, 0, status);
  EXPECT_EQ(status, 0);
  const std::string out(line, static_cast<std::size_t>(len));
  ASSERT_EQ(out.size(), std::string("SAY $$$nnnnn AND $$$nnnnn").size()) << out;
  int h1 = 0, h2 = 0;
  RSVHDL(vm::CFStr(line + 4, 8), 8, h1);
  RSVHDL(vm::CFStr(line + 17, 8), 8, h2);
  EXPECT_EQ(text_of(h1), "'a b'");
  EXPECT_EQ(text_of(h2), "'it''s'");
  EXPECT_EQ(std::string(line + len, 4), "    ");

  struct Case {
    const char* line;
    int tolerate;
    int status;
    bool message;
  };
  for (const Case& c :
       {Case{"SAY 'open", 0, -1, true}, Case{"SAY 'open", 1, 0, false}, Case{"no quotes", 0, 0, false}}) {
    SCOPED_TRACE(c.line);
    cap_.clear();
    vm::FStr(line).assign(c.line);
    len = static_cast<int>(std::strlen(c.line));
    ZEPCRV(line, len, c.tolerate, status);
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(std::string(line, static_cast<std::size_t>(len)), c.line);
    EXPECT_EQ(cap_.contains("ZEP ERROR - Unclosed quoted string"), c.message);
  }
}

TEST_F(Pool, QuotedStringThatDoesNotFitIsRefused) {
  char line[10];
  vm::FStr(line).assign("A 'b' C''");
  int len = 9;
  int status = 0;
  const int before = strpool_in_use();
  ZEPCRV(line, len, 0, status);
  EXPECT_EQ(status, -1);
  EXPECT_TRUE(cap_.contains("Error storing quoted string"));
  EXPECT_EQ(strpool_in_use(), before);
}

TEST_F(Pool, HandlesPastWhatATokenCanNameAreRefused) {
  int h = 0;
  do {
    strnew(h);
  } while (h < 99999);
  char line[32];
  vm::FStr(line).assign("X 'kept'");
  int len = 8;
  int status = 0;
  const int before = strpool_in_use();
  ZEPCRV(line, len, 0, status);
  EXPECT_EQ(status, -1);
  EXPECT_TRUE(cap_.contains("ZEP ERROR - Too many reserved strings"));
  EXPECT_EQ(std::string(line, static_cast<std::size_t>(len)), "X 'kept'");
  EXPECT_EQ(strpool_in_use(), before);
  // Freeing one handle that a token can name makes room again.
  strrel(77);
  ZEPCRV(line, len, 0, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(std::string(line, static_cast<std::size_t>(len)), "X $$$00077");
}

}  // namespace
}  // namespace zep

namespace zep {
namespace {

class PoolMemory : public testing::Kernel {
 protected:
  void TearDown() override {
    testing::strpool_byte_limit(static_cast<std::size_t>(-1));
    Kernel::TearDown();
  }
};

TEST_F(PoolMemory, ExhaustedMemoryEndsWithTheMessage) {
  struct Case {
    const char* message;
    void (*call)();
  };
  const Case cases[] = {
      {"Not enough memory to create string",
       [] {
         const std::string big(5000, 'b');
         strmak(big, 5000);
       }},
      {"No memory for string concatenation operation",
       [] {
         const std::string half(3000, 'h');
         const int a = strmak(half, 3000);
         strapp(a, a);
       }},
      {"Not enough memory for string pool",
       [] {
         int h = 0;
         for (int i = 0; i < 3000; ++i) strnew(h);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    ZEPRLS(false);
    zep_record_init();
    ZEPINI();
    testing::strpool_byte_limit(4096);
    cap_.clear();
    EXPECT_THROW(c.call(), vm::base::ProcessExit);
    EXPECT_TRUE(cap_.contains(c.message)) << cap_.text();
    EXPECT_EQ(cap_.messages().back().severity, vm::base::Severity::Fatal);
    testing::strpool_byte_limit(static_cast<std::size_t>(-1));
  }
}

}  // namespace
}  // namespace zep
