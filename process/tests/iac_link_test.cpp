// The inter-application link inside one program: the client table against
// the test server, the registration with our dispatcher, the commands and
// replies through it, and the link's sections of the macro state. The
// servers run as programs of the build; each test has its own run
// directory, so their announcements never meet those of another test.
#include "process/iac_link.hpp"

// The window layer first: the remote-procedure headers define TRUE and
// FALSE as macros.
#include "widgets/createdlg.hpp"
#include "widgets/dlgctl.hpp"
#include "widgets/formloop.hpp"
#include "win32/input.hpp"
#include "win32/kernel.hpp"
#include "zep/winbridge.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <arpa/inet.h>
#include <fcntl.h>
#include <poll.h>
#include <netinet/in.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "process/argument_file.hpp"
#include "process/startup.hpp"
#include "process/subprogram.hpp"
#include "test_support.hpp"
#include "testkit/files.hpp"
#include "testkit/other_user.hpp"
#include "vmbase/iacport.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/vmbase.h"
#include "vmrpc/iac.h"
#include "vmrpc/rpclink.hpp"
#include "zep/reader.hpp"
#include "zep/records.hpp"
#include "zep/registration.hpp"

namespace {

using vm::base::ProcessExit;
using vm::base::testing::ExitTrap;
using vm::base::testing::MessageCapture;
using vok::testing::TempDir;
using Args = std::vector<std::string>;

void start_program() { vok::testing::start_macro_program(); }

std::string expand(const std::string& line) {
  std::string out;
  EXPECT_TRUE(zep::text_expand(line, out)) << line;
  return out;
}

std::string hex(unsigned long v) {
  char b[24];
  std::snprintf(b, sizeof b, "%lx", v);
  return b;
}

// The echo server of the build, with the program number it printed.
struct EchoServer {
  testkit::TempDir logs;
  testkit::Background run;
  unsigned long program = 0;
  EchoServer() : run({testkit::built("vokrpcserve")}, logs, "vokrpcserve") {
    const std::string first = run.wait_output(1, 10);
    unsigned long v = 0;
    if (std::sscanf(first.c_str(), "%lx %lu", &program, &v) != 2 || v != 1) program = 0;
  }
};

// Ends any link and connection a test left behind.
void forget_link() {
  if (vok::IsServerLinked()) vok::DisconnectServer();
  for (const auto& [slot, client] : vok::iac_client_slots()) vok::IacClientClose({std::to_string(slot)});
}

// Ends them however the test ends, so that no dispatcher outlives it.
struct LinkGuard {
  ~LinkGuard() { forget_link(); }
};

bool announced(const TempDir& tmp) {
  for (const std::string& f : tmp.run_files())
    if (f.rfind("rpc-", 0) == 0) return true;
  return false;
}

bool wait_until(const std::function<bool()>& done, double seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(static_cast<int>(seconds * 1000));
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// Registers with a dispatcher started for it, whose messages (its standard
// error, inherited) go to the file `err_path`; -1 when that cannot be made.
int register_with_messages_in(const std::string& err_path, const Args& args) {
  const int saved_err = ::dup(2);
  const int err_fd = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (saved_err < 0 || err_fd < 0) {
    if (saved_err >= 0) ::close(saved_err);
    if (err_fd >= 0) ::close(err_fd);
    return -1;
  }
  ::dup2(err_fd, 2);
  const int registered = vok::RegisterServer(args);
  ::dup2(saved_err, 2);
  ::close(saved_err);
  ::close(err_fd);
  return registered;
}

// The link of the program just registered, which started a dispatcher, and
// the port that dispatcher announced for it.
void announced_link(vok::IacLinkView& link, int& port) {
  link = vok::iac_link_view();
  ASSERT_GT(link.dispatcher, 0);
  port = vm::rpc::announced_port(link.program, 1);
  ASSERT_GT(port, 0);
}

// The address of `port` on this host's loopback interface.
sockaddr_in loopback_port(int port) {
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_port = htons(static_cast<std::uint16_t>(port));
  at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return at;
}

// What the other user's side wrote into the pipe `counted` as a number,
// once her side is done: both ends closed.
int count_in(const int (&counted)[2]) {
  ::close(counted[1]);
  char count_text[32] = {};
  [[maybe_unused]] const ssize_t got = ::read(counted[0], count_text, sizeof count_text - 1);
  ::close(counted[0]);
  return std::atoi(count_text);
}

TEST(IacClient, FormsAndNumbersAreCheckedBeforeAnyConnection) {
  TempDir tmp;
  start_program();
  struct Case {
    Args args;
    int code;
  };
  const Case cases[] = {
      {{"a", "b", "st"}, 5},
      {{"st"}, 5},
      {{"127.0.0.1", "zz", "1", "st"}, 102},
      {{"127.0.0.1", "-1", "1", "st"}, 102},
      {{"127.0.0.1", "40000000", "q", "st"}, 103},
      {{"missing.txt", "st"}, 100},
      // Nothing serves this program: the client cannot be made.
      {{"127.0.0.1", "5ffffffe", "1", "st"}, 109},
  };
  for (const Case& c : cases) {
    std::string result = "untouched";
    EXPECT_EQ(vok::IacClientOpen(c.args, result), c.code) << c.args[0];
    EXPECT_EQ(result, "untouched");
  }
  EXPECT_TRUE(vok::iac_client_slots().empty());
}

TEST(IacClient, DamagedConnectFilesAreRefusedByBothSides) {
  TempDir tmp;
  start_program();
  const std::string long_host(300, 'h');
  for (const std::string& text :
       {std::string(""), std::string("\n"), std::string("127.0.0.1\n"), std::string("127.0.0.1 zz 1\n"),
        std::string("127.0.0.1 1\n"), long_host + " 1 1\n", std::string("127.0.0.1 1 1 extra\n"),
        std::string("127.0.0.1 1ffffffff 1\n"), std::string(700, 'x')}) {
    testkit::spit("conn.txt", text);
    std::string result;
    EXPECT_EQ(vok::IacClientOpen({"conn.txt", "st"}, result), 100) << text.substr(0, 40);
    EXPECT_EQ(vok::RegisterServer({"-dispatch", "conn.txt"}), 100) << text.substr(0, 40);
    EXPECT_FALSE(vok::IsServerLinked());
  }
}

// "-dispatch" with a connect file takes its host, program number and version:
// a version that nothing serves makes no client on the program.
TEST(IacServer, ADispatchConnectFileGivesTheVersionOfTheLink) {
  TempDir tmp;
  start_program();
  {
    EchoServer server;
    ASSERT_NE(server.program, 0u) << server.run.err();
    testkit::spit("v2.txt", "127.0.0.1 " + hex(server.program) + " 2\n");
    EXPECT_EQ(vok::RegisterServer({"-dispatch", "v2.txt"}), 107);
    EXPECT_FALSE(vok::IsServerLinked());
    // Version 1 is served: linked, and only the registration call fails,
    // since the echo server has no procedure 102.
    testkit::spit("v1.txt", "127.0.0.1 " + hex(server.program) + " 1\n");
    EXPECT_EQ(vok::RegisterServer({"-dispatch", "v1.txt"}), 199);
    EXPECT_TRUE(vok::IsServerLinked());
  }
  // With the server gone the link ends on this side.
  forget_link();
  EXPECT_FALSE(vok::IsServerLinked());
}

TEST(IacClient, RequestsOnTheEchoServer) {
  TempDir tmp;
  start_program();
  EchoServer server;
  ASSERT_NE(server.program, 0u) << server.run.err();
  const std::string p = hex(server.program);
  // The macro functions: the slot and status 0, the echo, a time-out.
  EXPECT_EQ(expand("[IACCONNECT 127.0.0.1 " + p + " 1 st] [VALUE st]"), "0 0");
  EXPECT_EQ(expand("[IACREQUEST 0 1 'hello there' st] [VALUE st]"), "hello there 0");
  EXPECT_EQ(expand("[IACREQUEST 0 2 '2' st 0.5] [VALUE st]"), "  110");
  EXPECT_DOUBLE_EQ(vok::iac_client_timeout(0), 0.5);
  EXPECT_EQ(expand("[IACREQUEST 0 1 'again' st] [VALUE st]"), "again 0");
  EXPECT_DOUBLE_EQ(vok::iac_client_timeout(0), 86400.0);
  EXPECT_EQ(expand("[IACREQUEST 0 1 'x' st 2.5] [VALUE st]"), "x 0");
  EXPECT_DOUBLE_EQ(vok::iac_client_timeout(0), 2.5);

  struct Case {
    Args args;
    int code;
  };
  const Case cases[] = {
      {{"x", "1", "r", "st"}, 100},        {{"100", "1", "r", "st"}, 100},
      {{"-1", "1", "r", "st"}, 100},       {{"5", "1", "r", "st"}, 100},
      {{"0", "p", "r", "st"}, 101},        {{"0", "-3", "r", "st"}, 101},
      {{"0", "1", "r", "st", "abc"}, 104}, {{"0", "1", "r", "st", "-1"}, 104},
      {{"0", "9", "r", "st"}, 199},  // no such procedure
  };
  for (const Case& c : cases) {
    std::string result;
    EXPECT_EQ(vok::IacClientCall(c.args, result), c.code) << c.args[0] << " " << c.args[1];
  }
  // A reply of 1,024 characters comes whole; a longer one is a failed call,
  // never an overrun.
  std::string reply;
  EXPECT_EQ(vok::IacClientCall({"0", "1", std::string(1024, 'a'), "st"}, reply), 0);
  EXPECT_EQ(reply, std::string(1024, 'a'));
  EXPECT_EQ(vok::IacClientCall({"0", "1", std::string(1100, 'b'), "st"}, reply), 199);
  EXPECT_EQ(vok::IacClientCall({"0", "1", "after", "st"}, reply), 0);
  EXPECT_EQ(reply, "after");

  EXPECT_EQ(expand("[IACDISCONNECT 100]"), "100");
  EXPECT_EQ(expand("[IACDISCONNECT -1]"), "100");
  EXPECT_EQ(expand("[IACDISCONNECT 0]"), "0");
  EXPECT_EQ(expand("[IACDISCONNECT 0]"), "100");
  EXPECT_EQ(expand("[IACREQUEST 0 1 'gone' st] [VALUE st]"), "  100");
}

TEST(IacClient, AHundredSlotsAndNoMore) {
  TempDir tmp;
  start_program();
  LinkGuard guard;
  EchoServer server;
  ASSERT_NE(server.program, 0u);
  const Args open{"127.0.0.1", hex(server.program), "1", "st"};
  for (int k = 0; k < 100; ++k) {
    std::string slot;
    ASSERT_EQ(vok::IacClientOpen(open, slot), 0) << k;
    EXPECT_EQ(slot, std::to_string(k));
  }
  std::string slot = "none";
  EXPECT_EQ(vok::IacClientOpen(open, slot), 101);
  EXPECT_EQ(slot, "none");
  // The lowest free slot is taken next.
  EXPECT_EQ(vok::IacClientClose({"57"}), 0);
  EXPECT_EQ(vok::IacClientOpen(open, slot), 0);
  EXPECT_EQ(slot, "57");
  std::string reply;
  EXPECT_EQ(vok::IacClientCall({"99", "1", "last", "st"}, reply), 0);
  EXPECT_EQ(reply, "last");
  forget_link();
}

// Each connection keeps the time-out set on it: a short one set on one slot
// does not stay in force after the same value was set on another.
TEST(IacClient, EachSlotKeepsItsOwnTimeOut) {
  TempDir tmp;
  start_program();
  LinkGuard guard;
  EchoServer server;
  ASSERT_NE(server.program, 0u);
  const Args open{"127.0.0.1", hex(server.program), "1", "st"};
  std::string a, b, reply;
  ASSERT_EQ(vok::IacClientOpen(open, a), 0);
  ASSERT_EQ(vok::IacClientOpen(open, b), 0);
  EXPECT_EQ(vok::IacClientCall({a, "1", "quick", "st", "0.5"}, reply), 0);
  EXPECT_EQ(vok::IacClientCall({b, "1", "quick", "st", "30"}, reply), 0);
  EXPECT_EQ(vok::IacClientCall({a, "2", "1", "st", "30"}, reply), 0);
  EXPECT_EQ(reply, "1");
  forget_link();
}

TEST(IacServer, TheDispatchersLineSplitsIntoRequesterAndCommand) {
  struct Case {
    std::string text;
    bool ok;
    const char* requester;
    const char* command;
  };
  const Case cases[] = {
      {"app1 SHOW X", true, "app1", "SHOW X"},
      {"  app1 \t  a  b ", true, "app1", "a  b "},
      {"app1", true, "app1", ""},
      {"app1 first\nsecond", true, "app1", "first"},
      {std::string(19, 'r') + " x", true, "rrrrrrrrrrrrrrrrrrr", "x"},
      {std::string(20, 'r') + " x", false, "", ""},
      {" ", false, "", ""},
      {"", false, "", ""},
  };
  for (const Case& c : cases) {
    std::string requester = "?", command = "?";
    EXPECT_EQ(vok::IacSplitCommand(c.text, requester, command), c.ok) << c.text;
    if (!c.ok) continue;
    EXPECT_EQ(requester, c.requester) << c.text;
    EXPECT_EQ(command, c.command) << c.text;
  }
}

TEST(IacServer, RegistrationFormsAreCheckedFirst) {
  TempDir tmp;
  start_program();
  struct Case {
    Args args;
    int code;
  };
  const Case cases[] = {
      {{"a", "b"}, 5},
      {{"a", "b", "c", "d"}, 5},
      {{"a", "-auth"}, 5},
      {{"-dispatch"}, 5},
      {{"-DISPATCH", "h", "zz"}, 102},
      {{"-dispatch", "h", "1", "x", "y"}, 5},
      {{"-dispatch", "missing.txt"}, 100},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(vok::RegisterServer(c.args), c.code) << c.args[0];
    EXPECT_FALSE(vok::IsServerLinked());
  }
  EXPECT_EQ(expand("[IACCLOSE]"), "100");
  EXPECT_FALSE(announced(tmp));
}

TEST(IacServer, CommandsComeThroughTheDispatcherAndRepliesGoBack) {
  TempDir tmp;
  start_program();
  LinkGuard guard;
  MessageCapture cap;
  EXPECT_EQ(expand("[IACOPEN conn.txt]"), "0");
  EXPECT_EQ(expand("[IACOPEN conn.txt]"), "101");
  ASSERT_TRUE(vok::IsServerLinked());
  const vok::IacLinkView link = vok::iac_link_view();
  EXPECT_EQ(link.host, "127.0.0.1");
  EXPECT_EQ(testkit::slurp("conn.txt"), "127.0.0.1 " + hex(link.program) + " 1\n");
  struct stat st {};
  ASSERT_EQ(::stat("conn.txt", &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_TRUE(cap.contains("Host: 127.0.0.1 Program no: " + hex(link.program) + " Version no: 1")) << cap.text();
  EXPECT_EQ(link.reply, ".");

  // A sender of this user, as the applications are.
  CLIENT* sender = vm::rpc::create_client("127.0.0.1", link.program, 1);
  ASSERT_NE(sender, nullptr);
  auto submit = [&](const std::string& who, const std::string& what) {
    iac_submit s{};
    std::string secret, w = who, c = what;
    s.secret = secret.data();
    s.requester = w.data();
    s.command = c.data();
    int ticket = 0;
    // -100: the call itself failed.
    return iac_submit_1(&s, &ticket, sender) == RPC_SUCCESS ? ticket : -100;
  };
  auto fetch = [&](int ticket, std::string& reply) {
    iac_fetch f{};
    std::string secret;
    f.secret = secret.data();
    f.ticket = static_cast<unsigned>(ticket);
    iac_answer a{};
    EXPECT_EQ(iac_fetch_1(&f, &a, sender), RPC_SUCCESS);
    reply = a.reply ? a.reply : "";
    const int status = a.status;
    xdr_free(reinterpret_cast<xdrproc_t>(reinterpret_cast<void (*)()>(xdr_iac_answer)), reinterpret_cast<char*>(&a));
    return status;
  };
  // The requester is one word of at most 19 characters; the command one
  // line that fits the program's 1,024 characters with it.
  EXPECT_EQ(submit("two words", "x"), -2);
  EXPECT_EQ(submit(std::string(20, 'r'), "x"), -100);  // not even encoded
  EXPECT_EQ(submit("app1", "a\nb"), -2);
  EXPECT_EQ(submit("app1", std::string(1020, 'c')), -2);

  const int t1 = submit("app1", "SHOW X");
  const int t2 = submit("app2", "&IACRETURN done");
  ASSERT_GT(t1, 0);
  ASSERT_GT(t2, 0);
  std::string reply;
  EXPECT_EQ(fetch(t1, reply), 0);  // not answered yet
  // The program without a terminal waits at the bottom of its input.
  ASSERT_TRUE(vm::IACREAD());
  EXPECT_EQ(std::string(zep::reader.iac_line, static_cast<std::size_t>(zep::reader.iac_len)), "SHOW X");
  EXPECT_EQ(zep::reader.iac_flag, 1);
  zep::reader.iac_flag = 0;
  vok::SetIacReply("app1 done");
  // The next read sends the reply first.
  ASSERT_TRUE(vm::IACREAD());
  EXPECT_EQ(std::string(zep::reader.iac_line, static_cast<std::size_t>(zep::reader.iac_len)), "&IACRETURN done");
  zep::reader.iac_flag = 0;
  EXPECT_EQ(fetch(t1, reply), 1);
  EXPECT_EQ(reply, "app1 done");
  EXPECT_EQ(vok::iac_link_view().reply, ".");
  // Nothing was set for the second command: it gets the standing ".".
  vok::PollIacReply();
  EXPECT_EQ(fetch(t2, reply), 1);
  EXPECT_EQ(reply, ".");
  EXPECT_EQ(fetch(t2, reply), -1);  // a reply is fetched once

  const int t3 = submit("app3", "never served");
  EXPECT_EQ(expand("[IACCLOSE]"), "0");
  EXPECT_FALSE(vok::IsServerLinked());
  EXPECT_EQ(expand("[IACCLOSE]"), "100");
  // The dispatcher has ended: the waiting sender gets no reply.
  iac_fetch f{};
  std::string secret;
  f.secret = secret.data();
  f.ticket = static_cast<unsigned>(t3);
  iac_answer a{};
  EXPECT_TRUE(wait_until([&] { return !announced(tmp); }, 5));
  EXPECT_NE(iac_fetch_1(&f, &a, sender), RPC_SUCCESS);
  clnt_destroy(sender);
  // Without the link IACREAD has nothing to wait for.
  EXPECT_FALSE(vm::IACREAD());
}

// A second process sends a command while a menu waits: the wait ends at
// the next poll with the command as the macro language's next line, and the
// reply goes back when the program next waits.
TEST(IacServer, AMenuWaitPollsTheLinkAndTheReplyGoesBackAtTheNextWait) {
  TempDir tmp;
  start_program();
  LinkGuard guard;
  ASSERT_EQ(vok::RegisterServer({}), 0);
  const unsigned long program = vok::iac_link_view().program;
  int submitted[2];
  ASSERT_EQ(::pipe(submitted), 0);
  const pid_t sender = ::fork();
  ASSERT_GE(sender, 0);
  if (sender == 0) {
    // The other application: one command, then its reply.
    ::close(submitted[0]);
    CLIENT* c = vm::rpc::create_client("127.0.0.1", program, 1);
    if (!c) ::_exit(3);
    std::string secret, who = "app7", what = "&IACRETURN menu answered";
    iac_submit s{secret.data(), who.data(), what.data()};
    int ticket = 0;
    if (iac_submit_1(&s, &ticket, c) != RPC_SUCCESS || ticket <= 0) ::_exit(4);
    const char one = 1;
    if (::write(submitted[1], &one, 1) != 1) ::_exit(5);
    for (int i = 0; i < 500; ++i) {
      iac_fetch f{secret.data(), static_cast<unsigned>(ticket)};
      iac_answer a{};
      if (iac_fetch_1(&f, &a, c) != RPC_SUCCESS) ::_exit(6);
      if (a.status == 1) ::_exit(a.reply && std::string(a.reply) == "menu answered" ? 0 : 7);
      ::usleep(20000);
    }
    ::_exit(8);
  }
  ::close(submitted[1]);
  char got = 0;
  ASSERT_EQ(::read(submitted[0], &got, 1), 1);
  ::close(submitted[0]);

  wsys::DialogResetForTest();
  wsys::form_pick() = wsys::FormPick{};
  std::vector<std::string> exhausted;
  win32::input::set_exhausted_handler([&](const std::string& m) { exhausted.push_back(m); });
  win32::input::set_script("");
  int control = -1, window = -1, state = -1;
  const unsigned start = win32::GetTickCount();
  zep::ZWWAIT(control, window, state);
  EXPECT_LE(win32::GetTickCount() - start, 500u);
  EXPECT_TRUE(exhausted.empty()) << exhausted.front();
  EXPECT_EQ(std::string(zep::reader.iac_line, static_cast<std::size_t>(std::max(zep::reader.iac_len, 0))),
            "&IACRETURN menu answered");
  EXPECT_EQ(vm::Get_IacPortReply(), 1);
  zep::reader.iac_flag = 0;
  vok::SetIacReply("menu answered");
  // The next wait: a form whose button the user presses.
  ASSERT_EQ(wsys::DlgCreate(3, "Form", nullptr, 0, 0, win32::RECT{10, 10, 200, 120}), 1);
  win32::HWND w = nullptr;
  wsys::DlgGetHwnd(3, w);
  win32::ShowWindow(w, win32::SW_SHOW);
  ASSERT_EQ(wsys::DlgCreateControl(wsys::kPushButton, 3, 700, "Done", 0, win32::RECT{0, 0, 60, 14}), 1);
  win32::input::set_script("wait 300\nclick #700");
  zep::ZWWAIT(control, window, state);
  EXPECT_EQ(window, 3);
  EXPECT_EQ(vm::Get_IacPortReply(), 0);
  int code = -1;
  ASSERT_EQ(::waitpid(sender, &code, 0), sender);
  EXPECT_TRUE(WIFEXITED(code));
  EXPECT_EQ(WEXITSTATUS(code), 0) << "the sender got no reply or the wrong one";
  win32::input::set_exhausted_handler(nullptr);
  wsys::DialogResetForTest();
}

// A dispatcher that goes away while the program waits for a command leaves
// the program without input, never waiting for ever.
TEST(IacServer, ALostDispatcherEndsTheWait) {
  TempDir tmp;
  start_program();
  LinkGuard guard;
  ASSERT_EQ(vok::RegisterServer({}), 0);
  const int pid = vok::iac_link_view().dispatcher;
  ASSERT_GT(pid, 0);
  ASSERT_EQ(::kill(pid, SIGKILL), 0);
  ::waitpid(pid, nullptr, 0);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(vm::IACREAD());
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  // Still linked, but every call on the link now fails.
  EXPECT_TRUE(vok::IsServerLinked());
  EXPECT_EQ(vok::DisconnectServer(), 199);
  // The lost dispatcher held the link: the program is unlinked and can
  // register with a new one.
  EXPECT_FALSE(vok::IsServerLinked());
  ASSERT_EQ(vok::RegisterServer({}), 0);
  EXPECT_TRUE(vok::IsServerLinked());
  EXPECT_NE(vok::iac_link_view().dispatcher, pid);
}

TEST(IacServer, AnExistingConnectFileEndsTheDispatcher) {
  TempDir tmp;
  start_program();
  testkit::spit("conn.txt", "someone else's\n");
  EXPECT_EQ(vok::RegisterServer({"conn.txt"}), 105);
  EXPECT_FALSE(vok::IsServerLinked());
  EXPECT_EQ(testkit::slurp("conn.txt"), "someone else's\n");
  EXPECT_TRUE(wait_until([&] { return !announced(tmp); }, 5));
  // A symbolic link is not followed either.
  ASSERT_EQ(::symlink("target.txt", "link.txt"), 0);
  EXPECT_EQ(vok::RegisterServer({"link.txt"}), 105);
  EXPECT_FALSE(std::filesystem::exists("target.txt"));
}

// A dispatcher that finds no run directory to announce itself in says why.
TEST(IacServer, ADispatcherWithoutARunDirectoryNamesWhy) {
  TempDir tmp;
  start_program();
  LinkGuard guard;
  const std::string plain = tmp.run_dir();
  std::filesystem::create_directories(plain);
  ASSERT_EQ(::chmod(plain.c_str(), 0777), 0);
  // Nor a private place of the user's own to take instead.
  std::vector<std::pair<std::string, std::optional<std::string>>> saved;
  for (const char* name : {"HOME", "XDG_RUNTIME_DIR"}) {
    const char* v = std::getenv(name);
    saved.emplace_back(name, v ? std::optional<std::string>(v) : std::nullopt);
    ::unsetenv(name);
  }
  const std::string err_path = tmp.path() + "/dispatcher.err";
  const int registered = register_with_messages_in(err_path, {});
  for (const auto& [name, value] : saved)
    if (value) ::setenv(name.c_str(), value->c_str(), 1);
  EXPECT_EQ(registered, 106);
  EXPECT_NE(
      testkit::slurp(err_path).find("vmdispatch: cannot serve: no run directory: " + plain + ": others may write it"),
      std::string::npos)
      << testkit::slurp(err_path);
}

TEST(IacServer, AnAuthenticationFileOthersMayReadFailsTheRegistration) {
  TempDir tmp;
  start_program();
  LinkGuard guard;
  testkit::spit("auth.txt", "secret\n");
  ASSERT_EQ(::chmod("auth.txt", 0644), 0);
  EXPECT_EQ(vok::RegisterServer({"conn.txt", "-auth", "auth.txt"}), 106);
  EXPECT_FALSE(vok::IsServerLinked());
  EXPECT_FALSE(std::filesystem::exists("conn.txt"));
  EXPECT_EQ(vok::RegisterServer({"conn.txt", "-auth", "none.txt"}), 106);
  ASSERT_EQ(::chmod("auth.txt", 0600), 0);
  EXPECT_EQ(vok::RegisterServer({"conn.txt", "-auth", "auth.txt"}), 0);
  // A sender without the secret is refused.
  CLIENT* sender = vm::rpc::create_client("127.0.0.1", vok::iac_link_view().program, 1);
  ASSERT_NE(sender, nullptr);
  iac_submit s{};
  std::string secret = "wrong", who = "app1", what = "SHOW X";
  s.secret = secret.data();
  s.requester = who.data();
  s.command = what.data();
  int ticket = 0;
  EXPECT_EQ(iac_submit_1(&s, &ticket, sender), RPC_AUTHERROR);
  secret = "secret";
  s.secret = secret.data();
  EXPECT_EQ(iac_submit_1(&s, &ticket, sender), RPC_SUCCESS);
  EXPECT_GT(ticket, 0);
  clnt_destroy(sender);
  EXPECT_EQ(vok::DisconnectServer(), 0);
}

// Refused callers get a refusal and the dispatcher goes on serving: a fetch
// with a wrong secret, and (as root) every procedure called by another
// user, each followed by a good request that is served.
TEST(IacServer, RefusedCallersLeaveTheDispatcherServing) {
  TempDir tmp;
  start_program();
  LinkGuard guard;
  testkit::spit("auth.txt", "secret\n");
  ASSERT_EQ(::chmod("auth.txt", 0600), 0);
  ASSERT_EQ(vok::RegisterServer({"conn.txt", "-auth", "auth.txt"}), 0);
  const unsigned long program = vok::iac_link_view().program;
  CLIENT* sender = vm::rpc::create_client("127.0.0.1", program, 1);
  ASSERT_NE(sender, nullptr);
  // A good request, served: a ticket, then its state fetched.
  auto served = [&] {
    iac_submit s{};
    std::string secret = "secret", who = "app1", what = "SHOW X";
    s.secret = secret.data();
    s.requester = who.data();
    s.command = what.data();
    int ticket = 0;
    if (iac_submit_1(&s, &ticket, sender) != RPC_SUCCESS || ticket <= 0) return false;
    iac_fetch f{};
    f.secret = secret.data();
    f.ticket = static_cast<unsigned>(ticket);
    iac_answer a{};
    if (iac_fetch_1(&f, &a, sender) != RPC_SUCCESS) return false;
    const int status = a.status;
    xdr_free(reinterpret_cast<xdrproc_t>(reinterpret_cast<void (*)()>(xdr_iac_answer)), reinterpret_cast<char*>(&a));
    return status == 0;
  };
  ASSERT_TRUE(served());
  for (int round = 0; round < 3; ++round) {
    iac_fetch f{};
    std::string wrong = "wrong";
    f.secret = wrong.data();
    f.ticket = 1;
    iac_answer a{};
    EXPECT_EQ(iac_fetch_1(&f, &a, sender), RPC_AUTHERROR);
    EXPECT_TRUE(served()) << "round " << round;
  }
  if (::geteuid() != 0) {
    clnt_destroy(sender);
    GTEST_SKIP() << "the calls of another user need root (to change to uid 65534)";
  }
  // Another user's process calls every procedure of the dispatcher; each
  // must be refused, its connection closed as soon as it was accepted or the
  // call refused (exit code: the procedures served).
  // The other user's run directory announces nothing: it is given the port.
  const int port = vm::rpc::announced_port(program, 1);
  ASSERT_GT(port, 0);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    if (::setresgid(65534, 65534, 65534) != 0 || ::setresuid(65534, 65534, 65534) != 0) ::_exit(100);
    // Its connection is closed under it: a call then fails, it does not end
    // the process.
    ::signal(SIGPIPE, SIG_IGN);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(static_cast<std::uint16_t>(port));
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int sock = RPC_ANYSOCK;
    CLIENT* other = ::clnttcp_create(&at, program, 1, &sock, 0, 0);
    if (!other) ::_exit(101);
    int accepted = 0;
    std::string secret = "secret", who = "app9", what = "SHOW Y";
    iac_submit s{};
    s.secret = secret.data();
    s.requester = who.data();
    s.command = what.data();
    int ticket = 0;
    accepted += iac_submit_1(&s, &ticket, other) == RPC_SUCCESS;
    iac_fetch f{};
    f.secret = secret.data();
    f.ticket = 1;
    iac_answer a{};
    accepted += iac_fetch_1(&f, &a, other) == RPC_SUCCESS;
    char* text = nullptr;
    accepted += iac_check_1(nullptr, &text, other) == RPC_SUCCESS;
    char host[] = "elsewhere";
    char* hp = host;
    accepted += iac_reply_1(&hp, nullptr, other) == RPC_SUCCESS;
    accepted += iac_register_1(&hp, nullptr, other) == RPC_SUCCESS;
    accepted += iac_disconnect_1(nullptr, nullptr, other) == RPC_SUCCESS;
    ::_exit(accepted);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "procedures another user could call";
  EXPECT_TRUE(served());
  EXPECT_TRUE(vok::IsServerLinked());
  clnt_destroy(sender);
  EXPECT_EQ(vok::DisconnectServer(), 0);
}

// Slow peers hold up no one: eight processes of another user and one of
// this user each send half a call and keep their connections open, and the
// owner's calls are still answered within a second each. The other user's
// connections are closed at once, this user's when its record is not whole
// in time. Then 10,000 replies are never fetched: the dispatcher keeps the
// newest ones of the requester and grows by less than 5 MB.
TEST(IacServer, SlowPeersHoldUpNoCallAndUnfetchedRepliesAreBounded) {
  if (::geteuid() != 0) GTEST_SKIP() << "the slow peers of another user need root (to change to uid 65534)";
  TempDir tmp;
  start_program();
  LinkGuard guard;
  // The sanitizer's hold on freed memory would count as growth.
  const std::string err_path = tmp.path() + "/dispatcher.err";
  const char* asan = std::getenv("ASAN_OPTIONS");
  const std::string old_asan = asan ? asan : "";
  ::setenv("ASAN_OPTIONS", (old_asan + (old_asan.empty() ? "" : ":") + "quarantine_size_mb=0").c_str(), 1);
  const int registered = register_with_messages_in(err_path, {"conn.txt"});
  if (asan) ::setenv("ASAN_OPTIONS", old_asan.c_str(), 1);
  else ::unsetenv("ASAN_OPTIONS");
  ASSERT_EQ(registered, 0);
  vok::IacLinkView link;
  int port = 0;
  ASSERT_NO_FATAL_FAILURE(announced_link(link, port));
  const sockaddr_in at = loopback_port(port);
  // Half a call: a record header that promises 200 bytes, and 10 of them.
  const unsigned char half[14] = {0x80, 0, 0, 200, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0};
  // A peer that sent half a call; true when the dispatcher closed its
  // connection within `seconds` (a reset, as its bytes were left unread, or
  // an end).
  auto closed_within = [](int sock, int seconds) {
    pollfd p{sock, POLLIN, 0};
    char c = 0;
    return ::poll(&p, 1, seconds * 1000) == 1 && ::recv(sock, &c, 1, 0) <= 0;
  };
  int ready[2] = {-1, -1};
  ASSERT_EQ(::pipe2(ready, O_CLOEXEC), 0);
  std::vector<pid_t> others;
  for (int i = 0; i < 8; ++i) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      if (::setresgid(65534, 65534, 65534) != 0 || ::setresuid(65534, 65534, 65534) != 0) ::_exit(100);
      const int sock = ::socket(AF_INET, SOCK_STREAM, 0);
      if (sock < 0 || ::connect(sock, reinterpret_cast<const sockaddr*>(&at), sizeof at) != 0) ::_exit(101);
      [[maybe_unused]] const ssize_t sent = ::send(sock, half, sizeof half, MSG_NOSIGNAL);
      const char one = 1;
      [[maybe_unused]] const ssize_t told = ::write(ready[1], &one, 1);
      // Held open until the dispatcher closes it (exit 0) or 10 seconds pass.
      ::_exit(closed_within(sock, 10) ? 0 : 1);
    }
    others.push_back(pid);
  }
  ::close(ready[1]);
  for (int i = 0; i < 8; ++i) {
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1) << "slow peer " << i << " did not connect";
  }
  ::close(ready[0]);
  const int own = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_EQ(::connect(own, reinterpret_cast<const sockaddr*>(&at), sizeof at), 0);
  ASSERT_EQ(::send(own, half, sizeof half, MSG_NOSIGNAL), static_cast<ssize_t>(sizeof half));
  const auto own_sent = std::chrono::steady_clock::now();

  CLIENT* sender = vm::rpc::create_client("127.0.0.1", link.program, 1);
  ASSERT_NE(sender, nullptr);
  std::string no_secret, reply;
  auto submit = [&](std::string who, std::string what) {
    iac_submit s{};
    s.secret = no_secret.data();
    s.requester = who.data();
    s.command = what.data();
    int ticket = 0;
    return iac_submit_1(&s, &ticket, sender) == RPC_SUCCESS ? ticket : -100;
  };
  auto fetch = [&](int ticket) {
    iac_fetch f{};
    f.secret = no_secret.data();
    f.ticket = static_cast<unsigned>(ticket);
    iac_answer a{};
    if (iac_fetch_1(&f, &a, sender) != RPC_SUCCESS) return -100;
    reply = a.reply ? a.reply : "";
    const int status = a.status;
    xdr_free(reinterpret_cast<xdrproc_t>(reinterpret_cast<void (*)()>(xdr_iac_answer)), reinterpret_cast<char*>(&a));
    return status;
  };
  for (int call = 0; call < 5; ++call) {
    const auto t0 = std::chrono::steady_clock::now();
    const int ticket = submit("app1", "SHOW X");
    EXPECT_GT(ticket, 0) << "call " << call;
    EXPECT_EQ(fetch(ticket), 0) << "call " << call;
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    EXPECT_LT(took, 1.0) << "call " << call;
  }
  for (const pid_t pid : others) {
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "another user's connection left open";
  }
  EXPECT_TRUE(closed_within(own, 5)) << "the unfinished call of this user's peer kept its connection";
  const double own_held = std::chrono::duration<double>(std::chrono::steady_clock::now() - own_sent).count();
  EXPECT_GT(own_held, 1.0) << "this user's peer was closed before its time was up";
  ::close(own);

  // The test plays the program: it takes each command and answers it with
  // about a kilobyte that nobody fetches.
  auto rss_kb = [&] {
    std::ifstream in("/proc/" + std::to_string(link.dispatcher) + "/status");
    std::string line;
    while (std::getline(in, line))
      if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return -1L;
  };
  // The five commands above are taken and answered first.
  for (char* text = nullptr; iac_check_1(nullptr, &text, sender) == RPC_SUCCESS; text = nullptr) {
    const bool none = std::string(text ? text : " ") == " ";
    xdr_free(reinterpret_cast<xdrproc_t>(reinterpret_cast<void (*)()>(xdr_wrapstring)), reinterpret_cast<char*>(&text));
    if (none) break;
    std::string r = "app1 .";
    char* rp = r.data();
    ASSERT_EQ(iac_reply_1(&rp, nullptr, sender), RPC_SUCCESS);
  }
  const long before = rss_kb();
  ASSERT_GT(before, 0);
  std::string answer = "app1 " + std::string(1000, 'r');
  int first = 0, last = 0;
  for (int i = 0; i < 10000; ++i) {
    last = submit("app1", "SHOW " + std::to_string(i));
    ASSERT_GT(last, 0) << "command " << i;
    if (i == 0) first = last;
    char* text = nullptr;
    ASSERT_EQ(iac_check_1(nullptr, &text, sender), RPC_SUCCESS);
    xdr_free(reinterpret_cast<xdrproc_t>(reinterpret_cast<void (*)()>(xdr_wrapstring)), reinterpret_cast<char*>(&text));
    char* ap = answer.data();
    ASSERT_EQ(iac_reply_1(&ap, nullptr, sender), RPC_SUCCESS);
  }
  const long after = rss_kb();
  EXPECT_LT(after - before, 5 * 1024) << "the dispatcher grew from " << before << " kB to " << after << " kB";
  EXPECT_EQ(fetch(first), -1) << "the oldest reply was kept";
  EXPECT_EQ(fetch(last), 1);
  EXPECT_EQ(reply, answer.substr(5));
  clnt_destroy(sender);
  EXPECT_EQ(vok::DisconnectServer(), 0);
  const std::string err = testkit::slurp(err_path);
  EXPECT_NE(err.find("vmdispatch: refused a caller that is not of this user"), std::string::npos) << err;
  EXPECT_NE(err.find("vmdispatch: dropped the oldest unfetched reply of app1 (ticket " + std::to_string(first) + ")"),
            std::string::npos)
      << err.substr(0, 2000);
}

// A whole call of a dispatcher's procedure as it goes over TCP (RFC 5531):
// one record holding the call header with no credentials and the
// arguments, in XDR.
class Xdr {
 public:
  Xdr& word(std::uint32_t w) {
    for (int shift = 24; shift >= 0; shift -= 8) bytes_ += static_cast<char>((w >> shift) & 0xff);
    return *this;
  }
  Xdr& text(const std::string& t) {
    word(static_cast<std::uint32_t>(t.size()));
    bytes_ += t;
    bytes_.append((4 - t.size() % 4) % 4, '\0');
    return *this;
  }
  const std::string& bytes() const { return bytes_; }

