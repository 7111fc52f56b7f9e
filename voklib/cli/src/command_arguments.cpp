// Command arguments: a command line decoded against the command's usages into
// typed values, fetched by argument number.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "vmbase/cliaids.hpp"
#include "vmbase/cmdusage.hpp"
#include "vmbase/memchan.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/text.hpp"
#include "vmbase/zepentry.hpp"
#include "usage_internal.hpp"
#include "voklib/lintrp.hpp"
#include "voklib/parsers.hpp"

namespace vok {

namespace {

constexpr int kRecordWords = static_cast<int>(sizeof(ArgValue) / 4);
constexpr int kLineTokens = 100;

struct CliState {
  char line[kLineLen];
  int store = 0;  // memory channel of the argument store, 0 none
  CliState() { std::memset(line, ' ', sizeof line); }
};
CliState cli;

void delete_store() {
  if (cli.store != 0) vm::MEMDEL(cli.store);
  cli.store = 0;
}

bool create_store() {
  int st = 0;
  vm::MEMCRE(kRecordWords, cli.store, st);
  if (st != 0) cli.store = 0;
  return st == 0;
}

void put(int n, const ArgValue& v) {
  if (cli.store != 0) vm::MEMPUT(cli.store, n, &v);
}

struct Token {
  std::string text;
  int start = 0;  // position in the line, from 0
};

// ---- decoding ----------------------------------------------------------------

bool to_double(const std::string& t, double& v) {
  int st = 0;
  vm::DECSTR(t, v, st);
  return st == 0;
}

bool graphic_type(int type) {
  return type == kArgBox || type == kArgAngle || type == kArgXY || type == kArgValue || type == kArgPolygon;
}

class Decoder {
 public:
  Decoder(const std::vector<Token>& tokens, std::string_view line, std::vector<ArgValue>& values)
      : tok_(tokens), line_(line), values_(values) {}

  // 0 on success (the argument count may be cut); else the failure number.
  int run(int& count) {
    const CliDescription& d = clisys;
    const int group = d.repeat_start > 0 ? d.repeat_end - d.repeat_start + 1 : 0;
    std::size_t t = 1;
    int a = 1;
    while (a <= count) {
      const auto ua = static_cast<std::size_t>(a);
      const bool in_group = group > 0 && a >= d.repeat_start;
      const int copy_start = in_group ? d.repeat_start + (a - d.repeat_start) / group * group : 0;
      const int copy_end = in_group ? copy_start + group - 1 : 0;
      auto rest_optional = [&] {
        for (int k = a; k <= copy_end; ++k)
          if (d.kind[static_cast<std::size_t>(k)] == kArgRequired) return false;
        return true;
      };
      std::size_t used = t;
      const int r = t < tok_.size() ? one(a, t, used) : kRanOut;
      if (r == kOk) {
        t = used;
        ++a;
        continue;
      }
      if (r == kRanOut) {
        if (a == 1 && d.kind[ua] == kArgRequired && t >= tok_.size()) return -1;
        if (!in_group) {
          if (d.kind[ua] == kArgRequired) {
            blank_message(a);
            return a;
          }
          t = tok_.size();
          ++a;
          continue;
        }
        if (a == copy_start && t >= tok_.size()) {
          count = a - 1;
          return 0;
        }
        if (rest_optional()) {
          count = copy_end;
          return 0;
        }
        blank_message(a);
        return a;
      }
      // The argument failed.
      if (in_group && rest_optional()) {
        a = copy_end + 1;
        continue;
      }
      return a;
    }
    if (t < tok_.size()) {
      vm::NONFTL("Too many arguments entered");
      return count + 1;
    }
    return 0;
  }

 private:
  static constexpr int kOk = 0, kFail = 1, kRanOut = 2;

  void blank_message(int a) {
    switch (clisys.type[static_cast<std::size_t>(a)]) {
      case kArgString:
      case kArgEol: vm::NONFTL("String expected"); break;
      case kArgCoverage: vm::NONFTL("Cover expected"); break;
      case kArgTin: vm::NONFTL("Tin expected "); break;
      case kArgQuery: vm::NONFTL("Equation expected"); break;
      case kArgKeyword: vm::NONFTL("Keyword expected"); break;
      default: break;
    }
  }

