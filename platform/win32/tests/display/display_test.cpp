// The layer's screen on a private Xvfb: programs run on it with no input
// script, the pointer and keys are sent through XTest, the X window is read
// back with XGetImage and compared with the layer's own screen (its PNG
// snapshots, VMW32_SNAP) and with the same steps run from a script.
#include <gtest/gtest.h>
// Xlib's macros (None, Bool, Status) come after the test framework's names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "image_support.hpp"
#include "testkit/files.hpp"
#include "testkit/programs.hpp"
#include "testkit/run_program.hpp"
#include "testkit/temp_dir.hpp"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using win32_test::Image;
using win32_test::XServer;

const std::string kVokdev = testkit::vokdev();
constexpr int kW = 1280, kH = 1024;

// A program of ours running on the server.
class Program {
 public:
  Program(const std::vector<std::string>& args, const std::string& display, const fs::path& dir) : dir_(dir) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
      const std::string v = *e;
      if (v.rfind("VMW32_", 0) == 0 || v.rfind("DISPLAY=", 0) == 0) continue;
      env.push_back(v);
    }
    env.push_back("DISPLAY=" + display);
    env.push_back("VMW32_SNAP=" + (dir / "snaps").string());
    fs::create_directories(dir / "snaps");
    std::vector<char*> argv, envp;
    std::vector<std::string> a = args;
    for (auto& s : a) argv.push_back(s.data());
    argv.push_back(nullptr);
    for (auto& s : env) envp.push_back(s.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    const std::string out = (dir / "out.txt").string(), err = (dir / "err.txt").string();
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&fa, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (posix_spawn(&pid_, argv[0], &fa, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&fa);
  }
  ~Program() {
    if (pid_ > 0 && !ended()) {
      kill(pid_, SIGKILL);
      waitpid(pid_, &status_, 0);
    }
  }
  pid_t pid() const { return pid_; }
  bool ended() {
    if (done_) return true;
    if (pid_ > 0 && waitpid(pid_, &status_, WNOHANG) == pid_) done_ = true;
    return done_;
  }
  // Waits up to LIMIT for the end; the exit code, or -1.
  int wait_end(std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!ended() && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(10ms);
    if (!ended()) return -1;
    return WIFEXITED(status_) ? WEXITSTATUS(status_) : 128 + WTERMSIG(status_);
  }
  std::string out() const { return testkit::slurp(dir_ / "out.txt"); }
  std::string err() const { return testkit::slurp(dir_ / "err.txt"); }
  // The newest snapshot of the screen.
  fs::path last_snap() const {
    fs::path best;
    for (const auto& e : fs::directory_iterator(dir_ / "snaps"))
      if (best.empty() || e.path().filename() > best.filename()) best = e.path();
    return best;
  }
  // The processor time used so far, in clock ticks.
  long cpu_ticks() const {
    std::ifstream in("/proc/" + std::to_string(pid_) + "/stat");
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto close = all.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream f(all.substr(close + 2));
    std::string field;
    long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && f >> field; ++i) {
      if (i == 14) utime = std::stol(field);
      if (i == 15) stime = std::stol(field);
    }
    return utime + stime;
  }
  // The processor time of all the program's threads in nanoseconds (the
  // first word of each one's schedstat); -1 when none can be read.
  long long cpu_nanoseconds() const {
    long long sum = -1;
    std::error_code ec;
    for (const auto& t : fs::directory_iterator("/proc/" + std::to_string(pid_) + "/task", ec)) {
      long long ns = -1;
      std::ifstream(t.path() / "schedstat") >> ns;
      if (ns >= 0) sum = (sum < 0 ? 0 : sum) + ns;
    }
    return sum;
  }
  // True once the program sleeps in its wait and has stayed there a while
  // (its voluntary switches and processor time unchanged).
  bool settle(std::chrono::milliseconds limit = 5000ms) {
    const auto end = std::chrono::steady_clock::now() + limit;
    std::string last;
    int same = 0;
    while (std::chrono::steady_clock::now() < end) {
      if (ended()) return true;
      const std::string now = state();
      if (!now.empty() && now == last && now[0] == 'S') {
        if (++same >= 3) return true;
      } else {
        same = 0;
      }
      last = now;
      std::this_thread::sleep_for(30ms);
    }
    return false;
  }

 private:
  std::string state() const {
    std::ifstream in("/proc/" + std::to_string(pid_) + "/status");
    std::string line, st, sw;
    while (std::getline(in, line)) {
      if (line.rfind("State:", 0) == 0) st = line.substr(7, 1);
      if (line.rfind("voluntary_ctxt_switches:", 0) == 0) sw = line;
    }
    return st + sw + " " + std::to_string(cpu_ticks());
  }
  fs::path dir_;
  pid_t pid_ = -1;
  int status_ = 0;
  bool done_ = false;
};

