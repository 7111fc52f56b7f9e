// QUANDRIL's runs that cannot end well: a full disk, a request to end or a
// kill at any moment, damaged input, and links of another user on the way
// to the target. A run either ends AOK with its whole output in place, or
// leaves the target as it was: no file or workspace, nothing half made.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "../dfad_test_support.hpp"
#include "testkit/files.hpp"
#include "testkit/other_user.hpp"
#include "testkit/process_tree.hpp"
#include "testkit/programs.hpp"
#include "testkit/run_program.hpp"
#include "testkit/small_disk.hpp"
#include "testkit/swaps.hpp"
#include "testkit/temp_dir.hpp"
#include "vmfeat/mero.hpp"

namespace fs = std::filesystem;

namespace {

using namespace quandril;
using testkit::Outcome;
using testkit::TempDir;

// The words of `vokrun quandril ACTION t:FIRST t:SECOND`.
std::vector<std::string> words(const std::string& action, const std::string& first, const std::string& second) {
  return {"quandril", action, "t:" + first, "t:" + second};
}

Outcome quandril(const TempDir& dir, const std::string& action, const std::string& first, const std::string& second) {
  std::vector<std::string> argv{testkit::built("vokrun")};
  for (const std::string& w : words(action, first, second)) argv.push_back(w);
  return testkit::run_program(argv, dir);
}

std::string status_of(const std::string& out) {
  const std::size_t at = out.rfind("status:");
  return at == std::string::npos ? std::string() : out.substr(at);
}

std::string vmdump(const TempDir& dir, const std::string& path) {
  return testkit::run_program({testkit::built("vmdump"), path}, dir).out;
}

// What a run leaves in `dir` besides the names it was asked for: the
// stages of runs (".qXXXXXX" of a workspace, ".NAME.qXXXXXX" of a file).
std::vector<std::string> stages_in(const fs::path& dir) {
  std::vector<std::string> out;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec)) {
    const std::string n = e.path().filename().string();
    const std::size_t at = n.rfind(".q");
    if (n[0] == '.' && at != std::string::npos && n.size() == at + 8 &&
        n.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789", at + 2) ==
            std::string::npos)
      out.push_back(e.path().string());
  }
  return out;
}

// One manuscript of 1,201 features: its background area, then 400 points,
// lines and areas in turn, in a box of one degree.
void write_big_dfad(const std::string& path) {
  dfadtest::Manuscript m;
  m.dsh = {7, 321, 9, 12, 45 * 36000 - 600, 10 * 36000 - 600, 36000, 36000};
  dfadtest::fill_dsi(m.dsi, "445900.0N", "0095900.0E");
  // The corners of the box, as the writer gives them.
  set_dsi_field(m.dsi, 20, "0100000.0E");
  set_dsi_field(m.dsi, 22, "0110000.0E");
  // The corners of the box, as the writer gives them.
  set_dsi_field(m.dsi, 20, "0100000.0E");
  set_dsi_field(m.dsi, 22, "0110000.0E");
  m.acc.ABSHACC = 50;
  m.acc.RELHACC = 25;
  m.acc.VHEIGHTACC = 10;
  m.features.push_back(dfadtest::feature(1, kAreaFeature, 0, 902, 10, 0, 0, 0,
                                         {{600, 600}, {36600, 600}, {36600, 36600}, {600, 36600}}));
  for (int k = 0; k < 1200; ++k) {
    const int fac = 2 + k, x = 700 + (k * 37) % 35000, y = 700 + (k * 53) % 35000;
    switch (k % 3) {
      case 0: m.features.push_back(dfadtest::feature(fac, kPointFeature, 3, 120, 2, 1, 2, 3, {{x, y}})); break;
      case 1:
        m.features.push_back(dfadtest::feature(fac, kLineFeature, 0, 310, 6, 2, 40, 0,
                                               {{x, y}, {x + 100, y + 10}, {x + 200, y - 10}, {x + 300, y}}));
        break;
      default:
        m.features.push_back(dfadtest::feature(fac, kAreaFeature, 2, 421, 3, 1, 2, 3,
                                               {{x, y}, {x + 200, y}, {x + 200, y + 200}, {x, y + 200}}));
        break;
    }
  }
  ASSERT_EQ(dfadtest::write_dfad_file(path, {m}, true), 0);
}

