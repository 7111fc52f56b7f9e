#include "zep/file_channels.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <string>

#include "vmbase/calltable.hpp"
#include "vmbase/cmdusage.hpp"
#include "vmbase/dirservices.hpp"
#include "vmbase/msg.hpp"

namespace zep {

namespace {

struct FileCloser {
  void operator()(std::FILE* f) const {
    if (f) std::fclose(f);
  }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

std::array<File, kFileChannels>& channels() {
  static std::array<File, kFileChannels> c;
  return c;
}

std::FILE* open_channel(int channel) {
  if (channel < 1 || channel > kFileChannels) return nullptr;
  return channels()[static_cast<std::size_t>(channel - 1)].get();
}

}  // namespace

void zepcop(int& channel, vm::CFStr path, int& status) {
  auto& table = channels();
  const auto slot = std::find_if(table.begin(), table.end(), [](const File& f) { return !f; });
  if (slot == table.end()) {
    vm::warnC("zepcop: no more units");
    status = -1;
    return;
  }
  const std::string name = vm::sub_env(path.trimmed());
  File f(name.empty() ? nullptr : std::fopen(name.c_str(), "r"));
  if (!f) {
    status = -1;
    return;
  }
  struct stat sb {};
  if (fstat(fileno(f.get()), &sb) == 0 && S_ISFIFO(sb.st_mode)) std::setvbuf(f.get(), nullptr, _IONBF, 0);
  *slot = std::move(f);
  channel = static_cast<int>(slot - table.begin()) + 1;
  status = 0;
}

void zepcrd(const int& channel, vm::FStr line, int& length, int& status) {
  std::FILE* f = open_channel(channel);
  if (!f) vm::fatalC("zepcrd: tried to read from an unopened unit");
  std::string text;
  text.reserve(kChannelLine);
  int c = 0;
  bool got = false;
  while (text.size() < static_cast<std::size_t>(kChannelLine) && (c = std::fgetc(f)) != EOF) {
    got = true;
    if (c == '\n') break;
    text += static_cast<char>(c);
  }
  if (!got) {
    status = std::ferror(f) ? -1 : -2;
    line.blank();
    length = 0;
    return;
  }
  if (c == '\n' && !text.empty() && text.back() == '\r') text.pop_back();
  line.assign(text);
  length = std::min(static_cast<int>(text.size()), line.n);
  status = 0;
}

void zepccl(const int& channel) {
  if (!open_channel(channel)) vm::fatalC("zepccl: tried to close an unopened unit");
  channels()[static_cast<std::size_t>(channel - 1)].reset();
}

void zep_register_file_channels() {
  vm::CallTable& t = vm::BASE_Call();
  t.set<vm::ZepcopFn>(vm::kZepcopSlot, &zepcop);
  t.set<vm::ZepcrdFn>(vm::kZepcrdSlot, &zepcrd);
  t.set<vm::ZepcclFn>(vm::kZepcclSlot, &zepccl);
}

}  // namespace zep
