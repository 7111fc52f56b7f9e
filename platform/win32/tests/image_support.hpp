// Test support: reading the PNG and PPM images the tools write, and an X
// server of our own for the Xlib oracle.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace win32_test {

struct Image {
  int width = 0, height = 0;
  std::vector<std::uint32_t> rgb;  // 0x00RRGGBB, rows from the top
  std::uint32_t at(int x, int y) const { return rgb[static_cast<std::size_t>(y) * width + x]; }
};

bool read_png(const std::string& path, Image& out);
bool read_ppm(const std::string& path, Image& out);

// An Xvfb server at 1280 x 1024 x 24 for the life of the object; `display`
// is empty (and `why` says why) when none could be started.
class XServer {
 public:
  // SCREEN: WIDTHxHEIGHTxDEPTH of its screen 0.
  explicit XServer(const std::string& screen = "1280x1024x24");
  ~XServer();
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;
  const std::string& display() const { return display_; }
  const std::string& why() const { return why_; }
  // Ends the server now (as if it died under its clients).
  void kill_now();

 private:
  void stop(int signal);
  int pid_ = -1;
  std::string display_, why_;
};

// The oracle program, or "" when it was not built.
std::string oracle_path();

}  // namespace win32_test
