// &IACRETURN value: the reply the inter-application link sends back.
#include "handler_words.hpp"
#include "vmbase/process.hpp"

namespace zep {

void ADIACRET(int& status) {
  status = 0;
  const int st = words::release_line();
  if (st != 0) {
    status = st;
    return;
  }
  std::string value = words::rest();
  if (value.find(' ') != std::string::npos && !words::evaluate(value)) {
    status = -1;
    return;
  }
  if (value.size() > 1024) value.resize(1024);
  if (value.empty()) value.assign(1, ' ');
  vm::SetIacReply(value, static_cast<int>(value.size()));
}

}  // namespace zep