// The test's own connection: XTest input and reading the window back.
class Client {
 public:
  explicit Client(const std::string& display) : d_(XOpenDisplay(display.c_str())) {
    // A window asked about after its program ended is no error here.
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  }
  ~Client() {
    if (d_) XCloseDisplay(d_);
  }
  Display* d() const { return d_; }
  // Waits until the window of a program that ended is gone.
  void gone(Window w) {
    const auto end = std::chrono::steady_clock::now() + 5000ms;
    XWindowAttributes a;
    while (std::chrono::steady_clock::now() < end && XGetWindowAttributes(d_, w, &a) && a.map_state == IsViewable)
      std::this_thread::sleep_for(10ms);
  }
  // The program's window once it is mapped.
  Window find_window(std::chrono::milliseconds limit = 10000ms) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
      Window root_back, parent, *kids = nullptr;
      unsigned n = 0;
      if (XQueryTree(d_, DefaultRootWindow(d_), &root_back, &parent, &kids, &n)) {
        Window found = 0;
        for (unsigned i = 0; i < n && !found; ++i) {
          XWindowAttributes a;
          if (kids[i] != own_ && XGetWindowAttributes(d_, kids[i], &a) && a.map_state == IsViewable && a.width == kW &&
              a.height == kH)
            found = kids[i];
        }
        if (kids) XFree(kids);
        if (found) return found;
      }
      std::this_thread::sleep_for(20ms);
    }
    return 0;
  }
  void move(int x, int y) {
    XTestFakeMotionEvent(d_, DefaultScreen(d_), x, y, CurrentTime);
    XSync(d_, False);
  }
  void click(int x, int y, unsigned button = 1) {
    move(x, y);
    XTestFakeButtonEvent(d_, button, True, CurrentTime);
    XTestFakeButtonEvent(d_, button, False, CurrentTime);
    XSync(d_, False);
  }
  void key(KeySym sym, bool shift = false) {
    const KeyCode shift_code = XKeysymToKeycode(d_, XK_Shift_L);
    KeyCode code = XKeysymToKeycode(d_, sym);
    // A symbol on the shifted level needs Shift.
    if (XkbKeycodeToKeysymCompat(code, 0) != sym && XkbKeycodeToKeysymCompat(code, 1) == sym) shift = true;
    if (shift) XTestFakeKeyEvent(d_, shift_code, True, CurrentTime);
    XTestFakeKeyEvent(d_, code, True, CurrentTime);
    XTestFakeKeyEvent(d_, code, False, CurrentTime);
    if (shift) XTestFakeKeyEvent(d_, shift_code, False, CurrentTime);
    XSync(d_, False);
  }
  void type(const std::string& text) {
    for (char c : text) key(c == ' ' ? XK_space : c == '!' ? XK_exclam : static_cast<KeySym>(c));
  }
  Image read(Window w) {
    Image img;
    XImage* x = XGetImage(d_, w, 0, 0, kW, kH, AllPlanes, ZPixmap);
    if (!x) return img;
    img.width = kW;
    img.height = kH;
    img.rgb.resize(static_cast<std::size_t>(kW) * kH);
    for (int y = 0; y < kH; ++y)
      for (int xx = 0; xx < kW; ++xx) img.rgb[static_cast<std::size_t>(y) * kW + xx] = XGetPixel(x, xx, y) & 0xFFFFFF;
    XDestroyImage(x);
    return img;
  }
  // A window of the test's own over the given area, mapped, then taken
  // away again.
  void cover(int x, int y, int w, int h) {
    own_ = XCreateSimpleWindow(d_, DefaultRootWindow(d_), x, y, static_cast<unsigned>(w), static_cast<unsigned>(h), 0,
                               0, 0xFF00FF);
    XSetWindowAttributes a;
    a.override_redirect = True;
    XChangeWindowAttributes(d_, own_, CWOverrideRedirect, &a);
    XMapRaised(d_, own_);
    XSync(d_, False);
  }
  // What a window manager sends when its close button is pressed.
  void close_request(Window w) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = XInternAtom(d_, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(d_, "WM_DELETE_WINDOW", False));
    XSendEvent(d_, w, False, NoEventMask, &e);
    XSync(d_, False);
  }
  void uncover() {
    XDestroyWindow(d_, own_);
    own_ = 0;
    XSync(d_, False);
  }

 private:
  KeySym XkbKeycodeToKeysymCompat(KeyCode code, int level) {
    int per = 0;
    KeySym* s = XGetKeyboardMapping(d_, code, 1, &per);
    const KeySym k = s && level < per ? s[level] : NoSymbol;
    if (s) XFree(s);
    return k;
  }
  Display* d_;
  Window own_ = 0;
};

