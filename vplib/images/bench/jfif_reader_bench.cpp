// A 6000 x 6000 colour JPEG made by GDAL, read row by row through the image
// kernel's JPEG reader, beside libjpeg decoding it alone.
#include <benchmark/benchmark.h>
#include <jpeglib.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "testkit/files.hpp"
#include "testkit/run_program.hpp"
#include "testkit/temp_dir.hpp"
#include "vplib/images.hpp"

namespace {

constexpr int kSide = 6000;

const std::string& sample_file() {
  static testkit::TempDir dir("jfif-bench-");
  static const std::string jpg = [] {
    std::vector<unsigned char> raw(std::size_t(kSide) * kSide * 3);
    for (std::size_t i = 0; i < raw.size(); ++i)
      raw[i] = static_cast<unsigned char>(((i % kSide) * 3 + (i / kSide % kSide) * 5) / 7 ^ ((i * 2654435761u) >> 29));
    testkit::write_bytes(dir / "rgb.raw", raw);
    testkit::spit(dir / "rgb.hdr",
                  "ENVI\nsamples = 6000\nlines = 6000\nbands = 3\nheader offset = 0\n"
                  "file type = ENVI Standard\ndata type = 1\ninterleave = bsq\nbyte order = 0\n");
    const std::string out = dir / "rgb.jpg";
    testkit::run_shell("gdal_translate -q -of JPEG '" + std::string(dir / "rgb.raw") + "' '" + out + "'");
    std::filesystem::remove(std::string(dir / "rgb.raw"));
    return out;
  }();
  return jpg;
}

void ours(benchmark::State& state) {
  const std::string& jpg = sample_file();
  for (auto _ : state) {
    vp::ImageContext ctx;
    if (vp::img_open(ctx, jpg.c_str(), 15, 0, 0, nullptr, nullptr) != 1) {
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

void libjpeg_alone(benchmark::State& state) {
  const std::string& jpg = sample_file();
  for (auto _ : state) {
    std::FILE* f = std::fopen(jpg.c_str(), "rb");
    if (!f) {
      state.SkipWithError("not opened");
      break;
    }
    jpeg_decompress_struct d{};
    jpeg_error_mgr e{};
    d.err = jpeg_std_error(&e);
    jpeg_create_decompress(&d);
    jpeg_stdio_src(&d, f);
    jpeg_read_header(&d, TRUE);
    jpeg_start_decompress(&d);
    std::vector<JSAMPLE> line(std::size_t(d.output_width) * std::size_t(d.output_components));
    JSAMPROW rows[1] = {line.data()};
    while (d.output_scanline < d.output_height) benchmark::DoNotOptimize(jpeg_read_scanlines(&d, rows, 1));
    jpeg_finish_decompress(&d);
    jpeg_destroy_decompress(&d);
    std::fclose(f);
  }
  state.SetBytesProcessed(state.iterations() * std::int64_t(kSide) * kSide * 3);
}
BENCHMARK(libjpeg_alone)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
