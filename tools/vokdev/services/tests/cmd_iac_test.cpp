// End-to-end tests of the inter-application link between processes: a
// program run by `vokdev zep run --notty` registers with our dispatcher and
// `vokdev iac send` drives it; the client functions talk to vokrpcserve.
// Every program gets the test's own TMPDIR, so their run directories (and
// the servers' announcements) never meet those of a parallel test, and every
// wait is bounded.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

#include "testkit/files.hpp"
#include "testkit/programs.hpp"
#include "testkit/run_program.hpp"
#include "testkit/temp_dir.hpp"

namespace {

using testkit::Background;
using testkit::Outcome;
using testkit::TempDir;

const std::string kVokdev = testkit::vokdev();

bool wait_until(const std::function<bool()>& done, double seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(static_cast<int>(seconds * 1000));
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

using testkit::have;

struct Link {
  TempDir dir{"vok-iac-"};
  std::unique_ptr<Background> program;
  std::vector<std::string> closing;  // what a sender needs to end the link
  // A program still running at the end (a test that failed early) ends its
  // link, so that its dispatcher ends too.
  ~Link() {
    if (program && program->running()) {
      send("[IACCLOSE]", closing);
      program->wait(5);
    }
  }
  std::string env() const { return "TMPDIR=" + dir.path(); }
  std::string file(const std::string& name) const { return dir.file(name); }
  std::string run_dir() const { return dir.path() + "/vok-" + std::to_string(::geteuid()); }

  // The program: a macro file run without a terminal.
  Background* start(const std::string& macro) {
    testkit::spit(file("link.zep"), macro);
    program = std::make_unique<Background>(std::vector<std::string>{kVokdev, "zep", "run", "--notty", file("link.zep")},
                                           dir, "program", std::vector<std::string>{env()});
    return program.get();
  }
  // A sender; EXTRA go before the connect file (--auth FILE).
  Outcome send(const std::string& command, const std::vector<std::string>& extra = {},
               const std::string& requester = "app1") const {
    std::vector<std::string> argv{kVokdev, "iac", "send"};
    argv.insert(argv.end(), extra.begin(), extra.end());
    argv.insert(argv.end(), {file("conn.txt"), requester, command});
    return testkit::run_program_within(argv, dir, 30, {env()});
  }
  bool connect_file_written() const {
    return wait_until([&] { return testkit::slurp(file("conn.txt")).find('\n') != std::string::npos; }, 15);
  }
  // The program number and port of the dispatcher named by the connect file.
  std::pair<std::string, std::string> dispatcher() const {
    char host[64] = {}, program_no[32] = {};
    std::sscanf(testkit::slurp(file("conn.txt")).c_str(), "%63s %31s", host, program_no);
    std::string port = testkit::slurp(run_dir() + "/rpc-" + program_no + "-1");
    while (!port.empty() && port.back() == '\n') port.pop_back();
    return {program_no, port};
  }
};

// The listening sockets on a port, as ss shows them: "ADDRESS:PORT" each.
std::vector<std::string> listeners(const std::string& port) {
  const Outcome r = testkit::run_shell("ss -Hltn 'sport = :" + port + "' | awk '{print $4}'");
  std::vector<std::string> v;
  std::string line;
  for (char c : r.out) {
    if (c == '\n') {
      if (!line.empty()) v.push_back(line);
      line.clear();
    } else {
      line += c;
    }
  }
  return v;
}

// Procedure 0 of a server through the portmapper's rpcinfo, when both are
// there.
void rpcinfo_oracle(const std::string& program_hex) {
  if (!have("rpcinfo") || testkit::run_shell("rpcinfo -p 127.0.0.1 >/dev/null 2>&1").code != 0) {
    std::cout << "rpcinfo oracle skipped: no rpcinfo or no portmapper on 127.0.0.1\n";
    return;
  }
  const unsigned long program = std::stoul(program_hex, nullptr, 16);
  const Outcome r = testkit::run_shell("rpcinfo -t 127.0.0.1 " + std::to_string(program) + " 1 2>&1");
  EXPECT_NE(r.out.find("ready and waiting"), std::string::npos) << r.out;
}

TEST(IacLink, TwoProcessesTalkThroughTheDispatcher) {
  Link link;
  auto program = link.start("&s st = [IACOPEN " + link.file("conn.txt") + "]\n&type opened %st%\n" +
                            "&s again = [IACOPEN " + link.file("conn.txt") + "]\n&type again %again%\n");
  ASSERT_TRUE(program->started());
  ASSERT_TRUE(link.connect_file_written()) << program->out() << program->err();
  EXPECT_TRUE(program->wait_for("again 101\n", 10)) << program->out();
  EXPECT_NE(program->out().find("opened 0\n"), std::string::npos) << program->out();

  Outcome r = link.send("&IACRETURN [CALC 6 * 7]");
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "42\n");
  // A command that is no directive is the program's next line; nothing set
  // the reply, so the standing "." comes back.
  r = link.send("hello from app2", {}, "app2");
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, ".\n");
  EXPECT_NE(program->out().find("command: hello from app2\n"), std::string::npos) << program->out();

