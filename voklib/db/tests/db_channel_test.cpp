// The client side of the channel in this process as the owner, with the
// server's side played by a thread of the test (its process is a stand-in
// that only runs), so the server's answers can be anything a peer could
// write.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "testkit/files.hpp"
#include "testkit/temp_dir.hpp"
#include "vmbase/baseinit.hpp"
#include "vmbase/msg.hpp"
#include "vmipc/csa_ipc.hpp"
#include "vmipc/csa_layout.hpp"
#include "voklib/dbms_client.hpp"
#include "voklib/dbms_cursors.hpp"
#include "dbms_area.hpp"
#include "dbms_segment.hpp"

namespace {

using testkit::TempDir;

// Answers one request of a channel: every byte of the reply text set (no
// terminator), a status, and the mapping address in the server record.
void answer_once(int channel, int status, unsigned map_address) {
  const int me = static_cast<int>(::getpid());
  csa::Shm shm = csa::ShmOpen(me);
  auto* seg = static_cast<unsigned char*>(csa::ShmMapView(shm));
  auto sems = csa::SemOpenSet(me, csa::kSemaphores);
  ASSERT_TRUE(seg && sems);
  ASSERT_EQ(csa::SemWait(*sems, channel, 10), 0);
  std::memset(seg + csa::kOffReplyText, 'x', csa::kReplyTextSize);
  csa::put32(seg, csa::kOffReplyStatus, status);
  csa::put32(seg, csa::server_record(channel) + csa::kRecMapAddress, static_cast<int>(map_address));
  csa::SemRelease(*sems, csa::kReplySem);
  csa::ShmUnmapView(seg);
  csa::ShmClose(shm);
}

// Answers requests of a channel in turn with the statuses and texts given.
void answer_each(int channel, std::vector<std::pair<int, std::string>> replies) {
  const int me = static_cast<int>(::getpid());
  csa::Shm shm = csa::ShmOpen(me);
  auto* seg = static_cast<unsigned char*>(csa::ShmMapView(shm));
  auto sems = csa::SemOpenSet(me, csa::kSemaphores);
  ASSERT_TRUE(seg && sems);
  for (const auto& [status, text] : replies) {
    ASSERT_EQ(csa::SemWait(*sems, channel, 10), 0);
    csa::put32(seg, csa::kOffReplyStatus, status);
    csa::put_text(seg, csa::kOffReplyText, csa::kReplyTextSize, text);
    csa::SemRelease(*sems, csa::kReplySem);
  }
  csa::ShmUnmapView(seg);
  csa::ShmClose(shm);
}

// An installation in `home` whose one program, "standin", waits; VOKHOME
// names it.
void install_stand_in(const TempDir& home) {
  std::filesystem::create_directories(home / "bin");
  testkit::spit(home / "bin/standin", "#!/bin/sh\nexec sleep 30\n");
  ::chmod((home / "bin/standin").c_str(), 0755);
  ::setenv("VOKHOME", home.path().c_str(), 1);
}

vok::CsaConnectRequest request(const char* name, const char* program) {
  vok::CsaConnectRequest r;
  std::strcpy(r.name, name);
  std::strcpy(r.program, program);
  std::strcpy(r.args, "stand-in\n");
  return r;
}

TEST(CsaChannel, OwnerBoundsWhatAServerWrites) {
  int st = 0;
  vm::BASEINIT(st);
  vm::MESIAM("VOK");
  TempDir home;
  install_stand_in(home);
  vok::CsaInit();
  ASSERT_TRUE(vok::CsaIsOwner());

  EXPECT_EQ(vok::CsaListServers().status, 0);
  EXPECT_EQ(vok::CsaServerDescribe(0).status, -3);
  auto req = request("MyDB", "standin");
  const vok::CsaReply c = vok::CsaServerConnect(req);
  ASSERT_EQ(c.status, 0) << c.text;
  EXPECT_STREQ(req.name, "mydb");
  auto again = request("MYdb", "standin");
  EXPECT_EQ(vok::CsaServerConnect(again).status, -5);

  std::thread server(answer_once, 0, -7, 0x10000u);
  const vok::CsaReply r = vok::CsaCall(0, csa::kExecute);
  server.join();
  EXPECT_EQ(r.status, -7);
  EXPECT_EQ(std::strlen(r.text), 1023u) << "the text is cut at 1,023 characters and terminated";

  struct Pointer {
    unsigned pointer;
    long length;
    long offset;
  };
  const Pointer pointers[] = {
      {0x10000u + 100, 50, 100},
      {0x10000u, csa::kSegmentSize, 0},
      {0x10000u - 1, 1, -1},
      {0x10000u + csa::kSegmentSize - 20, 20, csa::kSegmentSize - 20},
      {0x10000u + csa::kSegmentSize - 20, 21, -1},
      {0xffffffffu, 1, -1},
      {0x10000u, -1, -1},
  };
  for (const auto& p : pointers)
    EXPECT_EQ(vok::csa_server_offset(0, p.pointer, p.length), p.offset) << p.pointer << " " << p.length;
  EXPECT_EQ(vok::csa_server_offset(1, 0x10000u, 1), -1) << "a free channel has no pointers";

  struct Describe {
    int channel;
    int status;
  };
  for (const Describe& d : {Describe{0, 0}, Describe{1, -1}, Describe{5, -2}, Describe{-1, -2}})
    EXPECT_EQ(vok::CsaServerDescribe(d.channel).status, d.status) << d.channel;
  EXPECT_STREQ(vok::CsaServerDescribe(0).text, "mydb,standin,stand-in\n");
  EXPECT_STREQ(vok::CsaCall(3, csa::kExecute).text, "Server channel 3 is not active");
  char find[32] = "MYDB";
  EXPECT_EQ(vok::CsaFindServer(find), 0);
  char missing[32] = "other";
  EXPECT_EQ(vok::CsaFindServer(missing), -10);

  // Ten statements hold the ten table channels: a commit of every database
  // then has none and says so; a released channel is the next one taken.
  vok::tch_reset_all();
  std::thread ten(answer_each, 0, std::vector<std::pair<int, std::string>>(10, {0, ""}));
  for (int i = 0; i < 10; ++i) {
    const vok::CsaReply t = vok::tch_allocate();
    ASSERT_EQ(t.status, i);
    EXPECT_EQ(vok::tch_execute(0, t.status, "select 1").status, 0);
  }
  ten.join();
  EXPECT_STREQ(vok::tch_allocate().text, "There are no table channels available");
  {
    vm::base::testing::MessageCapture cap;
    vok::dbi_commitallC();
    EXPECT_TRUE(cap.contains("There are no table channels available")) << cap.text();
  }
  vok::tch_release(7);
  EXPECT_EQ(vok::tch_allocate().status, 7);

  // A server that has dropped every result of its channel frees all of its
  // table channels and its text is reported once; with no other one in use
  // nothing is reported.
  struct Dropped {
    int others;
    int reports;
  };
  for (const Dropped d : {Dropped{2, 1}, Dropped{0, 0}}) {
    vok::tch_reset_all();
    std::thread srv(answer_each, 0,
                    std::vector<std::pair<int, std::string>>(static_cast<std::size_t>(d.others), {0, ""}));
    for (int i = 0; i < d.others; ++i) vok::tch_execute(0, i, "select 1");
    srv.join();
    std::thread drop(answer_each, 0, std::vector<std::pair<int, std::string>>{{999, "results dropped"}});
    vm::base::testing::MessageCapture cap;
    const vok::CsaReply reply = vok::tch_execute(0, d.others, "commit work");
    drop.join();
    EXPECT_EQ(reply.status, 0);
    EXPECT_EQ(vok::tch_allocate().status, 0);
    int reports = 0;
    for (const auto& m : cap.messages()) reports += m.text == "results dropped";
    EXPECT_EQ(reports, d.reports) << d.others;
    for (int i = 0; i <= d.others; ++i) vok::tch_release(i);
  }

  // The stand-in ends: the owner's check frees its record.
  const int pid = vok::CsaServerPid(0);
  ASSERT_GT(pid, 0);
  ::kill(pid, SIGKILL);
  vok::CsaReply check;
  for (int i = 0; i < 200 && (check = vok::CsaCheckServer(0)).status == 0; ++i) ::usleep(10000);
  EXPECT_EQ(check.status, -3);
  EXPECT_EQ(std::string(check.text), "Server mydb, pid: " + std::to_string(pid) + " terminated abnormally");
  EXPECT_EQ(vok::CsaListServers().status, 0);
  vok::CsaDisconnectAll();
  EXPECT_EQ(csa::ShmExists(static_cast<int>(::getpid())), 0);
  ::unsetenv("VOKHOME");
}

// A column's width comes from the server's descriptor: a text is read
// within it however the width is damaged, never past it.
TEST(CsaChannel, TextColumnsAreReadWithinTheServersWidth) {
  int st = 0;
  vm::BASEINIT(st);
  vm::MESIAM("VOK");
  TempDir home;
  install_stand_in(home);
  vok::CsaInit();
  auto req = request("widths", "standin");
  ASSERT_EQ(vok::CsaServerConnect(req).status, 0);
  constexpr unsigned kMap = 0x10000u;
  std::thread server(answer_once, 0, 0, kMap);
  vok::CsaCall(0, csa::kExecute);
  server.join();

  // Table channel 0 holds one CHAR column whose value is followed by text
  // to the end of the area.
  unsigned char* v = vok::csa_view();
  ASSERT_NE(v, nullptr);
  const int a = csa::area(0), desc = a + 1000, values = a + 2000;
  csa::put32(v, a + csa::kAreaState, csa::kActive);
  csa::put32(v, a + csa::kAreaServer, 0);
  csa::put32(v, a + csa::kAreaResultDesc, static_cast<int>(kMap + desc));
  csa::put16(v, a + csa::kAreaCurrentRow, 0);
  csa::put16(v, a + csa::kAreaRowCount, 1);
  csa::put16(v, desc, 1);
  csa::put16(v, desc + 2, 1);
  csa::put_text(v, desc + 8, 32, "c");
  csa::put16(v, desc + 8 + 32, 9);
  csa::put32(v, desc + 8 + 36, static_cast<int>(kMap + values));
  csa::put32(v, desc + 8 + 40, 0);
  std::memset(v + values, 'x', static_cast<std::size_t>(a + csa::kAreaSize - values));

  struct Width {
    int width;
    const char* text;
  };
  for (const Width w : {Width{6, "xxxxx"}, Width{1, ""}, Width{0, ""}, Width{-5, ""}, Width{-32768, ""}}) {
    csa::put16(v, desc + 8 + 34, static_cast<std::int16_t>(w.width));
    vok::area_forget(0);
    vok::DbmsItemDef def;
    def.item_type = 2;
    double number = 1;
    char text[400];
    vok::dbi_getcolC(0, 0, def, number, vm::FStr(text, static_cast<int>(sizeof text)));
    EXPECT_EQ(vm::FStr(text, static_cast<int>(sizeof text)).str(), w.text) << w.width;
  }

  vok::tch_release(0);
  const int pid = vok::CsaServerPid(0);
  ASSERT_GT(pid, 0);
  ::kill(pid, SIGKILL);
  for (int i = 0; i < 200 && vok::CsaCheckServer(0).status == 0; ++i) ::usleep(10000);
  vok::CsaDisconnectAll();
  ::unsetenv("VOKHOME");
}

TEST(CsaChannel, EventsOutsideTheTableAreFatal) {
  int st = 0;
  vm::BASEINIT(st);
  vm::base::testing::ExitTrap trap;
  vm::base::testing::MessageCapture cap;
  for (int event : {-1, 21}) {
    cap.clear();
    EXPECT_THROW(vok::CsaEventHandle(event, &vok::CsaConnectEvent), vm::base::ProcessExit);
    EXPECT_TRUE(cap.contains("Invalid event in CsaEventHandle")) << event;
  }
}

}  // namespace

