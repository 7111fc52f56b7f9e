// Reads any bytes as an argument file: records of every kind, then the
// environment. A damaged file must end in the system's message, never in a
// crash. Receiving a workspace changes the working directory; each input
// starts and ends in the one the fuzzer was started in, where libFuzzer keeps
// its corpus.
#include <unistd.h>

#include <filesystem>

#include <cstdint>
#include <cstdio>
#include <string>

#include "process/argument_file.hpp"
#include "vmbase/vmbase.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::filesystem::path start = std::filesystem::current_path();
  static const std::string path = "/tmp/vok-fuzz-" + std::to_string(::getpid()) + ".arg";
  if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  vm::base::set_stdout_enabled(false);
  vm::base::testing::ExitTrap trap;
  vm::SSETFIL(path);
  int st = 0;
  vm::SOPEN(st);
  try {
    int i = 0;
    float r = 0;
    char text[128];
    vok::ARGRIN(i);
    vok::ARGRCH(text);
    vok::ARGRRL(r);
    vok::ARGEND();
  } catch (const vm::base::ProcessExit&) {
  }
  vm::SCLOSE();
  ::unlink(path.c_str());
  std::error_code ec;
  std::filesystem::current_path(start, ec);
  return 0;
}
