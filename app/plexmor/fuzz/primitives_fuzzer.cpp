// Fuzz target: the primitive import of a small coverage (faces with an
// island, a dangle, texts and nodes) with one of its table or index files
// replaced by the input.
//
// Input: one byte choosing the file (its value modulo the number of files,
// in the order of kFiles), then the file's bytes. Run with -close_fd_mask=3
// to keep the reports out of the fuzzer's output.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "../tests/prim_fixture.hpp"
#include "plexmor/import_primitives.hpp"
#include "vmbase/msg.hpp"
#include "vmfeat/coverage.hpp"

namespace {

namespace fs = std::filesystem;

const char* const kFiles[] = {"edg", "edx", "fac", "rng", "fbr", "cnd", "end", "txt", "txx", "x_lab"};

struct Work {
  std::string root, pristine, prim, cov;
};

const Work& work() {
  static const Work w = [] {
    std::string tmpl = "/tmp/plexmor-prim-fuzz-XXXXXX";
    if (!::mkdtemp(tmpl.data())) std::abort();
    Work k{tmpl, tmpl + "/pristine", tmpl + "/vpf", tmpl + "/ws/cov"};
    fs::create_directories(k.pristine);
    fs::create_directories(tmpl + "/ws");
    if (!primfix::island_coverage().write(k.pristine)) std::abort();
    std::error_code ec;
    fs::copy(k.pristine, k.prim, ec);
    const double box[4] = {0, 0, 12, 12};
    if (ec || vm::ccreatC(k.cov.c_str()) != 0 || vm::boxsetC(k.cov.c_str(), box) != 0) std::abort();
    static const std::string cleanup = tmpl;
    std::atexit([] {
      std::error_code cleanup_ec;
      fs::remove_all(cleanup, cleanup_ec);
    });
    vm::base::set_stdout_enabled(false);
    return k;
  }();
  return w;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const Work& w = work();
  const char* name = kFiles[data[0] % std::size(kFiles)];
  const std::string target = w.prim + "/" + name;
  std::FILE* f = std::fopen(target.c_str(), "wb");
  if (!f) std::abort();
  if (size > 1) std::fwrite(data + 1, 1, size - 1, f);
  std::fclose(f);
  // The import makes each feature file anew; labels only when there are none.
  std::error_code ec;
  fs::remove(vm::feat::feature_file(w.cov, vm::feat::kPointClass, ""), ec);
  plx::edge_arc_map map;
  for (int kind = 1; kind <= 4; ++kind) plx::import_primitives(w.prim.c_str(), w.cov.c_str(), 0, kind, map);
  // Back to the sound table for the next input.
  fs::remove(target, ec);
  if (fs::exists(w.pristine + "/" + name)) fs::copy_file(w.pristine + "/" + name, target, ec);
  return 0;
}