 private:
  std::string bytes_;
};

std::string whole_call(unsigned long program, std::uint32_t procedure, const Xdr& args, std::uint32_t xid) {
  Xdr call;
  call.word(xid).word(0).word(2).word(static_cast<std::uint32_t>(program)).word(1).word(procedure);
  call.word(0).word(0).word(0).word(0);  // no credentials, no verifier
  const std::string body = call.bytes() + args.bytes();
  return Xdr().word(0x80000000U | static_cast<std::uint32_t>(body.size())).bytes() + body;
}

// What a sender of this user does with the dispatcher, on one client.
struct Sender {
  CLIENT* c = nullptr;
  explicit Sender(unsigned long program) : c(vm::rpc::create_client("127.0.0.1", program, 1)) {}
  ~Sender() {
    if (c) clnt_destroy(c);
  }
  Sender(const Sender&) = delete;
  Sender& operator=(const Sender&) = delete;
  // The ticket; -100 when the call failed.
  int submit(std::string who, std::string what) {
    std::string secret;
    iac_submit s{secret.data(), who.data(), what.data()};
    int ticket = 0;
    return iac_submit_1(&s, &ticket, c) == RPC_SUCCESS ? ticket : -100;
  }
  // The status of the ticket (its reply in `reply`); -100 when the call failed.
  int fetch(int ticket, std::string& reply) {
    std::string secret;
    iac_fetch f{secret.data(), static_cast<unsigned>(ticket)};
    iac_answer a{};
    if (iac_fetch_1(&f, &a, c) != RPC_SUCCESS) return -100;
    reply = a.reply ? a.reply : "";
    const int status = a.status;
    xdr_free(reinterpret_cast<xdrproc_t>(reinterpret_cast<void (*)()>(xdr_iac_answer)), reinterpret_cast<char*>(&a));
    return status;
  }
  // As the program: the next command, " " when none waits; "!" when the call failed.
  std::string check() {
    char* text = nullptr;
    if (iac_check_1(nullptr, &text, c) != RPC_SUCCESS) return "!";
    std::string got = text ? text : "";
    xdr_free(reinterpret_cast<xdrproc_t>(reinterpret_cast<void (*)()>(xdr_wrapstring)), reinterpret_cast<char*>(&text));
    return got;
  }
  bool reply(std::string text) {
    char* t = text.data();
    return iac_reply_1(&t, nullptr, c) == RPC_SUCCESS;
  }
};

// Another user's processes hand in whole calls of every procedure, each on a
// connection they close as soon as it is sent, from four threads for three
// seconds: by the time the dispatcher takes such a connection, the sender's
// end belongs to no process any more. None of it may reach the program or
// touch the owner's commands, and the dispatcher goes on serving.
TEST(IacServer, AnotherUsersCallsOnConnectionsClosedAtOnceReachNothing) {
  std::string why;
  const auto other = testkit::other_user(why);
  if (!other) GTEST_SKIP() << why;
  TempDir tmp;
  start_program();
  LinkGuard guard;
  const std::string err_path = tmp.path() + "/dispatcher.err";
  ASSERT_EQ(register_with_messages_in(err_path, {"conn.txt"}), 0);
  vok::IacLinkView link;
  int port = 0;
  ASSERT_NO_FATAL_FAILURE(announced_link(link, port));
  Sender owner(link.program);
  ASSERT_NE(owner.c, nullptr);
  // The owner's commands: one taken by the program and waiting for its
  // reply, one still queued.
  const int first = owner.submit("app1", "FIRST");
  ASSERT_GT(first, 0);
  ASSERT_EQ(owner.check(), "app1 FIRST");
  ASSERT_GT(owner.submit("app1", "SECOND"), 0);

  const std::vector<std::string> calls = {
      whole_call(link.program, 1, Xdr().text("").text("app9").text("ran_by_other"), 1),
      whole_call(link.program, 2, Xdr().text("").word(static_cast<std::uint32_t>(first)), 2),
      whole_call(link.program, 100, Xdr(), 3),
      whole_call(link.program, 101, Xdr().text("app1 forged"), 4),
      whole_call(link.program, 102, Xdr().text("elsewhere"), 5),
      whole_call(link.program, 103, Xdr(), 6),
  };
  int counted[2] = {-1, -1};
  ASSERT_EQ(::pipe2(counted, O_CLOEXEC), 0);
  const sockaddr_in at = loopback_port(port);
  auto flood = std::async(std::launch::async, [&] {
    return testkit::run_as(*other, [&] {
      std::atomic<int> sent{0};
      const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
      std::vector<std::thread> threads;
      for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
          for (int k = 0; k < 400 && std::chrono::steady_clock::now() < end; ++k) {
            const int sock = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            if (sock < 0) return;
            // A full queue of connections waiting to be taken holds a
            // connect up for a second at most.
            const timeval limit{1, 0};
            ::setsockopt(sock, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
            const std::string& call = calls[static_cast<std::size_t>(t + k) % calls.size()];
            if (::connect(sock, reinterpret_cast<const sockaddr*>(&at), sizeof at) == 0 &&
                ::send(sock, call.data(), call.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(call.size()))
              ++sent;
            ::close(sock);
          }
        });
      }
      for (std::thread& t : threads) t.join();
      const std::string n = std::to_string(sent.load());
      [[maybe_unused]] const ssize_t w = ::write(counted[1], n.data(), n.size());
      return 0;
    });
  });
  // Meanwhile the owner's senders are served.
  std::vector<std::string> expected = {"app1 SECOND"};
  for (int k = 0; k < 200 && flood.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready; ++k) {
    const std::string what = "DURING " + std::to_string(k);
    ASSERT_GT(owner.submit("app2", what), 0) << "the owner's command " << k << " was not taken";
    expected.push_back("app2 " + what);
  }
  ASSERT_EQ(flood.get(), 0);
  const int sent = count_in(counted);
  EXPECT_GT(sent, 100) << "the other user handed in too few calls to tell";

