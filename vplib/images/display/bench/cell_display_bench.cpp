// A 4000 x 4000 grid shown on a 1280 x 1024 canvas at zooms 0.25 and 2:
// through the cell-layer road (tile by tile, one rectangle read a tile)
// beside the row road (the grid reader's rows through the drawing loop), in
// the same run. `cell_beside_row` draws the two roads alternately, display
// by display, and reports the medians of their times and of the ratio of
// each pair (cell / row), which a busy machine disturbs far less than
// separate runs.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "driver/canvas.hpp"
#include "driver/colour.hpp"
#include "imgdisp/cell_display.hpp"
#include "imgdisp/display.hpp"
#include "mapcomp/device_colours.hpp"
#include "testkit/temp_dir.hpp"
#include "vmgridio/cell_layer.hpp"
#include "vplib/grid_readers.hpp"
#include "vplib/shade.hpp"
#include "win32/kernel.hpp"
#include "win32/user.hpp"
#include "xlib/keyedlist.hpp"

namespace {

constexpr int kSide = 4000, kWidth = 1280, kHeight = 1024;

// The grid (integers beyond one byte, in runs of five along the rows) and
// the canvas, made once.
const std::string& grid() {
  static testkit::TempDir dir("cell-bench-");
  static const std::string name = [] {
    const std::string g = dir / "g";
    const int layer = vm::CellLayerCreate(g, vm::kCellInt, kSide, kSide, 0, 0, 10, 10);
    for (int r = 0; r < kSide; ++r)
      for (int c = 0; c < kSide; ++c) {
        const std::int32_t v = ((r / 3) * 7 + (c / 5) * 3) % 600 - 50;
        vm::PutWindowCell(layer, c, r, &v);
      }
    vm::CellLayerClose(layer);
    win32::kernel::reset_for_test();
    wsys::CanvasResetForTest();
    wsys::KeyedListResetForTest();
    wsys::ColourResetForTest();
    win32::HWND window = win32::CreateWindowEx(0, "STATIC", "", win32::WS_POPUP | win32::WS_VISIBLE, 0, 0, kWidth,
                                               kHeight, nullptr, nullptr, nullptr, nullptr);
    wsys::CanvasCreate(window, 1, 0, 0);
    wsys::CanvasSelect(1);
    mc::device_colours_reset();
    mc::set_color_device(9999);
    vp::cshiniC();
    return g;
  }();
  return name;
}

// The row road: the grid reader's rows through the screen's drawing loop.
int rows_road(const std::string& name, double zoom) {
  vp::ImageContext ctx;
  std::string colours = "GRAY";
  int result = -1;
  if (vp::grid_open_image(ctx, name.c_str(), 1, 1, "LINEAR", colours) == 1) {
    vp::img_set_direct_mode(ctx);
    result = [&] {
      if (vp::img_setup_display_depth(ctx, 0) < 0) return -1;
      if (vp::img_set_window(ctx, 10, 0, 0, kWidth, kHeight, zoom, zoom, -0.5, -0.5) == -1) return 1;
      if (vp::grid_set_window(ctx, ctx.first_col, ctx.first_row, ctx.win_cols, ctx.win_rows) != 1) return -1;
      if (vp::img_alloc_pixel_row(ctx) < 0 || vp::img_alloc_output_row(ctx, 's') < 0) return -1;
      if (vp::img_create_device_row(ctx, 0) < 0) return -1;
      if (vp::img_setup_colours(ctx, 0) < 0) return -1;
      vp::img_select_converters(ctx, 0);
      vp::reset_row_fetch(ctx);
      return vp::img_draw(ctx, zoom, zoom, 0) == -1 ? -1 : 1;
    }();
  }
  vp::grid_close(ctx);
  vp::img_close(ctx);
  return result;
}

void cell_road(benchmark::State& state) {
  const std::string& g = grid();
  const double zoom = state.range(0) / 100.0;
  for (auto _ : state) {
    if (vp::cell_display_grid(g.c_str(), 10, 0, 0, kWidth, kHeight, zoom, zoom, -0.5, -0.5, 0, 1, "LINEAR", "GRAY") !=
        1) {
      state.SkipWithError("not drawn");
      break;
    }
  }
}
BENCHMARK(cell_road)->Arg(25)->Arg(200)->Unit(benchmark::kMillisecond);

void row_road(benchmark::State& state) {
  const std::string& g = grid();
  const double zoom = state.range(0) / 100.0;
  for (auto _ : state) {
    if (rows_road(g, zoom) != 1) {
      state.SkipWithError("not drawn");
      break;
    }
  }
}
BENCHMARK(row_road)->Arg(25)->Arg(200)->Unit(benchmark::kMillisecond);

void cell_beside_row(benchmark::State& state) {
  const std::string& g = grid();
  const double zoom = state.range(0) / 100.0;
  std::vector<double> cell_ms, row_ms, ratio;
  const auto timed = [](auto&& draw) {
    const auto t0 = std::chrono::steady_clock::now();
    const int result = draw();
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    return result == 1 ? ms : -1.0;
  };
  const auto cell = [&] {
    return vp::cell_display_grid(g.c_str(), 10, 0, 0, kWidth, kHeight, zoom, zoom, -0.5, -0.5, 0, 1, "LINEAR", "GRAY");
  };
  const auto row = [&] { return rows_road(g, zoom); };
  for (auto _ : state) {
    // Which road goes first alternates from pair to pair.
    const bool cell_first = cell_ms.size() % 2 == 0;
    const double first = cell_first ? timed(cell) : timed(row);
    const double second = cell_first ? timed(row) : timed(cell);
    const double c = cell_first ? first : second, r = cell_first ? second : first;
    if (c < 0 || r < 0) {
      state.SkipWithError("not drawn");
      break;
    }
    cell_ms.push_back(c);
    row_ms.push_back(r);
    ratio.push_back(c / r);
  }
  const auto median = [](std::vector<double> v) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  };
  state.counters["cell_ms"] = median(cell_ms);
  state.counters["row_ms"] = median(row_ms);
  state.counters["cell_over_row"] = median(ratio);
}
BENCHMARK(cell_beside_row)->Arg(25)->Arg(200)->Iterations(40)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
