// Key lists read from record files of any content, then walked, sorted and
// combined with themselves.
#include <cstddef>
#include <cstdint>

#include "fuzz_input.hpp"
#include "selsys/key_lists.hpp"
#include "vmbase/msg.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  vm::base::testing::MessageCapture quiet;
  FuzzInputFile input(data, size, "key-list-fuzz");
  if (input.path().empty()) return 0;
  const int a = sel::KEYLIST_ReadR(input.path(), 1);
  if (a >= 0) {
    sel::KEYLIST_AddKey(a, 3);
    sel::KEYLIST_DeleteKey(a, 3);
    sel::KEYLIST_Open(a);
    for (int key = 0, n = 0; n < 100000 && sel::KEYLIST_Next(a, key) == 0; ++n) {
    }
    const int b = sel::KEYLIST_Clone(a);
    if (b >= 0) {
      sel::KEYLIST_Inverse(b);
      sel::KEYLIST_Union(a, b);
      sel::KEYLIST_Diff(b, a);
      sel::KEYLIST_SymDiff(a, b);
    }
  }
  sel::KEYLIST_DestroyAll();
  return 0;
}
