// A 4096 x 4096 RGB LZW TIFF made by GDAL, read row by row through the
// image kernel, beside the TIFF library decoding the same strips.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "testkit/files.hpp"
#include "testkit/run_program.hpp"
#include "testkit/temp_dir.hpp"
#include "vplib/images.hpp"

#ifdef VOK_HAVE_LIBTIFF
#include <tiffio.h>
#endif

namespace {

constexpr int kSide = 4096;

const std::string& sample_file() {
  static testkit::TempDir dir("tiff-bench-");
  static const std::string tif = [] {
    std::vector<unsigned char> raw(std::size_t(kSide) * kSide * 3);
    for (std::size_t i = 0; i < raw.size(); ++i)
      raw[i] = static_cast<unsigned char>((i * 2654435761u) >> 26 ^ (i / 4096));
    testkit::write_bytes(dir / "rgb.raw", raw);
    testkit::spit(dir / "rgb.hdr",
                  "ENVI\nsamples = 4096\nlines = 4096\nbands = 3\nheader offset = 0\n"
                  "file type = ENVI Standard\ndata type = 1\ninterleave = bsq\nbyte order = 0\n");
    const std::string out = dir / "rgb.tif";
    testkit::run_shell("gdal_translate -q -of GTiff -co COMPRESS=LZW -co INTERLEAVE=PIXEL '" +
                       std::string(dir / "rgb.raw") + "' '" + out + "'");
    return out;
  }();
  return tif;
}

void ours(benchmark::State& state) {
  const std::string& tif = sample_file();
  for (auto _ : state) {
    vp::ImageContext ctx;
    if (vp::img_open(ctx, tif.c_str(), 7, 0, 0, nullptr, nullptr) != 1) {
      state.SkipWithError("not opened");
      break;
    }
    ctx.first_col = 0;
    ctx.win_cols = ctx.out_cols = ctx.cols;
    vp::img_alloc_pixel_row(ctx);
    vp::reset_row_fetch(ctx);
    for (int r = 0; r < ctx.rows; ++r) benchmark::DoNotOptimize(ctx.read_row(ctx, r));
    vp::img_close(ctx);
  }
  state.SetBytesProcessed(state.iterations() * std::int64_t(kSide) * kSide * 3);
}
BENCHMARK(ours)->Unit(benchmark::kMillisecond);

#ifdef VOK_HAVE_LIBTIFF
void tiff_library(benchmark::State& state) {
  const std::string& tif = sample_file();
  for (auto _ : state) {
    TIFF* t = TIFFOpen(tif.c_str(), "r");
    if (!t) {
      state.SkipWithError("not opened");
      break;
    }
    std::vector<unsigned char> strip(static_cast<std::size_t>(TIFFStripSize(t)));
    for (tstrip_t s = 0; s < TIFFNumberOfStrips(t); ++s)
      benchmark::DoNotOptimize(TIFFReadEncodedStrip(t, s, strip.data(), static_cast<tmsize_t>(strip.size())));
    TIFFClose(t);
  }
  state.SetBytesProcessed(state.iterations() * std::int64_t(kSide) * kSide * 3);
}
BENCHMARK(tiff_library)->Unit(benchmark::kMillisecond);
#endif

}  // namespace

BENCHMARK_MAIN();
