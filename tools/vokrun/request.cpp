#include "request.hpp"

#include <cerrno>
#include <cstdlib>
#include <limits>

#include "vmbase/text.hpp"

namespace vokrun {
namespace {

bool to_int(const std::string& s, int& v) {
  if (s.empty()) return false;
  char* end = nullptr;
  errno = 0;
  const long x = std::strtol(s.c_str(), &end, 10);
  if (*end || errno || x < std::numeric_limits<int>::min() || x > std::numeric_limits<int>::max()) return false;
  v = static_cast<int>(x);
  return true;
}

bool to_real(const std::string& s, float& v) {
  if (s.empty()) return false;
  char* end = nullptr;
  v = std::strtof(s.c_str(), &end);
  return !*end;
}

// A typed word (i:, r:, t:), or false when the word has no type prefix.
bool typed(const std::string& w, Record& rec, bool& ok) {
  ok = true;
  if (w.size() < 2 || w[1] != ':' || (w[0] != 'i' && w[0] != 'r' && w[0] != 't')) return false;
  const std::string v = w.substr(2);
  if (w[0] == 'i') {
    rec.kind = Record::Kind::Integer;
    ok = to_int(v, rec.i);
  } else if (w[0] == 'r') {
    rec.kind = Record::Kind::Real;
    ok = to_real(v, rec.r);
  } else {
    rec.kind = Record::Kind::Text;
    rec.t = v;
  }
  return true;
}

Record bare(const std::string& w) {
  Record r;
  if (to_int(w, r.i)) r.kind = Record::Kind::Integer;
  else r.t = w;
  return r;
}

}  // namespace

bool takes_macro_state(const std::string& program) {
  const std::size_t slash = program.find_last_of('/');
  return vm::base::lower(slash == std::string::npos ? program : program.substr(slash + 1)) != "quandril";
}

bool parse_records(const std::string& program, const std::vector<std::string>& words, std::vector<Record>& out,
                   std::string& error) {
  out.clear();
  std::size_t i = 0;
  int texts = 0, ints = 0;  // the list that follows the plexmor words
  if (vm::base::lower(program) == "plexmor" && words.size() >= 2 &&
      (words[0] == "VPFIMPORT" || words[0] == "VPFEXPORT") && (words[1] == "COVER" || words[1] == "MERO")) {
    const bool exp = words[0] == "VPFEXPORT";
    out.push_back(Record::integer(exp ? 2 : 1));
    out.push_back(Record::integer(words[1] == "COVER" ? 1 : 2));
    texts = exp ? 4 : 3;
    ints = exp ? 2 : 1;
    i = 2;
  }
  for (; i < words.size(); ++i) {
    const std::string& w = words[i];
    Record rec;
    bool ok = true;
    if (typed(w, rec, ok)) {
      if (!ok) {
        error = "not a number: " + w;
        return false;
      }
    } else if (texts > 0) {
      rec.t = w;
    } else if (ints > 0) {
      rec.kind = Record::Kind::Integer;
      if (!to_int(w, rec.i)) {
        error = "an integer is wanted here: " + w;
        return false;
      }
    } else {
      rec = bare(w);
    }
    if (texts > 0) --texts;
    else if (ints > 0) --ints;
    out.push_back(std::move(rec));
  }
  return true;
}

}  // namespace vokrun
