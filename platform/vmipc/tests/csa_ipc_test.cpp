#include "vmipc/csa_ipc.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "vmipc/csa_layout.hpp"

namespace {

// Objects under this test process's own id: it runs, so no sweep of stale
// objects takes them while the test works with them.
const int kOwnId = static_cast<int>(::getpid());
// An id no process runs under (the largest pid value is far smaller), made
// distinct per test process.
const int kDeadId = 0x70000000 + static_cast<int>(::getpid());

struct Objects {
  explicit Objects(int id) : id(id) { csa::RemoveObjects(id); }
  ~Objects() { csa::RemoveObjects(id); }
  int id;
};

mode_t mode_of(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 0777;
}

TEST(CsaLayout, SizesAndNames) {
  EXPECT_EQ(csa::kSegmentSize, 336896);
  EXPECT_EQ(csa::server_record(4), 2240 + 4 * 1196);
  EXPECT_EQ(csa::area(9), 9216 + 9 * 32768);
  EXPECT_EQ(csa::shm_name(0x1a2b), "SHM_1a2b");
  EXPECT_EQ(csa::sem_name(0x1a2b, 6), "SEM_1a2b_6");
  unsigned char buf[16] = {};
  csa::put_text(buf, 0, 8, "abcdefghij");
  EXPECT_EQ(csa::get_text(buf, 0, 8), "abcdefg");
}

TEST(CsaSemaphores, CountOfOneWaitsAndExclusiveCreation) {
  Objects o(kOwnId);
  auto set = csa::SemCreateSet(o.id, csa::kSemaphores);
  ASSERT_TRUE(set);
  EXPECT_FALSE(csa::SemCreateSet(o.id, csa::kSemaphores)) << "a second create must fail";
  for (int i = 0; i < csa::kSemaphores; ++i) EXPECT_EQ(mode_of("/dev/shm/sem." + csa::sem_name(o.id, i)), 0600u);
  EXPECT_EQ(csa::SemWait(*set, 5, 0), 100);
  // Two releases leave a count of 1: one wait succeeds, the next times out.
  EXPECT_EQ(csa::SemRelease(*set, 5), 0);
  EXPECT_EQ(csa::SemRelease(*set, 5), 0);
  EXPECT_EQ(csa::SemWait(*set, 5, 0), 0);
  const auto t0 = std::chrono::steady_clock::now();
  EXPECT_EQ(csa::SemWaitMs(*set, 5, 150), 100);
  EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(140));
  EXPECT_EQ(csa::SemWait(*set, 9, 0), -1);
  auto other = csa::SemOpenSet(o.id, csa::kSemaphores);
  ASSERT_TRUE(other);
  EXPECT_EQ(csa::SemRelease(*other, 2), 0);
  EXPECT_EQ(csa::SemWait(*set, 2, 1), 0);
}

TEST(CsaShm, CreateOpenMapAndRemoveStale) {
  Objects o(kDeadId);
  EXPECT_EQ(csa::ShmExists(o.id), 0);
  csa::Shm m = csa::ShmCreate(o.id, csa::kSegmentSize);
  ASSERT_GE(m.fd, 0);
  EXPECT_LT(csa::ShmCreate(o.id, csa::kSegmentSize).fd, 0);
  EXPECT_EQ(mode_of("/dev/shm/" + csa::shm_name(o.id)), 0600u);
  auto* v = static_cast<unsigned char*>(csa::ShmMapView(m));
  ASSERT_NE(v, nullptr);
  csa::put32(v, 1040, 101);
  csa::Shm m2 = csa::ShmOpen(o.id);
  auto* v2 = static_cast<unsigned char*>(csa::ShmMapView(m2));
  ASSERT_NE(v2, nullptr);
  EXPECT_EQ(csa::get32(v2, 1040), 101);
  EXPECT_EQ(csa::ShmUnmapView(v2), 1);
  EXPECT_EQ(csa::ShmUnmapView(v), 1);
  csa::ShmClose(m2);
  csa::ShmClose(m);
  auto set = csa::SemCreateSet(o.id, csa::kSemaphores);
  ASSERT_TRUE(set);
  set.reset();
  // No process runs under the id: its objects are stale.
  csa::RemoveStaleObjects();
  EXPECT_EQ(csa::ShmExists(o.id), 0);
  EXPECT_FALSE(csa::SemOpenSet(o.id, 1));
}

TEST(CsaShm, RefusesASegmentTooSmall) {
  Objects o(kOwnId);
  csa::Shm m = csa::ShmCreate(o.id, 4096);
  ASSERT_GE(m.fd, 0);
  EXPECT_EQ(csa::ShmExists(o.id), 0);
  csa::ShmClose(m);
}

// Objects of the name that another user owns are not taken (only a process
// with the right to change owners can make such objects).
TEST(CsaShm, RefusesObjectsOfAnotherUser) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs the right to change an owner";
  Objects o(kOwnId);
  csa::Shm m = csa::ShmCreate(o.id, csa::kSegmentSize);
  ASSERT_GE(m.fd, 0);
  auto set = csa::SemCreateSet(o.id, csa::kSemaphores);
  ASSERT_TRUE(set);
  ASSERT_EQ(::fchown(m.fd, 4242, 4242), 0);
  EXPECT_EQ(csa::ShmExists(o.id), 0);
  EXPECT_LT(csa::ShmOpen(o.id).fd, 0);
  ASSERT_EQ(::chown(("/dev/shm/sem." + csa::sem_name(o.id, 3)).c_str(), 4242, 4242), 0);
  EXPECT_FALSE(csa::SemOpenSet(o.id, csa::kSemaphores));
  EXPECT_TRUE(csa::SemOpenSet(o.id, 3)) << "the first three are this user's";
  csa::ShmClose(m);
}

TEST(CsaProcess, ExitCodesWaitAndTerminate) {
  struct Case {
    std::vector<std::string> argv;
    int code;
  };
  const Case cases[] = {
      {{"/bin/sh", "-c", "exit 0"}, 0},
      {{"/bin/sh", "-c", "exit 3"}, 3},
      {{"/bin/sh", "-c", "kill -9 $$"}, 128 + 9},
  };
  for (const auto& c : cases) {
    csa::ServerProcess p = csa::ProcStart(c.argv);
    ASSERT_GT(p.pid, 0);
    EXPECT_TRUE(csa::ProcWait(p, 5000));
    EXPECT_EQ(csa::ProcExitCode(p), c.code) << c.argv[2];
  }
  csa::ServerProcess p = csa::ProcStart({"/bin/sleep", "30"});
  ASSERT_GT(p.pid, 0);
  EXPECT_EQ(csa::ProcExitCode(p), csa::kStillActive);
  EXPECT_TRUE(csa::process_alive(p.pid));
  EXPECT_FALSE(csa::ProcWait(p, 50));
  EXPECT_TRUE(csa::ProcTerminate(p.pid));
  EXPECT_TRUE(csa::ProcWait(p, 5000));
  EXPECT_NE(csa::ProcExitCode(p), 0);
  EXPECT_FALSE(csa::process_alive(p.pid));
  EXPECT_LT(csa::ProcStart({"/nonexistent/program"}).pid, 0);
}

}  // namespace
