#include "process/run_summary.hpp"

#include "vmbase/msg.hpp"

namespace vok {

std::string counted(long long n, std::string_view noun) {
  std::string word(noun);
  if (n == 1 && !word.empty() && word.back() == 's') {
    // "classes" loses its "es", any other plural its "s".
    const bool es = word.size() > 4 && word.ends_with("sses");
    word.resize(word.size() - (es ? 2 : 1));
  }
  return std::to_string(n) + " " + word;
}

void report_counts(const std::vector<written_count>& counts, std::string_view noun, std::string_view group,
                   std::string_view lead) {
  long long total = 0;
  const std::string tmpl = std::string(lead) + "%1%: %2%";
  for (const written_count& c : counts) {
    total += c.count;
    vm::MESCHR(c.name);
    vm::MESCHR(counted(c.count, noun));
    vm::INFORM(tmpl);
  }
  vm::MESCHR(counted(total, noun));
  vm::MESCHR(counted(static_cast<long long>(counts.size()), group));
  vm::INFORM(std::string(lead) + "Total: %1% in %2%");
}

}  // namespace vok