// The first place two images differ, or "" when they are equal.
std::string differ(const Image& a, const Image& b) {
  if (a.width != b.width || a.height != b.height)
    return "sizes " + std::to_string(a.width) + "x" + std::to_string(a.height) + " and " + std::to_string(b.width) +
           "x" + std::to_string(b.height);
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x)
      if (a.at(x, y) != b.at(x, y)) {
        char m[96];
        std::snprintf(m, sizeof m, "at %d,%d: %06X and %06X", x, y, a.at(x, y), b.at(x, y));
        return m;
      }
  return "";
}

Image png(const fs::path& p) {
  Image i;
  win32_test::read_png(p.string(), i);
  return i;
}

// One user action, as a script step and through XTest.
struct Step {
  enum Kind { Click, DblClick, Type, Key } kind;
  int x = 0, y = 0;
  std::string text;
  KeySym sym = 0;
  std::string script() const {
    const std::string at = std::to_string(x) + "," + std::to_string(y);
    switch (kind) {
      case Click: return "click " + at + "\n";
      case DblClick: return "dblclick " + at + "\n";
      case Type: return "type " + text + "\n";
      case Key: return "key " + text + "\n";
    }
    return "";
  }
  void send(Client& c) const {
    switch (kind) {
      case Click: c.click(x, y); break;
      case DblClick:
        c.click(x, y);
        c.click(x, y);
        break;
      case Type: c.type(text); break;
      case Key: c.key(sym); break;
    }
  }
};

Step click(int x, int y) { return {Step::Click, x, y, "", 0}; }
Step dblclick(int x, int y) { return {Step::DblClick, x, y, "", 0}; }
Step type(const std::string& t) { return {Step::Type, 0, 0, t, 0}; }
Step key(const std::string& name, KeySym s) { return {Step::Key, 0, 0, name, s}; }

