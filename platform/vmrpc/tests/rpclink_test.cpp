/*
 * Checks the link's helpers for sockets, announcements, peer ownership and secrets against real
 * kernel sockets, pipes and files. Connection tests connect to a loopback listener and accept in
 * turn, which works because the kernel completes a connection into the listen queue before accept
 * is called. The test of library loading depends on nothing having called into libtirpc yet, so
 * its place in the order matters. Announcement tests write into the user's run directory and take
 * their entries back at the end. The test with a second user keeps in step with another process
 * over two pipes.
 */
#include "vmrpc/rpclink.hpp"

#include <arpa/inet.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <future>
#include <string>

#include "testkit/files.hpp"
#include "testkit/other_user.hpp"
#include "vmbase/sfile.hpp"
#include "testkit/temp_dir.hpp"

namespace {

// First of the file, so that it sees the process as it started even when the
// whole binary runs in one process.
TEST(RpcLink, LibraryIsOpenedAtTheFirstCall) {
#ifdef VMRPC_TIRPC_AT_START
  // With the library loaded from the start, the null probe below could not hold.
  GTEST_SKIP() << "a sanitizer build links " VMRPC_TIRPC_SONAME " from the start";
#endif
  // RTLD_NOLOAD only asks whether the library is resident, so the probe does not load what it
  // looks for.
  EXPECT_EQ(::dlopen(VMRPC_TIRPC_SONAME, RTLD_LAZY | RTLD_NOLOAD), nullptr)
      << VMRPC_TIRPC_SONAME " is loaded before the link has called into it";
  // This call is what opens the library, so it has to stay between the two probes.
  EXPECT_STREQ(clnt_sperrno(RPC_PROGUNAVAIL), "RPC: Program unavailable");
  // A probe that succeeds takes a reference of its own, which the dlclose below gives back.
  void* const h = ::dlopen(VMRPC_TIRPC_SONAME, RTLD_LAZY | RTLD_NOLOAD);
  ASSERT_NE(h, nullptr);
  // The servers' socket set is the library's own.
  EXPECT_EQ(static_cast<void*>(&svc_fdset), ::dlsym(h, "svc_fdset"));
  ::dlclose(h);
}

TEST(RpcLink, ListenerTakesLoopbackOnly) {
  std::string reason;
  int port = 0;
  const int fd = vm::rpc::listen_loopback(port, reason);
  ASSERT_GE(fd, 0) << reason;
  sockaddr_in a{};
  socklen_t len = sizeof a;
  // The kernel is asked for the bound address, so the port handed back is checked against the real
  // one.
  ASSERT_EQ(::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len), 0);
  EXPECT_EQ(a.sin_addr.s_addr, htonl(INADDR_LOOPBACK));
  EXPECT_EQ(ntohs(a.sin_port), port);
  EXPECT_GT(port, 0);
  ::close(fd);
}

TEST(RpcLink, AnnouncementsAreOwnAndUnique) {
  std::string reason;
  // Nothing listens on 4321 or 4322: announcing records a port without connecting to it.
  const unsigned long a = vm::rpc::announce(1, 4321, reason);
  const unsigned long b = vm::rpc::announce(1, 4322, reason);
  ASSERT_NE(a, 0u);
  ASSERT_NE(b, 0u) << reason;
  EXPECT_NE(a, b);
  // 0x40000000 to 0x5fffffff is the range RPC sets aside for transient program numbers.
  EXPECT_GE(a, 0x40000000UL);
  EXPECT_LT(a, 0x60000000UL);
  EXPECT_EQ(vm::rpc::announced_port(a, 1), 4321);
  EXPECT_EQ(vm::rpc::announced_port(b, 1), 4322);
  // Another version of the same program is another server.
  EXPECT_EQ(vm::rpc::announced_port(a, 2), 0);
  std::string dir = vm::base::run_dir(reason);
  char name[64];
  // The file name holds the program in hex and then the version, so program 0x40000001 gives
  // "/rpc-40000001-1".
  std::snprintf(name, sizeof name, "/rpc-%lx-1", a);
  struct stat st {};
  ASSERT_EQ(::stat((dir + name).c_str(), &st), 0);
  // The mask drops the file type bits from st_mode and leaves the permissions, which must be the
  // owner's alone.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  vm::rpc::withdraw(a, 1);
  vm::rpc::withdraw(b, 1);
  EXPECT_EQ(vm::rpc::announced_port(a, 1), 0);
}