namespace {

// A child whose owner has no segment (yet) has no one to ask for a server:
// the request is refused, not written into a segment it does not have.
TEST(CsaChannel, AChildWithoutItsOwnersSegmentAsksNoOne) {
  int st = 0;
  vm::BASEINIT(st);
  ASSERT_EQ(csa::ShmExists(static_cast<int>(::getpid())), 0);
  const pid_t kid = ::fork();
  ASSERT_GE(kid, 0);
  if (kid == 0) {
    vm::MESIAM("KID");
    vok::CsaInit();
    vok::CsaAttachParent(vm::CFStr(std::to_string(::getppid())));
    const vok::CsaReply r = vok::CsaRequestConnect(request("first", "standin"));
    ::_exit(r.status == -4 ? 0 : 1);
  }
  int wst = 0;
  ASSERT_EQ(::waitpid(kid, &wst, 0), kid);
  ASSERT_TRUE(WIFEXITED(wst)) << "the child ended by a signal";
  EXPECT_EQ(WEXITSTATUS(wst), 0);
}

// A child process attaches to its parent's segment through the parent's id,
// sees the parent's servers and has the parent start one for it through the
// callback, which the parent serves while it waits. The child is forked
// before either side has taken its role, and waits until the parent's
// segment exists.
TEST(CsaChannel, ChildAttachesAndConnectsThroughTheOwner) {
  int st = 0;
  vm::BASEINIT(st);
  TempDir home;
  install_stand_in(home);
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t kid = ::fork();
  ASSERT_GE(kid, 0);
  if (kid == 0) {
    ::close(ready[1]);
    char go = 0;
    if (::read(ready[0], &go, 1) != 1) ::_exit(64);
    vm::MESIAM("KID");
    vok::CsaInit();
    vok::CsaAttachParent(vm::CFStr(std::to_string(::getppid())));
    int code = 0;
    if (vok::CsaIsOwner()) code |= 1;
    if (std::string(vok::CsaListServers().text) != "first") code |= 2;
    auto mine = request("second", "standin");
    if (vok::CsaServerConnect(mine).status != 1) code |= 4;
    auto bad = request("third", "../standin");
    if (vok::CsaServerConnect(bad).status != -1) code |= 8;
    if (std::string(vok::CsaListServers().text) != "first,second") code |= 16;
    ::_exit(code);
  }
  ::close(ready[0]);
  vm::MESIAM("VOK");
  vok::CsaInit();
  auto req = request("first", "standin");
  const vok::CsaReply first = vok::CsaServerConnect(req);
  ASSERT_EQ(::write(ready[1], "g", 1), 1);
  ::close(ready[1]);
  int wst = 0;
  pid_t done = 0;
  for (int i = 0; i < 1000 && (done = ::waitpid(kid, &wst, WNOHANG)) == 0; ++i) {
    vok::CsaCheckForCallback();
    ::usleep(10000);
  }
  if (done == 0) {
    ::kill(kid, SIGKILL);
    ::waitpid(kid, &wst, 0);
  }
  EXPECT_EQ(first.status, 0) << first.text;
  ASSERT_TRUE(WIFEXITED(wst));
  EXPECT_EQ(WEXITSTATUS(wst), 0);
  EXPECT_STREQ(vok::CsaListServers().text, "first,second");
  for (int ch : {0, 1}) {
    const int pid = vok::CsaServerPid(ch);
    if (pid <= 0) continue;
    ::kill(pid, SIGKILL);
    for (int i = 0; i < 200 && vok::CsaCheckServer(ch).status == 0; ++i) ::usleep(10000);
  }
  EXPECT_EQ(vok::CsaListServers().status, 0);
  vok::CsaDisconnectAll();
  EXPECT_EQ(csa::ShmExists(static_cast<int>(::getpid())), 0);
  ::unsetenv("VOKHOME");
}

// Without a run directory for its key the owner cannot make its objects:
// the reply says why, after the message.
TEST(CsaChannel, AConnectWithoutARunDirectoryNamesWhy) {
  int st = 0;
  vm::BASEINIT(st);
  vm::MESIAM("VOK");
  vok::CsaInit();
  TempDir tmp;
  const std::string plain = tmp / ("vok-" + std::to_string(::getuid()));
  ASSERT_EQ(::mkdir(plain.c_str(), 0700), 0);
  ASSERT_EQ(::chmod(plain.c_str(), 0777), 0);
  struct Saved {
    std::string name, value;
    bool had;
  };
  std::vector<Saved> saved;
  for (const char* n : {"TMPDIR", "HOME", "XDG_RUNTIME_DIR"}) {
    const char* v = std::getenv(n);
    saved.push_back({n, v ? v : "", v != nullptr});
  }
  ::setenv("TMPDIR", tmp.path().c_str(), 1);
  ::unsetenv("HOME");
  ::unsetenv("XDG_RUNTIME_DIR");
  const vok::CsaReply r = vok::CsaConnect();
  for (const Saved& s : saved) {
    if (s.had) ::setenv(s.name.c_str(), s.value.c_str(), 1);
    else ::unsetenv(s.name.c_str());
  }
  EXPECT_EQ(r.status, -2);
  EXPECT_EQ(std::string(r.text).rfind(
                "Semaphore create failed in CsaConnect: no run directory: " + plain + ": others may write it", 0),
            0u)
      << r.text;
}

}  // namespace
