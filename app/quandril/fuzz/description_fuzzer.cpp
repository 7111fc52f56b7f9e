// Feeds arbitrary bytes to the reader of text description files.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "description.hpp"

#include "fuzz_input.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const FuzzInputFile input(data, size, "vok-desc-fuzz");
  if (!input.ok()) return 0;
  const std::string& path = input.path();
  quandril::dsh_record dsh;
  quandril::dsi_record dsi;
  quandril::acc_record acc;
  quandril::read_text_description(dsh, dsi, acc, path);
  return 0;
}