TEST(RpcLink, DamagedAnnouncementGivesNoPort) {
  std::string reason;
  const std::string dir = vm::base::run_dir(reason);
  ASSERT_FALSE(dir.empty()) << reason;
  // The remainder keeps the number between 0x5ffffff0 and 0x5ffffff7, inside the transient range,
  // while processes running at once often get different files. Process 1234 leaves 2 and so uses
  // 0x5ffffff2.
  const unsigned long prog = 0x5ffffff0UL + static_cast<unsigned long>(::getpid() % 8);
  char name[64];
  std::snprintf(name, sizeof name, "/rpc-%lx-7", prog);
  // 70000 is beyond 16 bits and would become port 4464 if it were merely cut down; "12x" starts
  // with a valid number but does not end with it.
  for (const char* text : {"", "abc\n", "0\n", "70000\n", "12x\n", "-5\n"}) {
    testkit::spit(dir + name, text);
    EXPECT_EQ(vm::rpc::announced_port(prog, 7), 0) << "'" << text << "'";
  }
  // A good text under the same name shows that the zeros above came from the contents and not from
  // a wrong path.
  testkit::spit(dir + name, "8080\n");
  EXPECT_EQ(vm::rpc::announced_port(prog, 7), 8080);
  ::unlink((dir + name).c_str());
}

