// The text argument of an entry point: the caller's blank-padded field is
// handed to the body as a terminated string of room for the whole field, and
// whatever the body leaves there goes back blank-padded to its length.
#pragma once
#include <string>

#include "vmbase/dirservices.hpp"

namespace wsys {

class EntryText {
 public:
  EntryText(char* field, int length) : field_(field), length_(length < 0 ? 0 : length) {
    text_ = field_ ? vm::f772cee(vm::CFStr(field_, length_)) : std::string();
    text_.resize(static_cast<std::size_t>(length_) + 1, '\0');
  }
  ~EntryText() {
    if (field_) vm::cee2f77(std::string_view(text_.c_str()), vm::FStr(field_, length_));
  }
  EntryText(const EntryText&) = delete;
  EntryText& operator=(const EntryText&) = delete;

  char* c_str() { return text_.data(); }
  // Room for the body's text, the terminating NUL included.
  int room() const { return length_ + 1; }

 private:
  char* field_;
  int length_;
  std::string text_;
};

}  // namespace wsys
