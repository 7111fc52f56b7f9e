// Command argument checks:
//   vokdev cli [--abbrev] [--graphic] USAGEFILE
// reads command lines from standard input through the macro language's line
// reader until it ends, decodes each against the usages of USAGEFILE (with
// --abbrev commands may be abbreviated, with --graphic "*" answers graphic
// arguments) and prints "NAME usage CODE args N" and "I TYPE VALUE" for each
// argument, or the messages, the usages and "status S".
#include <cstdio>
#include <string>

#include "vmbase/msg.hpp"
#include "voklib/cliusage.hpp"
#include "vokdev.hpp"
#include "zep/lifecycle.hpp"
#include "zep/reader.hpp"
#include "zep/records.hpp"
#include "zep/registration.hpp"

namespace {

bool& input_ended() {
  static bool ended = false;
  return ended;
}

// The terminal is the standard input; its end ends the run.
bool stdin_reader(std::string& line) {
  zep::set_terminal_reader(nullptr);
  const bool ok = zep::terminal_read(line);
  zep::set_terminal_reader(&stdin_reader);
  if (!ok) {
    input_ended() = true;
    // What the reader shows at the end of input belongs to no command.
    vm::base::set_stdout_enabled(false);
  }
  return ok;
}

void print_value(int a) {
  int type = 0;
  vok::CLIKND(a, type);
  std::printf("%d %s ", a, std::string(vok::arg_type_name(type)).c_str());
  // A graphic answer is the text "*".
  if (vok::cli_is_graphic(a)) {
    char t[8];
    vok::CLISTR(a, t);
    std::printf("%s\n", std::string(vm::CFStr(t).trimmed()).c_str());
    return;
  }
  switch (type) {
    case vok::kArgInteger:
    case vok::kArgKeyword: {
      int v = 0;
      vok::CLIINT(a, v);
      std::printf("%d\n", v);
      break;
    }
    case vok::kArgReal:
    case vok::kArgAngle: {
      float v = 0;
      vok::CLIREL(a, v);
      std::printf("%g\n", static_cast<double>(v));
      break;
    }
    case vok::kArgDouble:
    case vok::kArgValue: {
      double v = 0;
      vok::CLIDBL(a, v);
      std::printf("%g\n", v);
      break;
    }
    case vok::kArgBox: {
      double b[4];
      vok::CLIBOX(a, b);
      std::printf("%g %g %g %g\n", b[0], b[1], b[2], b[3]);
      break;
    }
    case vok::kArgXY: {
      double p[2];
      vok::CLIPNT(a, p);
      std::printf("%g,%g\n", p[0], p[1]);
      break;
    }
    case vok::kArgPolygon: {
      static double pts[2 * vok::kPolygonPoints];
      int n = 0;
      vok::CLIPLY(a, pts, n);
      for (int k = 0; k < n; ++k) std::printf("%s%g,%g", k ? " " : "", pts[2 * k], pts[2 * k + 1]);
      std::printf("\n");
      break;
    }
    default: {
      char t[320];
      vok::CLISTR(a, t);
      std::printf("%s\n", std::string(vm::CFStr(t).trimmed()).c_str());
      break;
    }
  }
}

int run_cli(const std::vector<std::string>& args) {
  std::string file;
  bool abbrev = false, graphic = false;
  for (const std::string& a : args) {
    if (a == "--abbrev") abbrev = true;
    else if (a == "--graphic") graphic = true;
    else if (file.empty() && !a.empty() && a[0] != '-') file = a;
    else {
      std::fprintf(stderr, "usage: vokdev cli [--abbrev] [--graphic] USAGEFILE\n");
      return 2;
    }
  }
  if (file.empty()) {
    std::fprintf(stderr, "usage: vokdev cli [--abbrev] [--graphic] USAGEFILE\n");
    return 2;
  }
  if (vm::meswho().empty()) vm::MESIAM("VOKDEV");
  zep::zep_record_init();
  zep::ZEPINI();
  int st = 0;
  zep::ZEPREG(st);
  vok::USGSAB(abbrev ? 1 : 0);
  vok::USGSGI(graphic ? 1 : 0);
  vok::CLIINI(file, st);
  if (st != 0) {
    std::printf("cannot read %s\n", file.c_str());
    return 1;
  }
  input_ended() = false;
  zep::set_terminal_reader(&stdin_reader);
  for (;;) {
    char name[16];
    int code = 0, count = 0;
    vok::CLINEXT(0, name, code, count, st);
    if (input_ended()) break;
    if (st == 0) {
      std::printf("%s usage %d args %d\n", std::string(vm::CFStr(name).trimmed()).c_str(), code, count);
      for (int a = 1; a <= count; ++a) print_value(a);
    } else {
      std::printf("status %d\n", st);
    }
    std::fflush(stdout);
    if (st == -10001) break;
  }
  vm::base::set_stdout_enabled(true);
  zep::set_terminal_reader(nullptr);
  vok::CLIEND();
  return 0;
}

}  // namespace

VOKDEV_COMMAND("cli", run_cli, "[--abbrev] [--graphic] USAGEFILE");
