#include "process/argument_file.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "process/startup.hpp"
#include "vmbase/text_units.hpp"
#include "vmbase/envsect.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/path.hpp"
#include "vmbase/process.hpp"
#include "vmbase/sfile.hpp"
#include "vmbase/text.hpp"
#include "vmbase/units.hpp"
#include "vmbase/zepentry.hpp"
#include "vmfeat/featenv.hpp"

namespace vok {

ArgCommon argcmn{};

void ARGBLK() {
  std::memset(argcmn.status_file, ' ', sizeof argcmn.status_file);
  std::memset(argcmn.tag_sent, ' ', sizeof argcmn.tag_sent);
  std::memset(argcmn.tag_received, ' ', sizeof argcmn.tag_received);
  argcmn.receive_zep = argcmn.receive_display = argcmn.receive_relate = argcmn.receive_events = 0;
}

namespace {

// Why the hand-over file may not be trusted; empty when it may.
std::string hand_over_refusal() {
  struct stat st {};
  const std::string path = vm::base::resolve(vm::base::aname(kDebugHandOver, -17));
  if (::lstat(path.c_str(), &st) != 0) return "it cannot be examined";
  if (!S_ISREG(st.st_mode)) return "it is not a regular file";
  if (st.st_uid != ::getuid()) return "it belongs to another user";
  return {};
}

// Takes the tag from the hand-over file; false when the file is not to be used.
bool tag_from_hand_over() {
  int exists = 0;
  vm::AEXIST(kDebugHandOver, exists);
  if (exists != 0) return false;
  const std::string refusal = hand_over_refusal();
  if (!refusal.empty()) {
    vm::MESCHR(kDebugHandOver);
    vm::MESCHR(refusal);
    vm::MESRTN("ARGRCV");
    vm::WARN("The file %1% is ignored: %2%; the command line is used");
    return false;
  }
  int unit = 0, status = 0;
  vm::AOPEN(unit, kDebugHandOver, status);
  if (status != 0) {
    vm::FATAL("Could not open IPC file sent from VOKEXEC");
  }
  std::string line;
  vm::base::unit_read_line(unit, line);
  vm::FStr(argcmn.tag_received).assign(line);
  vm::ACLOSE(unit);
  vm::ADELET(kDebugHandOver, status);
  return true;
}

void read_words(int count, int* words, const char* message) {
  int status = 0;
  vm::SREAD(count, words, status);
  if (status != 0) vm::FATAL(std::string_view(message));
}

}  // namespace

void ARGRCV() {
  if (!tag_from_hand_over()) {
    int status = 0;
    vm::OSLINE(argcmn.tag_received, status);
    if (status < 0) vm::FATAL("No command line argument (ARGRCV)");
    if (status > 0) {
      // Longer than the field: GENSFN names the reason.
      vm::MESCHR("the tag is longer than 128 characters");
      vm::MESRTN("GENSFN");
      vm::FATAL("Invalid argument tag: %1%");
    }
  }
  char argfile[128];
  vm::GENSFN(argfile, argcmn.status_file, argcmn.tag_received);
  vm::delete_run_file(argcmn.status_file);
  vm::SSETFIL(argfile);
  int status = 0;
  vm::SOPEN(status);
  if (status != 0) {
    // No parent wrote for this tag: nothing is handed back, so no status or
    // argument file is left for a later run under the same tag to take.
    aexit.hand_back = 0;
    vm::FATAL("Cannot open argument file (ARGRCV)");
  }
  // What killed runs of this user left in the run directory goes now.
  vm::base::clear_leftovers(vm::CFStr(argcmn.tag_received).trimmed());
}

void ARGRML() {
  vm::ZEPRCV();
  vm::P23RCV();
  AEXZEP();
}

void ARGRIN(int& value) { read_words(1, &value, "Cannot read argument (ARGRIN)"); }

void ARGRRL(float& value) {
  int w = 0;
  read_words(1, &w, "Cannot read argument (ARGRRL)");
  std::memcpy(&value, &w, sizeof value);
}

void ARGRCH(vm::FStr text) {
  int n = 0;
  read_words(1, &n, "Cannot read argument (ARGRCH)");
  // No writer of this system sends more than 128 characters; a longer length
  // is a damaged file.
  if (n < 0 || n > kMaxRecordText) vm::FATAL("Cannot read argument (ARGRCH)");
  int words[kMaxRecordText / 4 + 1];
  read_words(n / 4 + 1, words, "Cannot read argument (ARGRCH)");
  vm::STRCH(words, n, text);
}

bool arguments_complete() { return vm::base::next_section_is("MES"); }

void ARGEND() {
  vm::MESRCV();
  vm::WRKRCV();
  vm::CRCV();
  vm::PRJRCV();
  vm::ISPRCV();
  vm::LOGRCV(1);
  vm::CPGRCV();
  vm::SCLOSE();
}

}  // namespace vok
