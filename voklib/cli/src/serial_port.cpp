// The serial port of the digitizer, through termios: opened exclusively and
// raw at the speed, parity and data bits asked for with one stop bit; reads
// wait 250 milliseconds at a time.
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>

#include "vmbase/cmdusage.hpp"
#include "vmbase/dirservices.hpp"
#include "vmbase/text.hpp"
#include "voklib/digitizer.hpp"

namespace vok {

namespace {

constexpr int kReadWaitMs = 250;
constexpr auto kOpenTimeout = std::chrono::seconds(10);

struct PortState {
  int fd = -1;
  bool default_port = false;
  std::atomic<bool> timed_out{false};
  std::atomic<bool> open_done{false};
};
PortState port;

// The open's watchdog: calls dgport_timeout when the open has not finished
// within its period.
class OpenTimer {
 public:
  OpenTimer()
      : thread_([this] {
          std::unique_lock<std::mutex> lock(mutex_);
          if (!cv_.wait_for(lock, kOpenTimeout, [this] { return done_; })) dgport_timeout();
        }) {}
  ~OpenTimer() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      done_ = true;
    }
    cv_.notify_all();
    thread_.join();
  }
  OpenTimer(const OpenTimer&) = delete;
  OpenTimer& operator=(const OpenTimer&) = delete;

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  bool done_ = false;
  std::thread thread_;
};

speed_t speed_of(int baud) {
  switch (baud) {
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 19200: return B19200;
    default: return B9600;
  }
}

// The device a port name stands for: "COMn" is the n-th serial line.
std::string device_path(const std::string& name) {
  const std::string up = vm::base::upper(name);
  if (up.size() > 3 && up.compare(0, 3, "COM") == 0 && up.find_first_not_of("0123456789", 3) == std::string::npos) {
    const int n = std::stoi(up.substr(3));
    if (n >= 1 && n <= 256) return "/dev/ttyS" + std::to_string(n - 1);
  }
  return name;
}

// One byte, waiting at most 250 ms: 1 a byte, 0 none came, -1 the read failed.
int read_byte(char& c) {
  pollfd p{port.fd, POLLIN, 0};
  const int r = ::poll(&p, 1, kReadWaitMs);
  if (r == 0) return 0;
  if (r < 0) return errno == EINTR ? 0 : -1;
  const ssize_t n = ::read(port.fd, &c, 1);
  if (n == 1) return 1;
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return 0;
  return -1;
}

void read_line(char (&buffer)[32], int& count, bool wait) {
  std::fill(std::begin(buffer), std::end(buffer), ' ');
  count = 0;
  if (port.fd < 0) {
    count = -1;
    return;
  }
  bool any = false;
  for (;;) {
    char c = 0;
    const int r = read_byte(c);
    if (r == 0) {
      if (!wait) {
        count = 0;
        return;
      }
      vm::UPDDISP();
      continue;
    }
    if (r < 0) {
      if (!any) count = -1;
      return;
    }
    if (c == '\r' || c == '\n') {
      if (any) return;
      continue;
    }
    any = true;
    if (count < 32) buffer[count++] = c;
  }
}

}  // namespace

void dgport_parse_spec(vm::CFStr spec, std::string& device, int& baud, int& parity, int& bits) {
  static constexpr std::array<std::pair<std::string_view, int>, 10> kOptions = {{{"1200", 1},
                                                                                 {"2400", 1},
                                                                                 {"4800", 1},
                                                                                 {"9600", 1},
                                                                                 {"19200", 1},
                                                                                 {"none", 2},
                                                                                 {"even", 2},
                                                                                 {"odd", 2},
                                                                                 {"7bit", 3},
                                                                                 {"8bit", 3}}};
  const std::string text = vm::sub_env(spec.trimmed());
  baud = 9600;
  parity = 0;
  bits = 8;
  const std::size_t colon = text.find(':');
  device = text.substr(0, colon);
  while (!device.empty() && device.back() == ' ') device.pop_back();
  device.erase(0, std::min(device.size(), device.find_first_not_of(' ')));
  if (colon == std::string::npos) return;
  std::size_t at = colon + 1;
  while (at <= text.size()) {
    const std::string_view rest = std::string_view(text).substr(at);
    for (std::size_t k = 0; k < kOptions.size(); ++k) {
      const auto& [name, what] = kOptions[k];
      if (rest.substr(0, name.size()) != name) continue;
      if (what == 1) baud = std::stoi(std::string(name));
      else if (what == 2) parity = name == "none" ? 0 : name == "even" ? 1 : 2;
      else bits = name == "7bit" ? 7 : 8;
      break;
    }
    const std::size_t next = text.find(':', at);
    if (next == std::string::npos) break;
    at = next + 1;
  }
}

void dgport_timeout() {
  if (port.open_done) return;
  std::fputs("Timeout opening digitizer device.\n", stderr);
  port.timed_out = true;
}

void dgport_open(vm::CFStr spec, int& status) {
  status = -1;
  dgport_close();
  std::string device;
  int baud = 9600, parity = 0, bits = 8;
  dgport_parse_spec(spec, device, baud, parity, bits);
  port.default_port = device.empty();
  if (device.empty()) device = "COM1";
  const std::string path = device_path(device);
  port.timed_out = false;
  port.open_done = false;
  int fd = -1;
  {
    OpenTimer timer;
    fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0 && ::ioctl(fd, TIOCEXCL) != 0) {
      ::close(fd);
      fd = -1;
    }
    port.open_done = true;
  }
  if (port.timed_out || fd < 0) {
    if (fd >= 0) ::close(fd);
    return;
  }
  auto fail = [&] {
    ::ioctl(fd, TIOCNXCL);
    ::close(fd);
  };
  const int fl = ::fcntl(fd, F_GETFL);
  termios t{};
  if (fl < 0 || ::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK) != 0 || ::tcgetattr(fd, &t) != 0) return fail();
  t.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF | IXANY);
  t.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
  t.c_cflag |= static_cast<tcflag_t>((bits == 7 ? CS7 : CS8) | CREAD | CLOCAL);
  if (parity == 1) t.c_cflag |= PARENB;
  if (parity == 2) t.c_cflag |= PARENB | PARODD;
  // Reads return what has come; the 250 ms wait is the poll's.
  t.c_cc[VMIN] = 0;
  t.c_cc[VTIME] = 0;
  if (::cfsetispeed(&t, speed_of(baud)) != 0 || ::cfsetospeed(&t, speed_of(baud)) != 0 ||
      ::tcsetattr(fd, TCSANOW, &t) != 0)
    return fail();
  port.fd = fd;
  status = 0;
}

void dgport_close() {
  if (port.fd < 0) return;
  ::ioctl(port.fd, TIOCNXCL);
  ::close(port.fd);
  port.fd = -1;
}

void dgport_write(vm::CFStr command, const int& length) {
  if (port.fd < 0) return;
  std::string out(command.view().substr(0, static_cast<std::size_t>(std::clamp(length, 0, command.n))));
  out += '\n';
  std::size_t done = 0;
  while (done < out.size()) {
    const ssize_t n = ::write(port.fd, out.data() + done, out.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

void dgport_readline(char (&buffer)[32], int& count) { read_line(buffer, count, true); }

void dgport_pollline(char (&buffer)[32], int& count) { read_line(buffer, count, false); }

}  // namespace vok
