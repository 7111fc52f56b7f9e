// External merge sort:
//   vokdev srt L M [FILE]
// sorts the records of FILE (the standard input without it), 4 * L bytes
// each, through a work area of M records, comparing them byte by byte as
// unsigned; writes them to the standard output and "records N passes P" to
// the standard error.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "vokdev.hpp"
#include "vplib/symbols/external_sort.hpp"

namespace {

bool whole_number(const std::string& s, long& v) {
  char* end = nullptr;
  v = std::strtol(s.c_str(), &end, 10);
  return !s.empty() && *end == '\0';
}

int srt(const std::vector<std::string>& args) {
  long L = 0, M = 0;
  if (args.size() < 2 || args.size() > 3 || !whole_number(args[0], L) || !whole_number(args[1], M) || L < 1 ||
      L > (1 << 20) || M < 0 || M > (1L << 26)) {
    std::fprintf(stderr, "usage: vokdev srt L M [FILE]\n");
    return 1;
  }
  if (M * L > (1L << 28)) {
    std::fprintf(stderr, "vokdev srt: a work area of %ld records of %ld words is more than 1 GiB\n", M, L);
    return 1;
  }
  std::FILE* in = stdin;
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(nullptr, std::fclose);
  if (args.size() == 3 && args[2] != "-") {
    file.reset(std::fopen(args[2].c_str(), "rb"));
    if (!file) {
      std::fprintf(stderr, "vokdev srt: cannot open %s\n", args[2].c_str());
      return 1;
    }
    in = file.get();
  }
  static char out_buffer[1 << 16];
  std::setvbuf(stdout, out_buffer, _IOFBF, sizeof out_buffer);
  const std::size_t bytes = 4 * static_cast<std::size_t>(L);
  bool partial = false;
  const vp::SortGetRecord get = [&](int, std::int32_t* record, int& eof) {
    const std::size_t n = std::fread(record, 1, bytes, in);
    eof = n == bytes ? 0 : 1;
    if (n != 0 && n != bytes) partial = true;
  };
  const vp::SortCompare cmp = [&](const std::int32_t* a, const std::int32_t* b) {
    const int c = std::memcmp(a, b, bytes);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
  };
  const vp::SortPutRecord put = [&](int, const std::int32_t* record) { std::fwrite(record, 1, bytes, stdout); };
  const std::size_t slots = static_cast<std::size_t>(std::max(M, 1L));
  std::vector<int> idx(slots);
  std::vector<std::int32_t> work(slots * static_cast<std::size_t>(L)), buf(static_cast<std::size_t>(L));
  int nrec = 0, npass = 0;
  vp::SRTFL2(static_cast<int>(L), static_cast<int>(M), idx, work, buf, get, cmp, put, nrec, npass);
  std::fflush(stdout);
  std::fprintf(stderr, "records %d passes %d\n", nrec, npass);
  if (partial) {
    std::fprintf(stderr, "vokdev srt: the input ends inside a record; its last bytes were left out\n");
    return 1;
  }
  return std::ferror(stdout) ? 1 : 0;
}

}  // namespace

VOKDEV_COMMAND("srt", srt, "L M [FILE] (sort records of 4*L bytes through a work area of M records)");
