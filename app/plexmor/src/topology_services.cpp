// The converter's calls into the coverage topology library.
#include "topology_services.hpp"

#include "general/bincov.hpp"
#include "general/build.hpp"
#include "general/nat.hpp"

namespace plx {

void BUILD(vm::CFStr coverage, vm::CFStr feature_class, int& status) { gen::BUILD(coverage, feature_class, status); }
int bincov_made(const char* coverage, int kind) { return gen::bincov_made(coverage, kind); }
int build_node_arc_tables(const char* coverage, const char* text) { return gen::build_node_arc_tables(coverage, text); }
int ndagetC(int node, std::int32_t* entry) {
  int value = 0;
  gen::ndagetC(node, &value);
  if (entry) *entry = value;
  return 0;
}

}  // namespace plx
