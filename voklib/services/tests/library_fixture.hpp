// Shared helpers of the library-service tests: a temporary installation root
// (VOKHOME) with database definitions, and a guard of the current directory.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "testkit/files.hpp"
#include "vmbase/msg.hpp"
#include "vmfix/vmfix.hpp"

namespace voktest {

inline void write_file(const std::filesystem::path& p, const std::string& text) {
  std::filesystem::create_directories(p.parent_path());
  testkit::spit(p, text);
}

inline std::string read_file(const std::filesystem::path& p) { return testkit::slurp(p); }

// A temporary directory that is the installation root while it lives.
class Home {
 public:
  explicit Home(std::string_view description = {}) : dir_(description) {
    const char* old = std::getenv("VOKHOME");
    had_ = old != nullptr;
    if (had_) old_ = old;
    ::setenv("VOKHOME", dir_.path().c_str(), 1);
  }
  ~Home() {
    if (had_) ::setenv("VOKHOME", old_.c_str(), 1);
    else ::unsetenv("VOKHOME");
  }
  Home(const Home&) = delete;
  Home& operator=(const Home&) = delete;

  const std::filesystem::path& path() const { return dir_.path(); }
  std::string operator/(std::string_view rel) const { return dir_ / rel; }
  // Writes the definition file of a database.
  void define(const std::string& db, const std::string& text) const { write_file(path() / "vokstorm" / db, text); }
  bool ok() const { return dir_.ok(); }
  const std::string& error() const { return dir_.error(); }

 private:
  vmfix::TempWorkspace dir_;
  bool had_ = false;
  std::string old_;
};

// Restores the current directory when it goes.
class CwdGuard {
 public:
  CwdGuard() : old_(std::filesystem::current_path()) {}
  ~CwdGuard() {
    std::error_code ec;
    std::filesystem::current_path(old_, ec);
  }
  CwdGuard(const CwdGuard&) = delete;
  CwdGuard& operator=(const CwdGuard&) = delete;

 private:
  std::filesystem::path old_;
};

}  // namespace voktest
