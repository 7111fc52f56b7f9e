// vokdev bf: reads and copies break-line and mass-point generate files.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "general/tin_break_files.hpp"
#include "vokdev.hpp"

namespace {

using namespace vok;

int usage() {
  std::fprintf(stderr,
               "usage: vokdev bf read FILE KIND [SFTYPE [EXPR]] [--vertices]\n"
               "       vokdev bf copy FILE KIND OUT\n");
  return 2;
}

// Room for one BFREAD call: a point takes two doubles in xy and one float in z, and both arrays
// carry two points of slack beyond kBreakPiece.
struct Buffers {
  std::vector<double> xy = std::vector<double>(2 * kBreakPiece + 4);
  std::vector<float> z = std::vector<float>(kBreakPiece + 2);
};

int read_cmd(const std::vector<std::string>& a) {
  std::vector<std::string> words;
  bool vertices = false;
  for (std::size_t i = 1; i < a.size(); ++i) {
    if (a[i] == "--vertices") vertices = true;
    else words.push_back(a[i]);
  }
  // FILE and KIND are required, SFTYPE and EXPR optional, so two to four words remain once
  // --vertices is taken out, wherever it stood.
  if (words.size() < 2 || words.size() > 4) return usage();
  const int kind = std::atoi(words[1].c_str());
  if (kind != 1 && kind != 2) return usage();
  std::string sftype = words.size() > 2 ? words[2] : std::string();
  // BFOPEN takes this text at a fixed width of 128, so a short or absent name is filled up with
  // blanks.
  sftype.resize(128, ' ');
  const std::string expr = words.size() > 3 ? words[3] : std::string();
  BFINIT();
  int ch = 0, st = 0;
  BFOPEN(ch, vm::CFStr(words[0]), kind, vm::FStr(sftype, 128), vm::CFStr(expr), st);
  if (st != 0) {
    std::printf("open status %d\n", st);
    return 1;
  }
  Buffers b;
  int id = 0, npts = 0;
  for (;;) {
    BFREAD(ch, id, b.xy, b.z, npts, st);
    if (st != 0) break;
    std::printf("feature %d points %d\n", id, npts);
    if (!vertices) continue;
    // Coordinates are interleaved: point 3 has its x at index 6 and its y at index 7. The 17 and 9
    // digits are enough to read the same double and float back.
    for (int i = 0; i < npts; ++i) {
      std::printf("%.17g %.17g %.9g\n", b.xy[2 * static_cast<std::size_t>(i)],
                  b.xy[2 * static_cast<std::size_t>(i) + 1], static_cast<double>(b.z[static_cast<std::size_t>(i)]));
    }
  }
  BFCLOS(ch);
  // st still holds what the last BFREAD returned, as BFCLOS does not take it; -1 is the normal end
  // of the file and other values are errors.
  if (st != -1) {
    std::printf("status %d\n", st);
    return 1;
  }
  return 0;
}

int copy_cmd(const std::vector<std::string>& a) {
  // The word "copy" is still a[0], so FILE, KIND and OUT make four.
  if (a.size() != 4) return usage();
  const int kind = std::atoi(a[2].c_str());
  if (kind != 1 && kind != 2) return usage();
  BFINIT();
  std::string sftype(128, ' ');
  int in = 0, out = 0, st = 0;
  BFOPEN(in, vm::CFStr(a[1]), kind, vm::FStr(sftype, 128), vm::CFStr(""), st);
  if (st != 0) {
    std::printf("open status %d\n", st);
    return 1;
  }
  BFCRE(out, vm::CFStr(a[3]), st);
  if (st != 0) {
    std::printf("create status %d\n", st);
    // The input is already open when the output cannot be created, so it is closed here.
    BFCLOS(in);
    return 1;
  }
  BFWTYP(out, kind == 1 ? 1 : 2);
  Buffers b;
  int id = 0, npts = 0, copied = 0;
  for (;;) {
    BFREAD(in, id, b.xy, b.z, npts, st);
    if (st != 0) break;
    BFWRIT(out, id, b.xy, b.z, npts);
    ++copied;
  }
  BFCLOS(in);
  BFCLOS(out);
  std::printf("copied %d\n", copied);
  // The count is printed even when reading broke off early; only the exit code tells a full copy
  // from a partial one.
  return st == -1 ? 0 : 1;
}

int run_bf(const std::vector<std::string>& args) {
  if (args.empty()) return usage();
  if (args[0] == "read") return read_cmd(args);
  if (args[0] == "copy") return copy_cmd(args);
  return usage();
}

}  // namespace

VOKDEV_COMMAND("bf", run_bf);
