// Digitizer checks:
//   vokdev dg open|point|track|key|number|flush --config FILE [--port SPEC]
// loads the device description FILE (SPEC in place of its port), opens the
// device, runs the request, closes the device and prints "key K x X y Y"
// (point, track), "key K", "number N" or "status S".
#include <cstdio>
#include <string>

#include "vmbase/msg.hpp"
#include "voklib/digitizer.hpp"
#include "vokdev.hpp"

namespace {

int usage() {
  std::fprintf(stderr, "usage: vokdev dg open|point|track|key|number|flush --config FILE [--port SPEC]\n");
  return 2;
}

int run_dg(const std::vector<std::string>& args) {
  if (args.empty()) return usage();
  const std::string request = args[0];
  std::string config, port;
  bool have_port = false;
  for (std::size_t i = 1; i < args.size(); i += 2) {
    if (i + 1 >= args.size()) return usage();
    if (args[i] == "--config") config = args[i + 1];
    else if (args[i] == "--port") {
      port = args[i + 1];
      have_port = true;
    } else {
      return usage();
    }
  }
  if (config.empty()) return usage();
  if (request != "open" && request != "point" && request != "track" && request != "key" && request != "number" &&
      request != "flush")
    return usage();
  if (vm::meswho().empty()) vm::MESIAM("VOKDEV");
  int status = 0;
  vok::dg_load_config(config, status);
  if (status != 0) return 1;
  if (have_port) {
    if (port.size() > sizeof vok::dgcom.port) {
      std::fprintf(stderr, "vokdev dg: the port specification is longer than 128 characters\n");
      return 2;
    }
    vm::FStr(vok::dgcom.port).assign(port);
  }
  double x = 0, y = 0;
  int key = 0;
  vok::DGINTF(1, x, y, key, status);
  if (status != 0) {
    std::printf("status %d\n", status);
    return 1;
  }
  int rc = 0;
  if (request == "point" || request == "track") {
    vok::DGINTF(request == "point" ? 2 : 5, x, y, key, status);
    if (status == 0) std::printf("key %d x %g y %g\n", key, x, y);
  } else if (request == "key") {
    vok::DGINTF(3, x, y, key, status);
    if (status == 0) std::printf("key %d\n", key);
  } else if (request == "number") {
    int number = 0;
    vok::DGNUMB(number);
    std::printf("\nnumber %d\n", number);
  } else {
    if (request == "flush") vok::DGFLSH(1);
    std::printf("status 0\n");
  }
  if (status != 0) {
    std::printf("status %d\n", status);
    rc = 1;
  }
  std::fflush(stdout);
  int st = 0;
  vok::DGINTF(4, x, y, key, st);
  return rc;
}

}  // namespace

VOKDEV_COMMAND("dg", run_dg, "open|point|track|key|number|flush --config FILE [--port SPEC]");
