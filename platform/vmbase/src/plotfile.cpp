// Plot-file channels over buffered files.
#include "vmbase/plotfile.hpp"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "vmbase/bebytes.hpp"

namespace vm {

namespace {

constexpr char kMagic[8] = {'V', 'O', 'K', 'P', 'L', 'T', '0', '1'};

struct FileCloser {
  void operator()(std::FILE* f) const {
    if (f) std::fclose(f);
  }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

struct Channel {
  File file;
  bool writing = false;
};
std::array<Channel, kPlotChannels> g_channels;

Channel* channel_at(int c) {
  if (c < 1 || c > kPlotChannels) return nullptr;
  Channel& ch = g_channels[static_cast<std::size_t>(c - 1)];
  return ch.file ? &ch : nullptr;
}

int free_channel() {
  for (int i = 0; i < kPlotChannels; ++i)
    if (!g_channels[static_cast<std::size_t>(i)].file) return i + 1;
  return 0;
}

void put_bounds(unsigned char* p, float xmin, float ymin, float xmax, float ymax) {
  base::put_bef32(p, xmin);
  base::put_bef32(p + 4, ymin);
  base::put_bef32(p + 8, xmax);
  base::put_bef32(p + 12, ymax);
}

// Reads the header of F; false when it is not a plot file.
bool read_header(std::FILE* f, std::array<float, 4>& bounds) {
  unsigned char h[kPlotHeaderBytes];
  if (std::fread(h, 1, sizeof h, f) != sizeof h || std::memcmp(h, kMagic, sizeof kMagic) != 0) return false;
  for (int i = 0; i < 4; ++i) bounds[static_cast<std::size_t>(i)] = base::get_bef32(h + 8 + 4 * i);
  return true;
}

}  // namespace

void PTCREA(int& channel, std::string_view path, int& status) {
  channel = -1;
  const int c = free_channel();
  if (c == 0) {
    status = -2;
    return;
  }
  File f(std::fopen(std::string(path).c_str(), "wb"));
  if (!f) {
    status = -1;
    return;
  }
  unsigned char h[kPlotHeaderBytes];
  std::memcpy(h, kMagic, sizeof kMagic);
  put_bounds(h + 8, 9.9e20f, 9.9e20f, -9.9e20f, -9.9e20f);
  if (std::fwrite(h, 1, sizeof h, f.get()) != sizeof h) {
    status = -1;
    return;
  }
  g_channels[static_cast<std::size_t>(c - 1)] = Channel{std::move(f), true};
  channel = c;
  status = 0;
}

void PTWRIT(int channel, int code, const std::array<float, 2>& xy, int value, std::string_view text, int text_len,
            int& status) {
  Channel* ch = channel_at(channel);
  if (!ch || !ch->writing) {
    status = -1;
    return;
  }
  const int len = std::clamp(text_len, 0, std::min(8, static_cast<int>(text.size())));
  unsigned char r[kPlotRecordBytes] = {};
  base::put_be32(r, code);
  base::put_bef32(r + 4, xy[0]);
  base::put_bef32(r + 8, xy[1]);
  base::put_be32(r + 12, value);
  base::put_be32(r + 16, len);
  std::memset(r + 20, ' ', 8);
  std::memcpy(r + 20, text.data(), static_cast<std::size_t>(len));
  status = std::fwrite(r, 1, sizeof r, ch->file.get()) == sizeof r ? 0 : -1;
}

void PTCLOS(int channel) {
  if (Channel* ch = channel_at(channel)) *ch = Channel{};
}

void PTBNDW(std::string_view name, float xmin, float ymin, float xmax, float ymax, int& status) {
  File f(std::fopen(std::string(name).c_str(), "r+b"));
  std::array<float, 4> old{};
  if (!f || !read_header(f.get(), old) || std::fseek(f.get(), 8, SEEK_SET) != 0) {
    status = -1;
    return;
  }
  unsigned char b[16];
  put_bounds(b, xmin, ymin, xmax, ymax);
  status = std::fwrite(b, 1, sizeof b, f.get()) == sizeof b ? 0 : -1;
}

void PTOPEN(int& channel, std::string_view name, int& status) {
  channel = -1;
  File f(std::fopen(std::string(name).c_str(), "rb"));
  if (!f) {
    status = -1;
    return;
  }
  std::array<float, 4> bounds{};
  if (!read_header(f.get(), bounds)) {
    status = -2;
    return;
  }
  const int c = free_channel();
  if (c == 0) {
    status = -3;
    return;
  }
  g_channels[static_cast<std::size_t>(c - 1)] = Channel{std::move(f), false};
  channel = c;
  status = 0;
}

void PTREAD(int channel, int& code, std::array<float, 2>& xy, int& value, std::string& text, int& status) {
  code = value = 0;
  xy = {0.0f, 0.0f};
  text.clear();
  Channel* ch = channel_at(channel);
  if (!ch || ch->writing) {
    status = -1;
    return;
  }
  unsigned char r[kPlotRecordBytes];
  const std::size_t got = std::fread(r, 1, sizeof r, ch->file.get());
  if (got == 0) {
    status = 1;
    return;
  }
  const int len = got == sizeof r ? base::get_be32(r + 16) : -1;
  if (len < 0 || len > 8) {
    status = -2;
    return;
  }
  code = base::get_be32(r);
  xy = {base::get_bef32(r + 4), base::get_bef32(r + 8)};
  value = base::get_be32(r + 12);
  text.assign(reinterpret_cast<const char*>(r + 20), static_cast<std::size_t>(len));
  status = 0;
}

void PTEXIS(std::string_view name, int& status) {
  File f(std::fopen(std::string(name).c_str(), "rb"));
  std::array<float, 4> bounds{};
  status = f && read_header(f.get(), bounds) ? 0 : -1;
}

void PTBNDR(std::string_view name, float& xmin, float& ymin, float& xmax, float& ymax, int& status) {
  File f(std::fopen(std::string(name).c_str(), "rb"));
  std::array<float, 4> b{};
  if (!f || !read_header(f.get(), b)) {
    status = -1;
    return;
  }
  xmin = b[0];
  ymin = b[1];
  xmax = b[2];
  ymax = b[3];
  status = 0;
}

}  // namespace vm
