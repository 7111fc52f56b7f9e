// The inter-application link's readers of outside text: a connect file
// (first byte even) and the dispatcher's command line (first byte odd). Any
// bytes must give a code or a refusal, never an overrun.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "process/iac_link.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  if (data[0] % 2 == 0) {
    static const std::string path = "/tmp/vok-fuzz-conn-" + std::to_string(::getpid()) + ".txt";
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
      std::fwrite(text.data(), 1, text.size(), f);
      std::fclose(f);
    }
    std::string host;
    unsigned long program = 0, version = 0;
    if (vok::IacReadConnectFile(path, host, program, version) == 0 &&
        (host.empty() || host.size() > 255 || program > 0xffffffffUL || version > 0xffffffffUL))
      __builtin_trap();
    ::unlink(path.c_str());
  } else {
    std::string requester, command;
    if (vok::IacSplitCommand(text, requester, command) &&
        (requester.empty() || requester.size() > 19 || command.size() > 1024 ||
         command.find('\n') != std::string::npos))
      __builtin_trap();
  }
  return 0;
}
