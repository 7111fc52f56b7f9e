// The script machinery of "vokdev gk run", shared with the tools that run
// the same kind of script with routines of their own: a line is a routine's
// name and its arguments (numbers, "texts", [arrays], @names of kept
// outputs).
//
// Numbers are read as written: an integer argument is rounded (and held to
// the 32-bit range), a real one keeps its value (held to the range of a
// float where the routine takes a float). Outputs are printed after the
// routine's name; @NAME words after the inputs keep them for later lines.
// A handle (a record, list or object a routine hands back) prints as @N, N
// counting the handles of the run from 1, and a later line passes it on as
// @N (0 is no handle); a routine that frees it takes the @N out of use.
#pragma once

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <istream>
#include <map>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "vplib/iglsta.hpp"

namespace gkscript {

struct Arg {
  enum Kind { kNumber, kText, kArray, kName } kind = kNumber;
  double number = 0;
  std::string text;
  std::vector<double> array;
};

// Whole numbers print whole (a 32-bit word has ten digits, more than "%.9g"
// keeps); others with nine significant digits.
inline std::string real_text(double v) {
  char buf[32];
  if (v == std::trunc(v) && std::fabs(v) < 9007199254740992.0)
    std::snprintf(buf, sizeof buf, "%.0f", v + 0.0);  // no "-0"
  else std::snprintf(buf, sizeof buf, "%.9g", v);
  return buf;
}

// Splits a script line into its words; false on a malformed line.
inline bool tokenise(const std::string& line, std::vector<Arg>& out, std::string& name, std::string& error) {
  std::size_t i = 0;
  auto skip = [&] {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
  };
  auto number = [&](std::string_view t, double& v) {
    const std::string s(t);
    char* end = nullptr;
    v = std::strtod(s.c_str(), &end);
    return !s.empty() && end == s.c_str() + s.size() && std::isfinite(v);
  };
  auto word = [&] {
    const std::size_t b = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r' && line[i] != '[' && line[i] != ']')
      ++i;
    return line.substr(b, i - b);
  };
  skip();
  name = word();
  for (;;) {
    skip();
    if (i >= line.size()) return true;
    Arg a;
    if (line[i] == '"') {
      const std::size_t close = line.find('"', i + 1);
      if (close == std::string::npos) return error = "unclosed text", false;
      a.kind = Arg::kText;
      a.text = line.substr(i + 1, close - i - 1);
      i = close + 1;
    } else if (line[i] == '[') {
      ++i;
      a.kind = Arg::kArray;
      for (;;) {
        skip();
        if (i >= line.size()) return error = "unclosed array", false;
        if (line[i] == ']') {
          ++i;
          break;
        }
        double v = 0;
        const std::string w = word();
        if (!number(w, v)) return error = "bad number in array: " + w, false;
        a.array.push_back(v);
      }
    } else if (line[i] == '@') {
      ++i;
      a.kind = Arg::kName;
      a.text = word();
      if (a.text.empty()) return error = "empty @name", false;
    } else {
      const std::string w = word();
      if (!number(w, a.number)) return error = "bad argument: " + w, false;
    }
    out.push_back(std::move(a));
  }
}

// The handles a run's routines handed back, by their @ names: "N" counting
// from 1 in the order they were first seen, and any @NAME a line bound to
// one. Each keeps its type, so a handle is only ever passed on as what it is.
class Handles {
 public:
  // The number of P (the same number each time the same handle is kept).
  template <class T>
  std::string keep(T* p) {
    const void* v = p;
    for (const auto& [name, h] : held_)
      if (h.address == v && h.type == type_of<std::remove_cv_t<T>>() && is_number(name)) return name;
    const std::string name = std::to_string(++made_);
    held_.insert_or_assign(name, Held{v, type_of<std::remove_cv_t<T>>()});
    return name;
  }
  void alias(const std::string& name, const std::string& of) { held_.insert_or_assign(name, held_.at(of)); }
  template <class T>
  T* get(const std::string& name) const {
    const auto it = held_.find(name);
    if (it == held_.end()) throw std::runtime_error("@" + name + " holds nothing");
    if (it->second.type != type_of<std::remove_cv_t<T>>())
      throw std::runtime_error("@" + name + " is another kind of handle");
    return static_cast<T*>(const_cast<void*>(it->second.address));
  }
  // Takes the handle named NAME, and every other name of it, out of use.
  void drop(const std::string& name) {
    const auto it = held_.find(name);
    if (it == held_.end()) return;
    const Held gone = it->second;
    std::erase_if(held_, [&](const auto& e) { return e.second.address == gone.address && e.second.type == gone.type; });
  }

