#include <array>

#include "vmfeat/mexpr.hpp"

namespace vm {

namespace {

// Options 1 to 8; messages (5) start on, every other option at 0.
std::array<int, 9> options{0, 0, 0, 0, 0, 1, 0, 0, 0};

}  // namespace

int VALSEL(const int& code) { return code >= 1 && code <= 8 ? options[static_cast<std::size_t>(code)] : 0; }

void SELSTA(const int& code, const int& value) {
  if (code >= 1 && code <= 8) options[static_cast<std::size_t>(code)] = value;
}

void SELSTA(const int& value) { SELSTA(4, value); }

}  // namespace vm