  // Decodes argument a from token t; `used` is the token after it.
  int one(int a, std::size_t t, std::size_t& used) {
    const CliDescription& d = clisys;
    const auto ua = static_cast<std::size_t>(a);
    const int type = d.type[ua];
    ArgValue& v = values_[ua];
    const std::string& w = tok_[t].text;
    if (w == "#" && type != kArgEol && type != kArgQuery) {
      if (d.kind[ua] == kArgRequired) {
        vm::NONFTL("# invalid with required parameter.");
        return kFail;
      }
      used = t + 1;
      return kOk;
    }
    if (w == "*" && graphic_type(type)) {
      if (usgcmn.flag3 == 0) return kFail;
      v = ArgValue{};
      v.type = -type;
      v.set_text("*");
      used = t + 1;
      return kOk;
    }
    v.type = type;
    switch (type) {
      case kArgInteger: {
        int iv = 0, st = 0;
        vm::DECINT(w, iv, st);
        if (st != 0) return kFail;
        v.i = iv;
        used = t + 1;
        return kOk;
      }
      case kArgReal:
      case kArgDouble:
      case kArgValue: {
        double dv = 0;
        if (!to_double(w, dv)) return kFail;
        v.r = static_cast<float>(dv);
        v.d[0] = dv;
        used = t + 1;
        return kOk;
      }
      case kArgAngle: {
        double dv = 0;
        int st = 0;
        vm::CHRSAN(w, dv, st);
        if (st != 0) return kFail;
        v.r = static_cast<float>(dv);
        used = t + 1;
        return kOk;
      }
      case kArgXY:
      case kArgBox: {
        const std::size_t k = type == kArgXY ? 2 : 4;
        for (std::size_t j = 0; j < k; ++j) {
          if (t + j >= tok_.size()) return kRanOut;
          if (!to_double(tok_[t + j].text, v.d[j])) return kFail;
        }
        used = t + k;
        return kOk;
      }
      case kArgString:
      case kArgCoverage:
      case kArgTin:
        v.set_text(w);
        used = t + 1;
        return kOk;
      case kArgEol:
      case kArgQuery: {
        std::string_view rest = line_.substr(std::min(line_.size(), static_cast<std::size_t>(tok_[t].start)));
        while (!rest.empty() && rest.back() == ' ') rest.remove_suffix(1);
        v.set_text(rest);
        used = tok_.size();
        return kOk;
      }
      case kArgKeyword: return keyword(a, w, v, t, used);
      case kArgPolygon: return polygon(v, t, used);
      default: return kFail;
    }
  }

  int keyword(int a, const std::string& w, ArgValue& v, std::size_t t, std::size_t& used) {
    const CliDescription& d = clisys;
    const int owner = d.source[static_cast<std::size_t>(a)];
    const std::string up = vm::base::upper(w);
    int found = 0, leading = 0;
    for (int k = 1; k <= d.keywords; ++k) {
      if (d.keyword_owner[static_cast<std::size_t>(k)] != owner) continue;
      const std::string kw = vm::base::upper(d.keyword[static_cast<std::size_t>(k)]);
      if (kw == up) {
        found = k;
        leading = 1;
        break;
      }
      if (kw.size() > up.size() && kw.compare(0, up.size(), up) == 0) {
        if (leading++ == 0) found = k;
      }
    }
    if (found == 0 || leading != 1) {
      vm::NONFTL("Keyword token expected.");
      return kFail;
    }
    v.i = d.keyword_code[static_cast<std::size_t>(found)];
    used = t + 1;
    return kOk;
  }

  int polygon(ArgValue& v, std::size_t t, std::size_t& used) {
    int n = 0;
    std::size_t p = t;
    while (n < kPolygonPoints && p < tok_.size()) {
      double x = 0, y = 0;
      if (!to_double(tok_[p].text, x)) break;
      if (p + 1 >= tok_.size()) return kRanOut;  // the tokens end inside a point
      if (!to_double(tok_[p + 1].text, y)) return kFail;
      v.xy[static_cast<std::size_t>(2 * n)] = x;
      v.xy[static_cast<std::size_t>(2 * n + 1)] = y;
      ++n;
      p += 2;
    }
    if (n < 3) return kFail;
    const bool closed =
        v.xy[0] == v.xy[static_cast<std::size_t>(2 * n - 2)] && v.xy[1] == v.xy[static_cast<std::size_t>(2 * n - 1)];
    if (!closed) {
      if (n >= kPolygonPoints) return kFail;
      v.xy[static_cast<std::size_t>(2 * n)] = v.xy[0];
      v.xy[static_cast<std::size_t>(2 * n + 1)] = v.xy[1];
      ++n;
    }
    v.points = n;
    used = p;
    return kOk;
  }