class OnXvfb : public testing::Test {
 protected:
  void SetUp() override {
    if (server.display().empty()) GTEST_SKIP() << "no X server for the display tests: " << server.why();
    if (!fs::exists(kVokdev)) GTEST_SKIP() << "vokdev was not built";
    client = std::make_unique<Client>(server.display());
    int ev, er, maj, min;
    if (!client->d() || !XTestQueryExtension(client->d(), &ev, &er, &maj, &min))
      GTEST_SKIP() << "the X server has no XTest";
  }
  // Runs the same steps from a script; its output and last snapshot.
  std::pair<std::string, fs::path> scripted(const std::vector<std::string>& args, const std::vector<Step>& steps,
                                            const std::string& tail) {
    std::string script;
    for (const Step& s : steps) script += s.script();
    script += tail;
    const fs::path d = tmp / ("scripted" + std::to_string(++runs));
    fs::create_directories(d / "snaps");
    testkit::spit(d / "script", script);
    std::vector<std::string> a = args;
    const testkit::Outcome r = testkit::run_program_within(
        a, tmp, 60, {"VMW32_INPUT=" + (d / "script").string(), "VMW32_SNAP=" + (d / "snaps").string()});
    fs::path best;
    for (const auto& e : fs::directory_iterator(d / "snaps"))
      if (best.empty() || e.path().filename() > best.filename()) best = e.path();
    return {r.out, best};
  }
  // Runs the steps through XTest, comparing the window with the screen
  // after each; the program's output and last snapshot.
  std::pair<std::string, fs::path> live(const std::vector<std::string>& args, const std::vector<Step>& steps) {
    const fs::path d = tmp / ("live" + std::to_string(++runs));
    Program p(args, server.display(), d);
    EXPECT_GT(p.pid(), 0);
    const Window w = client->find_window();
    EXPECT_NE(w, 0u) << "no window was mapped\n" << p.err();
    if (!w) return {};
    EXPECT_TRUE(p.settle());
    EXPECT_EQ(differ(client->read(w), png(p.last_snap())), "") << "at the start";
    for (std::size_t i = 0; i < steps.size(); ++i) {
      steps[i].send(*client);
      EXPECT_TRUE(p.settle()) << "step " << i;
      if (p.ended()) break;
      EXPECT_EQ(differ(client->read(w), png(p.last_snap())), "") << "after step " << i << ": " << steps[i].script();
    }
    if (p.wait_end(300ms) != -1) {
      client->gone(w);
      return {p.out(), p.last_snap()};
    }
    // The window manager's close request ends it.
    client->close_request(w);
    EXPECT_EQ(p.wait_end(5000ms), 0) << p.out() << p.err();
    client->gone(w);
    return {p.out(), p.last_snap()};
  }
  XServer server{"1600x1200x24"};
  std::unique_ptr<Client> client;
  testkit::TempDir tmp{"display-"};
  int runs = 0;
};

// The controls window (its client area at 104,142): the check box, the
// second radio button, text typed into the edit, Tab to the list and Down,
// a double click on an entry, the scroll bar's right arrow.
TEST_F(OnXvfb, ControlsChangeAsTheSameStepsInAScript) {
  const std::vector<Step> steps = {
      click(169, 199),       // Check
      click(149, 251),       // Two
      click(329, 164),       // the edit
      type("Hi there! 42"),  // capitals, punctuation, digits
      key("Backspace", XK_BackSpace),
      key("Tab", XK_Tab),  // to the list
      key("Down", XK_Down),
      dblclick(280, 222),  // gamma
      click(406, 320),     // the scroll bar's right arrow
      click(406, 320),
  };
  const std::vector<std::string> args = {kVokdev, "win", "controls"};
  const auto [live_out, live_snap] = live(args, steps);
  const auto [script_out, script_snap] = scripted(args, steps, "close \"Controls\"\n");
  EXPECT_NE(script_out.find("state check=1 radio=4 edit=\"Hi there! 4\" list=2 scroll=2"), std::string::npos)
      << script_out;
  EXPECT_NE(script_out.find("command 6 2"), std::string::npos) << "the list's double click\n" << script_out;
  EXPECT_EQ(live_out, script_out);
  EXPECT_EQ(differ(png(live_snap), png(script_snap)), "");
}

