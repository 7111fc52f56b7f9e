// Outside references for the fitting tests: numpy's least squares and GDAL's
// ground-control-point transformer, run as separate programs.
#pragma once

#include <cstdio>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "testkit/run_program.hpp"

namespace oracle {

// Runs a shell command built only from numbers and fixed words; the output,
// or nothing when the command failed.
inline std::optional<std::string> run(const std::string& cmd) {
  testkit::Outcome r = testkit::run_shell(cmd + " 2>/dev/null");
  if (r.code != 0) return std::nullopt;
  return std::move(r.out);
}

inline std::vector<double> numbers(const std::string& s) {
  std::vector<double> v;
  const char* p = s.c_str();
  char* end = nullptr;
  for (;;) {
    const double d = std::strtod(p, &end);
    if (end == p) break;
    v.push_back(d);
    p = end;
  }
  return v;
}

inline std::string num(double d) {
  char b[40];
  std::snprintf(b, sizeof b, "%.17g", d);
  return b;
}

// numpy.linalg.lstsq on the linearised equations of one kind of fit ("aff":
// a, b, c, d, e, f; "sim": P, Q, R, S; "prj": a..h), carrying `from` onto `to`.
inline std::optional<std::vector<double>> numpy_fit(const std::string& kind, const std::vector<double>& from,
                                                    const std::vector<double>& to) {
  static const char* script =
      "import sys, numpy as np\n"
      "k = sys.argv[1]; v = [float(s) for s in sys.argv[2:]]; n = len(v) // 4\n"
      "f = v[:2*n]; t = v[2*n:]; A = []; r = []\n"
      "for i in range(n):\n"
      "    x, y, X, Y = f[2*i], f[2*i+1], t[2*i], t[2*i+1]\n"
      "    if k == \"aff\": A += [[x, 0, y, 0, 1, 0], [0, x, 0, y, 0, 1]]\n"
      "    elif k == \"sim\": A += [[x, y, 1, 0], [y, -x, 0, 1]]\n"
      "    else: A += [[x, 0, y, 0, 1, 0, -x*X, -y*X], [0, x, 0, y, 0, 1, -x*Y, -y*Y]]\n"
      "    r += [X, Y]\n"
      "s = np.linalg.lstsq(np.array(A), np.array(r), rcond=None)[0]\n"
      "print(\" \".join(repr(float(c)) for c in s))\n";
  std::string cmd = "/usr/bin/python3 -c '" + std::string(script) + "' " + kind;
  for (double d : from) cmd += " " + num(d);
  for (double d : to) cmd += " " + num(d);
  auto out = run(cmd);
  if (!out) return std::nullopt;
  return numbers(*out);
}

// Points of a known transformation with a little noise, from a fixed seed.
struct PointSet {
  std::vector<double> from, to;
};
template <class F>
PointSet noisy(int n, F transform, double noise, unsigned seed) {
  std::mt19937 gen(seed);
  std::uniform_real_distribution<double> where(0.0, 30.0), jitter(-noise, noise);
  PointSet s;
  for (int i = 0; i < n; ++i) {
    const double x = where(gen), y = where(gen);
    double X = 0, Y = 0;
    transform(x, y, X, Y);
    s.from.insert(s.from.end(), {x, y});
    s.to.insert(s.to.end(), {X + jitter(gen), Y + jitter(gen)});
  }
  return s;
}

}  // namespace oracle
