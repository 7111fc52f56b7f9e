// Names in reports: a place that a run works in, shown as the place the
// user knows.
#pragma once

#include <string>
#include <string_view>

namespace vm::base {

// While it lives, reports speak of `real` as `shown`: every occurrence of
// `real` in the text of a report (on standard output and to every sink)
// reads as `shown`. For a run that does its work in a place of its own, a
// staging folder say, and names the user's places in what it says. Aliases
// nest; the one made last is applied first.
class PathAlias {
 public:
  PathAlias(std::string real, std::string shown);
  ~PathAlias();
  PathAlias(const PathAlias&) = delete;
  PathAlias& operator=(const PathAlias&) = delete;

 private:
  int id_;
};

// `text` with the living aliases applied, as a report would show it.
std::string aliased(std::string_view text);

}  // namespace vm::base