// A pull-down menu opened and chosen, and a form filled in and ended by
// its button, through `vokdev zep` with the menus of its tests.
TEST_F(OnXvfb, MenuAndFormGiveWhatTheScriptGives) {
  const std::string menus = std::string(VOK_SOURCE_DIR) + "/../../zep/tests/data/menus/";
  for (const char* f : {"tools.menu", "two.menu"}) testkit::spit(tmp / f, testkit::slurp(menus + f));
  struct Case {
    std::vector<std::string> zep;
    std::vector<Step> steps;
    const char* wanted;
  };
  const Case cases[] = {
      {{"device", "9999", "menu", "tools.menu", "1"}, {click(145, 138), click(165, 160)}, "command: 'open it'"},
      {{"device", "9999", "menu", "two.menu", "7", "get", "NAME", "get", "TOWN"},
       {click(263, 144), type("Anna"), click(263, 172), type("Ulm"), click(171, 200)},
       "NAME=Anna\nTOWN=Ulm"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zep[3]);
    std::vector<std::string> args = {"/bin/sh", "-c",       "cd \"$1\" && shift && exec \"$0\" \"$@\"",
                                     kVokdev,   tmp.path(), "zep"};
    args.insert(args.end(), c.zep.begin(), c.zep.end());
    const auto [live_out, live_snap] = live(args, c.steps);
    const auto [script_out, script_snap] = scripted(args, c.steps, "");
    EXPECT_NE(script_out.find(c.wanted), std::string::npos) << script_out;
    EXPECT_EQ(live_out, script_out);
    EXPECT_EQ(differ(png(live_snap), png(script_snap)), "");
  }
}

// Covered by another window and uncovered, the window shows the same
// pixels again (Expose repaints from the screen).
TEST_F(OnXvfb, ExposeRepaintsWhatWasCovered) {
  Program p({kVokdev, "win", "controls"}, server.display(), tmp / "expose");
  const Window w = client->find_window();
  ASSERT_NE(w, 0u) << p.err();
  ASSERT_TRUE(p.settle());
  const Image before = client->read(w);
  EXPECT_EQ(differ(before, png(p.last_snap())), "");
  client->cover(50, 60, 500, 400);
  ASSERT_TRUE(p.settle());
  client->uncover();
  ASSERT_TRUE(p.settle());
  EXPECT_EQ(differ(client->read(w), before), "");
}

// A map canvas with a coverage drawn on it (`vokdev draw cover --display`)
// shows the same pixels after being covered and uncovered, and stays until
// its window is closed.
TEST_F(OnXvfb, MapCanvasRepaintsAfterBeingCovered) {
  const std::string vmfix = testkit::built("vmfix");
  if (!fs::exists(vmfix)) GTEST_SKIP() << "vmfix was not built";
  testkit::spit(tmp / "ws.txt",
                "workspace ws\ncoverage ws/s precision=double\n  tic 1 0 0\n  bnd 0 0 10 10\n"
                "  arc 1 from=1 to=2 left=0 right=0 : 1 1, 5 5, 9 1\n"
                "  arc 2 from=2 to=3 left=0 right=0 : 1 9, 9 9\n");
  ASSERT_EQ(testkit::run_program({vmfix, "build", tmp / "ws.txt", tmp.path()}, tmp).code, 0);
  Program p({kVokdev, "draw", "cover", tmp / "ws/s", "--display"}, server.display(), tmp / "map");
  const Window w = client->find_window();
  ASSERT_NE(w, 0u) << p.err();
  ASSERT_TRUE(p.settle());
  const Image before = client->read(w);
  EXPECT_EQ(differ(before, png(p.last_snap())), "");
  for (const auto& [x, y, cw, ch] : {std::array{0, 0, 1280, 1024}, std::array{300, 200, 200, 150}}) {
    client->cover(x, y, cw, ch);
    ASSERT_TRUE(p.settle());
    client->uncover();
    ASSERT_TRUE(p.settle());
    EXPECT_EQ(differ(client->read(w), before), "") << "covered at " << x << "," << y;
  }
  EXPECT_FALSE(p.ended()) << p.out() << p.err();
  client->close_request(w);
  EXPECT_EQ(p.wait_end(5000ms), 0) << p.out() << p.err();
  EXPECT_NE(p.out().find("status 0"), std::string::npos) << p.out() << p.err();
}

