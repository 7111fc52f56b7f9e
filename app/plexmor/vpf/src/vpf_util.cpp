#include "vpf/vpf_util.hpp"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "vmbase/msg.hpp"
#include "vmbase/msg_alias.hpp"
#include "vmbase/text.hpp"

namespace vpf {

void fatal_str(const char* text) { vm::fatalC(text ? text : ""); }

// ---------------------------------------------------------------- lists

vpf_list::~vpf_list() {
  std::unique_ptr<vpf_list> p = std::move(next);
  while (p) p = std::move(p->next);
}

std::unique_ptr<vpf_list> ll_init() { return std::make_unique<vpf_list>(); }

bool ll_isempty(const vpf_list* list) { return !list || !list->next; }

position_type ll_start(vpf_list* list) { return list; }

position_type ll_tail(vpf_list* list) {
  position_type p = list;
  while (p && p->next) p = p->next.get();
  return p;
}

position_type ll_succ(position_type pos) { return pos ? pos->next.get() : nullptr; }

position_type ll_prev(position_type pos, vpf_list* list) {
  if (pos == list) return list;
  for (position_type p = list; p; p = p->next.get())
    if (p->next.get() == pos) return p;
  return nullptr;
}

bool ll_at_end(position_type pos) { return !pos || !pos->next; }

void ll_fetch(position_type pos, void* buffer) {
  if (!pos || !pos->next || !buffer) return;
  const vpf_list& n = *pos->next;
  if (n.element_size) std::memcpy(buffer, n.element.data(), n.element_size);
}

void ll_insert(const void* bytes, std::size_t size, position_type pos) {
  if (!pos) return;
  auto node = std::make_unique<vpf_list>();
  node->element.resize(size);
  if (size && bytes) std::memcpy(node->element.data(), bytes, size);
  node->element_size = size;
  node->next = std::move(pos->next);
  pos->next = std::move(node);
}

void ll_overwrite(const void* bytes, position_type pos) {
  if (!pos || !pos->next || !bytes) return;
  vpf_list& n = *pos->next;
  if (n.element_size) std::memcpy(n.element.data(), bytes, n.element_size);
}

void ll_remove(position_type pos) {
  if (!pos || !pos->next) return;
  std::unique_ptr<vpf_list> gone = std::move(pos->next);
  pos->next = std::move(gone->next);
}

void ll_destroy(std::unique_ptr<vpf_list>& list) { list.reset(); }

position_type ll_find(const void* key, vpf_list* list) {
  if (!key) return nullptr;
  for (position_type p = list; p && p->next; p = p->next.get()) {
    const vpf_list& n = *p->next;
    if (std::memcmp(n.element.data(), key, n.element_size) == 0) return p;
  }
  return nullptr;
}

// ---------------------------------------------------------------- bit sets

namespace {
constexpr unsigned char kClear[8] = {0xFE, 0xFD, 0xFB, 0xF7, 0xEF, 0xDF, 0xBF, 0x7F};
constexpr unsigned char kSet[8] = {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80};

bool addressable(const vpf_bitset& s, int32_t bit) {
  return bit >= 0 && bit <= s.size && static_cast<std::size_t>(bit / 8) < s.buf.size();
}
std::size_t nbytes(const vpf_bitset& s) {
  return s.size < 0 ? 0 : std::min<std::size_t>(s.buf.size(), static_cast<std::size_t>(s.size / 8 + 1));
}
}  // namespace

vpf_bitset set_init(int32_t n) {
  vpf_bitset s;
  s.size = n;
  if (n >= 0) s.buf.assign(static_cast<std::size_t>(n / 8 + 1), 0);
  return s;
}

void set_clear(vpf_bitset& set) { std::fill(set.buf.begin(), set.buf.end(), 0); }

void set_fill(vpf_bitset& set) {
  if (set.size < 0) return;
  const int32_t whole = set.size / 8;
  for (int32_t i = 0; i < whole && static_cast<std::size_t>(i) < set.buf.size(); ++i) set.buf[i] = 0xFF;
  for (int32_t b = 8 * whole; b <= set.size; ++b) set_insert(b, set);
}

void set_insert(int32_t element, vpf_bitset& set) {
  if (addressable(set, element)) set.buf[element / 8] |= kSet[element % 8];
}

void set_remove(int32_t element, vpf_bitset& set) {
  if (addressable(set, element)) set.buf[element / 8] &= kClear[element % 8];
}

int set_contains(const vpf_bitset& set, int32_t element) {
  if (!addressable(set, element)) return 0;
  return set.buf[element / 8] & kSet[element % 8];
}

unsigned char set_byte_at(const vpf_bitset& set, int32_t byte) {
  if (byte < 0 || static_cast<std::size_t>(byte) >= nbytes(set)) return 0;
  return set.buf[byte];
}

int set_is_empty(const vpf_bitset& set) {
  for (std::size_t i = 0; i < nbytes(set); ++i)
    if (set.buf[i]) return 0;
  return 1;
}

int set_has_any(const vpf_bitset& set) {
  if (set.size <= 0) return 0;
  return set_is_empty(set) ? 0 : 1;
}

int32_t set_first(const vpf_bitset& set) {
  const std::size_t n = nbytes(set);
  for (std::size_t i = 0; i < n; ++i) {
    if (!set.buf[i]) continue;
    for (int b = 0; b < 8; ++b) {
      if (set.buf[i] & kSet[b]) {
        const int32_t bit = static_cast<int32_t>(i * 8) + b;
        return bit <= set.size ? bit : -1;
      }
    }
  }
  return -1;
}

int32_t set_last(const vpf_bitset& set) {
  for (std::size_t i = nbytes(set); i-- > 0;) {
    if (!set.buf[i]) continue;
    for (int b = 7; b >= 0; --b)
      if (set.buf[i] & kSet[b]) return static_cast<int32_t>(i * 8) + b;
  }
  return 0;
}

int32_t set_cardinality(const vpf_bitset& set) {
  int32_t n = 0;
  for (std::size_t i = 0; i < nbytes(set); ++i) n += __builtin_popcount(set.buf[i]);
  return n;
}

bool set_same(const vpf_bitset& a, const vpf_bitset& b) {
  if (a.size != b.size) return false;
  return nbytes(a) == nbytes(b) && std::equal(a.buf.begin(), a.buf.begin() + nbytes(a), b.buf.begin());
}

void set_assign(vpf_bitset& dest, const vpf_bitset& source) {
  if (dest.size != source.size) {
    dest.buf.resize(source.buf.size(), 0);
    dest.size = source.size;
  }
  std::copy(source.buf.begin(), source.buf.begin() + std::min(source.buf.size(), dest.buf.size()), dest.buf.begin());
}

namespace {
template <class Op>
vpf_bitset combine(const vpf_bitset& a, const vpf_bitset& b, Op op) {
  vpf_bitset r = set_init(std::max(a.size, b.size));
  for (std::size_t i = 0; i < r.buf.size(); ++i) {
    const unsigned char x = i < nbytes(a) ? a.buf[i] : 0;
    const unsigned char y = i < nbytes(b) ? b.buf[i] : 0;
    r.buf[i] = op(x, y);
  }
  return r;
}
}  // namespace

vpf_bitset set_or(const vpf_bitset& a, const vpf_bitset& b) {
  return combine(a, b, [](unsigned char x, unsigned char y) { return static_cast<unsigned char>(x | y); });
}

vpf_bitset set_and(const vpf_bitset& a, const vpf_bitset& b) {
  return combine(a, b, [](unsigned char x, unsigned char y) { return static_cast<unsigned char>(x & y); });
}

vpf_bitset set_minus(const vpf_bitset& a, const vpf_bitset& b) {
  vpf_bitset r = set_init(a.size);
  for (int32_t i = 0; i <= a.size; ++i)
    if (set_contains(a, i) && !set_contains(b, i)) set_insert(i, r);
  return r;
}

void set_destroy(vpf_bitset& set) {
  set.buf.clear();
  set.buf.shrink_to_fit();
  set.size = -1;
}

// ---------------------------------------------------------------- memory

memblock vpf_memalloc(std::size_t size) {
  memblock b(static_cast<unsigned char*>(std::malloc(size ? size : 1)));
  if (!b) {
    char text[96];
    std::snprintf(text, sizeof text, " vpf_memalloc():out of memory (requested %zu) ", size);
    fatal_str(text);
  }
  return b;
}

memblock memcalloc(std::size_t count, std::size_t element_size) {
  memblock b(static_cast<unsigned char*>(std::calloc(count ? count : 1, element_size ? element_size : 1)));
  if (!b) fatal_str(" memcalloc: out of memory ");
  return b;
}

void memrealloc(memblock& block, std::size_t size) {
  void* p = std::realloc(block.get(), size ? size : 1);
  if (!p) fatal_str(" memrealloc: out of memory ");
  (void)block.release();
  block.reset(static_cast<unsigned char*>(p));
}

std::unique_ptr<int32_t> alloc_int(int32_t value) { return std::make_unique<int32_t>(value); }
std::unique_ptr<int16_t> alloc_short(int16_t value) { return std::make_unique<int16_t>(value); }
std::unique_ptr<float> alloc_float(float value) { return std::make_unique<float>(value); }
std::unique_ptr<double> alloc_double(double value) { return std::make_unique<double>(value); }

std::string padded_strdup(std::string_view text, std::size_t width) {
  std::string r(text.substr(0, std::min(width, text.size())));
  r.resize(width, ' ');
  return r;
}

// ---------------------------------------------------------------- texts

void rtrim_blanks(std::string& text) { text.resize(vm::base::trim_end_view(text, " ").size()); }

std::string& ltrim_white(std::string& text) {
  text.erase(0, text.size() - vm::base::trim_start_view(text, vm::base::kWhite).size());
  return text;
}

std::string& rtrim_white(std::string& text) {
  text.resize(vm::base::trim_end_view(text, vm::base::kWhite).size());
  return text;
}

int char_index(std::string_view text, char c) {
  const std::size_t i = text.find(c);
  return i == std::string_view::npos ? -1 : static_cast<int>(i);
}

namespace {
int64_t g_errors = 0;
}  // namespace

int64_t vpf_error_count() { return g_errors; }

void vpf_error_print(std::string_view raw) {
  ++g_errors;
  // The places a run works in, named as the user knows them.
  const std::string text = vm::base::aliased(raw);
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fputc('\n', stderr);
}

void vpf_error_printf(const char* format, ...) {
  char text[1024];
  va_list ap;
  va_start(ap, format);
  std::vsnprintf(text, sizeof text, format, ap);
  va_end(ap);
  vpf_error_print(text);
}

void report_unwritten(const char* kind, const std::string& file, int why) {
  const std::string reason = why != 0 ? std::string("cannot write: ") + std::strerror(why) : "cannot write";
  vm::meschrC(reason.c_str());
  vm::meschrC(file.c_str());
  vm::mesrtnC(kind);
  vm::nonftlC("%1%: %2%");
}

}  // namespace vpf
