// Another local user racing this one's runs in a folder that every user may
// write: her moves of the folder's entries, and how long the race of runs
// goes on.
#pragma once

#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <system_error>

namespace testkit {

// Her moves in `folder`, until the file `stop` exists (200,000 turns at
// most): every entry not hers taken (renamed to a name of hers, "her-N", a
// link to `target` put in its place), and her own "box" swapped between a
// folder and a link to `target`. Meant for run_as; returns 0.
inline int swap_entries(const std::string& folder, const std::string& target, const std::string& stop) {
  int turns = 0;
  while (::access(stop.c_str(), F_OK) != 0 && turns < 200000) {
    ++turns;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(folder, ec)) {
      const std::string n = e.path().filename().string();
      if (n.rfind("her-", 0) == 0 || n == "box" || n == "stop") continue;
      const std::string to = folder + "/her-" + std::to_string(turns);
      if (::rename(e.path().c_str(), to.c_str()) == 0) ::symlink(target.c_str(), e.path().c_str());
    }
    const std::string box = folder + "/box";
    ::rmdir(box.c_str());
    ::unlink(box.c_str());
    if (turns % 2 == 0) ::mkdir(box.c_str(), 0777);
    else ::symlink(target.c_str(), box.c_str());
    ::usleep(200);
  }
  return 0;
}

// Whether a race of runs begun at `start` goes on after `runs` runs: for
// three seconds and 100 runs at least, for `most` at the most.
inline bool race_goes_on(std::chrono::steady_clock::time_point start, int runs, std::chrono::seconds most) {
  const auto elapsed = std::chrono::steady_clock::now() - start;
  return (elapsed < std::chrono::seconds(3) || runs < 100) && elapsed < most;
}

}  // namespace testkit