  // A new connection of the owner waits behind all those the flood left: once
  // its second call is answered, every one of them was taken and handled.
  Sender late(link.program);
  ASSERT_NE(late.c, nullptr);
  std::string reply;
  EXPECT_EQ(late.fetch(first, reply), 0);
  EXPECT_EQ(late.fetch(first, reply), 0) << "the owner's command was answered by another user";
  // Only the owner's commands reach the program, in their order.
  std::vector<std::string> taken;
  for (std::string c = owner.check(); c != " " && c != "!" && taken.size() < 1000; c = owner.check())
    taken.push_back(c);
  EXPECT_EQ(taken, expected);
  ASSERT_TRUE(owner.reply("app1 genuine"));
  EXPECT_EQ(owner.fetch(first, reply), 1);
  EXPECT_EQ(reply, "genuine");
  EXPECT_EQ(::kill(link.dispatcher, 0), 0) << "the dispatcher has ended";
  EXPECT_EQ(vok::DisconnectServer(), 0);
  const std::string err = testkit::slurp(err_path);
  EXPECT_NE(err.find("vmdispatch: refused a caller that is not of this user"), std::string::npos)
      << err.substr(0, 2000);
}

// 48 processes of another user open and close connections to the
// dispatcher's port as fast as they can, for six seconds: every one of the
// owner's ten calls, each on a connection of its own, is answered long
// before the flood ends, most within a second (each connection is admitted
// by a lookup of that one socket, however many the flood has left to the
// kernel).
TEST(IacServer, AnotherUsersFloodOfConnectionsHoldsUpNoneOfTheOwnersCalls) {
  std::string why;
  const auto other = testkit::other_user(why);
  if (!other) GTEST_SKIP() << why;
  TempDir tmp;
  start_program();
  LinkGuard guard;
  const std::string err_path = tmp.path() + "/dispatcher.err";
  ASSERT_EQ(register_with_messages_in(err_path, {"conn.txt"}), 0);
  vok::IacLinkView link;
  int port = 0;
  ASSERT_NO_FATAL_FAILURE(announced_link(link, port));
  const sockaddr_in at = loopback_port(port);
  constexpr int kFlooders = 48;
  constexpr double kFloodSeconds = 6;
  int counted[2] = {-1, -1};
  ASSERT_EQ(::pipe2(counted, O_CLOEXEC), 0);
  auto flood = std::async(std::launch::async, [&] {
    return testkit::run_as(
        *other,
        [&] {
          std::vector<pid_t> kids;
          for (int i = 0; i < kFlooders; ++i) {
            const pid_t pid = ::fork();
            if (pid < 0) break;
            if (pid > 0) {
              kids.push_back(pid);
              continue;
            }
            long made = 0;
            const auto end =
                std::chrono::steady_clock::now() + std::chrono::milliseconds(static_cast<int>(kFloodSeconds * 1000));
            while (std::chrono::steady_clock::now() < end) {
              const int sock = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
              if (sock < 0) continue;
              const timeval limit{1, 0};
              ::setsockopt(sock, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
              if (::connect(sock, reinterpret_cast<const sockaddr*>(&at), sizeof at) == 0) ++made;
              ::close(sock);
            }
            ::_exit(made > 0 ? 0 : 1);
          }
          int made_by_all = 0;
          for (pid_t k : kids) {
            int st = 0;
            if (::waitpid(k, &st, 0) == k && WIFEXITED(st) && WEXITSTATUS(st) == 0) ++made_by_all;
          }
          const std::string n = std::to_string(made_by_all);
          [[maybe_unused]] const ssize_t w = ::write(counted[1], n.data(), n.size());
          return 0;
        },
        kFloodSeconds + 30);
  });
  // The flood under way: the owner's calls, each on a new connection.
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  std::vector<double> took;
  for (int k = 0; k < 10; ++k) {
    const auto start = std::chrono::steady_clock::now();
    Sender s(link.program);
    ASSERT_NE(s.c, nullptr) << "call " << k;
    const int ticket = s.submit("app1", "CALL " + std::to_string(k));
    took.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    EXPECT_GT(ticket, 0) << "call " << k;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  const bool flooding = flood.wait_for(std::chrono::seconds(0)) != std::future_status::ready;
  ASSERT_EQ(flood.get(), 0);
  const int connected = count_in(counted);
  EXPECT_TRUE(flooding) << "the owner's calls ended after the flood";
  // On a loaded machine a flooder may find the listen queue full for all of
  // its time; most of them connecting is flood enough to tell.
  EXPECT_GE(connected, kFlooders * 3 / 4) << "too few processes of the other user connected to tell";
  // A call held up by the flood waits for its end, 4.5 s after the first
  // call began: every call ends well before that. Most take far less; a
  // loaded machine (or the address sanitizer) may stretch one or two.
  constexpr double kHeldUp = 3.5;
#ifdef __SANITIZE_ADDRESS__
  constexpr double kUsual = 3.0;
#else
  constexpr double kUsual = 1.0;
#endif
  int usual = 0;
  for (std::size_t k = 0; k < took.size(); ++k) {
    EXPECT_LT(took[k], kHeldUp) << "call " << k << " took " << took[k] << " s";
    if (took[k] < kUsual) ++usual;
  }
  EXPECT_GE(usual, 8) << "fewer than eight of the ten calls took under " << kUsual << " s";
  // The calls reached the program, in their order.
  Sender owner(link.program);
  ASSERT_NE(owner.c, nullptr);
  for (int k = 0; k < 10; ++k) EXPECT_EQ(owner.check(), "app1 CALL " + std::to_string(k));
  EXPECT_EQ(vok::DisconnectServer(), 0);
}

// A dispatcher that was killed leaves its announcement and its connect file
// behind, and frees its port. Another user who listens on that port gets
// nothing from this user's clients: not the program's link (by the connect
// file or by host and number), not a connection of the macro language, not a
// sender; each is refused with a message.
TEST(IacServer, AStandInOnADeadDispatchersPortGetsNothing) {
  std::string why;
  const auto other = testkit::other_user(why);
  if (!other) GTEST_SKIP() << why;
  TempDir tmp;
  start_program();
  LinkGuard guard;
  ASSERT_EQ(register_with_messages_in(tmp.path() + "/dispatcher.err", {"conn.txt"}), 0);
  const vok::IacLinkView link = vok::iac_link_view();
  const int port = vm::rpc::announced_port(link.program, 1);
  ASSERT_GT(port, 0);
  ASSERT_EQ(::kill(link.dispatcher, SIGKILL), 0);
  ::waitpid(link.dispatcher, nullptr, 0);
  EXPECT_EQ(vok::DisconnectServer(), 199);
  ASSERT_FALSE(vok::IsServerLinked());

  // The stand-in counts the connections it gets and the bytes they bring
  // until it is told to stop (its pipe closed), at most 60 seconds.
  int ready[2] = {-1, -1}, stop[2] = {-1, -1}, report[2] = {-1, -1};
  ASSERT_EQ(::pipe2(ready, O_CLOEXEC), 0);
  ASSERT_EQ(::pipe2(stop, O_CLOEXEC), 0);
  ASSERT_EQ(::pipe2(report, O_CLOEXEC), 0);
  auto stand_in = std::async(std::launch::async, [&] {
    return testkit::run_as(
        *other,
        [&] {
          ::close(ready[0]), ::close(stop[1]), ::close(report[0]);
          const int lfd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
          const int on = 1;
          ::setsockopt(lfd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
          const sockaddr_in at = loopback_port(port);
          if (::bind(lfd, reinterpret_cast<const sockaddr*>(&at), sizeof at) != 0 || ::listen(lfd, 16) != 0) return 1;
          const char one = 1;
          if (::write(ready[1], &one, 1) != 1) return 2;
          std::vector<pollfd> fds{{stop[0], POLLIN, 0}, {lfd, POLLIN, 0}};
          long connections = 0, bytes = 0;
          const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
          bool stopping = false;
          while (std::chrono::steady_clock::now() < end) {
            if (::poll(fds.data(), fds.size(), stopping ? 0 : 100) <= 0) {
              if (stopping) break;
              continue;
            }
            if (fds[0].revents) stopping = true, fds[0].fd = -1;
            if (fds[1].revents) {
              const int c = ::accept4(lfd, nullptr, nullptr, SOCK_CLOEXEC);
              if (c >= 0) ++connections, fds.push_back({c, POLLIN, 0});
            }
            for (std::size_t i = 2; i < fds.size(); ++i) {
              if (fds[i].fd < 0 || !fds[i].revents) continue;
              char buf[512];
              const ssize_t n = ::recv(fds[i].fd, buf, sizeof buf, MSG_DONTWAIT);
              if (n > 0) bytes += n;
              else ::close(fds[i].fd), fds[i].fd = -1;
            }
          }
          const std::string text = std::to_string(connections) + " " + std::to_string(bytes);
          return ::write(report[1], text.data(), text.size()) > 0 ? 0 : 3;
        },
        90);
  });
  pollfd wait_ready{ready[0], POLLIN, 0};
  char c = 0;
  const bool listening = ::poll(&wait_ready, 1, 10000) == 1 && ::read(ready[0], &c, 1) == 1;
  // The stand-in has its copies by now: the report ends when it does.
  ::close(ready[0]), ::close(ready[1]), ::close(stop[0]), ::close(report[1]);
  if (listening) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(vok::RegisterServer({"-dispatch", "conn.txt"}), 107);
    EXPECT_EQ(vok::RegisterServer({"-dispatch", "127.0.0.1", hex(link.program)}), 107);
    EXPECT_FALSE(vok::IsServerLinked());
    std::string slot = "none";
    EXPECT_EQ(vok::IacClientOpen({"127.0.0.1", hex(link.program), "1", "st"}, slot), 109);
    EXPECT_EQ(slot, "none");
    const std::string err = testing::internal::GetCapturedStderr();
    const std::string refusal = "The server on 127.0.0.1 port " + std::to_string(port) + " is not of this user";
    EXPECT_NE(err.find(refusal), std::string::npos) << err;
    EXPECT_NE(err.find("vmsrvr_open: "), std::string::npos) << err;
    EXPECT_NE(err.find("vmconnect"), std::string::npos) << err;
    testkit::TempDir logs;
    const testkit::Outcome sent = testkit::run_program_within(
        {testkit::vokdev(), "iac", "send", tmp.path() + "/conn.txt", "app1", "SHOW X"}, logs, 30);
    EXPECT_EQ(sent.code, 1) << sent.out << sent.err;
    EXPECT_NE(sent.err.find(refusal), std::string::npos) << sent.err;
  }
  ::close(stop[1]);
  EXPECT_EQ(stand_in.get(), 0) << "the stand-in could not listen on the dispatcher's port";
  char text[64] = {};
  [[maybe_unused]] const ssize_t got = ::read(report[0], text, sizeof text - 1);
  ::close(report[0]);
  long connections = -1, bytes = -1;
  ASSERT_TRUE(listening);
  ASSERT_EQ(std::sscanf(text, "%ld %ld", &connections, &bytes), 2) << text;
  EXPECT_EQ(connections, 4) << "every client was to reach the stand-in before it refused it";
  EXPECT_EQ(bytes, 0) << "the stand-in was sent something";
}

// The SFILE words of the link's sections, written and read back.
class Sections : public ::testing::Test {
 protected:
  void write(const std::function<void()>& body) {
    vm::SSETFIL(file_);
    vm::SCREAT();
    body();
    vm::SCLOSE();
  }
  void read(const std::function<void()>& body) {
    vm::SSETFIL(file_);
    int st = 0;
    vm::SOPEN(st);
    ASSERT_EQ(st, 0);
    body();
    vm::SCLOSE();
  }
  void put(int w) { vm::SWRITE(1, &w); }
  void put_text(const std::string& t) {
    put(static_cast<int>(t.size()));
    std::vector<int> words(t.size() / 4 + 1, 0);
    std::memcpy(words.data(), t.data(), t.size());
    vm::SWRITE(static_cast<int>(words.size()), words.data());
  }
  // The fatal report of a damaged section, or "" when it was taken.
  std::string damaged(const std::function<void()>& body) {
    write(body);
    ExitTrap trap;
    MessageCapture cap;
    std::string text;
    read([&] {
      try {
        vok::IacClientsReceive();
      } catch (const ProcessExit&) {
        text = cap.text();
      }
    });
    return text;
  }
  TempDir tmp_;
  std::string file_ = tmp_.path() + "/state.arg";
};

TEST_F(Sections, ConnectionsAreDroppedAndMadeAgain) {
  start_program();
  LinkGuard guard;
  EchoServer server;
  ASSERT_NE(server.program, 0u);
  const Args open{"127.0.0.1", hex(server.program), "1", "st"};
  std::string slot;
  for (int k = 0; k < 3; ++k) ASSERT_EQ(vok::IacClientOpen(open, slot), 0);
  ASSERT_EQ(vok::IacClientClose({"1"}), 0);
  write([] { vok::IacClientsSend(); });
  // The sender's clients are gone; the slots stay.
  EXPECT_EQ(vok::iac_client_slots(), (std::vector<std::pair<int, bool>>{{0, false}, {2, false}}));
  std::string reply;
  EXPECT_EQ(vok::IacClientCall({"0", "1", "x", "st"}, reply), 199);
  read([] { vok::IacClientsReceive(); });
  EXPECT_EQ(vok::iac_client_slots(), (std::vector<std::pair<int, bool>>{{0, true}, {2, true}}));
  EXPECT_EQ(vok::IacClientCall({"2", "1", "back", "st"}, reply), 0);
  EXPECT_EQ(reply, "back");
  forget_link();
}

TEST_F(Sections, DamagedConnectionSectionsEndTheProgram) {
  start_program();
  LinkGuard guard;
  const std::string fatal = "End of SFILE (IacClientsReceive)";
  EXPECT_NE(damaged([&] { put(1), put(150); }).find(fatal), std::string::npos);
  EXPECT_NE(damaged([&] { put(1), put(-2); }).find(fatal), std::string::npos);
  EXPECT_NE(damaged([&] { put(1), put(0), put(300); }).find(fatal), std::string::npos);
  EXPECT_NE(damaged([&] { put(1), put(0), put_text("127.0.0.1"), put_text("zz"), put(1), put(-9999); }).find(fatal),
            std::string::npos);
  EXPECT_NE(damaged([&] { put(1), put(0), put_text("127.0.0.1"); }).find(fatal), std::string::npos);
  // More entries than slots, every one a valid slot.
  EXPECT_NE(damaged([&] {
              put(1);
              for (int k = 0; k < 101; ++k) put(k % 100), put_text("127.0.0.1"), put_text("5ffffffe"), put(1);
              put(-9999);
            }).find(fatal),
            std::string::npos);
  // A well-formed section whose server is gone leaves the slot without a
  // client, which answers 199.
  EXPECT_EQ(damaged([&] { put(1), put(4), put_text("127.0.0.1"), put_text("5ffffffe"), put(1), put(-9999); }), "");
  EXPECT_EQ(vok::iac_client_slots(), (std::vector<std::pair<int, bool>>{{4, false}}));
  std::string reply;
  EXPECT_EQ(vok::IacClientCall({"4", "1", "x", "st"}, reply), 199);
  forget_link();
}

TEST_F(Sections, ALinkWhoseDispatcherIsGoneAnswers199AndNeverWaits) {
  start_program();
  LinkGuard guard;
  write([&] { put(1), put_text("127.0.0.1"), put_text("5ffffffd"); });
  read([] { vok::IacLinkReceive(); });
  EXPECT_TRUE(vok::IsServerLinked());
  EXPECT_FALSE(vok::iac_link_view().has_client);
  EXPECT_FALSE(vm::IACREAD());
  EXPECT_EQ(expand("[IACCLOSE]"), "199");
  EXPECT_EQ(expand("[IACOPEN]"), "101");
  char buffer[1024];
  EXPECT_FALSE(vok::CheckIacInput(buffer));
  EXPECT_FALSE(vok::ReplyIac());
  // A state without a link ends it here too.
  write([&] { put(0); });
  read([] { vok::IacLinkReceive(); });
  EXPECT_FALSE(vok::IsServerLinked());
}

TEST_F(Sections, TheLinkAndTheConnectionsTravelToAChildAndBack) {
  start_program();
  LinkGuard guard;
  EchoServer server;
  ASSERT_NE(server.program, 0u);
  EXPECT_EQ(expand("[IACCONNECT 127.0.0.1 " + hex(server.program) + " 1 st] [VALUE st]"), "0 0");
  EXPECT_EQ(expand("[IACOPEN]"), "0");
  const unsigned long program = vok::iac_link_view().program;
  ::setenv("VOKCHILD_MACRO", "1", 1);
  ::setenv("VOKCHILD_IAC", "1", 1);
  testing::internal::CaptureStdout();
  vok::ARGSND();
  vm::ZEPSND(1);
  vm::P23SND();
  vok::argcmn.receive_zep = 1;
  vok::ARGSIN(0);
  vok::ARGSIN(0);
  int status = 99;
  vok::ARGEXE(testkit::built("vokchild"), status);
  const std::string child = testing::internal::GetCapturedStdout();
  ::unsetenv("VOKCHILD_MACRO");
  ::unsetenv("VOKCHILD_IAC");
  EXPECT_EQ(status, 0);
  EXPECT_NE(child.find("child link 1 client 1 host 127.0.0.1 program " + hex(program)), std::string::npos) << child;
  EXPECT_NE(child.find("child slot 0 client 1"), std::string::npos) << child;
  EXPECT_NE(child.find("child request 0 0 [from child]"), std::string::npos) << child;
  // Back here, the link and the connection were made again.
  EXPECT_TRUE(vok::iac_link_view().has_client);
  EXPECT_EQ(vok::iac_link_view().program, program);
  EXPECT_EQ(vok::iac_client_slots(), (std::vector<std::pair<int, bool>>{{0, true}}));
  EXPECT_EQ(expand("[IACREQUEST 0 1 'home again' st] [VALUE st]"), "home again 0");
  EXPECT_EQ(expand("[IACCLOSE]"), "0");
  forget_link();
}

}  // namespace
