#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "testkit/files.hpp"
#include "testkit/temp_dir.hpp"
#include "voklib/dbms_client.hpp"

namespace {

using testkit::TempDir;

struct Channel {
  int ch = -1, status = 99;
  char message[256] = {};
};

TEST(BlobChannels, WriteReadAndTheirFailures) {
  vok::blob_init();
  TempDir dir;
  const std::string f = dir / "v.byb";
  Channel w;
  vok::blobcrC(&w.ch, f.c_str(), 1, &w.status, w.message);
  ASSERT_EQ(w.status, 0) << w.message;
  EXPECT_EQ(w.ch, 0);
  long count = 0;
  int st = 0;
  char msg[256];
  char data[] = "0123456789";
  vok::blobxfC(w.ch, 0, 1, data, 10, &count, &st, msg);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(count, 10);
  vok::blobclC(w.ch);

  Channel r;
  vok::blobopC(&r.ch, f.c_str(), 1, 1, &r.status, r.message);
  ASSERT_EQ(r.status, 0);
  long size = 0;
  vok::bloblnC(r.ch, &size, &st, msg);
  EXPECT_EQ(size, 10);
  EXPECT_EQ(st, 0);
  char buf[16] = {};
  // Past the end: the bytes that are there, status -1 and no message.
  vok::blobxfC(r.ch, 6, 2, buf, 8, &count, &st, msg);
  EXPECT_EQ(st, -1);
  EXPECT_EQ(count, 4);
  EXPECT_STREQ(msg, "");
  EXPECT_EQ(std::string(buf, 4), "6789");

  struct Case {
    int channel;
    int action;
    int status;
    const char* message;
  };
  const Case cases[] = {
      {r.ch, 1, -4, "Attempt to write to a read only Blob (blobxfC)"},
      {r.ch, 3, -7, "Invalid action code (blobxfC)"},
      {10, 2, -2, "Invalid Blob channel number (blobxfC)"},
      {-1, 2, -2, "Invalid Blob channel number (blobxfC)"},
      {5, 2, -3, "Blob channel not open (blobxfC)"},
  };
  for (const auto& c : cases) {
    vok::blobxfC(c.channel, 0, c.action, buf, 4, &count, &st, msg);
    EXPECT_EQ(st, c.status) << c.message;
    EXPECT_STREQ(msg, c.message);
  }
  EXPECT_EQ(testkit::slurp(f), "0123456789") << "nothing was written through the read-only channel";
  vok::blobclC(r.ch);

  Channel bad;
  vok::blobopC(&bad.ch, (dir / "none.byb").c_str(), 1, 1, &bad.status, bad.message);
  EXPECT_EQ(bad.status, -3);
  EXPECT_EQ(std::string(bad.message), "Error opening blob: " + dir / "none.byb" + " (blobopC)");
  vok::blobcrC(&bad.ch, (dir / "no/dir.txb").c_str(), 0, &bad.status, bad.message);
  EXPECT_EQ(bad.status, -2);
  EXPECT_EQ(std::string(bad.message), "Error creating file: " + dir / "no/dir.txb" + " (blobcrC)");

  // All ten taken: the eleventh has none.
  std::vector<int> open;
  for (int i = 0; i < 10; ++i) {
    Channel c;
    vok::blobcrC(&c.ch, (dir / ("b" + std::to_string(i))).c_str(), 0, &c.status, c.message);
    ASSERT_EQ(c.status, 0);
    open.push_back(c.ch);
  }
  Channel full;
  vok::blobopC(&full.ch, f.c_str(), 2, 0, &full.status, full.message);
  EXPECT_EQ(full.ch, -1);
  EXPECT_EQ(full.status, -1);
  EXPECT_STREQ(full.message, "No free channels (blobopC)");
  vok::blobclC(7);
  vok::blobopC(&full.ch, f.c_str(), 2, 0, &full.status, full.message);
  EXPECT_EQ(full.ch, 7);
  vok::blob_init();

  int ex = 0;
  vok::blobexC(f.c_str(), &ex);
  EXPECT_EQ(ex, -1);
  vok::blobrmC(f.c_str(), &ex);
  EXPECT_EQ(ex, 0);
  vok::blobexC(f.c_str(), &ex);
  EXPECT_EQ(ex, 0);
  vok::blobrmC(f.c_str(), &ex);
  EXPECT_EQ(ex, -1);
}

TEST(BlobChannels, SpecificationsAndNames) {
  struct Spec {
    const char* path;
    int kind;
    const char* spec;
  };
  const Spec specs[] = {
      {"/data/img/photo.tif", 1, "/data/img\nphoto\nbyb\n"},
      {"photo", 0, "\nphoto\ntxb\n"},
      {"a/b.c/d.e.f", 2, "a/b.c\nd.e\nf\n"},
      {"a/b.c/noext", 2, "a/b.c\nnoext\n\n"},
  };
  for (const auto& s : specs) {
    char spec[512];
    vok::blobspC(spec, s.path, s.kind);
    EXPECT_STREQ(spec, s.spec) << s.path;
  }
  TempDir dir;
  testkit::spit(dir / "blob0.txb", "");
  struct Name {
    std::string spec;
    int mode;
    std::string path;
  };
  const Name names[] = {
      {"\n\ntxb\n", 1, "blob.txb"},
      {dir.path() + "\n\ntxb\n", 0, dir / "blob1.txb"},
      {"d\nv\n\n", 1, "d/v"},
      {"d\nv\n", 1, ""},
  };
  for (const auto& n : names) {
    char path[512];
    vok::blobnmC(n.spec.c_str(), path, n.mode);
    EXPECT_EQ(std::string(path), n.path) << n.spec;
  }
}

}  // namespace
