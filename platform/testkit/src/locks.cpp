#include "testkit/locks.hpp"

#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

namespace testkit {

bool lock_table_readable() { return std::ifstream("/proc/locks").good(); }

bool waits_for_lock(int pid, const std::string& file) {
  struct stat st {};
  if (!file.empty() && ::stat(file.c_str(), &st) != 0) return false;
  // A waiter's line: "N: -> FLOCK  ADVISORY  WRITE PID MAJOR:MINOR:INODE START END".
  std::ifstream in("/proc/locks");
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::string number, arrow, kind, advisory, mode, who, where;
    if (!(words >> number >> arrow >> kind >> advisory >> mode >> who >> where) || arrow != "->") continue;
    if (pid != 0 && who != std::to_string(pid)) continue;
    if (!file.empty()) {
      const auto colon = where.rfind(':');
      if (colon == std::string::npos || where.substr(colon + 1) != std::to_string(st.st_ino)) continue;
    }
    return true;
  }
  return false;
}

bool wait_until_waiting_for_lock(int pid, const std::string& file, double seconds, const std::function<bool()>& ended) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(static_cast<long long>(seconds * 1000));
  for (;;) {
    if (waits_for_lock(pid, file)) return true;
    if ((ended && ended()) || std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

}  // namespace testkit