  // The dispatcher listens on 127.0.0.1 only, and the connect file names it.
  const auto [number, port] = link.dispatcher();
  EXPECT_EQ(testkit::slurp(link.file("conn.txt")), "127.0.0.1 " + number + " 1\n");
  ASSERT_FALSE(port.empty());
  if (have("ss")) {
    EXPECT_EQ(listeners(port), std::vector<std::string>{"127.0.0.1:" + port});
  }
  rpcinfo_oracle(number);

  // IACCLOSE ends the link, the program and the dispatcher; the sender gets
  // no reply, and says so.
  r = link.send("[IACCLOSE]");
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(program->wait(15), 0) << program->out() << program->err();
  EXPECT_NE(program->out().find("command: QUIT\n"), std::string::npos) << program->out();
  EXPECT_TRUE(wait_until([&] { return !std::filesystem::exists(link.run_dir() + "/rpc-" + number + "-1"); }, 5));
  if (have("ss")) {
    EXPECT_TRUE(wait_until([&] { return listeners(port).empty(); }, 5));
  }
  // A sender now finds no dispatcher.
  r = link.send("&IACRETURN late");
  EXPECT_EQ(r.code, 1);
}

// A dispatcher outlives the program that started it; another program links
// to it by its connect file or by host and program number.
TEST(IacLink, AProgramTakesOverARunningDispatcher) {
  Link link;
  testkit::spit(link.file("first.zep"), "&type opened [IACOPEN " + link.file("conn.txt") + "]\n");
  const Outcome first =
      testkit::run_program_within({kVokdev, "zep", "run", link.file("first.zep")}, link.dir, 30, {link.env()});
  EXPECT_NE(first.out.find("opened 0\n"), std::string::npos) << first.out << first.err;
  const std::string number = link.dispatcher().first;
  for (const std::string& form : {"-dispatch " + link.file("conn.txt"), "-dispatch 127.0.0.1 " + number}) {
    auto program = link.start("&type linked [IACOPEN " + form + "]\n");
    EXPECT_TRUE(program->wait_for("linked 0\n", 15)) << form << ": " << program->out() << program->err();
    const Outcome r = link.send("&IACRETURN [CALC 1 + 2]");
    EXPECT_EQ(r.out, "3\n") << form << ": " << r.err;
    if (form.find(' ') != form.rfind(' ')) {
      // The last program ends the link, and the dispatcher with it.
      link.send("[IACCLOSE]");
      EXPECT_EQ(program->wait(15), 0);
    } else {
      // This one just goes; the dispatcher stays for the next.
      program->stop();
    }
  }
  EXPECT_TRUE(wait_until([&] { return !std::filesystem::exists(link.run_dir() + "/rpc-" + number + "-1"); }, 5));
}

TEST(IacLink, SendersWithoutTheRightAreRefusedAndTheirCommandsNeverRun) {
  if (::geteuid() != 0 || !have("setpriv")) GTEST_SKIP() << "needs root and setpriv to send as another user";
  Link link;
  auto program = link.start("&s st = [IACOPEN " + link.file("conn.txt") + "]\n");
  ASSERT_TRUE(link.connect_file_written()) << program->err();
  const auto [number, port] = link.dispatcher();
  // What the other user needs to find the dispatcher: its own run directory
  // with the announcement, and the connect file.
  const std::string other = "/tmp/vok-iac-nobody-" + std::to_string(::getpid());
  std::filesystem::remove_all(other);
  std::filesystem::create_directories(other + "/vok-65534");
  testkit::spit(other + "/vok-65534/rpc-" + number + "-1", port + "\n");
  testkit::spit(other + "/conn.txt", testkit::slurp(link.file("conn.txt")));
  ASSERT_EQ(::chmod(other.c_str(), 0755), 0);
  ASSERT_EQ(::chmod((other + "/vok-65534").c_str(), 0700), 0);
  ASSERT_EQ(testkit::run_shell("chown -R nobody:nogroup " + other + "/vok-65534 " + other + "/conn.txt").code, 0);
  const Outcome r = testkit::run_program_within(
      {"/usr/bin/setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups", "/usr/bin/env", "TMPDIR=" + other,
       kVokdev, "iac", "send", other + "/conn.txt", "app1", "ran_by_nobody"},
      link.dir, 30);
  std::filesystem::remove_all(other);
  // The dispatcher closes the other user's connection as soon as it has
  // accepted it, before reading a byte: the sender gets no reply, or, when
  // the close comes before the sender has looked at the server's end of
  // its connection, sends nothing at all.
  EXPECT_EQ(r.code, 1) << r.out << r.err;
  EXPECT_TRUE(r.err.find("vokdev iac send: no reply: ") != std::string::npos ||
              r.err.find("vokdev iac send: no dispatcher: ") != std::string::npos)
      << r.err;
  EXPECT_NE(program->err().find("vmdispatch: refused a caller that is not of this user"), std::string::npos)
      << program->err();
  // This user's sender is served, and the other's command never ran.
  const Outcome ok = link.send("&IACRETURN served");
  EXPECT_EQ(ok.out, "served\n") << ok.err;
  EXPECT_EQ(program->out().find("ran_by_nobody"), std::string::npos) << program->out();
  link.send("[IACCLOSE]");
  EXPECT_EQ(program->wait(15), 0);
}