 private:
  // A mark of each handle type (the type may be one a header only names).
  template <class T>
  static const void* type_of() {
    static const char mark = 0;
    return &mark;
  }
  struct Held {
    const void* address;
    const void* type;
  };
  static bool is_number(const std::string& s) { return !s.empty() && s.find_first_not_of("0123456789") == s.npos; }
  std::map<std::string, Held> held_;
  int made_ = 0;
};

// What a run keeps from line to line.
struct Kept {
  std::map<std::string, std::vector<double>> values;
  Handles handles;
};

class Call {
 public:
  Call(std::vector<Arg> args, Kept& kept) : args_(std::move(args)), kept_(kept.values), handles_(kept.handles) {}

  // The next input as a number, text or array; throws on a mismatch.
  double num() {
    const Arg& a = next();
    if (a.kind == Arg::kNumber) return a.number;
    if (a.kind == Arg::kName) {
      const std::vector<double>& v = kept(a.text);
      if (v.size() == 1) return v[0];
    }
    throw std::runtime_error("a number was expected");
  }
  int integer() { return static_cast<int>(std::lround(clamped(num()))); }
  float real() { return as_float(num()); }
  std::string text() {
    const Arg& a = next();
    if (a.kind != Arg::kText) throw std::runtime_error("a text was expected");
    return a.text;
  }
  std::vector<double> array() {
    const Arg& a = next();
    if (a.kind == Arg::kArray) return a.array;
    if (a.kind == Arg::kName) return kept(a.text);
    if (a.kind == Arg::kNumber) return {a.number};
    throw std::runtime_error("an array was expected");
  }
  std::vector<float> reals(std::size_t at_least = 0) {
    std::vector<float> out;
    for (double v : array()) out.push_back(as_float(v));
    if (out.size() < at_least) out.resize(at_least, 0.0f);
    return out;
  }
  std::vector<std::int32_t> ints(std::size_t at_least = 0) {
    std::vector<std::int32_t> out;
    for (double v : array()) out.push_back(static_cast<std::int32_t>(std::lround(clamped(v))));
    if (out.size() < at_least) out.resize(at_least, 0);
    return out;
  }
  // The K-th input from here as a number, without taking it (0 when there
  // is none or it is no number).
  double peek_number(std::size_t k) const {
    const std::size_t at = pos_ + k;
    return at < args_.size() && args_[at].kind == Arg::kNumber ? args_[at].number : 0;
  }
  // Whether the next input is a "text".
  bool next_is_text() const { return pos_ < args_.size() && args_[pos_].kind == Arg::kText; }
  // Whether the next input is an [array].
  bool next_is_array() const { return pos_ < args_.size() && args_[pos_].kind == Arg::kArray; }
  // N numbers given as one array of N or as N numbers in a row (a box of
  // four, a matrix of six).
  std::vector<double> numbers(std::size_t n) {
    if (pos_ < args_.size() &&
        (args_[pos_].kind == Arg::kArray || (args_[pos_].kind == Arg::kName && kept(args_[pos_].text).size() != 1))) {
      std::vector<double> v = array();
      if (v.size() != n) throw std::runtime_error("an array of " + std::to_string(n) + " numbers was expected");
      return v;
    }
    std::vector<double> v(n);
    for (double& x : v) x = num();
    return v;
  }
  // The next input as a handle of type T: @N (or a name bound to one), or 0
  // for none.
  template <class T>
  T* handle() {
    const Arg& a = next();
    if (a.kind == Arg::kNumber && a.number == 0) return nullptr;
    if (a.kind != Arg::kName) throw std::runtime_error("a handle (@N) was expected");
    return handles_.get<T>(a.text);
  }
  // handle(), for a routine that needs one: none is refused, saying `what`
  // was expected.
  template <class T>
  T& held(const char* what) {
    T* p = handle<T>();
    if (p == nullptr) throw std::runtime_error(std::string(what) + " (@N) was expected");
    return *p;
  }
  // handle(), for a routine that frees it: later lines can no longer pass
  // it.
  template <class T>
  T* release() {
    const std::size_t at = pos_;
    T* p = handle<T>();
    if (p != nullptr) handles_.drop(args_[at].text);
    return p;
  }
  vp::Colour colour() {
    // Three numbers or one array of three.
    if (pos_ < args_.size() && args_[pos_].kind == Arg::kArray) {
      const auto v = ints(3);
      return {v[0], v[1], v[2]};
    }
    const int a = integer(), b = integer(), c = integer();
    return {a, b, c};
  }

