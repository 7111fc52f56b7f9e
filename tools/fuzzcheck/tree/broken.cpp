// Does not compile: the name it calls is declared nowhere.
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return undeclared_routine(data, size);
}