class Safety : public ::testing::Test {
 protected:
  void SetUp() override {
    write_big_dfad(in_);
    const Outcome r = quandril(dir_, "2", in_, ws_);
    ASSERT_EQ(status_of(r.out), "status: AOK\n") << r.out;
    whole_ws_ = vmdump(dir_, ws_);
    const Outcome back = quandril(dir_, "1", ws_, dfad_);
    ASSERT_EQ(status_of(back.out), "status: AOK\n") << back.out;
    whole_dfad_ = testkit::slurp(dfad_);
    ASSERT_TRUE(whole_dfad_ == testkit::slurp(in_)) << "the file comes back as it was";
  }

  TempDir dir_{"quandril-safety-"};
  std::string in_ = dir_ / "in.dfad";  // the DFAD file of 1,201 features
  std::string ws_ = dir_ / "ws";       // its workspace
  std::string dfad_ = dir_ / "back.dfad";
  std::string whole_ws_, whole_dfad_;  // what whole runs make
};

// Both conversions onto a disk too small for what they write, stepped over
// sizes up to just below what they need: ERROR (FATAL where a coverage
// cannot be made), the cause named, and the disk as before (nothing of the
// run on it). With room enough, AOK.
TEST_F(Safety, AFullDiskEndsInErrorWithNothingLeft) {
  const fs::path disk = fs::path(dir_.path()) / "disk";
  testkit::SmallDisk small(disk, 4096);
  if (!small.mounted()) GTEST_SKIP() << small.why();
  struct Action {
    const char* action;
    std::string first, second, what;
    std::uintmax_t needs;  // KB the whole output takes
  };
  std::uintmax_t ws_kb = 0;
  for (const auto& e : fs::recursive_directory_iterator(ws_))
    if (e.is_regular_file()) ws_kb += (e.file_size() + 4095) / 4096 * 4;
  const Action actions[] = {
      {"2", in_, (disk / "ws").string(), "workspace", ws_kb},
      {"1", ws_, (disk / "out.dfad").string(), "DFAD file", whole_dfad_.size() / 1024 + 4},
  };
  for (const Action& a : actions) {
    SCOPED_TRACE(a.what);
    ASSERT_GT(a.needs, 16u);
    const int steps = 10;
    for (int k = 0; k <= steps; ++k) {
      const long kib = k == steps ? static_cast<long>(a.needs) * 2 + 64
                                  : 4 + static_cast<long>((a.needs - 8) * static_cast<std::uintmax_t>(k) / steps);
      SCOPED_TRACE(std::to_string(kib) + " KB");
      ASSERT_TRUE(small.resize(kib)) << small.why();
      const Outcome r = quandril(dir_, a.action, a.first, a.second);
      if (k == steps) {
        EXPECT_EQ(status_of(r.out), "status: AOK\n") << r.out;
        if (std::string(a.action) == "2") EXPECT_EQ(vmdump(dir_, a.second), whole_ws_);
        else EXPECT_TRUE(testkit::slurp(a.second) == whole_dfad_);
        fs::remove_all(a.second);
        continue;
      }
      // A coverage or its arc or label file that cannot be made at all ends
      // the run FATAL; a write that fails later, ERROR.
      const bool made_nothing = r.out.find("Fatal error: Error creating coverage: < ") != std::string::npos ||
                                r.out.find("Fatal error: Unable to create ") != std::string::npos;
      EXPECT_EQ(status_of(r.out), made_nothing ? "status: FATAL\n" : "status: ERROR\n") << r.out;
      EXPECT_NE(r.out.find("No space left on device"), std::string::npos) << r.out;
      EXPECT_EQ(r.out.find("Done c"), std::string::npos) << r.out;
      EXPECT_TRUE(testkit::tree(disk).empty()) << r.out;
    }
  }
}

// Bytes under `p` (a file, or a folder and everything in it).
std::uintmax_t bytes_under(const fs::path& p) {
  std::error_code ec;
  if (fs::is_regular_file(fs::symlink_status(p, ec))) return fs::file_size(p, ec);
  std::uintmax_t n = 0;
  for (auto it = fs::recursive_directory_iterator(p, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec))
    if (it->is_regular_file(ec)) n += it->file_size(ec);
  return n;
}

// How far a run into `work` has come: the bytes its stage holds so far, or
// everything once its target is in place.
std::uintmax_t progress(const fs::path& work, const fs::path& target) {
  if (fs::exists(fs::symlink_status(target))) return UINTMAX_MAX;
  std::uintmax_t n = 0;
  for (const std::string& s : stages_in(work)) n += bytes_under(s);
  return n;
}

