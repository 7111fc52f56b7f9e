// The digitizer device layer: the dispatch of requests, the driver of the
// serial tablet (device type 1), the keypad number entry and the loader of
// the device description file.
#include "voklib/digitizer.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "vmbase/cliaids.hpp"
#include "vmbase/cmdusage.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/process.hpp"
#include "vmbase/statusline.hpp"
#include "vmbase/text.hpp"
#include "voklib/dgtransform.hpp"

namespace vok {

DgCommon::DgCommon() {
  std::memset(input_format, ' ', sizeof input_format);
  std::memset(sync_response, ' ', sizeof sync_response);
  std::memset(port, ' ', sizeof port);
  for (auto& k : key_codes) k.fill(' ');
  for (auto& c : commands) c.fill(' ');
}

DgCommon dgcom;

namespace {

PositionFeedback& feedback() {
  static PositionFeedback f;
  return f;
}

// The window system's positioning feedback, when the program installed it.
void STARTPOSITION(double x, double y) {
  if (feedback().start) feedback().start(x, y);
}
void UPDATEPOSITION(double x, double y) {
  if (feedback().update) feedback().update(x, y);
}
void ENDPOSITION() {
  if (feedback().end) feedback().end();
}

DigitizerCanvas& canvas() {
  static DigitizerCanvas c;
  return c;
}

void send(int which) {
  const int n = dgcom.command_length[static_cast<std::size_t>(which)];
  if (n <= 0) return;
  dgport_write(vm::CFStr(dgcom.commands[static_cast<std::size_t>(which)].data(), 30), std::min(n, 30));
}
bool has(int which) { return dgcom.command_length[static_cast<std::size_t>(which)] > 0; }

std::string line_text(const char (&buf)[32], int count) {
  return std::string(buf, static_cast<std::size_t>(std::clamp(count, 0, 32)));
}

// Reads a report and looks its key code up: the key value, or -1 when the
// line does not parse or its code is not in the table; -2 at an empty line
// or the end of input.
struct Report {
  int key = -1;
  double rawx = 0, rawy = 0;
};
int lookup(const std::array<char, 4>& code) {
  for (int k = 0; k < std::min(dgcom.key_count, 16); ++k)
    if (dgcom.key_codes[static_cast<std::size_t>(k)] == code) return dgcom.key_values[static_cast<std::size_t>(k)];
  return -1;
}

struct Tracking {
  bool have = false;
  double x = 0, y = 0;
  int reports = 0;
};
Tracking tracked;

// Requests 2, 3 and 5.
void report_loop(int request, double& x, double& y, int& key, int& status, bool started) {
  const bool stream = dgcom.point_mode == 0;
  const std::string_view format = vm::CFStr(dgcom.input_format).trimmed();
  auto finish = [&] {
    if (stream && started) ENDPOSITION();
  };
  for (;;) {
    send(kDgPrompt);
    char buf[32];
    int count = 0;
    dgport_readline(buf, count);
    if (count < 0) {
      // The line has gone: nothing more can come.
      status = -1;
      finish();
      return;
    }
    if (count == 0) continue;
    std::array<char, 4> code{};
    double rx = 0, ry = 0;
    if (!dg_read_report(format, line_text(buf, count), code, rx, ry)) continue;
    x = rx / dgcom.xdiv + dgcom.xoff;
    y = ry / dgcom.ydiv + dgcom.yoff;
    if (!(x >= 0 && x <= dgcom.xmax && y >= 0 && y <= dgcom.ymax)) continue;
    double mx = 0, my = 0;
    DGAPLY(x, y, mx, my);
    if (const DigitizerCanvas& cv = canvas(); cv.valcan && cv.trnpge && cv.valcan(7) == 1) {
      const double px = mx, py = my;
      cv.trnpge(px, py, mx, my, 2);
    }
    if (dgcom.menu != 0 && static_cast<float>(y) <= 0.35f && x <= 3.0) {
      key = static_cast<int>(x / 0.25);
      if (key == 11) key = 12;
      if (dgcom.menu_ignore != 0 && (request == 2 || request == 5)) continue;
      finish();
      return;
    }
    int k = lookup(code);
    if (k < 0) continue;
    if (k == 99 && stream && dgcom.wait_release == 0 && dgcom.rubber_band != 0) {
      k = 1;
    } else if (k != 98 && dgcom.rubber_band != 0) {
      STARTPOSITION(dgcom.last_x, dgcom.last_y);
      UPDATEPOSITION(mx, my);
      started = true;
      dgcom.rubber_band = 0;
    }
    if (k == 99) {
      if (stream) {
        if (!started) {
          STARTPOSITION(dgcom.last_x, dgcom.last_y);
          started = true;
        }
        if (!tracked.have || std::fabs(rx - tracked.x) > 0.001 || std::fabs(ry - tracked.y) > 0.001) {
          UPDATEPOSITION(mx, my);
          tracked = {true, rx, ry, tracked.reports};
        }
        if (++tracked.reports % 5 == 0) vm::UPDDISP();
      }
      dgcom.key_state = -99;
      continue;
    }
    if (k == 98 && stream && dgcom.wait_release == 0) {
      tracked.have = false;
      if (dgcom.key_state == -98) continue;
      dgcom.rubber_band = dgcom.rubber_band != 0 ? 0 : 1;
      if (dgcom.rubber_band == 0) {
        STARTPOSITION(dgcom.last_x, dgcom.last_y);
        UPDATEPOSITION(mx, my);
        started = true;
      }
      dgcom.key_state = -98;
      continue;
    }
    dgcom.last_x = mx;
    dgcom.last_y = my;
    if (stream && dgcom.wait_release != 0) {
      // The key comes back once, when its reports stop.
      for (;;) {
        send(kDgPrompt);
        char more[32];
        int n = 0;
        dgport_readline(more, n);
        if (n <= 0) break;
        std::array<char, 4> c2{};
        double x2 = 0, y2 = 0;
        if (!dg_read_report(format, line_text(more, n), c2, x2, y2)) break;
        if (lookup(c2) != k) break;
      }
    }
    key = k;
    dgcom.key_state = k;
    finish();
    return;
  }
}

}  // namespace

void DGINTF(const int& request, double& x, double& y, int& key, int& status) {
  switch (dgcom.device_type) {
    case 0: status = -9; return;
    case 1: DGSUBS(request, x, y, key, status); return;
    default: vm::MESRTN("DGINTF"); vm::ERROR("Unknown digitizer device type");
  }
}

void DGSUBS(const int& request, double& x, double& y, int& key, int& status) {
  bool started = true;
  if (request == 5) {
    if (dgcom.point_mode != 0 && has(kDgStream)) {
      send(kDgStream);
      dgcom.point_mode = 0;
    }
    if (has(kDgStream)) started = false;
  }
  if ((request == 2 || request == 3) && dgcom.point_mode == 0 && has(kDgPoint)) {
    send(kDgPoint);
    dgcom.point_mode = 1;
  }
  key = -2;
  status = 0;
  char buf[32];
  int count = 0;
  switch (request) {
    case 1: {
      dgport_open(vm::CFStr(dgcom.port), status);
      if (status != 0) return;
      send(kDgInit);
      send(kDgPoint);
      dgcom.point_mode = 1;
      if (has(kDgSync)) {
        send(kDgSync);
        send(kDgSync);
        std::string previous;
        bool first = true;
        for (;;) {
          dgport_readline(buf, count);
          if (count < 0) break;
          const std::string line = line_text(buf, count);
          if (!first && line == previous) {
            vm::FStr(dgcom.sync_response).assign(line);
            break;
          }
          previous = line;
          first = false;
        }
      }
      dgcom.key_state = -99;
      dgcom.last_x = dgcom.last_y = 0;
      dgcom.rubber_band = 0;
      return;
    }
    case 4:
      if (dgcom.point_mode == 0) send(kDgPoint);
      send(kDgTerminate);
      dgport_close();
      return;
    case 6: {
      if (dgcom.point_mode == 0) {
        send(kDgPoint);
        dgcom.point_mode = 1;
      }
      if (has(kDgSync)) {
        send(kDgSync);
        const std::string expect(vm::CFStr(dgcom.sync_response).trimmed());
        for (;;) {
          dgport_readline(buf, count);
          if (count < 0 || line_text(buf, count) == expect) break;
        }
      } else {
        do dgport_pollline(buf, count);
        while (count > 0);
      }
      dgcom.key_state = -99;
      return;
    }
    case 7: send(kDgPrompt); return;
    case 8: {
      if (dgcom.point_mode != 0) return;
      const std::string_view format = vm::CFStr(dgcom.input_format).trimmed();
      for (;;) {
        send(kDgPrompt);
        dgport_readline(buf, count);
        if (count <= 0) break;
        std::array<char, 4> code{};
        double rx = 0, ry = 0;
        if (dg_read_report(format, line_text(buf, count), code, rx, ry) && lookup(code) == 99) break;
      }
      return;
    }
    case 9:
      if (dgcom.point_mode == 0 && has(kDgPoint)) {
        send(kDgPoint);
        dgcom.point_mode = 1;
        do dgport_pollline(buf, count);
        while (count > 0);
      }
      return;
    case 2:
    case 3:
    case 5: report_loop(request, x, y, key, status, started); return;
    default: return;
  }
}

void DGCOR(double& x, double& y, int& key) {
  int status = 0;
  DGINTF(2, x, y, key, status);
}

void DGTRAK(double& x, double& y, int& key) {
  int status = 0;
  DGINTF(5, x, y, key, status);
}

void DGKEY(int& key) {
  double x = 0, y = 0;
  int status = 0;
  DGINTF(3, x, y, key, status);
}

void DGFLSH(const int& flag) {
  double x = 0, y = 0;
  int key = 0, status = 0;
  DGINTF(flag == 1 ? 6 : 8, x, y, key, status);
}

void DGNUMB(int& number) {
  DGFLSH(1);
  const bool quiet = vm::AM_I_ZUB() != 0;
  std::vector<int> digits;
  for (;;) {
    double x = 0, y = 0;
    int key = -2, status = 0;
    DGINTF(3, x, y, key, status);
    // No device, or the line has gone: the entry ends with what was typed.
    if (status != 0) break;
    if (key >= 0 && key < 10) {
      digits.push_back(key);
      if (!quiet) {
        const char c = static_cast<char>('0' + key);
        vm::MESSTR(vm::CFStr(&c, 1), 1);
      }
      if (digits.size() == 9) {
        if (!quiet) vm::MESBEL();
        break;
      }
    } else if (key == 10) {
      break;
    } else if (key > 10) {
      if (!digits.empty()) {
        digits.pop_back();
        if (!quiet) vm::MESBAK(1);
      } else if (!quiet) {
        vm::MESBEL();
      }
    }
  }
  vm::PRMSTR("* ", 2);
  number = 0;
  for (const int d : digits) number = number * 10 + d;
}

int VALDG(const int& code) {
  switch (code) {
    case 1: return dgcom.device_type;
    case 2: return dgcom.wait_release != 0 ? 1 : 0;
    default: vm::FATAL("Invalid CODE (VALDG)");
  }
}

// ---- reading a report ---------------------------------------------------------

namespace {

struct Field {
  char kind = 0;  // 'A', 'X', 'F', 'I'
  int width = 0;
  int decimals = 0;
};

bool parse_format(std::string_view format, std::vector<Field>& fields) {
  std::string f;
  for (char c : format)
    if (c != ' ') f += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (f.size() >= 2 && f.front() == '(' && f.back() == ')') f = f.substr(1, f.size() - 2);
  std::size_t i = 0;
  auto number = [&](int& v) {
    const std::size_t s = i;
    v = 0;
    while (i < f.size() && std::isdigit(static_cast<unsigned char>(f[i])) && v < 1000) v = v * 10 + (f[i++] - '0');
    return i > s;
  };
  while (i < f.size()) {
    Field fd;
    int repeat = 1;
    const bool counted = number(repeat);
    if (!counted) repeat = 1;
    if (i >= f.size()) return false;
    fd.kind = f[i++];
    if (fd.kind == 'X') {
      fd.width = counted ? repeat : 1;
      repeat = 1;
    } else if (fd.kind == 'A') {
      if (!number(fd.width)) fd.width = 4;
    } else if (fd.kind == 'F' || fd.kind == 'I') {
      if (!number(fd.width) || fd.width == 0) return false;
      if (fd.kind == 'F') {
        if (i >= f.size() || f[i] != '.') return false;
        ++i;
        if (!number(fd.decimals)) return false;
      }
    } else {
      return false;
    }
    if (repeat < 1 || repeat > 16) return false;
    for (int r = 0; r < repeat; ++r) fields.push_back(fd);
    if (i < f.size()) {
      if (f[i] != ',') return false;
      ++i;
    }
  }
  return !fields.empty();
}

bool read_number(std::string_view field, const Field& fd, double& v) {
  std::string t;
  for (char c : field)
    if (c != ' ') t += c;
  if (t.empty()) {
    v = 0;
    return true;
  }
  if (fd.kind == 'I') {
    int iv = 0, st = 0;
    vm::DECINT(t, iv, st);
    v = iv;
    return st == 0;
  }
  int st = 0;
  vm::DECSTR(t, v, st);
  if (st != 0 || !std::isfinite(v)) return false;
  // Without a decimal point the field's decimals are implied.
  if (t.find_first_of(".EeDd") == std::string::npos) v /= std::pow(10.0, fd.decimals);
  return true;
}

}  // namespace

bool dg_read_report(std::string_view format, std::string_view line, std::array<char, 4>& key, double& x, double& y) {
  std::vector<Field> fields;
  if (!parse_format(format, fields)) return false;
  std::size_t pos = 0;
  bool have_key = false;
  int numbers = 0;
  key.fill(' ');
  for (const Field& fd : fields) {
    if (fd.kind == 'X') {
      pos += static_cast<std::size_t>(fd.width);
      continue;
    }
    if (pos >= line.size()) return false;
    std::string_view field = line.substr(pos, static_cast<std::size_t>(fd.width));
    if (fd.kind == 'A') {
      pos += field.size();
      if (!have_key) {
        for (std::size_t k = 0; k < 4; ++k) key[k] = k < field.size() ? field[k] : ' ';
        have_key = true;
      }
      continue;
    }
    // A comma ends a numeric field early.
    const std::size_t comma = field.find(',');
    pos += comma == std::string_view::npos ? field.size() : comma + 1;
    if (comma != std::string_view::npos) field = field.substr(0, comma);
    double v = 0;
    if (!read_number(field, fd, v)) return false;
    if (numbers == 0) x = v;
    else if (numbers == 1) y = v;
    ++numbers;
  }
  return have_key && numbers >= 2;
}

// ---- the device description file ---------------------------------------------

void dg_reset() { dgcom = DgCommon{}; }

void dg_load_config(vm::CFStr file, int& status) {
  status = -1;
  const std::string path(file.trimmed());
  std::ifstream in(path);
  if (!in) {
    vm::MESCHR(path);
    vm::NONFTL("Cannot open digitizer configuration %1%");
    return;
  }
  DgCommon c;
  c.device_type = 1;
  std::string line;
  int number = 0;
  auto bad = [&](std::string_view why) {
    vm::MESCHR(path);
    vm::MESINT(number);
    vm::MESCHR(why);
    vm::NONFTL("Digitizer configuration %1%, line %2%: %3%");
  };
  static constexpr std::array<std::string_view, 6> kCommands = {"init",  "terminate", "stream",
                                                                "point", "prompt",    "sync"};
  bool have_format = false;
  while (std::getline(in, line)) {
    ++number;
    if (number > 1000 || line.size() > 1024) return bad("the file is not a digitizer configuration");
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::string_view v = line;
    while (!v.empty() && (v.front() == ' ' || v.front() == '\t')) v.remove_prefix(1);
    if (v.empty() || v.front() == '#') continue;
    const std::size_t sp = v.find_first_of(" \t");
    const std::string word(v.substr(0, sp));
    std::string_view rest = sp == std::string_view::npos ? std::string_view() : v.substr(sp + 1);
    while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
    std::string_view trimmed = rest;
    while (!trimmed.empty() && (trimmed.back() == ' ' || trimmed.back() == '\t')) trimmed.remove_suffix(1);
    if (word == "port") {
      if (trimmed.size() > sizeof c.port) return bad("the port specification is longer than 128 characters");
      vm::FStr(c.port).assign(trimmed);
    } else if (word == "format") {
      std::vector<Field> f;
      if (trimmed.size() > sizeof c.input_format || !parse_format(trimmed, f)) return bad("not a report format");
      int a = 0, numbers = 0;
      for (const Field& fd : f) {
        if (fd.kind == 'A') ++a;
        if (fd.kind == 'F' || fd.kind == 'I') ++numbers;
      }
      if (a == 0 || numbers < 2) return bad("the format needs a key code field and two coordinate fields");
      vm::FStr(c.input_format).assign(trimmed);
      have_format = true;
    } else if (word == "scale") {
      const std::vector<std::string> w = vm::base::words(std::string(trimmed));
      double s[6];
      if (w.size() != 6) return bad("scale takes six numbers");
      for (std::size_t k = 0; k < 6; ++k) {
        int st = 0;
        vm::DECSTR(w[k], s[k], st);
        if (st != 0) return bad("scale takes six numbers");
      }
      if (s[0] == 0 || s[3] == 0) return bad("a divisor of 0");
      c.xdiv = s[0];
      c.xoff = s[1];
      c.xmax = s[2];
      c.ydiv = s[3];
      c.yoff = s[4];
      c.ymax = s[5];
    } else if (word == "key") {
      const std::vector<std::string> w = vm::base::words(std::string(trimmed));
      int value = 0, st = 1;
      if (w.size() == 2) vm::DECINT(w[1], value, st);
      if (st != 0 || w[0].size() > 4) return bad("key takes a code of at most 4 characters and a value");
      if (c.key_count >= 16) return bad("more than 16 keys");
      const auto k = static_cast<std::size_t>(c.key_count++);
      c.key_codes[k].fill(' ');
      std::copy(w[0].begin(), w[0].end(), c.key_codes[k].begin());
      c.key_values[k] = value;
    } else if (word == "command") {
      const std::size_t s2 = rest.find_first_of(" \t");
      const std::string_view which = rest.substr(0, s2);
      const std::string_view text = s2 == std::string_view::npos ? std::string_view() : rest.substr(s2 + 1);
      const auto it = std::find(kCommands.begin(), kCommands.end(), which);
      if (it == kCommands.end()) return bad("unknown command kind");
      if (text.size() > 30) return bad("a command is longer than 30 characters");
      const auto k = static_cast<std::size_t>(it - kCommands.begin());
      vm::FStr(c.commands[k].data(), 30).assign(text);
      c.command_length[k] = static_cast<int>(text.size());
    } else if (word == "menu" && trimmed.empty()) {
      c.menu = 1;
    } else if (word == "ignore" && trimmed.empty()) {
      c.menu_ignore = 1;
    } else if (word == "release" && trimmed.empty()) {
      c.wait_release = 1;
    } else {
      return bad("not a configuration line");
    }
  }
  if (!have_format) return bad("no report format");
  dgcom = c;
  status = 0;
}

void set_position_feedback(const PositionFeedback& f) { feedback() = f; }
const PositionFeedback& position_feedback() { return feedback(); }
void set_digitizer_canvas(const DigitizerCanvas& c) { canvas() = c; }

}  // namespace vok
