// vokdev: one subcommand per capability of a subsystem that has no user
// program of its own. Each cmd_*.cpp registers its subcommands with
//   VOKDEV_COMMAND("name", fn)            or
//   VOKDEV_COMMAND("name", fn, "usage")
// where fn is int(const std::vector<std::string>& args) (the words after the
// subcommand's name) or int(int argc, char** argv) (argv[0] is the
// subcommand's name). main() dispatches on the first word.
#pragma once

#include <string>
#include <vector>

namespace vokdev {

using Command = int (*)(const std::vector<std::string>& args);
using ArgvCommand = int (*)(int argc, char** argv);

struct Registrar {
  Registrar(const char* name, Command fn, const char* usage = "");
  Registrar(const char* name, ArgvCommand fn, const char* usage = "");
};

// On an X display (no input script): keeps the program's windows shown and
// answering the user until the last of them is closed. Headless it returns
// at once.
void stay_on_display();

}  // namespace vokdev

#define VOKDEV_CONCAT2(a, b) a##b
#define VOKDEV_CONCAT(a, b) VOKDEV_CONCAT2(a, b)
#define VOKDEV_COMMAND(...) \
  static const ::vokdev::Registrar VOKDEV_CONCAT(vokdev_registrar_, __LINE__) { __VA_ARGS__ }