  void out(double v) {
    shown_ += ' ' + real_text(v);
    scalars_.push_back(v);
  }
  void out_text(const std::string& t) { shown_ += " \"" + t + '"'; }
  template <class T>
  void out_array(const std::vector<T>& v) {
    std::vector<double> d(v.begin(), v.end());
    shown_ += " [";
    for (std::size_t i = 0; i < d.size(); ++i) shown_ += (i ? " " : "") + real_text(d[i]);
    shown_ += ']';
    arrays_.push_back(std::move(d));
  }
  template <class T, std::size_t N>
  void out_array(const std::array<T, N>& v) {
    out_array(std::vector<T>(v.begin(), v.end()));
  }
  // A handle, printed @N (0 for none).
  template <class T>
  void out_handle(T* p) {
    if (p == nullptr) {
      shown_ += " 0";
      return;
    }
    const std::string n = handles_.keep(p);
    shown_ += " @" + n;
    handle_names_.push_back(n);
  }

  // Binds the remaining @names to the output arrays in order; a call
  // without output arrays binds them to its single values (a channel, a
  // bit map) in order; a call that hands back handles, to those.
  void finish() {
    std::size_t k = 0;
    for (; pos_ < args_.size(); ++pos_) {
      const Arg& a = args_[pos_];
      if (a.kind != Arg::kName) throw std::runtime_error("too many arguments");
      if (!handle_names_.empty()) {
        if (k >= handle_names_.size()) throw std::runtime_error("no output handle for @" + a.text);
        handles_.alias(a.text, handle_names_[k++]);
        continue;
      }
      if (arrays_.empty() && k < scalars_.size()) {
        kept_[a.text] = {scalars_[k++]};
        continue;
      }
      if (k >= arrays_.size()) throw std::runtime_error("no output array for @" + a.text);
      kept_[a.text] = arrays_[k++];
    }
  }
  const std::string& shown() const { return shown_; }

 private:
  const Arg& next() {
    if (pos_ >= args_.size()) throw std::runtime_error("too few arguments");
    return args_[pos_++];
  }
  const std::vector<double>& kept(const std::string& n) {
    auto it = kept_.find(n);
    if (it == kept_.end()) throw std::runtime_error("@" + n + " holds nothing");
    return it->second;
  }
  static double clamped(double v) { return std::fmax(-2147483647.0, std::fmin(2147483647.0, v)); }
  static float as_float(double v) { return static_cast<float>(std::fmax(-FLT_MAX, std::fmin(FLT_MAX, v))); }

  std::vector<Arg> args_;
  std::size_t pos_ = 0;
  std::map<std::string, std::vector<double>>& kept_;
  Handles& handles_;
  std::vector<std::string> handle_names_;
  std::string shown_;
  std::vector<std::vector<double>> arrays_;
  std::vector<double> scalars_;
};

using Routine = std::function<void(Call&)>;
using Table = std::map<std::string, Routine>;

// The tables PARTS joined into one, in order; a name given twice keeps the
// routine of its first table.
inline Table joined(std::initializer_list<Table> parts) {
  Table all;
  for (const Table& part : parts) all.insert(part.begin(), part.end());
  return all;
}

// The graphics kernel's routines.
const Table& kernel_routines();
// Drawing and measuring graphic files (plot, capture and CGM files, picture
// directories).
const Table& graphic_file_routines();
// The kernel routines beyond kernel_routines(): option values, device
// requests, journal records, the environment save, the terminal drivers'
// entries and the image replay.
const Table& kernel_more_routines();
// The C interfaces behind the kernel's polygon and picture calls: the
// dicer, the rectangle clipper, the trapezoid decomposition and the
// display's picture entries.
const Table& callback_routines();
// Runs the script's lines, each routine looked up in the tables in order;
// prints each call and a pending kernel error. 0, or 1 when a line cannot run.
int run_lines(std::istream& in, const std::vector<const Table*>& tables);
// run_lines over the script file PATH ("-" the standard input); 1 with
// "vokdev TOOL: cannot open PATH" when it cannot be read.
int run_file(const std::string& path, const char* tool, const std::vector<const Table*>& tables);

}  // namespace gkscript
