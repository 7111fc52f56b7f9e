#include "vmbase/showbuf.hpp"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace vm {
namespace {
constexpr std::size_t kLineLength = 1023;

std::vector<std::string>& lines() {
  static std::vector<std::string> held;
  return held;
}
}  // namespace

int shwaddC(const char* line) {
  std::string text = line ? line : "";
  if (text.size() > kLineLength) text.resize(kLineLength);
  lines().push_back(std::move(text));
  return static_cast<int>(lines().size());
}

int shwrdrC(int number, char* buffer, int size) {
  if (!buffer || size <= 0) return -1;
  buffer[0] = '\0';
  if (number < 1 || number > static_cast<int>(lines().size())) return -1;
  const std::string& text = lines()[static_cast<std::size_t>(number - 1)];
  const std::size_t n = std::min(text.size(), static_cast<std::size_t>(size - 1));
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
  return 0;
}

int shwcntC() { return static_cast<int>(lines().size()); }

void SHWFRE() { lines().clear(); }

}  // namespace vm
