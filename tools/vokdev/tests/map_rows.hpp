// Rows of "vokdev map run" calls with the line each prints: the script of
// the calls run once, the device's own lines ("DEV ...") and the hooks'
// ("HOOK ...") left out.
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "testkit/files.hpp"
#include "testkit/programs.hpp"
#include "testkit/run_program.hpp"
#include "testkit/temp_dir.hpp"

namespace vokdev_test {

using MapRows = std::vector<std::pair<std::string, std::string>>;

inline void expect_map_rows(const MapRows& rows) {
  testkit::TempDir dir;
  std::string script;
  for (const auto& [call, line] : rows) script += call + "\n";
  testkit::spit(dir / "s.txt", script);
  const testkit::Outcome r = testkit::run_program({testkit::vokdev(), "map", "run", dir / "s.txt"}, dir);
  ASSERT_EQ(r.code, 0) << r.err;
  std::vector<std::string> lines;
  std::istringstream in(r.out);
  for (std::string l; std::getline(in, l);)
    if (l.rfind("DEV ", 0) != 0 && l.rfind("HOOK ", 0) != 0) lines.push_back(l);
  ASSERT_EQ(lines.size(), rows.size()) << r.out;
  for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(lines[i], rows[i].second) << rows[i].first;
}

}  // namespace vokdev_test
