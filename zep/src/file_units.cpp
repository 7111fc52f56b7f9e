// The macro file units behind OPEN, READ, WRITE and CLOSE: the unit table's
// routines and the 20 file channels of the process beneath them. A unit
// outlives the process; its channel does not, and the first READ or WRITE
// after a hand-over opens the file again.
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "vmbase/dirservices.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/path.hpp"
#include "vmbase/text.hpp"
#include "zep/records.hpp"
#include "zep/services.hpp"
#include "zep/workers.hpp"
#include "zep/zepmsg.hpp"

namespace zep {
namespace {

constexpr int kChannels = 20;
constexpr int kUnits = 20;
constexpr int kLineChars = 1024;

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

std::array<File, kChannels>& channels() {
  static std::array<File, kChannels> c;
  return c;
}

std::string channel_path(vm::CFStr path) { return vm::sub_env(path.trimmed()); }

void open_channel(const char* who, const char* how, int& channel, vm::CFStr path, int& status) {
  channel = 0;
  status = -1;
  auto& table = channels();
  int slot = 0;
  while (slot < kChannels && table[static_cast<std::size_t>(slot)]) ++slot;
  if (slot == kChannels) {
    vm::warnC((std::string(who) + ": no more units").c_str());
    return;
  }
  const std::string p = channel_path(path);
  if (p.empty()) return;
  File f(std::fopen(p.c_str(), how));
  if (!f) return;
  struct stat st {};
  if (::fstat(::fileno(f.get()), &st) == 0 && S_ISFIFO(st.st_mode)) std::setvbuf(f.get(), nullptr, _IONBF, 0);
  table[static_cast<std::size_t>(slot)] = std::move(f);
  channel = slot + 1;
  status = 0;
}

std::FILE* channel_file(int channel, const char* fatal_text) {
  auto& table = channels();
  if (channel < 1 || channel > kChannels || !table[static_cast<std::size_t>(channel - 1)]) {
    vm::fatalC(fatal_text);
    return nullptr;
  }
  return table[static_cast<std::size_t>(channel - 1)].get();
}

// A unit number written as an integer (blanks around it allowed); false for
// anything else, also for a number beyond the integer range.
bool read_unit(vm::CFStr text, int& unit) {
  std::string_view v = text.trimmed();
  while (!v.empty() && v.front() == ' ') v.remove_prefix(1);
  if (v.empty()) return false;
  std::size_t i = 0;
  bool negative = false;
  if (v[0] == '+' || v[0] == '-') {
    negative = v[0] == '-';
    i = 1;
  }
  if (i == v.size()) return false;
  long long n = 0;
  for (; i < v.size(); ++i) {
    if (v[i] < '0' || v[i] > '9') return false;
    n = n * 10 + (v[i] - '0');
    if (n > INT_MAX) return false;
  }
  unit = static_cast<int>(negative ? -n : n);
  return true;
}

bool answer(std::string_view text, vm::FStr result, int& length, int& status) {
  if (result.n < static_cast<int>(text.size())) {
    status = -1;
    return false;
  }
  result.assign(text);
  length = static_cast<int>(text.size());
  status = 0;
  return true;
}

void close_unit(int k) {
  if (zepufl.handle[k] > 0) zepccl(zepufl.handle[k]);
  zepufl.mode[k] = 0;
  vm::FStr(zepufl.names[k]).blank();
  zepufl.count[k] = 0;
  zepufl.handle[k] = 0;
  zepcmn.m.w.modified = 1;
}

}  // namespace

// ---- file channels ------------------------------------------------------------

int zepcex(vm::CFStr path) {
  const std::string p = channel_path(path);
  struct stat st {};
  return !p.empty() && ::stat(p.c_str(), &st) == 0 ? 0 : -1;
}

void zepcop(int& channel, vm::CFStr path, int& status) { open_channel("zepcop", "r", channel, path, status); }

void zepccr(int& channel, vm::CFStr path, int& status) {
  const std::string p = channel_path(path);
  if (!p.empty() && ::access(p.c_str(), F_OK) == 0 && ::access(p.c_str(), W_OK) != 0) {
    channel = 0;
    status = -1;
    return;
  }
  open_channel("zepccr", "w", channel, path, status);
}

void zepcap(int& channel, vm::CFStr path, int& status) { open_channel("zepcap", "a", channel, path, status); }

void zepccl(const int& channel) {
  if (!channel_file(channel, "zepccl: tried to close an unopened unit")) return;
  channels()[static_cast<std::size_t>(channel - 1)].reset();
}

void zepcrd(const int& channel, vm::FStr line, int& length, int& status) {
  length = 0;
  std::FILE* f = channel_file(channel, "zepcrd: tried to read from an unopened unit");
  if (!f) {
    status = -1;
    return;
  }
  std::string got;
  int c = 0;
  while (static_cast<int>(got.size()) < kLineChars && (c = std::getc(f)) != EOF) {
    got += static_cast<char>(c);
    if (c == '\n') break;
  }
  if (got.empty()) {
    status = std::feof(f) ? -2 : -1;
    std::clearerr(f);
    return;
  }
  if (got.back() == '\n') {
    got.pop_back();
    if (!got.empty() && got.back() == '\r') got.pop_back();
  }
  line.assign(got);
  length = std::min(static_cast<int>(got.size()), line.n);
  status = 0;
}

void zepcwr(const int& channel, vm::CFStr text, const int& length, int& status) {
  std::FILE* f = channel_file(channel, "zepcwr: tried to write to an unopened unit");
  if (!f) {
    status = -1;
    return;
  }
  // The whole line is written, however long: a line is never cut here.
  const std::size_t n = static_cast<std::size_t>(std::clamp(length, 0, text.n));
  const bool ok = std::fwrite(text.p, 1, n, f) == n && std::fputc('\n', f) != EOF && std::fflush(f) == 0;
  status = ok ? 0 : -1;
}

void ClearNoTty() { source.notty = 0; }

void zep_channels_reset() {
  for (File& f : channels()) f.reset();
}

// ---- units -------------------------------------------------------------------------

void zep_unit_reopen(const int& unit, int& status) {
  status = -1;
  if (unit < 1 || unit > kUnits) return;
  const int k = unit - 1;
  const vm::CFStr name(zepufl.names[k], 128);
  int ch = 0;
  if (zepufl.mode[k] == 1) {
    zepcop(ch, name, status);
    if (status != 0) return;
    char skip[kLineChars];
    for (int i = 0; i < zepufl.count[k]; ++i) {
      int len = 0, st = 0;
      zepcrd(ch, skip, len, st);
      if (st != 0) {
        zepccl(ch);
        status = -1;
        return;
      }
    }
  } else if (zepufl.mode[k] == 2 || zepufl.mode[k] == 3) {
    // Appending keeps what the unit wrote before the hand-over.
    zepcap(ch, name, status);
    if (status != 0) return;
  } else {
    return;
  }
  zepufl.handle[k] = ch;
  status = 0;
}

void ZEPUCA() {
  if (debug.gen) ZEPMSG(kTrace, "Closing user-files");
  for (int k = 0; k < kUnits; ++k) {
    if (zepufl.mode[k] != 0 && zepufl.handle[k] > 0) zepccl(zepufl.handle[k]);
    zepufl.handle[k] = 0;
  }
}

void ZEPUFL() {
  ZEPUCA();
  UFLBD();
}

void ZEPUCL(vm::CFStr unit, vm::FStr result, int& length, int& status) {
  length = 0;
  const std::string head = vm::base::upper(unit.trimmed().substr(0, std::min<std::size_t>(5, unit.trimmed().size())));
  if (head == "-A" || head == "-AL" || head == "-ALL") {
    for (int k = 0; k < kUnits; ++k)
      if (zepufl.mode[k] != 0) close_unit(k);
    answer("0", result, length, status);
    return;
  }
  int u = 0;
  if (!read_unit(unit, u)) {
    status = 1;
    return;
  }
  if (u < 1 || u > kUnits) {
    answer("101", result, length, status);
  } else if (zepufl.mode[u - 1] == 0) {
    answer("102", result, length, status);
  } else {
    close_unit(u - 1);
    answer("0", result, length, status);
  }
}

void ZEPURD(vm::CFStr unit, vm::FStr result, int& length, int& status) {
  length = 0;
  int u = 0;
  if (!read_unit(unit, u) || u < 1 || u > kUnits) {
    status = 1;
    return;
  }
  const int k = u - 1;
  if (zepufl.mode[k] != 1) {
    status = 100;
    return;
  }
  if (zepufl.handle[k] < 1) {
    int st = 0;
    zep_unit_reopen(u, st);
    if (st != 0) {
      status = 103;
      return;
    }
  }
  char line[kLineChars + 1];
  int len = 0, st = 0;
  zepcrd(zepufl.handle[k], line, len, st);
  if (st == -1) {
    status = 101;
    return;
  }
  if (st == -2) {
    status = 102;
    return;
  }
  ++zepufl.count[k];
  zepcmn.m.w.modified = 1;
  length = std::min(result.n, len);
  result.assign(std::string_view(line, static_cast<std::size_t>(length)));
  status = len < result.n ? 0 : 104;
}

void ZEPUWR(vm::CFStr unit, vm::CFStr line, vm::FStr result, int& length, int& status) {
  length = 0;
  int u = 0;
  if (!read_unit(unit, u) || u < 1 || u > kUnits) {
    status = 1;
    return;
  }
  const int k = u - 1;
  const char* ans = "100";
  if (zepufl.mode[k] == 2 || zepufl.mode[k] == 3) {
    int st = 0;
    if (zepufl.handle[k] < 1) zep_unit_reopen(u, st);
    if (st != 0) {
      ans = "102";
    } else {
      zepcwr(zepufl.handle[k], line, line.n, st);
      if (st != 0) {
        ans = "101";
      } else {
        ++zepufl.count[k];
        zepcmn.m.w.modified = 1;
        ans = "0";
      }
    }
  }
  answer(ans, result, length, status);
}

void ZEPUOP(vm::CFStr file, const int& mode, vm::FStr result, int& length, int& status) {
  length = 0;
  if (mode < 1 || mode > 3) {
    status = -2;
    return;
  }
  auto fail = [&](int code) {
    answer("0", result, length, status);
    if (status == 0) status = code;
  };
  // Environment references are replaced before the name is made full, so
  // that "$HOME/x" names the file under the home directory.
  const std::string given = vm::sub_env(file.trimmed());
  char full[128];
  if (vm::ANAME(given, full, -17) != 0) {
    fail(mode == 1 ? 101 : 103);
    return;
  }
  const std::string_view name = vm::CFStr(full).trimmed();
  int free_unit = 0;
  for (int k = 0; k < kUnits && !free_unit; ++k)
    if (zepufl.mode[k] == 0) free_unit = k + 1;
  if (!free_unit) {
    fail(100);
    return;
  }
  for (int k = 0; k < kUnits; ++k) {
    if (zepufl.mode[k] == 0 || vm::CFStr(zepufl.names[k], 128).trimmed() != name) continue;
    if (mode == 1 && zepufl.mode[k] != 1) {
      fail(102);
      return;
    }
    if (mode != 1) {
      fail(103);
      return;
    }
  }
  int ch = 0, st = 0;
  if (mode == 1) {
    if (zepcex(name) != 0) {
      fail(101);
      return;
    }
    zepcop(ch, name, st);
    if (st != 0) {
      fail(102);
      return;
    }
  } else if (mode == 3 && zepcex(name) == 0) {
    zepcap(ch, name, st);
    if (st != 0) {
      fail(102);
      return;
    }
  } else {
    zepccr(ch, name, st);
    if (st != 0) {
      fail(103);
      return;
    }
  }
  const std::string number = std::to_string(free_unit);
  if (result.n < static_cast<int>(number.size())) {
    zepccl(ch);
    status = -1;
    return;
  }
  const int k = free_unit - 1;
  zepufl.count[k] = 0;
  zepufl.mode[k] = mode;
  zepufl.handle[k] = ch;
  vm::FStr(zepufl.names[k]).assign(name);
  zepcmn.m.w.modified = 1;
  answer(number, result, length, status);
}

}  // namespace zep
