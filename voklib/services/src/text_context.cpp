#include "voklib/text_context.hpp"

#include <array>
#include <cmath>
#include <cstdio>

#include "vmbase/msg.hpp"
#include "vmbase/zepaids.hpp"

namespace vok {
namespace {

constexpr int kQueries = 30;
constexpr int kPrecisionQuery = 15;

// The text context's settings by query number.
struct TextContext {
  std::array<double, kQueries + 1> settings{};
  TextContext() { settings[kPrecisionQuery] = kFullPrecision; }
};
TextContext& context() {
  static TextContext c;
  return c;
}

}  // namespace

void CTXPRE(const int& precision) { context().settings[kPrecisionQuery] = precision; }

void CTXNUM(const double& value, vm::FStr text) {
  const int p = static_cast<int>(context().settings[kPrecisionQuery]);
  if (p == kFullPrecision || p < 0) {
    char buf[64];
    if (std::isfinite(value)) std::snprintf(buf, sizeof buf, "%.17g", value);
    else std::snprintf(buf, sizeof buf, "*");
    text.assign(buf);
    return;
  }
  int length = 0;
  vm::CHRNUM(value, p, text, length);
}

double VALCTX(const int& query) {
  if (query < 1 || query > kQueries) {
    vm::MESRTN("VALCTX");
    vm::FATAL("BAD ITYPE");
  }
  return context().settings[static_cast<std::size_t>(query)];
}

}  // namespace vok