  const std::vector<Token>& tok_;
  std::string_view line_;
  std::vector<ArgValue>& values_;
};

std::vector<ArgValue> read_defaults(int count) {
  std::vector<ArgValue> values(static_cast<std::size_t>(count) + 1);
  for (int a = 1; a <= count; ++a) {
    int st = 0;
    vm::MEMGET(cli.store, a, &values[static_cast<std::size_t>(a)], st);
  }
  return values;
}

// ---- fetching ------------------------------------------------------------------

ArgValue fetch(int n, std::string_view routine) {
  if (n < 1 || n > clisys.count || cli.store == 0) {
    vm::MESINT(n);
    vm::MESRTN(routine);
    vm::FATAL("%1% is a bad argument number!");
  }
  ArgValue v;
  int st = 0;
  vm::MEMGET(cli.store, n, &v, st);
  if (st != 0) {
    vm::MESRTN(routine);
    vm::FATAL("Error fetching argument from memory.");
  }
  return v;
}

[[noreturn]] void mismatch(std::string_view routine) {
  vm::MESRTN(routine);
  vm::FATAL("Argument type mis-match!");
}

}  // namespace

void usage_store_absent() { delete_store(); }

void usage_store_defaults(const std::vector<ArgValue>& defaults) {
  if (cli.store == 0) return;
  for (std::size_t a = 1; a < defaults.size(); ++a) put(static_cast<int>(a), defaults[a]);
}

void CLINEXT(const int& mode, vm::FStr name, int& code, int& count, int& status) {
  delete_store();
  count = 0;
  code = 0;
  if (mode != 0 && mode != 1) {
    vm::MESRTN("CLINEXT");
    vm::FATAL("Bad IOPT code.");
  }
  std::vector<Token> tokens;
  for (;;) {
    int st = 0;
    std::memset(cli.line, ' ', sizeof cli.line);
    if (mode == 0) {
      vm::RDLINE(vm::FStr(cli.line, kLineLen), st);
      if (st != 0) {
        // No further line can be read.
        status = -10001;
        return;
      }
    } else {
      int len = 0;
      PRSRST(1, vm::FStr(cli.line, kLineLen), kLineLen, len, st);
      if (st != 0 || vm::CFStr(cli.line, kLineLen).trimmed().empty()) {
        status = -10;
        return;
      }
    }
    int starts[kLineTokens], ends[kLineTokens], n = 0;
    vm::CHRTKN(vm::CFStr(cli.line, kLineLen), kLineTokens, starts, ends, n, st);
    if (st != 0) {
      vm::MESINT(kLineTokens);
      vm::NONFTL("More than %1% words on the command line; it is not used.");
      if (mode == 1) {
        status = -10;
        return;
      }
      continue;
    }
    if (n == 0) {
      if (mode == 1) {
        status = -10;
        return;
      }
      continue;
    }
    for (int k = 0; k < n; ++k)
      tokens.push_back(
          {std::string(cli.line + starts[k] - 1, static_cast<std::size_t>(ends[k] - starts[k] + 1)), starts[k] - 1});
    break;
  }
  char full[16];
  std::vector<std::string> usages;
  int alternatives = 0, st = 0;
  USGFND(tokens[0].text, full, usages, alternatives, st);
  if (st != 0) {
    status = st;
    return;
  }
  name.assign(vm::CFStr(full).trimmed());
  const std::string_view line = vm::CFStr(cli.line, kLineLen).trimmed();
  MessageHold hold;
  if (!create_store()) {
    hold.release();
    vm::NONFTL("Error creating the argument store.");
    status = -20;
    return;
  }
  int best = -1, best_failure = 0;
  bool have_best = false;
  char saved[256];
  int saved_len = 0;
  for (int k = 0; k < alternatives; ++k) {
    vm::MESCLR();
    int ucode = 0;
    CLIPRS(full, usages[static_cast<std::size_t>(k)], ucode, st);
    if (st != 0) {
      char msgs[256];
      int len = 0;
      vm::MESLST(msgs, len);
      hold.release();
      if (len > 0) {
        vm::MESCHR(vm::CFStr(msgs, len));
        vm::NONFTL("%1%");
      }
      vm::MESCHR(vm::CFStr(full).trimmed());
      vm::FATAL("Cannot decode usage for %1%");
    }
    std::vector<ArgValue> values = read_defaults(clisys.count);
    int n = clisys.count;
    const int failure = Decoder(tokens, line, values).run(n);
    if (failure == 0) {
      hold.release();
      if (clisys.written > kUsageArgs) {
        vm::MESINT(kUsageArgs);
        vm::FATAL("More arguments in usage than array limit %1%>");
      }
      clisys.count = n;
      for (int a = 1; a <= n; ++a) put(a, values[static_cast<std::size_t>(a)]);
      code = ucode;
      count = n;
      status = 0;
      return;
    }
    if (!have_best || failure > best_failure) {
      have_best = true;
      best = k;
      best_failure = failure;
      vm::MESLST(saved, saved_len);
    }
  }
  delete_store();
  hold.release();
  status = -20;
  if (best_failure > 0 && saved_len > 0) {
    vm::MESCHR(vm::CFStr(saved, saved_len));
    vm::NONFTL("%1%");
  } else {
    best = -1;
  }
  print_usages(full, usages, alternatives > 1, best);
  clisys.count = 0;
}

void CLIKND(const int& n, int& type) {
  fetch(n, "CLIKND");
  type = clisys.type[static_cast<std::size_t>(n)];
}

void CLISTR(const int& n, vm::FStr text) {
  const ArgValue v = fetch(n, "CLISTR");
  const int t = v.type;
  if (!(t == kArgString || t == kArgEol || t == kArgCoverage || t == kArgTin || t == kArgQuery || t < 0))
    mismatch("CLISTR");
  text.assign(v.text_view());
}

void CLIINT(const int& n, int& value) {
  const ArgValue v = fetch(n, "CLIINT");
  if (v.type != kArgInteger && v.type != kArgKeyword) mismatch("CLIINT");
  value = v.i;
}

void CLIREL(const int& n, float& value) {
  const ArgValue v = fetch(n, "CLIREL");
  if (v.type != kArgReal && v.type != kArgAngle) mismatch("CLIREL");
  value = v.r;
}

void CLIDBL(const int& n, double& value) {
  const ArgValue v = fetch(n, "CLIDBL");
  if (v.type != kArgDouble && v.type != kArgValue) mismatch("CLIDBL");
  value = v.d[0];
}

void CLIBOX(const int& n, std::span<double, 4> box) {
  const ArgValue v = fetch(n, "CLIBOX");
  if (v.type != kArgBox) {
    vm::MESINT(n);
    vm::MESINT(v.type);
    vm::MESRTN("CLIBOX");
    vm::FATAL("Argument type mis-match on %1%: got %2%, expected 9.");
  }
  std::copy(v.d.begin(), v.d.end(), box.begin());
}

void CLIPNT(const int& n, std::span<double, 2> point) {
  const ArgValue v = fetch(n, "CLIPOINT");
  if (v.type != kArgXY) mismatch("CLIPOINT");
  point[0] = v.d[0];
  point[1] = v.d[1];
}

void CLIPLY(const int& n, std::span<double> points, int& count) {
  const ArgValue v = fetch(n, "CLIPLY");
  if (v.type != kArgPolygon) mismatch("CLIPLY");
  const std::size_t k = std::min(points.size() / 2, static_cast<std::size_t>(v.points));
  std::copy(v.xy.begin(), v.xy.begin() + static_cast<std::ptrdiff_t>(2 * k), points.begin());
  count = static_cast<int>(k);
}

void CLIGET(const int& mode, vm::FStr name, int& count, std::span<int> kinds, std::span<std::string> texts,
            std::span<int> integers, std::span<float> reals, std::span<double> doubles, int& code, int& status) {
  CLINEXT(mode, name, code, count, status);
  if (status != 0) return;
  for (int a = 1; a <= count; ++a) {
    const auto i = static_cast<std::size_t>(a - 1);
    int type = 0;
    CLIKND(a, type);
    if (i < kinds.size()) kinds[i] = type;
    const ArgValue v = fetch(a, "CLIGET");
    switch (v.type) {
      case kArgInteger:
      case kArgKeyword:
        if (i < integers.size()) integers[i] = v.i;
        break;
      case kArgReal:
      case kArgAngle:
        if (i < reals.size()) reals[i] = v.r;
        break;
      case kArgDouble:
      case kArgValue:
        if (i < doubles.size()) doubles[i] = v.d[0];
        break;
      case kArgString:
      case kArgEol:
      case kArgCoverage:
      case kArgTin:
      case kArgQuery:
        if (i < texts.size()) texts[i] = std::string(v.text_view());
        break;
      default: break;
    }
  }
}

bool cli_is_graphic(const int& n) { return fetch(n, "CLIKND").type < 0; }

void CLILIN(vm::FStr text) { text.assign(vm::CFStr(cli.line, kLineLen).trimmed()); }

void CLIEND() {
  delete_store();
  USGFRE();
}

}  // namespace vok