TEST(RpcLink, PeerOfOwnUserIsKnown) {
  std::string reason;
  int port = 0;
  const int lfd = vm::rpc::listen_loopback(port, reason);
  ASSERT_GE(lfd, 0);
  const int c = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<std::uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::connect(c, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  const int s = ::accept(lfd, nullptr, nullptr);
  ASSERT_GE(s, 0);
  EXPECT_TRUE(vm::rpc::peer_is_own_user(s));
  // A descriptor that is no connection has no peer to vouch for.
  EXPECT_FALSE(vm::rpc::peer_is_own_user(lfd));
  ::close(s);
  ::close(c);
  ::close(lfd);
}

// Returns a connected descriptor that the caller must close, or -1 with nothing left open.
int connect_to(int port) {
  const int c = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<std::uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (c >= 0 && ::connect(c, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) return c;
  if (c >= 0) ::close(c);
  return -1;
}

// A peer that sent its call and closed its end before the connection was
// taken is vouched for by no one: the kernel lists such an end with uid 0
// and no inode, which a server run by root would take for its own.
TEST(RpcLink, APeerThatClosedItsEndIsNoOnes) {
  std::string reason;
  int port = 0;
  const int lfd = vm::rpc::listen_loopback(port, reason);
  ASSERT_GE(lfd, 0) << reason;
  const int c = connect_to(port);
  ASSERT_GE(c, 0);
  // One whole record: the first four bytes are 0x80000004, the last-fragment bit with a length of
  // 4, and the four bytes after them are the body.
  const char call[8] = {'\x80', 0, 0, 4, 0, 0, 0, 1};
  ASSERT_EQ(::send(c, call, sizeof call, MSG_NOSIGNAL), static_cast<ssize_t>(sizeof call));
  ::close(c);
  // The connection is still in the listen queue although its peer has gone, so accept succeeds and
  // the ownership check has to refuse it.
  const int s = ::accept(lfd, nullptr, nullptr);
  ASSERT_GE(s, 0);
  EXPECT_FALSE(vm::rpc::peer_is_own_user(s));
  ::close(s);
  ::close(lfd);
}

// A server's end is this user's whether the server has accepted the
// connection or not; once the server has closed its end, it is no one's.
TEST(RpcLink, ServerOfOwnUserIsKnownBeforeAndAfterItAccepts) {
  std::string reason;
  int port = 0;
  const int lfd = vm::rpc::listen_loopback(port, reason);
  ASSERT_GE(lfd, 0) << reason;
  const int c = connect_to(port);
  ASSERT_GE(c, 0);
  EXPECT_TRUE(vm::rpc::server_is_own_user(c)) << "not yet accepted";
  const int s = ::accept(lfd, nullptr, nullptr);
  ASSERT_GE(s, 0);
  EXPECT_TRUE(vm::rpc::server_is_own_user(c)) << "accepted";
  ::close(s);
  // Only the server's end is closed here; c stays open, so the answer changes because of the far
  // end alone.
  EXPECT_FALSE(vm::rpc::server_is_own_user(c)) << "closed by the server";
  EXPECT_FALSE(vm::rpc::server_is_own_user(lfd)) << "no connection";
  ::close(c);
  ::close(lfd);
}

// Another user's listener on loopback: its end is refused before it accepts
// the connection and after.
TEST(RpcLink, ServerOfAnotherUserIsRefusedBeforeAndAfterItAccepts) {
  std::string why;
  const auto other = testkit::other_user(why);
  if (!other) GTEST_SKIP() << why;
  std::string reason;
  int port = 0;
  // A free port, which the other user's process then listens on.
  int to_child[2] = {-1, -1}, to_parent[2] = {-1, -1};
  // The pipes carry the steps: the child writes "l" once it listens, the parent checks and writes
  // "g", the child accepts and writes "a", and the parent checks again.
  ASSERT_EQ(::pipe2(to_child, O_CLOEXEC), 0);
  ASSERT_EQ(::pipe2(to_parent, O_CLOEXEC), 0);
  {
    // The probe finds a free port and is closed at once, so that the child can bind the same
    // number.
    const int probe = vm::rpc::listen_loopback(port, reason);
    ASSERT_GE(probe, 0) << reason;
    ::close(probe);
  }
  // Run on another thread, so that this one can answer the child over the pipes while it runs.
  auto child = std::async(std::launch::async, [&] {
    // The child closes its copy of to_child's write end; if it kept it, its last read would never
    // see the end of the pipe.
    return testkit::run_as(*other, [&] {
      ::close(to_child[1]);
      ::close(to_parent[0]);
      const int lfd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
      const int on = 1;
      ::setsockopt(lfd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
      sockaddr_in a{};
      a.sin_family = AF_INET;
      a.sin_port = htons(static_cast<std::uint16_t>(port));
      a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      char step = 0;
      // Each stage that fails has its own exit code, which the check of child.get() then shows.
      if (::bind(lfd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(lfd, 4) != 0) return 1;
      if (::write(to_parent[1], "l", 1) != 1 || ::read(to_child[0], &step, 1) != 1) return 2;
      const int s = ::accept(lfd, nullptr, nullptr);
      if (s < 0 || ::write(to_parent[1], "a", 1) != 1) return 3;
      // Held until the parent is done.
      [[maybe_unused]] const ssize_t done = ::read(to_child[0], &step, 1);
      return 0;
    });
  });
  char step = 0;
  const bool listening = ::read(to_parent[0], &step, 1) == 1 && step == 'l';
  if (listening) {
    const int c = connect_to(port);
    EXPECT_GE(c, 0);
    EXPECT_FALSE(vm::rpc::server_is_own_user(c)) << "not yet accepted";
    EXPECT_EQ(::write(to_child[1], "g", 1), 1);
    EXPECT_TRUE(::read(to_parent[0], &step, 1) == 1 && step == 'a');
    EXPECT_FALSE(vm::rpc::server_is_own_user(c)) << "accepted";
    ::close(c);
  }
  ::close(to_child[1]);
  ::close(to_parent[1]);
  // Waited for only after to_child's write end is closed, since that is what ends the child's last
  // read.
  EXPECT_EQ(child.get(), 0);
  EXPECT_TRUE(listening);
  ::close(to_child[0]);
  ::close(to_parent[0]);
}

TEST(RpcLink, SecretsNeedAPrivateFile) {
  testkit::TempDir dir;
  struct Case {
    const char* text;
    mode_t mode;
    bool ok;
    const char* secret;
  };
  // The secret is the first line without its line ending, whether "\n" or "\r\n". Where ok is
  // false the last column is not looked at.
  const Case cases[] = {
      {"s3cret\nmore\n", 0600, true, "s3cret"},
      {"s3cret\r\n", 0400, true, "s3cret"},
      {"s3cret\n", 0640, false, ""},  // the group may read it
      {"s3cret\n", 0604, false, ""},  // others may read it
      {"s3cret\n", 0620, false, ""},  // the group may write it
      {"\n", 0600, false, ""},        // no secret
      {"", 0600, false, ""},
  };
  for (const Case& c : cases) {
    // The file is made anew for each case: one left at 0400 could not be opened for writing by an
    // ordinary user.
    const std::string f = dir.file("auth");
    ::unlink(f.c_str());
    testkit::spit(f, c.text);
    // Set after the write, so that the umask has no part in the mode under test.
    ASSERT_EQ(::chmod(f.c_str(), c.mode), 0);
    std::string secret, reason;
    EXPECT_EQ(vm::rpc::read_secret(f, secret, reason), c.ok) << c.text << " " << std::oct << c.mode;
    if (c.ok) EXPECT_EQ(secret, c.secret);
    else EXPECT_FALSE(reason.empty());
  }
  std::string secret, reason;
  EXPECT_FALSE(vm::rpc::read_secret(dir.file("missing"), secret, reason));
  EXPECT_FALSE(vm::rpc::read_secret(dir.path(), secret, reason));
  ASSERT_EQ(::symlink(dir.file("auth").c_str(), dir.file("link").c_str()), 0);
  EXPECT_FALSE(vm::rpc::read_secret(dir.file("link"), secret, reason));
}

// A shared beginning is not enough, and two empty secrets are equal; it is read_secret that turns
// an empty secret away.
TEST(RpcLink, SecretsCompareWhole) {
  EXPECT_TRUE(vm::rpc::same_secret("abc", "abc"));
  EXPECT_FALSE(vm::rpc::same_secret("abc", "abd"));
  EXPECT_FALSE(vm::rpc::same_secret("abc", "abcd"));
  EXPECT_FALSE(vm::rpc::same_secret("", "a"));
  EXPECT_TRUE(vm::rpc::same_secret("", ""));
}

TEST(RpcLink, LocalHosts) {
  // The zeroed buffer and the size one short keep the name terminated even if it is cut off.
  char me[256] = {};
  ASSERT_EQ(::gethostname(me, sizeof me - 1), 0);
  EXPECT_TRUE(vm::rpc::is_local_host("127.0.0.1"));
  EXPECT_TRUE(vm::rpc::is_local_host("localhost"));
  EXPECT_TRUE(vm::rpc::is_local_host(me));
  // An address reserved for documentation, so no interface of the machine should carry it.
  EXPECT_FALSE(vm::rpc::is_local_host("192.0.2.1"));
  EXPECT_FALSE(vm::rpc::is_local_host(""));
}

}  // namespace