// What `vokdev win run` made stays shown after its script until the window
// manager's close request closes it.
TEST_F(OnXvfb, WindowSystemScriptStaysUntilClosed) {
  testkit::spit(tmp / "s.txt", "VMWININIT 4 ?\n");
  Program p({kVokdev, "win", "run", tmp / "s.txt"}, server.display(), tmp / "winrun");
  const Window w = client->find_window();
  ASSERT_NE(w, 0u) << p.err();
  ASSERT_TRUE(p.settle());
  EXPECT_FALSE(p.ended());
  EXPECT_EQ(differ(client->read(w), png(p.last_snap())), "");
  client->close_request(w);
  EXPECT_EQ(p.wait_end(5000ms), 0) << p.out() << p.err();
  EXPECT_NE(p.out().find("VMWININIT -> 0"), std::string::npos) << p.out();
}

// Waiting for the user takes no processor time; the server gone ends the
// program with a message.
TEST_F(OnXvfb, IdleCostsNothingAndALostServerEndsTheProgram) {
  Program p({kVokdev, "win", "controls"}, server.display(), tmp / "idle");
  ASSERT_NE(client->find_window(), 0u) << p.err();
  ASSERT_TRUE(p.settle());
  // Its processor time to the nanosecond over two seconds of waiting: a
  // program that polls spends a share of it whatever the machine's load, a
  // program asleep in its wait none.
  const long long before = p.cpu_nanoseconds();
  ASSERT_GE(before, 0) << "no processor times of the program's threads";
  const auto t0 = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(2s);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  const double share = 100.0 * static_cast<double>(p.cpu_nanoseconds() - before) / 1e9 / seconds;
  std::printf("idle: %.3f%% of one core over %.1f s\n", share, seconds);
  EXPECT_LT(share, 1.0);
  // The test's own connection goes first (Xlib would end this process).
  client.reset();
  const auto t1 = std::chrono::steady_clock::now();
  server.kill_now();
  const int code = p.wait_end(120s);
  std::printf("ended %.0f ms after the server\n",
              std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t1).count());
  EXPECT_NE(code, -1) << "still running 2 minutes after the server ended";
  EXPECT_NE(code, 0);
  EXPECT_NE((p.out() + p.err()).find("The connection to the display " + server.display() + " was lost"),
            std::string::npos)
      << p.out() << p.err();
}

// Without a script and without a server to show on, a wait ends the
// program with the clear error it gives headless; a script wins over a
// display that is there.
TEST(NoDisplay, AWaitEndsWithNoInputLeft) {
  testkit::TempDir dir{"nodisplay-"};
  if (!fs::exists(kVokdev)) GTEST_SKIP() << "vokdev was not built";
  struct Case {
    std::vector<std::string> env;
    const char* wanted;
  };
  const Case cases[] = {
      {{"DISPLAY=:987"}, "cannot open the X display :987"},
      {{"DISPLAY=", "VMW32_DISPLAY=:986"}, "cannot open the X display :986"},
      {{"DISPLAY="}, "no input left"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.env.back());
    const testkit::Outcome r = testkit::run_program_within({kVokdev, "win", "controls"}, dir, 30, c.env);
    EXPECT_NE(r.code, 0);
    EXPECT_NE((r.out + r.err).find(c.wanted), std::string::npos) << r.out << r.err;
    EXPECT_NE((r.out + r.err).find("no input left"), std::string::npos) << r.out << r.err;
  }
}

