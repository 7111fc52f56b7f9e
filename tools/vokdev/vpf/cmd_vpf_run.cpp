// "vokdev vpf run SCRIPT": the VPF table library's routines by their names,
// one a line, their inputs in order as in "gk run" (numbers, "texts",
// [arrays], @names of kept outputs); results and outputs are printed after
// the name. Tables are opened by path with vpf_open_table, which prints the
// table's handle; rows, lists, positions, bit sets, edge records, files
// (fopen "PATH" "MODE"), index handles and relate chains are handles too.
// Element values are texts for text and date columns, numbers otherwise (a
// triplet as its widths byte, id, tile id and external id).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "vpf_script.hpp"

namespace vokdev::vpf_script {

// The one store behind the script's handles, built on first use. A routine adds an object here and
// prints its number, and a later line names that number to get the same object back, so state
// carries over from line to line until run() closes what is left.
State& state() {
  static State s;
  return s;
}

// Does not ask whether the table is open. vpf_close_table leaves the handle in the store, so a
// closed table can still be named; routines that need its rows go through open_table_arg instead.
vpf::vpf_table_rec& table_arg(Call& c) {
  vpf::vpf_table_rec& t = state().tables.get(c);
  return t;
}

namespace {

// Compares type letters and element counts column by column but not names, so a row read from one
// table may be used with another of the same layout.
bool fits(const KeptRow& r, const vpf::vpf_table_rec& t) {
  if (r.row.size() != t.header.size() || r.types.size() != t.header.size()) return false;
  for (std::size_t f = 0; f < t.header.size(); ++f)
    if (r.types[f] != t.header[f].type || r.counts[f] != t.header[f].count) return false;
  return true;
}

// A table that is open (its rows on its file or in memory).
vpf::vpf_table_rec& open_table_arg(Call& c) {
  vpf::vpf_table_rec& t = table_arg(c);
  if (t.status != 1) throw std::runtime_error("the table is not open");
  return t;
}

// A table that did not open gets no handle: 0 is printed in its place, as for a failed fopen or a
// null row.
int keep_table(vpf::vpf_table_rec t) { return t.status == 1 ? state().tables.add(std::move(t)) : 0; }

// The table is needed along with the row because keep_row records the column layout beside the
// values.
void out_row(Call& c, vpf::row_type row, const vpf::vpf_table_rec& t) { c.out(row ? keep_row(std::move(*row), t) : 0); }

const vpf::vpf_column_type& type_arg(Call& c) {
  const std::string letter = c.text();
  // The length test comes first, so an empty or longer text gives a null type without letter[0]
  // being looked at.
  const vpf::vpf_column_type* type = letter.size() == 1 ? vpf::vpf_type_of(letter[0]) : nullptr;
  if (!type) throw std::runtime_error("no such column type " + letter);
  return *type;
}

// An element count for a buffer the tool makes (kept to what a row holds).
int32_t count_arg(Call& c) {
  const int n = c.integer();
  // The bound keeps a mistyped count from becoming a huge allocation, since callers multiply it by
  // an element width. Zero is allowed.
  if (n < 0 || n > (1 << 20)) throw std::runtime_error("an element count of 0 to 1048576 was expected");
  return n;
}

// The element code's letter for the typed reads and writes.
char code_letter(int code) {
  // 'X' stands for the null code and for codes that are not known; code_arg tells the two apart.
  switch (code) {
    case vpf::VpfChar: return 'T';
    case vpf::VpfShort: return 'S';
    case vpf::VpfInteger: return 'I';
    case vpf::VpfFloat: return 'F';
    case vpf::VpfDouble: return 'R';
    case vpf::VpfDate: return 'D';
    case vpf::VpfCoordinate: return 'C';
    case vpf::VpfTriCoordinate: return 'Z';
    case vpf::VpfDoubleCoordinate: return 'B';
    case vpf::VpfDoubleTriCoordinate: return 'Y';
    default: return 'X';
  }
}

// Elements of a typed read or write: dates are 20 characters on file.
std::size_t file_width(char letter) {
  // Dates are the exception because in memory each takes 21 bytes, a zero byte following the 20
  // characters. A letter without a type entry has width 0.
  if (letter == 'D') return 20;
  const vpf::vpf_column_type* type = vpf::vpf_type_of(letter);
  return type ? static_cast<std::size_t>(type->memory_width) : 0;
}

// The element readers deliver a column of count 1 in the caller's small buffer and other columns
// in the returned vector; this picks the one that was filled. The count is printed first, even
// when no element follows it.
void out_element_of(Call& c, const vpf::vpf_table_rec& t, int field, const std::vector<unsigned char>& many,
                    const unsigned char* one, int32_t count) {
  c.out(count);
  const vpf::vpf_column_def& col = t.header[static_cast<std::size_t>(field)];
  const vpf::vpf_column_type* type = vpf::vpf_type_of(col.type);
  if (!type || count < 1) return;
  const std::size_t need = static_cast<std::size_t>(count) * static_cast<std::size_t>(type->memory_width);
  const unsigned char* p = col.count == 1 ? one : many.data();
  // Prints no elements when the vector is shorter than the count claims, so out_elements cannot
  // run past its end.
  if (col.count != 1 && many.size() < need) return;
  out_elements(c, col.type, p, col.count == 1 ? 1 : count);
}

int code_arg(Call& c) {
  const int code = c.integer();
  // VpfNull maps to 'X' as unknown codes do, so it has to be let through by name.
  if (code_letter(code) == 'X' && code != vpf::VpfNull) throw std::runtime_error("no such element code");
  return code;
}

// The order, widths byte, id, tile and external id, is also the one write_triplet and elements_of
// take, so a printed triplet can be given back as an argument.
void out_triplet(Call& c, const vpf::vpf_triplet& t) {
  c.out_array(std::vector<double>{static_cast<double>(t.type), static_cast<double>(t.id), static_cast<double>(t.tile),
                                  static_cast<double>(t.exid)});
}

std::string hex_bits(uint64_t bits, int digits) {
  char b[24];
  // Pads with zeros to the full width, 8 digits for a float and 16 for a double. The buffer holds
  // 16 digits and the terminator with room to spare.
  std::snprintf(b, sizeof b, "%0*llX", digits, static_cast<unsigned long long>(bits));
  return b;
}
uint64_t bits_arg(const std::string& t, std::size_t digits) {
  char* end = nullptr;
  const unsigned long long v = std::strtoull(t.c_str(), &end, 16);
  // strtoull stops at the first character it cannot use, so *end is nonzero when something is left
  // over. The digit limit also means that an 8-digit text fits 32 bits, and the cast in
  // is_float_null loses nothing.
  if (t.empty() || t.size() > digits || *end)
    throw std::runtime_error("up to " + std::to_string(digits) + " hexadecimal digits were expected");
  return v;
}

// The row number argument of the reads: the table's rows are 1 to nrows.
int32_t row_number_arg(Call& c) { return c.integer(); }

// Each routine takes its arguments from the Call in script order. C++ leaves the evaluation order
// of function arguments open, so where a call needs several script values they are read into
// locals first; keep that when adding a routine.
void routines_from_fopen(Table& into) {
  using namespace vpf;
  // clang-format off
  into.insert({
      // files of the typed reads and writes, and of the header texts
      {"fopen", [](Call& c) {
         // Declarators in one declaration are initialised left to right, so the path is taken
         // before the mode.
         const std::string path = c.text(), mode = c.text();
         // The handle owns the file and moves into the store; a failed open leaves it null, and 0
         // is printed.
         file_handle f(std::fopen(path.c_str(), mode.c_str()));
         c.out(f ? state().files.add(std::move(f)) : 0);
       }},
      {"fclose", [](Call& c) { state().files.drop(c.integer()); }},
      {"fseek", [](Call& c) {
         std::FILE* f = file_arg(c);
         c.out(std::fseek(f, static_cast<long>(c.integer()), SEEK_SET));
       }},
      {"vpf_open_table", [](Call& c) {
         const std::string path = c.text();
         const int storage = c.integer();
         const std::string mode = c.text(), def = c.text();
         c.out(keep_table(vpf_open_table(path, storage, mode, def)));
       }},
      {"vpf_close_table", [](Call& c) { vpf_close_table(table_arg(c)); }},
      {"parse_data_def", [](Call& c) {
         vpf_table_rec& t = table_arg(c);
         // A table read or updated parses the header at the start of its file.
         if (t.fp && t.mode != Write) std::fseek(t.fp.get(), 0, SEEK_SET);
         c.out(parse_data_def(t));
       }},
      {"VpfRead", [](Call& c) {
         const int code = code_arg(c);
         // Code, count and file are all taken before the read, in the order the script gives them.
         const int32_t count = count_arg(c);
         std::FILE* f = file_arg(c);
         const char letter = code_letter(code);
         const vpf_column_type* type = vpf_type_of(letter);
         // VpfRead's result is divided by this to get whole elements: with two parts to a
         // coordinate, a result of 6 is 3 coordinates. Text and dates count as one part.
         const int parts = letter == 'T' || letter == 'D' || !type ? 1 : type->parts;
         // The extra zero byte keeps the buffer from being empty at count 0 and leaves a
         // terminator after a full text.
         std::vector<unsigned char> buf(static_cast<std::size_t>(count) * file_width(letter) + 1, 0);
         const std::size_t got = VpfRead(buf.data(), code, static_cast<std::size_t>(count), f);
         c.out(static_cast<double>(got));
         // The null code has no elements to show, so the count stands alone.
         if (letter == 'X') return;
         const int32_t whole = static_cast<int32_t>(got) / parts;
         if (letter == 'D') {
           // Respaces the dates from 20 bytes on file to the 21 that out_elements steps by. The
           // third date (k = 2) moves from byte 40 to byte 42, and byte 62 stays zero.
           std::vector<unsigned char> dates(static_cast<std::size_t>(whole) * 21, 0);
           for (int32_t k = 0; k < whole; ++k)
             std::memcpy(dates.data() + 21 * k, buf.data() + 20 * k, 20);
           out_elements(c, 'D', dates.data(), whole);
         } else {
           out_elements(c, letter, buf.data(), whole);
         }
       }},
      // the elements (a text for codes 1 and 6, numbers otherwise), their
      // code, their count and the file
      {"VpfWrite", [](Call& c) {
         const RawValue raw = raw_arg(c);
         const int code = code_arg(c);
         const int32_t count = count_arg(c);
         std::FILE* f = file_arg(c);
         const char letter = code_letter(code);
         std::vector<unsigned char> v = elements_of(raw, letter, count);
         // A short text is filled with zero bytes up to the count: "AB" with count 5 is written as
         // A, B and three zeros. A longer one keeps its length here, and the count limits the
         // write.
         if (letter == 'T') v.resize(std::max<std::size_t>(v.size(), static_cast<std::size_t>(count)), 0);
         if (letter == 'D') {
           // 20 characters a date on file
           std::vector<unsigned char> d;
           // elements_of puts a zero byte after each date; taking 20 of every 21 bytes drops it.
           for (std::size_t k = 0; k + 21 <= v.size(); k += 21) d.insert(d.end(), v.begin() + k, v.begin() + k + 20);
           v = std::move(d);
         }
         // Checked in file widths, after the dates were repacked, so that VpfWrite never reads
         // beyond the buffer.
         if (v.size() < static_cast<std::size_t>(count) * file_width(letter))
           throw std::runtime_error("the value holds fewer elements than the count");
         c.out(static_cast<double>(VpfWrite(v.data(), code, static_cast<std::size_t>(count), f)));
       }},
      {"get_defstr", [](Call& c) {
         bool ok = false;
         const std::string s = get_defstr(file_arg(c), &ok);
         c.out(ok);
         c.out_text(s);
       }},
      {"read_text_defstr", [](Call& c) {
         bool ok = false;
         const std::string s = read_text_defstr(file_arg(c), &ok);
         c.out(ok);
         c.out_text(s);
       }},
      {"get_line", [](Call& c) {
         std::string line;
         c.out(get_line(file_arg(c), line));
         c.out_text(line);
       }},
      {"add_null_values", [](Call& c) {
         const std::string path = c.text();
         c.out(add_null_values(path, table_arg(c)));
       }},
      {"has_vpf_header", [](Call& c) { c.out(has_vpf_header(c.text())); }},
      {"vpf_table_clear", [](Call& c) { vpf_table_clear(table_arg(c)); }},
      {"vpf_index_name", [](Call& c) { c.out_text(vpf_index_name(c.text())); }},
      {"vpf_set_byte_order", [](Call& c) { vpf_set_byte_order(c.integer() ? MOST_SIGNIFICANT : LEAST_SIGNIFICANT); }},
      {"vpf_byte_order", [](Call& c) { c.out(vpf_byte_order()); }},
      // the table's header: description, record length, rows, then one
      // "name type count" text per column
      {"table_header", [](Call& c) {
         const vpf_table_rec& t = table_arg(c);
         // Printed in this order: column count, row count, record length, status, description,
         // then the columns. The status lets a script see whether the table is open.
         c.out(t.nfields);
         c.out(t.nrows);
         c.out(t.reclen);
         c.out(t.status);
         c.out_text(t.description);
         for (const vpf_column_def& col : t.header)
           c.out_text(col.name + " " + std::string(1, col.type) + " " + std::to_string(col.count));
       }},

      // rows and elements
      {"index_pos", [](Call& c) {
         // The row number precedes the table in the script, so it is taken first. The same holds
         // for the other routines that work by row number.
         const int32_t n = row_number_arg(c);
         c.out(index_pos(n, open_table_arg(c)));
       }},
      {"index_length", [](Call& c) {
         const int32_t n = row_number_arg(c);
         c.out(index_length(n, open_table_arg(c)));
       }},
      {"read_next_row", [](Call& c) {
         const vpf_table_rec& t = open_table_arg(c);
         out_row(c, read_next_row(t), t);
       }},
      {"read_row_at", [](Call& c) {
         const int32_t n = row_number_arg(c);
         const vpf_table_rec& t = open_table_arg(c);
         out_row(c, read_row_at(n, t), t);
       }},
      {"fetch_row", [](Call& c) {
         const int32_t n = row_number_arg(c);
         const vpf_table_rec& t = open_table_arg(c);
         out_row(c, fetch_row(n, t), t);
       }},
      // the row, the column count and (the columns of) its table
      {"row_cpy", [](Call& c) {
         const int r = c.integer();
         const int n = c.integer();
         const vpf_table_rec& t = table_arg(c);
         const vpf_row& row = row_for(r, t);
         // Checked against the table, not just the row, because row_cpy walks the header for this
         // many columns.
         if (n < 0 || n > t.nfields) throw std::runtime_error("the column count is not the table's");
         row_type copy = row_cpy(&row, n, t.header);
         // A null copy prints 0 and makes no handle.
         if (!copy) return c.out(0);
         // A partial copy is widened to the table's column count, so that the kept row fits its
         // recorded layout: copying 2 of 5 columns leaves 3 default elements at the end.
         copy->resize(static_cast<std::size_t>(t.nfields));
         c.out(keep_row(std::move(*copy), t));
       }},
      {"row_free", [](Call& c) {
         const int r = c.integer();
         KeptRow& kept = state().rows.get(r);
         const int n = c.integer();
         // Checked before the row is moved out, so a wrong count leaves the kept row as it was.
         if (n < 0 || static_cast<std::size_t>(n) > kept.row.size()) throw std::runtime_error("the column count is not the row's");
         // The values leave the store before the handle is dropped, because kept refers into the
         // store and must not be used after drop. The script cannot name this row again.
         row_type row = std::make_unique<vpf_row>(std::move(kept.row));
         state().rows.drop(r);
         row_free(row, n);
       }},
      {"find_column", [](Call& c) {
         const std::string name = c.text();
         c.out(find_column(name, table_arg(c)));
       }},
      // the count, then the element or elements
      {"get_table_element", [](Call& c) {
         const int f = c.integer();
         const int r = c.integer();
         const vpf_table_rec& t = table_arg(c);
         const vpf_row& row = row_for(r, t);
         if (f < 0 || f >= t.nfields) throw std::runtime_error("no such column");
         // Receives the value of a column of count 1; the alignment suits a double. Other columns
         // come back in the vector.
         alignas(8) unsigned char one[32] = {};
         int32_t count = 0;
         const std::vector<unsigned char> many = get_table_element(f, &row, t, one, count);
         out_element_of(c, t, f, many, one, count);
       }},
      {"element_by_column_name", [](Call& c) {
         const std::string name = c.text();
         const int32_t n = row_number_arg(c);
         const vpf_table_rec& t = open_table_arg(c);
         alignas(8) unsigned char one[32] = {};
         int32_t count = 0;
         const std::vector<unsigned char> many = element_by_column_name(name, n, t, one, count);
         // Looked up again because the read by name does not hand back the column number, which
         // the printing needs for the type. An unknown name prints the count alone.
         const int f = find_column(name, t);
         if (f < 0) return c.out(count);
         out_element_of(c, t, f, many, one, count);
       }},
      {"element_of_row_number", [](Call& c) {
         const int f = c.integer();
         const int32_t n = row_number_arg(c);
         const vpf_table_rec& t = open_table_arg(c);
         if (f < 0 || f >= t.nfields) throw std::runtime_error("no such column");
         alignas(8) unsigned char one[32] = {};
         int32_t count = 0;
         const std::vector<unsigned char> many = element_of_row_number(f, n, t, one, count);
         out_element_of(c, t, f, many, one, count);
       }},
      {"column_offset_in_row", [](Call& c) {
         const int f = c.integer();
         const int r = c.integer();
         const vpf_table_rec& t = table_arg(c);
         const vpf_row& row = row_for(r, t);
         if (f < 0 || f >= t.nfields) throw std::runtime_error("no such column");
         c.out(column_offset_in_row(f, &row, t));
       }},
      {"table_element_as_int", [](Call& c) {
         const int f = c.integer();
         const int r = c.integer();
         const vpf_table_rec& t = table_arg(c);
         const vpf_row& row = row_for(r, t);
         if (f < 0 || f >= t.nfields) throw std::runtime_error("no such column");
         // The closing integer is the only script value still unread, so taking it inside the call
         // is unambiguous.
         c.out(table_element_as_int(f, &row, t, c.integer()));
       }},
      {"table_element_as_double", [](Call& c) {
         const int f = c.integer();
         const int r = c.integer();
         const vpf_table_rec& t = table_arg(c);
         const vpf_row& row = row_for(r, t);
         if (f < 0 || f >= t.nfields) throw std::runtime_error("no such column");
         c.out(table_element_as_double(f, &row, t, c.integer()));
       }},
      // the null's bits as a hexadecimal text
      {"make_float_null", [](Call& c) {
         float v = 0;
         make_float_null(&v);
         uint32_t bits = 0;
         // Copies the bit pattern; an assignment would convert the value to an integer.
         std::memcpy(&bits, &v, 4);
         c.out_text(hex_bits(bits, 8));
       }},
      {"make_double_null", [](Call& c) {
         double v = 0;
         make_double_null(&v);
         uint64_t bits = 0;
         std::memcpy(&bits, &v, 8);
         c.out_text(hex_bits(bits, 16));
       }},
  });
  // clang-format on
}

// The second half of the same routine table, null tests and writing; make_table_routines merges
// both. Arguments follow the same order rule.
void routines_from_is_float_null(Table& into) {
  using namespace vpf;
  // clang-format off
  into.insert({
      // a value: a number, or its bits as a hexadecimal text
      {"is_float_null", [](Call& c) {
         float f = 0;
         // A hexadecimal text sets the exact bits, which a decimal number cannot do for every NaN.
         // The output of make_float_null can therefore be given straight to this routine.
         if (c.next_is_text()) {
           const uint32_t bits = static_cast<uint32_t>(bits_arg(c.text(), 8));
           std::memcpy(&f, &bits, 4);
         } else {
           // The script's number is a double and is narrowed to float before the test.
           f = static_cast<float>(c.num());
         }
         c.out(is_float_null(f));
       }},
      {"is_double_null", [](Call& c) {
         double d = 0;
         if (c.next_is_text()) {
           const uint64_t bits = bits_arg(c.text(), 16);
           std::memcpy(&d, &bits, 8);
         } else {
           d = c.num();
         }
         c.out(is_double_null(d));
       }},
      {"read_triplet", [](Call& c) {
         bool ok = false;
         const vpf_triplet t = read_triplet(open_table_arg(c), &ok);
         // The success flag comes first and the triplet follows in either case, so the number of
         // outputs does not depend on the result.
         c.out(ok);
         out_triplet(c, t);
       }},

      // writing
      {"row_alloc", [](Call& c) {
         const vpf_table_rec& t = table_arg(c);
         row_type r = row_alloc(t);
         c.out(r ? keep_row(std::move(*r), t) : 0);
       }},
      {"row_malloc", [](Call& c) {
         const vpf_table_rec& t = table_arg(c);
         row_type r = row_malloc(t);
         c.out(r ? keep_row(std::move(*r), t) : 0);
       }},
      // the buffer's size in bytes
      {"col_malloc", [](Call& c) {
         const vpf_column_type& type = type_arg(c);
         // The type was taken on the line before, so the count is the last value left to read.
         c.out(static_cast<double>(col_malloc(type.letter, count_arg(c)).size()));
       }},
      // the buffer's size in bytes and its null elements
      {"col_malloc_init", [](Call& c) {
         const int f = c.integer();
         const vpf_column_type& type = type_arg(c);
         const int32_t n = count_arg(c);
         const std::vector<unsigned char> v = col_malloc_init(f, type.letter, n);
         c.out(static_cast<double>(v.size()));
         // Whole elements in the returned buffer; a type of width 0 gives 0 and avoids a division
         // by zero.
         const int32_t whole = type.memory_width > 0 ? static_cast<int32_t>(v.size() / static_cast<std::size_t>(type.memory_width)) : 0;
         // Shows no more than the buffer holds, and for a count of 0 up to one element, should the
         // buffer have one. For text only the size is printed.
         if (type.part != vpf_part::text) out_elements(c, type.letter, v.data(), std::min(whole, std::max(n, 1)));
       }},
      {"row_malloc_init", [](Call& c) {
         const vpf_table_rec& t = table_arg(c);
         row_type r = row_malloc_init(t);
         c.out(r ? keep_row(std::move(*r), t) : 0);
       }},
      {"row_init", [](Call& c) {
         const vpf_table_rec& t = table_arg(c);
         // row_arg yields the kept row itself, so the row's handle shows the initialised values
         // from then on.
         c.out(row_init(t, &row_arg(c, t)));
       }},
      // a column number, a type letter and a row (of the column's type)
      {"col_init", [](Call& c) {
         const int f = c.integer();
         const vpf_column_type& type = type_arg(c);
         KeptRow& kept = state().rows.get(c);
         // No table is given here, so the column number and type are checked against what keep_row
         // recorded with the row.
         if (f < 0 || static_cast<std::size_t>(f) >= kept.row.size() || kept.types[static_cast<std::size_t>(f)] != type.letter)
           throw std::runtime_error("the row has no column of that number and type");
         c.out(col_init(f, type.letter, &kept.row));
       }},
      {"put_table_element", [](Call& c) {
         const int f = c.integer();
         const int r = c.integer();
         const vpf_table_rec& t = table_arg(c);
         vpf_row& row = row_for(r, t);
         if (f < 0 || f >= t.nfields) throw std::runtime_error("no such column");
         const char type = t.header[static_cast<std::size_t>(f)].type;
         // How the value is read as elements depends on the column's type, which is why the table
         // and column are settled before it.
         const RawValue raw = raw_arg(c);
         const int32_t count = c.integer();
         // Any negative count becomes -1, which makes elements_of derive the number of elements
         // from the array's length.
         std::vector<unsigned char> value = elements_of(raw, type, count < 0 ? -1 : count);
         const vpf_column_type* ct = vpf_type_of(type);
         // Bytes that the library may read for this count; a negative count asks for none.
         const std::size_t need = ct ? static_cast<std::size_t>(std::max(count, 0)) * static_cast<std::size_t>(ct->memory_width) : 0;
         // Text is padded, not refused: at one byte a character, "AB" with count 10 grows from 3
         // bytes to 11, the last a terminator. Other types must hold enough elements.
         if (ct && ct->part == vpf_part::text) value.resize(std::max(value.size(), need) + 1, 0);
         else if (value.size() < need) throw std::runtime_error("the value holds fewer elements than the count");
         c.out(put_table_element(f, &row, t, value.data(), count));
       }},
      {"null_table_element", [](Call& c) {
         const int f = c.integer();
         const int r = c.integer();
         const vpf_table_rec& t = table_arg(c);
         vpf_row& row = row_for(r, t);
         if (f < 0 || f >= t.nfields) throw std::runtime_error("no such column");
         null_table_element(f, &row, t);
       }},
      {"clear_table_element", [](Call& c) {
         const int f = c.integer();
         const int r = c.integer();
         const vpf_table_rec& t = table_arg(c);
         clear_table_element(f, &row_for(r, t), t);
       }},
      {"write_next_row", [](Call& c) {
         const int r = c.integer();
         vpf_table_rec& t = open_table_arg(c);
         // row_for checks the layout first, so a row of other columns is refused before anything
         // reaches the file.
         c.out(write_next_row(&row_for(r, t), t));
       }},
      {"write_row", [](Call& c) {
         const int32_t n = row_number_arg(c);
         const int r = c.integer();
         vpf_table_rec& t = open_table_arg(c);
         c.out(write_row(n, &row_for(r, t), t));
       }},
      {"row_byte_length", [](Call& c) {
         const int r = c.integer();
         const vpf_table_rec& t = table_arg(c);
         c.out(row_byte_length(&row_for(r, t), t));
       }},
      // [widths id tile exid] and a file
      {"write_triplet", [](Call& c) {
         const std::vector<double> v = c.numbers(4);
         vpf_triplet t;
         // Clamped because converting a double outside the target's range is undefined in C++; 300
         // becomes 255.
         t.type = static_cast<unsigned char>(std::clamp(v[0], 0.0, 255.0));
         t.id = static_cast<int32_t>(v[1]);
         t.tile = static_cast<int32_t>(v[2]);
         t.exid = static_cast<int32_t>(v[3]);
         c.out(write_triplet(t, file_arg(c)));
       }},
      {"triplet_size", [](Call& c) { c.out(triplet_size(static_cast<unsigned char>(c.integer() & 0xFF))); }},
      {"resize_row_space", [](Call& c) {
         const int32_t n = row_number_arg(c);
         vpf_table_rec& t = open_table_arg(c);
         resize_row_space(n, t, c.integer());
       }},
      {"increase_table_size", [](Call& c) {
         const int32_t n = row_number_arg(c);
         vpf_table_rec& t = open_table_arg(c);
         increase_table_size(n, t, c.integer());
       }},
      {"decrease_table_size", [](Call& c) {
         const int32_t n = row_number_arg(c);
         vpf_table_rec& t = open_table_arg(c);
         decrease_table_size(n, t, c.integer());
       }},
      {"adjust_index", [](Call& c) {
         const int32_t n = row_number_arg(c);
         vpf_table_rec& t = open_table_arg(c);
         adjust_index(n, t, c.integer());
       }},
      // text to element
      {"init_vpf_field", [](Call& c) {
         // Here the table comes first, then row, column and text, unlike the element routines
         // above, which take column and row before the table.
         const vpf_table_rec& t = table_arg(c);
         vpf_row& row = row_arg(c, t);
         const int f = c.integer();
         if (f < 0 || f >= t.nfields) throw std::runtime_error("no such column");
         c.out(init_vpf_field(t, &row, f, c.text()));
       }},
      {"init_vpf_col", [](Call& c) {
         const vpf_table_rec& t = table_arg(c);
         vpf_row& row = row_arg(c, t);
         const std::string name = c.text();
         c.out(init_vpf_col(t, &row, name, c.text()));
       }},
  });
  // clang-format on
}

const Table& make_table_routines() {
  // Built once, on the first call, and constant afterwards, so the reference returned stays valid
  // for the whole program.
  static const Table table = [] {
    Table all;
    routines_from_fopen(all);
    routines_from_is_float_null(all);
    return all;
  }();
  return table;
}

}  // namespace

// The gate between a row handle and the library. It returns a reference to the kept row, not a
// copy, so changes made by put_table_element or col_init are seen by later script lines. A row
// whose columns differ from the table's throws.
vpf::vpf_row& row_for(int r, const vpf::vpf_table_rec& t) {
  KeptRow& kept = state().rows.get(r);
  if (!fits(kept, t)) throw std::runtime_error("the row was not made for a table of these columns");
  return kept.row;
}

vpf::vpf_row& row_arg(Call& c, const vpf::vpf_table_rec& t) { return row_for(c.integer(), t); }

// Columns count from 0, so nfields itself is already out of range.
int field_arg(Call& c, const vpf::vpf_table_rec& t) {
  const int f = c.integer();
  if (f < 0 || f >= t.nfields) throw std::runtime_error("no such column");
  return f;
}

// The type letters and counts are copied from the header because the row outlives this call and
// may later be paired with another table; fits() compares against this copy.
int keep_row(vpf::vpf_row row, const vpf::vpf_table_rec& t) {
  KeptRow k;
  k.row = std::move(row);
  // A row with fewer columns than the header is filled with default elements, so the values, types
  // and counts have equal length.
  k.row.resize(t.header.size());
  for (const vpf::vpf_column_def& col : t.header) {
    k.types += col.type;
    k.counts.push_back(col.count);
  }
  return state().rows.add(std::move(k));
}

std::FILE* file_arg(Call& c) {
  vpf::file_handle& f = state().files.get(c);
  // The entry exists but its file pointer is null; stopping here keeps a null FILE from reaching
  // the C library.
  if (!f) throw std::runtime_error("the file is closed");
  return f.get();
}

// The argument keeps its place in the script so the inputs line up with the library's, but only 0
// is accepted, which becomes a null transform.
vpf::vpf_projection_type transform_arg(Call& c) {
  if (c.integer() != 0) throw std::runtime_error("no coordinate transform can be given here: 0 was expected");
  return nullptr;
}

// Reads elements in their memory layout, not the file's. A text gives one output, dates give one
// text each, and numbers of all elements go into a single array.
void out_elements(Call& c, char letter, const unsigned char* p, int32_t count) {
  const vpf::vpf_column_type* type = vpf::vpf_type_of(letter);
  if (!type || count < 1 || !p) return;
  if (type->part == vpf::vpf_part::text) {
    // Stops at the first zero byte or at the count, so a text that fills its column needs no
    // terminator.
    const std::size_t n = strnlen(reinterpret_cast<const char*>(p), static_cast<std::size_t>(count));
    return c.out_text(std::string(reinterpret_cast<const char*>(p), n));
  }
  const std::size_t w = static_cast<std::size_t>(type->memory_width);
  if (type->part == vpf::vpf_part::date) {
    // Steps by the memory width but prints 20 characters, leaving out the byte after each date.
    for (int32_t k = 0; k < count; ++k) c.out_text(std::string(reinterpret_cast<const char*>(p + w * k), 20));
    return;
  }
  std::vector<double> v;
  for (int32_t k = 0; k < count; ++k) {
    const unsigned char* e = p + w * static_cast<std::size_t>(k);
    if (type->part == vpf::vpf_part::triplet) {
      vpf::vpf_triplet t;
      // Copied out because the byte buffer need not be aligned for the struct.
      std::memcpy(&t, e, sizeof t);
      v.insert(v.end(), {static_cast<double>(t.type), static_cast<double>(t.id), static_cast<double>(t.tile),
                         static_cast<double>(t.exid)});
      continue;
    }
    // Parts are laid out element after element: 3 coordinates of two parts give an array of 6
    // numbers.
    for (int part = 0; part < type->parts; ++part) v.push_back(type->number(e, part));
  }
  c.out_array(v);
}

// Keeps the value undecoded, since the type that decides its meaning may come from a later
// argument, as in VpfWrite.
RawValue raw_arg(Call& c) {
  RawValue r;
  if (c.next_is_text()) {
    r.is_text = true;
    r.text = c.text();
  } else {
    r.numbers = c.array();
  }
  return r;
}

// The reverse of out_elements: turns a script value into elements in memory layout. The count is
// applied only to numbers and triplets; for text and dates it is ignored, so callers compare the
// size of the result themselves.
std::vector<unsigned char> elements_of(const RawValue& raw, char letter, int32_t count) {
  const vpf::vpf_column_type* type = vpf::vpf_type_of(letter);
  if (!type || type->part == vpf::vpf_part::none) return {};
  if (type->part == vpf::vpf_part::text || type->part == vpf::vpf_part::date) {
    if (!raw.is_text) throw std::runtime_error("a text was expected");
  } else if (raw.is_text) {
    throw std::runtime_error("an array was expected");
  }
  if (type->part == vpf::vpf_part::text) {
    std::vector<unsigned char> v(raw.text.begin(), raw.text.end());
    // The terminator is part of the returned size, one byte more than the text.
    v.push_back(0);
    return v;
  }
  const std::size_t w = static_cast<std::size_t>(type->memory_width);
  if (type->part == vpf::vpf_part::date) {
    // 20 characters a date; several dates separated by "|"
    std::vector<unsigned char> v;
    std::size_t b = 0;
    for (;;) {
      const std::size_t e = raw.text.find('|', b);
      std::string d = raw.text.substr(b, e == std::string::npos ? std::string::npos : e - b);
      // Brings each date to exactly 20 characters: a short one gets blanks at the end, a longer
      // one is cut. With the zero byte below, two dates make 42 bytes.
      d.resize(20, ' ');
      v.insert(v.end(), d.begin(), d.end());
      v.push_back(0);
      if (e == std::string::npos) break;
      b = e + 1;
    }
    return v;
  }
  const std::vector<double>& nums = raw.numbers;
  // Numbers taken for each element. A triplet has four, its widths byte and three ids.
  const std::size_t per = type->part == vpf::vpf_part::triplet ? 4 : static_cast<std::size_t>(type->parts);
  // With a count, surplus numbers are ignored; without one the array decides, so 6 numbers at 2 an
  // element make 3 elements.
  const std::size_t n = count >= 0 ? static_cast<std::size_t>(count) : nums.size() / per;
  if (nums.size() < n * per) throw std::runtime_error("the value holds fewer elements than the count");
  // Only a derived count can leave a remainder unnoticed: 7 numbers at 2 an element would round
  // down to 3 and lose the last.
  if (count < 0 && nums.size() % per != 0)
    throw std::runtime_error("an array of " + std::to_string(per) + " numbers an element was expected");
  std::vector<unsigned char> v(n * w, 0);
  // Limits before converting, as an out-of-range conversion is undefined; 3000000000 becomes
  // 2147483647.
  auto i32 = [](double d) { return static_cast<int32_t>(std::clamp(d, -2147483648.0, 2147483647.0)); };
  for (std::size_t k = 0; k < n; ++k) {
    unsigned char* e = v.data() + w * k;
    if (type->part == vpf::vpf_part::triplet) {
      vpf::vpf_triplet t;
      t.type = static_cast<unsigned char>(std::clamp(nums[per * k], 0.0, 255.0));
      t.id = i32(nums[per * k + 1]);
      t.tile = i32(nums[per * k + 2]);
      t.exid = i32(nums[per * k + 3]);
      std::memcpy(e, &t, sizeof t);
      continue;
    }
    for (std::size_t part = 0; part < per; ++part) type->set_number(e, static_cast<int>(part), nums[per * k + part]);
  }
  return v;
}

// The count is the library's own result and is printed as given, so it can differ from the number
// of names joined with "|".
void out_names(Call& c, const std::vector<std::string>& names, int32_t count) {
  c.out(count);
  std::string s;
  for (std::size_t i = 0; i < names.size(); ++i) s += (i ? "|" : "") + names[i];
  c.out_text(s);
}

// Prints the handle, then the members, so a script can both reuse the set and show its content.
void out_set(Call& c, vpf::vpf_bitset set) {
  c.out(state().sets.add(set));
  c.out_text(members_text(set));
}

std::string members_text(const vpf::vpf_bitset& set) {
  std::string s;
  // The upper bound is inclusive: position set.size is tested too. A set of 0, 3 and 7 prints as
  // "0 3 7".
  for (int32_t i = 0; i <= set.size; ++i)
    if (vpf::set_contains(set, i)) s += (s.empty() ? "" : " ") + std::to_string(i);
  return s;
}

// The fields are copied to an array before the record is moved into the store, because r refers to
// e and must not be read after the move. The handle still has to be printed ahead of them.
void out_edge(Call& c, vpf::edge_rec e, int table) {
  const vpf::edge_rec& r = e;
  const double fields[] = {static_cast<double>(r.id),      static_cast<double>(r.start),
                           static_cast<double>(r.end),     static_cast<double>(r.right),
                           static_cast<double>(r.left),    static_cast<double>(r.rightfwd),
                           static_cast<double>(r.leftfwd), static_cast<double>(r.npts)};
  // The table number is stored with the record, so the edge's handle carries both.
  c.out(state().edges.add(KeptEdge{std::move(e), table}));
  for (double v : fields) c.out(v);
}

const Table& table_routines() { return make_table_routines(); }

int run(const std::string& path) {
  // The result is held until the clean-up below is done, so handles a script left open are closed
  // after a failed run that returns here as well.
  const int rc = gkscript::run_file(path, "vpf run", {&table_routines(), &utility_routines(), &property_routines()});
  State& s = state();
  // Relate chains and indexes are closed before the tables, and only then are the stores cleared,
  // since the close routines need the objects still in place.
  for (auto& [id, chain] : s.chains.all()) vpf::close_feature_class_relate(chain);
  for (auto& [id, h] : s.indexes.all()) vpf::close_thematic_index(h);
  for (auto& [id, t] : s.tables.all()) vpf::vpf_close_table(t);
  s.chains.clear();
  s.indexes.clear();
  s.edges.clear();
  s.tables.clear();
  // Dropping the entries closes the files, which their handles own.
  s.files.clear();
  return rc;
}

}  // namespace vokdev::vpf_script
