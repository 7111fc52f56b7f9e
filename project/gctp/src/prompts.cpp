// The prompt sets that several projection codes share, and the rules of
// every prompt set.
#include "gctp/projection.hpp"
#include "vmbase/msg.hpp"

namespace gctp {

void Prompts::error(const char* text, bool inform) {
  if (inform) vm::INFORM(vm::CFStr(std::string_view(text)));
  else vm::NONFTL(vm::CFStr(std::string_view(text)));
  fail();
}

int derive(double v, std::initializer_list<std::pair<double, int>> table) {
  for (const auto& [slot_value, choice] : table)
    if (v == slot_value) return choice;
  return -1;
}

namespace prompts {

void none(Prompts&) {}

void two_parallel_conic(Prompts& r) {
  r.PRMDMS("1st standard parallel", 3);
  r.PRMDMS("2nd standard parallel", 4);
  r.PRMDMS("central meridian", 5);
  r.PRMDMS("latitude of projection's origin", 6);
  r.fe();
  r.fn();
  r.meridian_mode1(5);
}

void true_scale(Prompts& r) {
  r.PRMDMS("longitude of central meridian", 5);
  r.PRMDMS("latitude of true scale", 6);
  r.fe();
  r.fn();
  r.meridian_mode1(5);
}

void azimuthal(Prompts& r) {
  r.radius("radius of the sphere of reference", 1);
  r.PRMDMS("longitude of center of projection", 5);
  r.PRMDMS("latitude of center of projection", 6);
  r.fe();
  r.fn();
  r.meridian_mode1(5);
}

void world(Prompts& r) {
  r.radius("radius of the sphere of reference", 1);
  r.PRMDMS("longitude of central meridian", 5);
  r.fe();
  r.fn();
  r.meridian_mode1(5);
}

void extended_world(Prompts& r) {
  r.PRMDMS("Longitude of projection center", 3);
  r.meridian(3);
}

void further_centre(Prompts& r) {
  r.PRMDMS("Longitude of projection center", 3);
  r.PRMDMS("Latitude of projection center", 4);
  r.PRMDBL("False easting (meters)", 10);
  r.PRMDBL("False northing (meters)", 11);
  r.meridian(3);
}

}  // namespace prompts
}  // namespace gctp
