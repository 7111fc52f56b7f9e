#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "process/joins.hpp"
#include "vokdev.hpp"

namespace vokdev {
struct Entry {
  Command fn = nullptr;
  ArgvCommand argv_fn = nullptr;
  std::string usage;
};
std::map<std::string, Entry>& registry() {
  static std::map<std::string, Entry> r;
  return r;
}

Registrar::Registrar(const char* name, Command fn, const char* usage) {
  registry()[name] = Entry{fn, nullptr, usage ? usage : ""};
}
Registrar::Registrar(const char* name, ArgvCommand fn, const char* usage) {
  registry()[name] = Entry{nullptr, fn, usage ? usage : ""};
}

}  // namespace vokdev

namespace {
void usage(std::FILE* out) {
  std::fprintf(out, "usage: vokdev COMMAND [ARG...]\ncommands:\n");
  for (const auto& [name, e] : vokdev::registry()) std::fprintf(out, "  %s %s\n", name.c_str(), e.usage.c_str());
}

struct LeaveOnReturn {
  LeaveOnReturn() = default;
  LeaveOnReturn(const LeaveOnReturn&) = delete;
  LeaveOnReturn& operator=(const LeaveOnReturn&) = delete;
  ~LeaveOnReturn() { vok::leave_subsystems(); }
};
}  // namespace

int main(int argc, char** argv) {
  auto& reg = vokdev::registry();
  if (argc < 2) {
    usage(stderr);
    return 2;
  }
  // The joins of every program of the system (the tool does not start
  // through the frame's entry: each command starts the graphics kernel as it
  // needs it, and "zep run" the inter-application link).
  vok::join_subsystems(vok::StartUp::kWithMacroLanguage);
  // What the joins hold is released when the command returns, while the
  // stores it lives in (bit maps, index channels, memory channels) are still
  // there: a handler run at exit would find those already destroyed when a
  // command first used them after its registration.
  const LeaveOnReturn leave;
  vok::list_hooks_when_asked("VOKDEV");
  // A command of two words ("vpf primitives") before one of one word.
  if (argc >= 3) {
    const auto two = reg.find(std::string(argv[1]) + " " + argv[2]);
    if (two != reg.end()) {
      if (two->second.argv_fn) return two->second.argv_fn(argc - 2, argv + 2);
      return two->second.fn(std::vector<std::string>(argv + 3, argv + argc));
    }
  }
  const std::string word = argv[1];
  if (word == "help" || word == "--help" || word == "-h") {
    usage(stdout);
    return 0;
  }
  const auto it = reg.find(word);
  if (it == reg.end()) {
    std::fprintf(stderr, "vokdev: unknown command: %s\n", word.c_str());
    usage(stderr);
    return 2;
  }
  const auto& e = it->second;
  if (e.argv_fn) return e.argv_fn(argc - 1, argv + 1);
  std::vector<std::string> args(argv + 2, argv + argc);
  return e.fn(args);
}
