// Feeds arbitrary words to the receivers of the event-source and display
// sections. A damaged section must end in the system's fatal report, never in
// a crash.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "../sfile_words.hpp"
#include "process/dvisys.hpp"
#include "evtenv.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/sfile.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = [] {
    vm::base::set_stdout_enabled(false);
    vm::base::set_exit_hook([](int code) { throw vm::base::ProcessExit{code}; });
    return true;
  }();
  (void)quiet;
  static const std::string file = sfile_words::temp_file("env");
  std::vector<std::int32_t> words(size / 4);
  if (!words.empty()) std::memcpy(words.data(), data, words.size() * 4);
  sfile_words::store(file, words);
  vok::EVSBD();
  vok::DVIBD();
  vm::SSETFIL(file);
  int status = 0;
  vm::SOPEN(status);
  try {
    vok::EVSRCV();
    vok::DVIRCV();
  } catch (const vm::base::ProcessExit&) {
  }
  vm::SCLOSE();
  vm::base::reset_messages();
  return 0;
}
