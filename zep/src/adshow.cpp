// &SHOW setting [argument ...]: types the answer of SHOW.
#include "handler_words.hpp"
#include "show.hpp"

namespace zep {

void ADSHOW(int& status) {
  status = 0;
  const int st = words::release_line();
  if (st != 0) {
    status = st;
    return;
  }
  ZEPECX();
  const std::string request = words::rest();
  if (request.empty()) {
    status = words::usage(50);
    return;
  }
  char answer[1024];
  int len = 0, sst = 0;
  ZEPSHO(request, answer, 1024, len, sst);
  if (sst != 0) {
    status = words::usage(50);
    return;
  }
  words::LetMessagesThrough through;
  vm::MESCHR(std::string_view(answer, static_cast<std::size_t>(std::clamp(len, 0, 1024))), std::max(len, 1));
  vm::INFORM("%1%");
}

}  // namespace zep
