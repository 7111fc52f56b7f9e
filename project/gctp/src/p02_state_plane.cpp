// State Plane Coordinate System zones: the zone's constants of the datum
// turned into the parameters of the routine of its kind (transverse
// Mercator, Lambert conformal conic, polyconic or oblique Mercator), which
// holds the constants and transforms the points.
// Formulas: those of the zones' projections, Map Projections: A Working Manual (1987), chapters 8, 9, 15, 18.
#include <array>

#include "gctp/spdata.hpp"
#include "scheme.hpp"
#include "vmbase/msg.hpp"

namespace gctp {
namespace {

// The kind's code and the parameters it reads, from the zone's constants.
// Returns 0 or the status to return.
int zone_parameters(const int& zone, Parms parm, int datum, bool forward, int& code, std::array<double, 15>& p) {
  if (datum < 1 || datum > 3) {
    vm::MESRTN("");
    vm::NONFTL(std::string_view(forward ? "Output Datum not set" : "Input Datum not set"));
    return 201;
  }
  int z = zone;
  int kind = 0, status = 0;
  std::array<double, 9> v{};
  vm::SPDATA(z, datum - 1, kind, v, status);
  if (status != 0) return 201;
  if (parm[0] != 0.0) v[0] = parm[0];
  if (parm[1] != 0.0) v[1] = parm[1];
  // Slots that no kind sets keep what the caller's array held.
  std::copy(parm.begin(), parm.end(), p.begin());
  const auto V = [&v](int n) { return v[static_cast<std::size_t>(n - 1)]; };
  const auto set = [&p](int slot, double value) { p[static_cast<std::size_t>(slot - 1)] = value; };
  set(1, V(1));
  set(2, V(2));
  switch (kind) {
    case 2:
      code = 4;
      set(3, V(6));
      set(4, V(5));
      set(5, V(3));
      set(6, V(7));
      set(7, V(8));
      set(8, V(9));
      break;
    case 3:
      code = 7;
      set(5, V(3));
      set(6, V(4));
      set(7, V(5));
      set(8, V(6));
      break;
    case 4:
      code = 20;
      set(3, V(4));
      set(4, V(6));
      set(5, V(3));
      set(6, V(7));
      set(7, V(8));
      set(8, V(9));
      set(13, 1.0);
      break;
    default:
      code = 9;
      set(3, V(4));
      set(5, V(3));
      set(6, V(7));
      set(7, V(8));
      set(8, V(9));
      break;
  }
  return 0;
}

}  // namespace

extern const ProjectionInfo kStatePlane{.code = 2,
                                        .keyword = "STATEPLANE",
                                        .title = "State Plane Coordinate System",
                                        .slots = slot_bits({1, 2}),
                                        .prompts = &prompts::none,
                                        .keeps_rest = true,
                                        .datum_forward = &vm::PF02Z0,
                                        .datum_inverse = &vm::PI02Z0};

}  // namespace gctp

// The zone is looked up and the parameters built at every call; the kind's
// routine initialises only when the word asks for it, so a new datum or axis
// under the same zone takes effect once the caller clears the word.
void vm::PF02Z0(int& sw, int& zone, gctp::Parms parm, gctp::OutPair xy, gctp::InPair lonlat, const int& datum,
                int& status) {
  int code = 0;
  std::array<double, 15> p{};
  status = gctp::zone_parameters(zone, parm, datum, true, code, p);
  if (status != 0) return;
  gctp::forward(code, sw, zone, gctp::Parms(p), xy, lonlat, 0, status);
}

void vm::PI02Z0(int& sw, int& zone, gctp::Parms parm, gctp::InPair xy, gctp::OutPair lonlat, const int& datum,
                int& status) {
  int code = 0;
  std::array<double, 15> p{};
  status = gctp::zone_parameters(zone, parm, datum, false, code, p);
  if (status != 0) return;
  gctp::inverse(code, sw, zone, gctp::Parms(p), xy, lonlat, 0, status);
}
