/*
 * Wraps the projection library's calls so that they run under kBuild, the parser settings held in
 * the one object behind prj::parser_build(). PRJREG leaves those settings in force, while the
 * other wrappers swap them in for a single call and put the earlier ones back.
 */
#include "quandril.hpp"

#include "projectsys/prjcall.hpp"

namespace quandril {
namespace {

constexpr prj::ParserBuild kBuild{0.0, true};

// This program's build for the length of one call.
class InBuild {
 public:
  InBuild() : before_(prj::parser_build()) { prj::parser_build() = kBuild; }
  // Runs when a library call throws as well, so the caller's settings come back either way.
  ~InBuild() { prj::parser_build() = before_; }
  InBuild(const InBuild&) = delete;
  InBuild& operator=(const InBuild&) = delete;

 private:
  prj::ParserBuild before_;
};

}  // namespace

void PRJREG(int& status) {
  prj::parser_build() = kBuild;
  prj::PRJREG(status);
}

void PRJGET(vm::CFStr name, const int& kind, prj::ProjectionDefinition& def, int& status) {
  const InBuild build;
  prj::PRJGET(name, kind, def, status);
}

void PRJCRE(vm::CFStr name, const int& kind, const prj::ProjectionDefinition& def, int& status) {
  const InBuild build;
  prj::PRJCRE(name, kind, def, status);
}

void PRJPRD(prj::ProjectionDefinition& def, const int& mode, int& status) {
  const InBuild build;
  prj::PRJPRS(def, mode, status);
}

void PRJPMD(int& sys, std::span<double, 15> pparm, const int& zone, const int& mode, const int& unit, int& status) {
  const InBuild build;
  prj::PRJPRM(sys, pparm, zone, mode, unit, status);
}

}  // namespace quandril