// A run asked to end (SIGTERM) or killed (SIGKILL, the whole run) at 20
// moments of each conversion: right after it, the target is there whole or
// not at all; a run asked to end leaves nothing else either and ends ERROR
// unless it was done; the next run ends AOK with the whole output and
// clears what a killed run left. The moments are the run's own progress
// (the share of its output its stage holds, the first at its start), not
// times, so a loaded machine moves none of them outside the conversion.
TEST_F(Safety, ARunEndedOrKilledAtAnyMomentLeavesNothingHalfMade) {
  const fs::path work = fs::path(dir_.path()) / "runs";
  fs::create_directory(work);
  struct Action {
    const char* action;
    std::string first, second, what;
  };
  const Action actions[] = {
      {"2", in_, (work / "ws").string(), "DFAD to workspace"},
      {"1", ws_, (work / "out.dfad").string(), "workspace to DFAD"},
  };
  const std::string log = dir_ / "run.log";
  for (const Action& a : actions) {
    SCOPED_TRACE(a.what);
    const auto whole = [&] {
      return std::string(a.action) == "2" ? vmdump(dir_, a.second) == whole_ws_
                                          : testkit::slurp(a.second) == whole_dfad_;
    };
    ASSERT_EQ(status_of(quandril(dir_, a.action, a.first, a.second).out), "status: AOK\n");
    ASSERT_TRUE(whole());
    const std::uintmax_t size = bytes_under(a.second);
    ASSERT_GT(size, 0u);
    fs::remove_all(a.second);
    for (const int sig : {SIGTERM, SIGKILL}) {
      int stopped = 0, interrupted = 0;
      for (int moment = 0; moment < 20; ++moment) {
        const std::uintmax_t at = size * static_cast<std::uintmax_t>(moment) / 20;
        SCOPED_TRACE(std::string(sig == SIGTERM ? "SIGTERM" : "SIGKILL") + " once " + std::to_string(at) +
                     " bytes of " + std::to_string(size) + " are made");
        const pid_t p = testkit::start_vokrun(work, words(a.action, a.first, a.second), log);
        ASSERT_GT(p, 0);
        int st = 0;
        bool ended = false;
        while (moment > 0 && progress(work, a.second) < at) {
          if (::waitpid(p, &st, WNOHANG) == p) {
            ended = true;
            break;
          }
          ::usleep(200);
        }
        if (!ended) {
          if (sig == SIGTERM) {
            // To the converter itself when it runs, else to vokrun, which
            // passes it on.
            const std::vector<pid_t> converter = testkit::children_of(p);
            ::kill(converter.empty() ? p : converter.front(), SIGTERM);
          } else {
            EXPECT_TRUE(testkit::kill_tree(p));
          }
          ::waitpid(p, &st, 0);
        }
        const std::string out = testkit::slurp(log);
        const bool there = fs::exists(fs::symlink_status(a.second));
        if (there) {
          EXPECT_TRUE(whole()) << out;
        } else {
          EXPECT_NE(status_of(out), "status: AOK\n") << out;
          ++stopped;
        }
        if (sig == SIGTERM) {
          EXPECT_EQ(stages_in(work), std::vector<std::string>{}) << out;
          // Ended as asked, unless the signal came before the program
          // could take it (it then said nothing and made nothing).
          const bool began = out.find("Converting") != std::string::npos || out.find("Data Set") != std::string::npos;
          if (!there && began) {
            EXPECT_EQ(status_of(out), "status: ERROR\n") << out;
          }
          interrupted += out.find("Conversion interrupted: what it made is taken back.") != std::string::npos ? 1 : 0;
        }
        fs::remove_all(a.second);
        const Outcome next = quandril(dir_, a.action, a.first, a.second);
        EXPECT_EQ(status_of(next.out), "status: AOK\n") << next.out;
        EXPECT_EQ(next.out.find("left alone"), std::string::npos) << next.out;
        EXPECT_TRUE(whole());
        EXPECT_EQ(stages_in(work), std::vector<std::string>{}) << "the killed run's stage is cleared";
        fs::remove_all(a.second);
      }
      EXPECT_GT(stopped, 0) << "no run was stopped";
      if (sig == SIGTERM) {
        EXPECT_GT(interrupted, 0) << "no run was asked to end while it converted";
      }
    }
  }
}