// Two clicks further apart than the double-click time are two clicks.
TEST_F(OnXvfb, SlowClicksAreNoDoubleClick) {
  Program p({kVokdev, "win", "controls"}, server.display(), tmp / "slow");
  const Window w = client->find_window();
  ASSERT_NE(w, 0u) << p.err();
  ASSERT_TRUE(p.settle());
  client->click(280, 222);
  std::this_thread::sleep_for(650ms);
  client->click(280, 222);
  ASSERT_TRUE(p.settle());
  kill(p.pid(), SIGTERM);
  p.wait_end(2000ms);
  EXPECT_NE(p.out().find("command 6 1"), std::string::npos) << p.out();
  EXPECT_EQ(p.out().find("command 6 2"), std::string::npos) << p.out();
}

// A key held down repeats (the server's auto-repeat) until it is let go.
TEST_F(OnXvfb, AKeyHeldDownRepeats) {
  Program p({kVokdev, "win", "controls"}, server.display(), tmp / "repeat");
  const Window w = client->find_window();
  ASSERT_NE(w, 0u) << p.err();
  ASSERT_TRUE(p.settle());
  client->click(329, 164);  // the edit
  const KeyCode a = XKeysymToKeycode(client->d(), XK_a);
  XTestFakeKeyEvent(client->d(), a, True, CurrentTime);
  XSync(client->d(), False);
  std::this_thread::sleep_for(1200ms);
  XTestFakeKeyEvent(client->d(), a, False, CurrentTime);
  XSync(client->d(), False);
  ASSERT_TRUE(p.settle());
  client->type("b");
  ASSERT_TRUE(p.settle());
  client->close_request(w);
  ASSERT_EQ(p.wait_end(5000ms), 0) << p.err();
  const std::string out = p.out();
  const auto at = out.find("edit=\"");
  ASSERT_NE(at, std::string::npos) << out;
  const std::string text = out.substr(at + 6, out.find('"', at + 6) - at - 6);
  EXPECT_GT(text.size(), 3u) << text;
  EXPECT_EQ(text.find_first_not_of('a'), text.size() - 1) << text;
  EXPECT_EQ(text.back(), 'b') << text;
}

TEST_F(OnXvfb, AScriptWinsOverTheDisplay) {
  testkit::spit(tmp / "s", "click \"Check\"\nclose \"Controls\"\n");
  const testkit::Outcome r = testkit::run_program_within({kVokdev, "win", "controls"}, tmp, 30,
                                                         {"DISPLAY=" + server.display(), "VMW32_INPUT=" + (tmp / "s")});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("state check=1"), std::string::npos) << r.out;
  EXPECT_EQ(client->find_window(300ms), 0u) << "the scripted run opened a window";
}

}  // namespace

// The time one XPutImage of a whole screen of pixels takes to reach the
// server (with the round trip that confirms it), the best of `reps`.
double direct_put_ms(const std::string& display, int reps) {
  Display* d = XOpenDisplay(display.c_str());
  if (!d) return -1;
  const int scr = DefaultScreen(d);
  const Window w = XCreateSimpleWindow(d, RootWindow(d, scr), 0, 0, kW, kH, 0, 0, 0);
  XMapWindow(d, w);
  XSync(d, False);
  GC gc = XCreateGC(d, w, 0, nullptr);
  XImage* img = XCreateImage(d, DefaultVisual(d, scr), static_cast<unsigned>(DefaultDepth(d, scr)), ZPixmap, 0, nullptr,
                             kW, kH, 32, 0);
  img->data = static_cast<char*>(std::calloc(static_cast<std::size_t>(img->bytes_per_line), kH));
  double best = 1e9;
  for (int r = 0; r < reps; ++r) {
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x)
        XPutPixel(img, x, y, static_cast<unsigned long>((x * 7 + y * 3 + r * 101) & 0xFFFFFF));
    const auto t0 = std::chrono::steady_clock::now();
    XPutImage(d, w, gc, img, 0, 0, 0, 0, kW, kH);
    XSync(d, False);
    best = std::min(best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  XDestroyImage(img);
  XFreeGC(d, gc);
  XCloseDisplay(d);
  return best;
}
