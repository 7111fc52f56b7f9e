// Feeds arbitrary bytes to the readers of a coverage's files and of a
// table's item and data files. The first byte picks the file.
#include <stdlib.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "vmbase/msg.hpp"
#include "vmfeat/coverage.hpp"
#include "vmfeat/mero.hpp"

namespace fs = std::filesystem;
using namespace vm;

namespace {
struct Fixture {
  fs::path dir;
  std::string cov;
  Fixture() {
    std::string t = (fs::temp_directory_path() / "vmfuzz-XXXXXX").string();
    dir = ::mkdtemp(t.data());
    feat::create_mero_dir(dir);
    cov = (dir / "c").string();
    int st = 0;
    CCREAT(CFStr(cov), 2, st);
    int ch = 0;
    feat::table_create(dir.string(), "VOK", "T", {}, ch);
    MERADI(ch, 0, CFStr("A"), CFStr(""), CFStr(""), 2, 4, 4, -1, 0, 0, 0, 0, 0, 0, 0);
    MERCLS(ch);
    vm::base::set_stdout_enabled(false);
  }
  ~Fixture() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Fixture f;
  if (size < 1) return 0;
  const int which = data[0] % 7;
  const char* names[] = {"c/arc.adf", "c/lab.adf",        "c/pal.adf",   "c/txt.adf",
                         "c/cnt.adf", "mero/vok0000.nit", "mero/vok.dir"};
  {
    std::ofstream out(f.dir / names[which], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
  }
  int u = 0, st = 0, n = 0;
  switch (which) {
    case 0: {
      auto r = std::make_unique<ArcRecord>();
      ARCOPN(u, CFStr(f.cov), 1, 1, st);
      if (st == 0) {
        for (ARCRD(u, n, *r, st); st == 0; ARCRD(u, n, *r, st)) {
        }
        ARCCLS(u);
      }
      break;
    }
    case 1: {
      LabRecord r{};
      LABOPN(u, CFStr(f.cov), 1, 1, st);
      if (st == 0) {
        for (LABRD(u, n, r, st); st == 0; LABRD(u, n, r, st)) {
        }
        LABCLS(u);
      }
      break;
    }
    case 2: {
      auto r = std::make_unique<PalRecord>();
      PALOPN(u, CFStr(f.cov), 1, 1, st);
      if (st == 0) {
        for (PALRD(u, n, *r, st); st == 0; PALRD(u, n, *r, st)) PALRDM(u, kPalBlock + 1, *r, st);
        PALCLS(u);
      }
      break;
    }
    case 3: {
      auto r = std::make_unique<AnnoRecord>();
      ANNOPN(u, CFStr(f.cov), CFStr(""), 1, 1, st);
      if (st == 0) {
        for (ANNRD(u, n, *r, st); st == 0; ANNRD(u, n, *r, st)) {
        }
        ANNCLS(u);
      }
      break;
    }
    case 4: {
      CntRecord r{};
      CNTOPN(u, CFStr(f.cov), 1, 1, st);
      if (st == 0) {
        for (CNTRD(u, n, r, st); st == 0; CNTRD(u, n, r, st)) {
        }
        CNTCLS(u);
      }
      break;
    }
    default: {
      int ch = 0, nrec = 0, L = 0;
      MEROPN(CFStr("T"), CFStr(f.dir.string()), CFStr(""), 1, ch, nrec, L);
      if (ch > 0) MERCLS(ch);
      // Put the table's files back for the next input.
      if (which == 6) std::filesystem::remove(f.dir / names[6]);
      if (which == 6) feat::create_mero_dir(f.dir);
      break;
    }
  }
  return 0;
}