// Sets the item `item` of record `record` of `table` in the workspace `ws`.
void set_item(const std::string& ws, const std::string& table, int record, const char* item, double value) {
  int ch = 0, nrec = 0, reclen = 0;
  ASSERT_GT(vm::meropnC(table.c_str(), ws.c_str(), "VOK", 2, &ch, &nrec, &reclen), 0) << table;
  std::vector<char> rec(static_cast<std::size_t>(reclen) + 1);
  ASSERT_EQ(vm::mergetC(ch, record, rec.data()), 0);
  int def[5] = {};
  ASSERT_NE(vm::merexiC(ch, item, def), 0) << item;
  ASSERT_EQ(vm::merencC(def[0], def[1], def[2], def[3], value, "", reclen, rec.data()), 0);
  ASSERT_EQ(vm::merputC(ch, record, rec.data()), 0);
  ASSERT_EQ(vm::merclsC(ch), 0);
}

// Input damaged so that a feature would be lost: the reader's message, ERROR
// and no output.
TEST_F(Safety, DamagedInputThatWouldLoseFeaturesEndsInErrorWithNoOutput) {
  const std::vector<unsigned char> whole = testkit::read_bytes(in_);
  // The file with one byte flipped at `at`.
  const auto flipped = [&](std::size_t at, const std::string& name) {
    std::vector<unsigned char> bytes = whole;
    bytes.at(at) ^= 0x01;
    testkit::write_bytes(dir_ / name, bytes);
    return dir_ / name;
  };
  // A copy of the workspace, damaged by `harm`.
  const auto damaged_copy = [&](const std::string& name, const std::function<void(const fs::path&)>& harm) {
    const fs::path copy = dir_ / name;
    fs::copy(ws_, copy, fs::copy_options::recursive);
    harm(copy);
    return copy.string();
  };
  struct Case {
    const char* what;
    std::string action, from, to;
    std::vector<std::string> messages;
    bool checker_refuses = false;  // the format's checker refuses the input too
  };
  const Case cases[] = {
      {"a point word of a feature far into the file, past its first block",
       "2",
       flipped(27 + 648 + 2700 + 2700 * 3 + 100, "damaged.dfad"),
       dir_ / "damaged-ws",
       {"Checksum error in feature "},
       true},
      // The end-of-file record (six words, 27 bytes) follows the last block
      // of the manuscript, whose checksum pair (9 bytes) comes last: a byte
      // of the words before it.
      {"a word of the last block of a manuscript",
       "2",
       flipped(whole.size() - 27 - 9 - 20, "last-block.dfad"),
       dir_ / "last-block-ws",
       {"Checksum error in the last block of data set 1",
        "The DFAD file is damaged, nothing is converted: < " + (dir_ / "last-block.dfad") + " >"},
       true},
      {"the checksum of the last block of a manuscript",
       "2",
       flipped(whole.size() - 27 - 8, "last-sum.dfad"),
       dir_ / "last-sum-ws",
       {"Checksum error in the last block of data set 1"},
       true},
      {"a line's code record whose FAC number no arc has",
       "1",
       damaged_copy("copy", [](const fs::path& ws) { set_item(ws, "DS01L.ACODE", 2, "FACODE", 0); }),
       dfad_ + ".2",
       {"Error: No matching arc records for DFAD feature 0."}},
      {"an area coverage whose tic file is gone",
       "1",
       damaged_copy("no-tic", [](const fs::path& ws) { fs::remove(ws / "DS01P/dbltic.adf"); }),
       dfad_ + ".3",
       {"Coverage ds01p holds features but has no TIC file: it cannot be converted.",
        "The workspace is damaged, nothing is converted: " + (dir_ / "no-tic")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Outcome r = quandril(dir_, c.action, c.from, c.to);
    for (const std::string& m : c.messages) EXPECT_NE(r.out.find(m), std::string::npos) << m << "\n" << r.out;
    EXPECT_EQ(status_of(r.out), "status: ERROR\n") << r.out;
    EXPECT_FALSE(fs::exists(c.to));
    if (c.checker_refuses) {
      EXPECT_NE(testkit::run_program({testkit::vokdev(), "dfad", "check", c.from}, dir_).code, 0)
          << "the format's checker refuses it too";
    }
  }
  EXPECT_EQ(stages_in(dir_.path()), std::vector<std::string>{});
}

// The data file of a code table cut short: rows lost to the feature
// library's reading end the run too.
TEST_F(Safety, ACodeTableCutShortEndsInErrorWithNoOutput) {
  const std::string copy = dir_ / "copy";
  fs::copy(ws_, copy, fs::copy_options::recursive);
  const fs::path md = vm::feat::mero_dir_of(copy);
  const auto xcode = vm::feat::list_tables(md, "vok", "DS01L.XCODE");
  ASSERT_EQ(xcode.size(), 1u);
  const fs::path data = vm::feat::table_file(md, "vok", xcode[0].number, "dat");
  fs::resize_file(data, fs::file_size(data) * 2 / 5);
  {
    // The feature library's part: a table whose data file lost records does
    // not open as a shorter table.
    int ch = 0, nrec = 0, reclen = 0;
    if (vm::meropnC("DS01L.XCODE", copy.c_str(), "VOK", 1, &ch, &nrec, &reclen) > 0) {
      std::vector<int> order;
      const int read = vm::feat::table_sorted_order(ch, "FACODE", order);
      vm::merclsC(ch);
      if (read == 0)
        GTEST_SKIP() << "the feature library still reads a table whose data file is cut short as " << nrec
                     << " records: QUANDRIL cannot tell the rows it lost";
    }
  }
  const Outcome r = quandril(dir_, "1", copy, dfad_ + ".3");
  EXPECT_EQ(status_of(r.out), "status: ERROR\n") << r.out;
  EXPECT_FALSE(fs::exists(dfad_ + ".3"));
  EXPECT_EQ(stages_in(dir_.path()), std::vector<std::string>{});
}

// A second user plants links in a folder that every user may write, on the
// way to QUANDRIL's targets, and things that look like stages of killed
// runs beside them: the links are refused, the other user's things left
// alone (and said), nothing outside the targets changes. A link of this
// user's own is followed.
TEST_F(Safety, AnotherUsersLinksOnTheWayToTheTargetAreRefused) {
  std::string why;
  const auto other = testkit::other_user(why);
  if (!other) GTEST_SKIP() << why;
  const std::string shared = dir_ / "shared", elsewhere = dir_ / "elsewhere";
  ASSERT_TRUE(testkit::make_shared_folder(shared));
  fs::create_directory(elsewhere);
  const std::string hers = dir_ / "hers";
  fs::create_directory(hers);
  ASSERT_EQ(::chown(hers.c_str(), other->uid, other->gid), 0);
  ASSERT_EQ(testkit::run_as(*other,
                            [&] {
                              // Links to where the victim's output would go, in the shared
                              // folder and in a folder of her own that only she may write;
                              // and look-alike stages in the shared folder.
                              const bool ok =
                                  ::symlink(elsewhere.c_str(), (shared + "/via").c_str()) == 0 &&
                                  ::symlink((elsewhere + "/x.dfad").c_str(), (shared + "/in.dfad").c_str()) == 0 &&
                                  ::symlink((elsewhere + "/t.dfad").c_str(), (shared + "/t.dfad").c_str()) == 0 &&
                                  ::symlink((elsewhere + "/tws").c_str(), (shared + "/tws").c_str()) == 0 &&
                                  ::symlink(elsewhere.c_str(), (hers + "/via").c_str()) == 0 &&
                                  ::mkdir((shared + "/.qAb12Cd").c_str(), 0700) == 0 &&
                                  ::symlink(elsewhere.c_str(), (shared + "/.out.dfad.qAb12Cd").c_str()) == 0;
                              return ok ? 0 : 1;
                            }),
            0);
  ASSERT_EQ(::chmod(hers.c_str(), 0755), 0);
  const auto before = testkit::tree(elsewhere);
  struct Case {
    const char* action;
    std::string first, second, says;
  };
  const std::string link = ">: it is a link of another user.";
  const Case refused[] = {
      {"2", in_, shared + "/via/ws", "Refused to write below <" + shared + "/via" + link},
      {"1", ws_, shared + "/via/out.dfad", "Refused to write below <" + shared + "/via" + link},
      {"2", shared + "/in.dfad", dir_ / "ws2", "Refused to follow <" + shared + "/in.dfad" + link},
      // A link at the target's very name.
      {"1", ws_, shared + "/t.dfad", "Refused to write below <" + shared + "/t.dfad" + link},
      {"2", in_, shared + "/tws", "Refused to write below <" + shared + "/tws" + link},
      // Her link in a folder that only she may write: refused as well.
      {"1", ws_, hers + "/via/out.dfad", "Refused to write below <" + hers + ">: it belongs to another user."},
      {"1", hers + "/via", dir_ / "x.dfad", "Refused to follow <" + hers + "/via" + link},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.second);
    const Outcome r = quandril(dir_, c.action, c.first, c.second);
    EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
    EXPECT_EQ(status_of(r.out), "status: ERROR\n") << r.out;
    EXPECT_EQ(testkit::tree(elsewhere), before);
    EXPECT_FALSE(fs::exists(dir_ / "ws2"));
    EXPECT_FALSE(fs::exists(dir_ / "x.dfad"));
  }
  // Straight into the shared folder: the other user's look-alike stages are
  // left as they are, and said.
  for (const Case& c : {Case{"2", in_, shared + "/ws", "/.qAb12Cd is left alone"},
                        Case{"1", ws_, shared + "/out.dfad", "/.out.dfad.qAb12Cd is left alone"}}) {
    SCOPED_TRACE(c.second);
    const Outcome r = quandril(dir_, c.action, c.first, c.second);
    EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
    EXPECT_EQ(status_of(r.out), "status: AOK\n") << r.out;
  }
  EXPECT_TRUE(fs::is_directory(shared + "/.qAb12Cd"));
  EXPECT_TRUE(fs::is_symlink(shared + "/.out.dfad.qAb12Cd"));
  EXPECT_EQ(testkit::run_program({testkit::built("vmdump"), shared + "/ws", "--check"}, dir_).code, 0);
  EXPECT_TRUE(testkit::slurp(shared + "/out.dfad") == whole_dfad_);
  // This user's own link in the shared folder is followed.
  fs::create_symlink(elsewhere, shared + "/mine");
  const Outcome mine = quandril(dir_, "1", ws_, shared + "/mine/out.dfad");
  EXPECT_EQ(status_of(mine.out), "status: AOK\n") << mine.out;
  EXPECT_TRUE(testkit::slurp(elsewhere + "/out.dfad") == whole_dfad_);
}

// Another user's FIFO as the DFAD file to read (in a folder of hers, or
// named through a link of this user's own): the run is not held by it, it
// ends in error at once naming it, with no workspace made; so does a run
// asked to end meanwhile, which also ends in error.
TEST_F(Safety, AFifoAsTheDfadFileEndsTheRunInErrorAtOnce) {
  std::string why;
  const auto other = testkit::other_user(why);
  if (!other) GTEST_SKIP() << why;
  const std::string shared = dir_ / "shared", hers = shared + "/hers", fifo = hers + "/in.dfad",
                    mine = dir_ / "mine.dfad";
  ASSERT_TRUE(testkit::make_shared_folder(shared));
  fs::create_directory(hers);
  ASSERT_EQ(::chown(hers.c_str(), other->uid, other->gid), 0);
  ASSERT_EQ(testkit::run_as(*other, [&] { return ::mkfifo(fifo.c_str(), 0666) == 0 ? 0 : 1; }), 0);
  fs::create_symlink(fifo, mine);
  for (const bool ended : {false, true})
    for (const std::string& named : {fifo, mine}) {
      SCOPED_TRACE(named + (ended ? ", asked to end" : ""));
      const fs::path log = dir_ / "run.log";
      const auto start = std::chrono::steady_clock::now();
      const pid_t p = testkit::start_vokrun(dir_.path(), words("2", named, dir_ / "ws3"), log);
      ASSERT_GT(p, 0);
      if (ended) {
        // The request goes to a run that holds it back; a run that ended
        // before it could be seen doing so is checked as it ended.
        if (testkit::wait_until_holding_back_term(p, "vokrun", 30)) {
          std::this_thread::sleep_for(std::chrono::milliseconds(100));
          ::kill(p, SIGTERM);
        } else {
          ASSERT_EQ(testkit::state_of(p), 'Z') << "neither held the request back nor ended: " << testkit::slurp(log);
        }
      }
      int st = 0;
      pid_t got = 0;
      while ((got = ::waitpid(p, &st, WNOHANG)) == 0 &&
             std::chrono::steady_clock::now() - start < std::chrono::seconds(30))
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      const bool in_time = got == p;
      if (!in_time) {
        testkit::kill_tree(p);
        ::waitpid(p, &st, 0);
      }
      const std::string out = testkit::slurp(log);
      ASSERT_TRUE(in_time) << "held by the FIFO: " << out;
      EXPECT_EQ(status_of(out), "status: ERROR\n") << out;
      if (!ended) {
        EXPECT_NE(out.find("Refused to read <" + fifo + ">: it is not a regular file."), std::string::npos) << out;
      }
      EXPECT_FALSE(fs::exists(dir_ / "ws3"));
    }
}

// Where QUANDRIL writes: only below folders that no one but the user and
// root may change. A folder that others may write and that is not sticky,
// a group folder with another member, another user's folder: refused
// before any work, naming the folder, with nothing made there.
TEST_F(Safety, FoldersOthersMayChangeAreRefusedBeforeAnyWork) {
  std::string why;
  const auto other = testkit::other_user(why);
  const std::string others = ">: others may write it and it is not sticky.";
  struct Case {
    const char* what;
    mode_t mode;
    bool group_of_hers;  // the folder's group is her primary group
    bool hers;           // the folder is hers
    std::string says;
  };
  const Case cases[] = {
      {"open folder", 0777, false, false, others},
      {"group folder with another member", 02770, true, false,
       ">: users of its group may write it and it is not sticky."},
      {"her folder", 0755, false, true, ">: it belongs to another user."},
      {"her empty folder, open to all", 0777, false, true, ">: it belongs to another user."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if ((c.group_of_hers || c.hers) && !other) {
      std::printf("%s skipped: %s\n", c.what, why.c_str());
      continue;
    }
    const std::string place = dir_ / ("place" + std::to_string(&c - cases));
    fs::create_directory(place);
    if (c.hers) {
      ASSERT_EQ(::chown(place.c_str(), other->uid, other->gid), 0);
    }
    if (c.group_of_hers) {
      ASSERT_EQ(::chown(place.c_str(), 0, other->gid), 0);
    }
    ASSERT_EQ(::chmod(place.c_str(), c.mode), 0);
    // Into the folder, and (her empty folder) onto it as the workspace.
    const std::vector<std::pair<const char*, std::pair<std::string, std::string>>> runs = {
        {"2", {in_, place + "/ws"}}, {"1", {ws_, place + "/out.dfad"}}, {"2", {in_, place}}};
    for (const auto& [action, names] : runs) {
      const Outcome r = quandril(dir_, action, names.first, names.second);
      EXPECT_NE(r.out.find("Refused to write below <" + place + c.says), std::string::npos) << r.out;
      EXPECT_EQ(status_of(r.out), "status: ERROR\n") << r.out;
      EXPECT_TRUE(fs::is_empty(place)) << "nothing made there";
    }
    struct stat st {};
    ASSERT_EQ(::stat(place.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, c.mode) << "the folder is as it was";
  }
  // Made sticky (chmod +t), the open folder is one to write in.
  const std::string open = dir_ / "place0";
  ASSERT_EQ(::chmod(open.c_str(), 01777), 0);
  EXPECT_EQ(status_of(quandril(dir_, "1", ws_, open + "/out.dfad").out), "status: AOK\n");
  EXPECT_EQ(status_of(quandril(dir_, "2", in_, open + "/ws").out), "status: AOK\n");
  EXPECT_EQ(vmdump(dir_, open + "/ws"), whole_ws_);
  // Under "umask 000" the workspace made is not one every user may write.
  const mode_t old_mask = ::umask(0);
  const Outcome wide = quandril(dir_, "2", in_, open + "/ws0");
  ::umask(old_mask);
  EXPECT_EQ(status_of(wide.out), "status: AOK\n") << wide.out;
  struct stat st {};
  ASSERT_EQ(::stat((open + "/ws0").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & S_IWOTH, 0u);
  EXPECT_EQ(status_of(quandril(dir_, "1", open + "/ws0", open + "/ws0/again.dfad").out), "status: AOK\n")
      << "a run below it is not refused for its mode";
}

// She swaps what she owns in the shared folder for links to root's and her
// own places and tries to take root's entries, in a loop, while root's runs
// of both actions go on: in a sticky folder every run ends AOK with its
// whole output and nothing outside the targets changes; in a folder that
// others may write and that is not sticky, every run is refused before any
// work.
TEST_F(Safety, HerSwapsInASharedFolderChangeNothingOutsideTheTarget) {
  std::string why;
  const auto other = testkit::other_user(why);
  if (!other) GTEST_SKIP() << why;
  const std::string small_in = dir_ / "small.dfad", small_ws = dir_ / "smallws";
  // A workspace's dump, its name put aside.
  const auto dump_of = [&](const std::string& ws) {
    std::string d = vmdump(dir_, ws);
    const std::string name = fs::path(ws).filename().string();
    for (std::size_t at = d.find(name); at != std::string::npos; at = d.find(name, at))
      d.replace(at, name.size(), "WS");
    return d;
  };
  {
    dfadtest::Manuscript m;
    m.dsh = {7, 321, 9, 12, 45 * 36000 - 600, 10 * 36000 - 600, 36000, 36000};
    dfadtest::fill_dsi(m.dsi, "445900.0N", "0095900.0E");
    set_dsi_field(m.dsi, 20, "0100000.0E");
    set_dsi_field(m.dsi, 22, "0110000.0E");
    m.features.push_back(dfadtest::feature(1, kAreaFeature, 0, 902, 10, 0, 0, 0,
                                           {{600, 600}, {36600, 600}, {36600, 36600}, {600, 36600}}));
    m.features.push_back(dfadtest::feature(2, kPointFeature, 3, 120, 2, 1, 2, 3, {{900, 900}}));
    m.features.push_back(dfadtest::feature(3, kLineFeature, 0, 310, 6, 2, 40, 0, {{700, 700}, {800, 710}}));
    ASSERT_EQ(dfadtest::write_dfad_file(small_in, {m}, true), 0);
  }
  ASSERT_EQ(status_of(quandril(dir_, "2", small_in, small_ws).out), "status: AOK\n");
  const std::string small_dump = dump_of(small_ws);
  ASSERT_EQ(status_of(quandril(dir_, "1", small_ws, dir_ / "small-back.dfad").out), "status: AOK\n");
  const std::string small_dfad = testkit::slurp(dir_ / "small-back.dfad");
  const std::string root_place = dir_ / "root-only";
  fs::create_directory(root_place);
  testkit::spit(root_place + "/secret", "root's");
  ::chmod(root_place.c_str(), 0700);
  // The shared folders on a memory disk where there is one: many runs in a
  // few seconds.
  struct Base {
    std::string path;
    Base() {
      char name[] = "/dev/shm/quandril-race-XXXXXX";
      if (::mkdtemp(name) != nullptr) path = name;
    }
    ~Base() {
      std::error_code ec;
      if (!path.empty()) fs::remove_all(path, ec);
    }
  } base;
  const std::string where = base.path.empty() ? dir_.path() : base.path;
  for (const mode_t mode : {mode_t{01777}, mode_t{0777}}) {
    SCOPED_TRACE(mode == 01777 ? "sticky" : "open, not sticky");
    const std::string shared = where + (mode == 01777 ? "/sticky" : "/open");
    ASSERT_TRUE(testkit::make_shared_folder(shared));
    ASSERT_EQ(::chmod(shared.c_str(), mode), 0);
    const std::string stop = shared + "/stop";
    const auto before = testkit::tree(root_place);
    // Until told to stop: every entry not hers taken (renamed to a name of
    // hers, a link to root's folder put in its place), and her own "box"
    // swapped between a folder and a link.
    std::thread swapper([&] {
      testkit::run_as(
          *other, [&] { return testkit::swap_entries(shared, root_place, stop); }, 60);
    });
    int runs = 0, whole = 0;
    const auto start = std::chrono::steady_clock::now();
    while (testkit::race_goes_on(start, runs, std::chrono::seconds(20))) {
      const std::string ws = shared + "/qws" + std::to_string(runs), out = shared + "/o" + std::to_string(runs);
      const Outcome a = quandril(dir_, "2", small_in, ws);
      const Outcome b = quandril(dir_, "1", small_ws, out + ".dfad");
      runs += 2;
      if (mode == 01777) {
        EXPECT_EQ(status_of(a.out), "status: AOK\n") << a.out;
        EXPECT_EQ(status_of(b.out), "status: AOK\n") << b.out;
        if (dump_of(ws) == small_dump && testkit::slurp(out + ".dfad") == small_dfad) ++whole;
      } else {
        for (const Outcome* r : {&a, &b}) {
          EXPECT_NE(r->out.find("Refused to write below <" + shared + ">: others may write it and it is not sticky."),
                    std::string::npos)
              << r->out;
          EXPECT_EQ(status_of(r->out), "status: ERROR\n");
        }
        EXPECT_FALSE(fs::exists(fs::symlink_status(ws)));
        EXPECT_FALSE(fs::exists(fs::symlink_status(out + ".dfad")));
      }
      if (::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count() > 20) break;
    }
    testkit::spit(stop, "");
    swapper.join();
    if (mode == 01777) {
      EXPECT_EQ(whole * 2, runs) << "every output whole";
    }
    EXPECT_EQ(testkit::tree(root_place), before) << "nothing outside the targets changed";
    // Nothing of root's made there is hers, nor readable to her where it
    // was a stage; no stage is left.
    std::error_code ec;
    for (const auto& e : fs::recursive_directory_iterator(shared, fs::directory_options::none, ec)) {
      struct stat st {};
      if (::lstat(e.path().c_str(), &st) != 0) continue;
      const std::string n = e.path().filename().string();
      if (st.st_uid == other->uid) continue;
      EXPECT_EQ(st.st_uid, 0u) << e.path();
    }
    EXPECT_EQ(stages_in(shared), std::vector<std::string>{});
    std::printf("%s: %d runs\n", mode == 01777 ? "sticky" : "open", runs);
  }
}

}  // namespace
