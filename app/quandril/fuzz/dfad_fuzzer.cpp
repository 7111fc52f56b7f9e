// Feeds arbitrary bytes to the DFAD readers in the order a conversion reads a
// file: DSH, DSI, ACC, features until the end of the manuscript, block end.
#include <cstdint>
#include <cstdio>
#include <vector>

#include "quandril/dfad_records.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quandril;
  if (size == 0) return 0;
  std::vector<std::uint8_t> copy(data, data + size);
  dfad_stream s;
  s.file.reset(fmemopen(copy.data(), copy.size(), "rb"));
  if (!s.file) return 0;
  for (int manuscript = 0; manuscript < 1000; ++manuscript) {
    const dsh_record dsh = read_dsh(s);
    if (s.status != kStatusOk || dsh.level == kEndOfFileLevel) break;
    (void)read_dsi(s);
    (void)read_acc(s);
    s.word_counter = 0;
    s.block_sum = 0;
    for (;;) {
      int words = 0;
      const dfad_feature_record f = read_dfad_feature(s, &words);
      // A checksum that disagrees: the conversion reads past the feature.
      if (s.status == kStatusChecksum) skip_dfad_feature_rest(s, f, words);
      if (s.status == kStatusReadFailed || f.type == kEndOfManuscript || dfad_stream_eof(s)) break;
    }
    skip_to_block_end(s);
    if (dfad_stream_eof(s)) break;
  }
  return 0;
}
