// Small services shared by the VPF table library and the converters' VPF
// code: linked lists of byte copies, bit sets addressed by row number,
// allocations that end the run when memory runs out, blank-padded texts,
// trims and the library's report line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vpf {

// Ends the run through the base library's fatal routine; the text may be
// empty when the caller has written its own report first.
[[noreturn]] void fatal_str(const char* text);

// ---------------------------------------------------------------- lists

// A list is its header node, which holds no element. A position is a node;
// the element "at" a position is the element of the node after it.
struct vpf_list {
  std::vector<unsigned char> element;
  std::size_t element_size = 0;
  std::unique_ptr<vpf_list> next;

  vpf_list() = default;
  vpf_list(const vpf_list&) = delete;
  vpf_list& operator=(const vpf_list&) = delete;
  ~vpf_list();  // releases the chain without recursion
};
using position_type = vpf_list*;

std::unique_ptr<vpf_list> ll_init();
bool ll_isempty(const vpf_list* list);
position_type ll_start(vpf_list* list);
position_type ll_tail(vpf_list* list);
position_type ll_succ(position_type pos);
position_type ll_prev(position_type pos, vpf_list* list);
bool ll_at_end(position_type pos);
void ll_fetch(position_type pos, void* buffer);
void ll_insert(const void* bytes, std::size_t size, position_type pos);
void ll_overwrite(const void* bytes, position_type pos);
void ll_remove(position_type pos);
void ll_destroy(std::unique_ptr<vpf_list>& list);
position_type ll_find(const void* key, vpf_list* list);

// ---------------------------------------------------------------- bit sets

// Bits 0 to size inclusive; bit i is the bit of value 2^(i mod 8) in byte
// i / 8. Passed by value.
struct vpf_bitset {
  std::vector<unsigned char> buf;  // size / 8 + 1 bytes
  int32_t size = -1;
};

vpf_bitset set_init(int32_t n);
void set_clear(vpf_bitset& set);
void set_fill(vpf_bitset& set);
void set_insert(int32_t element, vpf_bitset& set);
void set_remove(int32_t element, vpf_bitset& set);
int set_contains(const vpf_bitset& set, int32_t element);
unsigned char set_byte_at(const vpf_bitset& set, int32_t byte);
int set_is_empty(const vpf_bitset& set);
int set_has_any(const vpf_bitset& set);
int32_t set_first(const vpf_bitset& set);
int32_t set_last(const vpf_bitset& set);
int32_t set_cardinality(const vpf_bitset& set);
bool set_same(const vpf_bitset& a, const vpf_bitset& b);
void set_assign(vpf_bitset& dest, const vpf_bitset& source);
vpf_bitset set_or(const vpf_bitset& a, const vpf_bitset& b);
vpf_bitset set_and(const vpf_bitset& a, const vpf_bitset& b);
vpf_bitset set_minus(const vpf_bitset& a, const vpf_bitset& b);
void set_destroy(vpf_bitset& set);

// ---------------------------------------------------------------- memory

struct free_deleter {
  void operator()(void* p) const noexcept { std::free(p); }
};
using memblock = std::unique_ptr<unsigned char[], free_deleter>;

memblock vpf_memalloc(std::size_t size);
memblock memcalloc(std::size_t count, std::size_t element_size);
void memrealloc(memblock& block, std::size_t size);

std::unique_ptr<int32_t> alloc_int(int32_t value);
std::unique_ptr<int16_t> alloc_short(int16_t value);
std::unique_ptr<float> alloc_float(float value);
std::unique_ptr<double> alloc_double(double value);

// Exactly `width` characters: the text, then blanks; a longer text is cut.
std::string padded_strdup(std::string_view text, std::size_t width);

// ---------------------------------------------------------------- texts

void rtrim_blanks(std::string& text);
std::string& ltrim_white(std::string& text);
std::string& rtrim_white(std::string& text);
int char_index(std::string_view text, char c);

// Writes the text as it stands to the standard error stream, then a line end.
void vpf_error_print(std::string_view text);
// The same, built from a constant printf format and its values.
void vpf_error_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// How many errors the library has reported so far in this process, so that
// a program can tell whether what it printed was read from damaged tables.
int64_t vpf_error_count();

// Reports a file that could not be made or written ("cannot write: " and
// the system's reason for `why` where it is not 0): "<file>: <reason>" for
// the routine named `kind` ("VPF table", "thematic index", ...).
void report_unwritten(const char* kind, const std::string& file, int why);

}  // namespace vpf
