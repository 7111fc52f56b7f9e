#include "vmipc/csa_ipc.hpp"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "vmipc/csa_layout.hpp"

namespace {

// Objects under this test process's own id: it runs, so no sweep of stale
// objects takes them while the test works with them.
const int kOwnId = static_cast<int>(::getpid());
// An id no process runs under (the largest pid value is far smaller), made
// distinct per test process.
const int kDeadId = 0x70000000 + static_cast<int>(::getpid());

struct Objects {
  explicit Objects(int object_id) : id(object_id) { csa::RemoveObjects(id); }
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
  EXPECT_EQ(csa::shm_name(0x1a2b, "00ff00ff00ff00ff"), "SHM_1a2b_00ff00ff00ff00ff");
  EXPECT_EQ(csa::sem_name(0x1a2b, "00ff00ff00ff00ff", 6), "SEM_1a2b_00ff00ff00ff00ff_6");
  unsigned char buf[16] = {};
  csa::put_text(buf, 0, 8, "abcdefghij");
  EXPECT_EQ(csa::get_text(buf, 0, 8), "abcdefg");
}

TEST(CsaSemaphores, CountOfOneWaitsAndExclusiveCreation) {
  Objects o(kOwnId);
  auto set = csa::SemCreateSet(o.id, csa::kSemaphores);
  ASSERT_TRUE(set);
  EXPECT_FALSE(csa::SemCreateSet(o.id, csa::kSemaphores)) << "a second create must fail";
  const std::string key = csa::ObjectKey(o.id);
  ASSERT_EQ(key.size(), 16u);
  for (int i = 0; i < csa::kSemaphores; ++i) EXPECT_EQ(mode_of("/dev/shm/sem." + csa::sem_name(o.id, key, i)), 0600u);
  EXPECT_EQ(csa::SemWait(*set, 5, 0), csa::kSemTimedOut);
  // Two releases leave a count of 1: one wait succeeds, the next times out.
  EXPECT_EQ(csa::SemRelease(*set, 5), 0);
  EXPECT_EQ(csa::SemRelease(*set, 5), 0);
  EXPECT_EQ(csa::SemWait(*set, 5, 0), csa::kSemSignalled);
  const auto t0 = std::chrono::steady_clock::now();
  EXPECT_EQ(csa::SemWaitMs(*set, 5, 150), csa::kSemTimedOut);
  EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(140));
  EXPECT_EQ(csa::SemWait(*set, 9, 0), csa::kSemFailed);
  auto other = csa::SemOpenSet(o.id, csa::kSemaphores);
  ASSERT_TRUE(other);
  EXPECT_EQ(csa::SemRelease(*other, 2), 0);
  EXPECT_EQ(csa::SemWait(*set, 2, 1), csa::kSemSignalled);
}

TEST(CsaShm, CreateOpenMapAndRemoveStale) {
  Objects o(kDeadId);
  EXPECT_EQ(csa::ShmExists(o.id), 0);
  csa::Shm m = csa::ShmCreate(o.id, csa::kSegmentSize);
  ASSERT_GE(m.fd, 0);
  EXPECT_LT(csa::ShmCreate(o.id, csa::kSegmentSize).fd, 0);
  EXPECT_EQ(mode_of("/dev/shm/" + csa::shm_name(o.id, csa::ObjectKey(o.id))), 0600u);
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
  ASSERT_EQ(::chown(("/dev/shm/sem." + csa::sem_name(o.id, csa::ObjectKey(o.id), 3)).c_str(), 4242, 4242), 0);
  EXPECT_FALSE(csa::SemOpenSet(o.id, csa::kSemaphores));
  EXPECT_TRUE(csa::SemOpenSet(o.id, 3)) << "the first three are this user's";
  csa::ShmClose(m);
}

// Another user who makes the names an owner's objects would have had, had
// they been named for the owner's process id alone, blocks nothing: the
// owner (an ordinary user here) makes its set and segment and opens them
// again, and never takes the other user's objects.
TEST(CsaShm, NamesMadeFirstByAnotherUserDoNotBlockTheOwner) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as two users";
  char tmpl[] = "/tmp/csa-squat-XXXXXX";
  ASSERT_NE(::mkdtemp(tmpl), nullptr);
  const std::string tmp = tmpl;
  ASSERT_EQ(::chmod(tmp.c_str(), 01777), 0);
  int go[2];
  ASSERT_EQ(::pipe(go), 0);
  const pid_t owner = ::fork();
  ASSERT_GE(owner, 0);
  if (owner == 0) {
    ::close(go[1]);
    char c = 0;
    if (::read(go[0], &c, 1) != 1) ::_exit(90);
    if (::setresgid(65533, 65533, 65533) != 0 || ::setresuid(65533, 65533, 65533) != 0) ::_exit(91);
    ::setenv("TMPDIR", tmp.c_str(), 1);
    const int me = static_cast<int>(::getpid());
    int code = 0;
    {
      auto set = csa::SemCreateSet(me, csa::kSemaphores);
      csa::Shm m = csa::ShmCreate(me, csa::kSegmentSize);
      if (!set) code = 1;
      else if (m.fd < 0) code = 2;
      else if (csa::ShmExists(me) != 1) code = 3;
      else if (!csa::SemOpenSet(me, csa::kSemaphores)) code = 4;
      else if (csa::ObjectKey(me).size() != 16) code = 5;
      csa::ShmClose(m);
    }
    csa::RemoveObjects(me);
    ::_exit(code);
  }
  ::close(go[0]);
  // The other user's objects, named for the owner's id (and one that looks
  // like a keyed segment of it).
  std::vector<std::string> squat{"SHM_" + csa::hex(static_cast<unsigned>(owner)),
                                 csa::shm_name(owner, "0000000000000000")};
  for (int i = 0; i < csa::kSemaphores; ++i)
    squat.push_back("sem.SEM_" + csa::hex(static_cast<unsigned>(owner)) + "_" + csa::hex(i));
  for (const std::string& n : squat) {
    const std::string p = "/dev/shm/" + n;
    const int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
    ASSERT_GE(fd, 0) << p;
    EXPECT_EQ(::ftruncate(fd, csa::kSegmentSize), 0);
    EXPECT_EQ(::fchown(fd, 65534, 65534), 0);
    ::close(fd);
  }
  ASSERT_EQ(::write(go[1], "x", 1), 1);
  ::close(go[1]);
  int status = 0;
  ASSERT_EQ(::waitpid(owner, &status, 0), owner);
  for (const std::string& n : squat) {
    struct stat st {};
    EXPECT_EQ(::stat(("/dev/shm/" + n).c_str(), &st), 0) << "the other user's " << n << " stays";
    ::unlink(("/dev/shm/" + n).c_str());
  }
  std::filesystem::remove_all(tmp);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1 set, 2 segment, 3 exists, 4 reopen, 5 key";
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
