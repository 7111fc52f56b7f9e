// "vokdev zep run --routines SCRIPT": the macro language's routines by their
// names, one a line, with the script reader of "gk run" (numbers, "texts",
// [arrays], @names of kept outputs). Results and outputs are printed after
// the name: numbers, "texts" and [arrays].
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "gk_script.hpp"
#include "vmbase/ftext.hpp"

namespace vokdev::zep_script {

using gkscript::Call;
using gkscript::Routine;
using gkscript::Table;

// The kernel: life cycle, entries, messages, name tables, bindings, line
// reader, dispatch, substitution, sources, units, encoded files, threads,
// variables, string pool, stacks and screen menus.
const Table& kernel_routines();
// The directives' report blocks and handlers and the function library.
const Table& library_routines();

// The function library's workers and the option parsers of its dataset,
// item and listing functions (added to library_routines()).
void add_worker_routines(Table& t);
// The command line's parsers and point services, which read and answer
// through the line reader (added to library_routines()).
void add_parser_routines(Table& t);
// The routines bound from their declarations (added to library_routines()).
void add_bound_routines(Table& t);

// The options an option parser line parsed last, for the chooser or worker
// of a later line (one record per kind of options, shared by the tables).
template <class O>
O& kept_options() {
  static O o;
  return o;
}

// NAME "TYPED": TEXT STATUS, a validator over the options parsed last.
template <class O>
Routine validator(void (*f)(std::string&, const O&, int&)) {
  return [f](Call& c) {
    std::string typed = c.text();
    int st = 0;
    f(typed, kept_options<O>(), st);
    c.out_text(typed);
    c.out(st);
  };
}
// A blank field of WIDTH characters for a routine's text output.
inline std::string field(int width) { return std::string(static_cast<std::size_t>(width), ' '); }
// The field's text without trailing blanks.
inline std::string trimmed(const std::string& f) { return std::string(vm::CFStr(f).trimmed()); }
// The first N characters of a field (none for a negative N).
inline std::string head(const std::string& f, int n) {
  return f.substr(0, n < 0 ? 0 : std::min(f.size(), static_cast<std::size_t>(n)));
}
// A text output with its length and a status, as many routines give them.
inline void out_text_length_status(Call& c, const std::string& text, int length, int status) {
  c.out_text(text);
  c.out(length);
  c.out(status);
}
// The remaining "texts" of the call (an argument array of texts).
inline std::vector<std::string> rest_texts(Call& c) {
  std::vector<std::string> v;
  while (c.next_is_text()) v.push_back(c.text());
  return v;
}

// Routines of common forms.
template <class F>
Routine plain(F f) {
  return [f](Call&) { f(); };
}
// NAME: STATUS
template <class F>
Routine status_only(F f) {
  return [f](Call& c) {
    int st = 0;
    f(st);
    c.out(st);
  };
}
// NAME N
template <class F>
Routine one_int(F f) {
  return [f](Call& c) { f(c.integer()); };
}
// NAME "TEXT"
template <class F>
Routine one_text(F f) {
  return [f](Call& c) {
    const std::string t = c.text();
    f(vm::CFStr(t));
  };
}
// NAME "TEXT": STATUS
template <class F>
Routine text_status(F f) {
  return [f](Call& c) {
    const std::string t = c.text();
    int st = 0;
    f(vm::CFStr(t), st);
    c.out(st);
  };
}
// NAME N: RESULT (a function of one word)
template <class F>
Routine int_result(F f) {
  return [f](Call& c) { c.out(f(c.integer())); };
}
// NAME N "TEXT": VALUE (a word and a text in, one word out)
template <class F>
Routine int_text_out(F f) {
  return [f](Call& c) {
    const int n = c.integer();
    const std::string t = c.text();
    int v = 0;
    f(n, vm::CFStr(t), v);
    c.out(v);
  };
}
// NAME: VALUE (one word out)
template <class F>
Routine int_out(F f) {
  return [f](Call& c) {
    int v = 0;
    f(v);
    c.out(v);
  };
}
// NAME N: VALUE (one word in, one out)
template <class F>
Routine int_in_out(F f) {
  return [f](Call& c) {
    const int n = c.integer();
    int v = 0;
    f(n, v);
    c.out(v);
  };
}

int run(const std::string& path);

}  // namespace vokdev::zep_script