TEST(IacLink, WithAnAuthenticationFileOnlyTheSecretIsServed) {
  Link link;
  auto secret = [&](const std::string& name, const std::string& text, mode_t mode) {
    testkit::spit(link.file(name), text);
    ::chmod(link.file(name).c_str(), mode);
    return link.file(name);
  };
  const std::string auth = secret("auth.txt", "s3cret\n", 0600);
  link.closing = {"--auth", auth};
  auto program = link.start("&s st = [IACOPEN " + link.file("conn.txt") + " -auth " + auth + "]\n&type opened %st%\n");
  ASSERT_TRUE(link.connect_file_written()) << program->err();
  struct Case {
    std::vector<std::string> extra;
    const char* command;
  };
  const Case refused[] = {
      {{}, "ran_without_secret"},
      {{"--auth", secret("wrong.txt", "nope\n", 0600)}, "ran_with_wrong_secret"},
      // A secret file others may read is not even sent.
      {{"--auth", secret("open.txt", "s3cret\n", 0644)}, "ran_with_open_secret"},
  };
  for (const Case& c : refused) {
    const Outcome r = link.send(c.command, c.extra);
    EXPECT_EQ(r.code, 1) << c.command << ": " << r.out << r.err;
  }
  const Outcome ok = link.send("&IACRETURN [CALC 2 + 3]", {"--auth", auth});
  EXPECT_EQ(ok.code, 0) << ok.err;
  EXPECT_EQ(ok.out, "5\n");
  for (const Case& c : refused) EXPECT_EQ(program->out().find(c.command), std::string::npos) << program->out();
  link.send("[IACCLOSE]", {"--auth", auth});
  EXPECT_EQ(program->wait(15), 0);
  EXPECT_NE(program->out().find("opened 0\n"), std::string::npos);
}

TEST(IacLink, ClientFunctionsAgainstTheTestServer) {
  Link link;
  Background server({testkit::built("vokrpcserve")}, link.dir, "vokrpcserve", {link.env()});
  const std::string first = server.wait_output(1, 10);
  char number[32] = {};
  int version = 0;
  ASSERT_EQ(std::sscanf(first.c_str(), "%31s %d", number, &version), 2) << first << server.err();
  EXPECT_EQ(version, 1);
  const std::string p = number;
  std::string macro = "&s c = [IACCONNECT 127.0.0.1 " + p + " 1 st]\n&type connect %c% %st%\n" +
                      "&s r = [IACREQUEST %c% 1 'echo me' st]\n&type request %r% %st%\n" +
                      "&s r = [IACREQUEST %c% 2 '2' st 0.5]\n&type wait %st%\n" +
                      "&type close100 [IACDISCONNECT 100]\n" + "&type dispatch [IACOPEN -dispatch " +
                      link.file("missing.txt") + "]\n" + "&DO i = 1 &TO 99\n&s x = [IACCONNECT 127.0.0.1 " + p +
                      " 1 st]\n&END\n" + "&type last %x% %st%\n" + "&s x = [IACCONNECT 127.0.0.1 " + p +
                      " 1 st]\n&type full %st%\n" + "&type close0 [IACDISCONNECT 0]\n";
  testkit::spit(link.file("client.zep"), macro);
  const Outcome r =
      testkit::run_program_within({kVokdev, "zep", "run", link.file("client.zep")}, link.dir, 60, {link.env()});
  EXPECT_EQ(r.code, 0) << r.out << r.err;
  for (const char* line : {"connect 0 0\n", "request echo me 0\n", "wait 110\n", "close100 100\n", "dispatch 100\n",
                           "last 99 0\n", "full 101\n", "close0 0\n"})
    EXPECT_NE(r.out.find(line), std::string::npos) << line << " in\n" << r.out << r.err;
  // The server listens on loopback only.
  const std::string port = testkit::slurp(link.run_dir() + "/rpc-" + p + "-1");
  ASSERT_FALSE(port.empty());
  const std::string bare = port.substr(0, port.find('\n'));
  if (have("ss")) {
    EXPECT_EQ(listeners(bare), std::vector<std::string>{"127.0.0.1:" + bare});
  }
  rpcinfo_oracle(p);
  server.stop();
  EXPECT_FALSE(std::filesystem::exists(link.run_dir() + "/rpc-" + p + "-1"));
}

}  // namespace
