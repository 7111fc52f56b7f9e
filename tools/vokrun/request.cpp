#include "request.hpp"

#include <cerrno>
#include <cstdlib>
#include <limits>

#include "process/plexmor_arguments.hpp"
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

// Whether `program` (a name or a path) is the program `name`.
bool is_program(const std::string& program, std::string_view name) {
  const std::size_t slash = program.find_last_of('/');
  return vm::base::lower(slash == std::string::npos ? program : program.substr(slash + 1)) == name;
}

// The record of a word where plexmor's action or option code goes: `code`
// when the word names one, a typed word as it is, a number as that integer,
// and any other word 0, which names no action or option. False for a typed
// word that is none.
bool code_record(const std::string& w, int code, std::vector<Record>& out, std::string& error) {
  Record rec;
  bool ok = true;
  if (code != 0) {
    rec = Record::integer(code);
  } else if (typed(w, rec, ok)) {
    if (!ok) {
      error = "not a number: " + w;
      return false;
    }
  } else {
    rec = bare(w);
    if (rec.kind != Record::Kind::Integer) rec = Record::integer(0);
  }
  out.push_back(std::move(rec));
  return true;
}

}  // namespace

bool takes_macro_state(const std::string& program) { return !is_program(program, "quandril"); }

bool parse_records(const std::string& program, const std::vector<std::string>& words, std::vector<Record>& out,
                   std::string& error) {
  namespace px = vok::plexmor;
  out.clear();
  std::size_t i = 0;
  int texts = 0, ints = 0;  // the list that follows plexmor's two codes
  if (is_program(program, "plexmor") && !words.empty()) {
    const px::Action* named = px::action_named(words[0]);
    if (!code_record(words[0], named ? named->code : 0, out, error)) return false;
    if (words.size() >= 2 && !code_record(words[1], px::option_named(words[1]), out, error)) return false;
    i = out.size();
    const Record& code = out.front();
    if (const px::Action* a = code.kind == Record::Kind::Integer ? px::action_of(code.i) : nullptr) {
      texts = a->texts;
      ints = a->integers;
    }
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
