// Sections of the environment in the open SFILE. Each section starts with a
// tag word, a version and the count of the words that follow; a reader checks
// all three, so a damaged or foreign file stops the program instead of being
// misread. Texts inside a section are a length word and the characters packed
// four to a word.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "vmbase/ftext.hpp"

namespace vm {

// Message settings.
void MESSND();
void MESRCV();
// The current directory; the receiver enters it.
void WRKSND();
void WRKRCV();
// Projection settings.
void PRJSND();
void PRJRCV();
// The command log: 1 on the child's side, 2 on the parent's.
void LOGSND(const int& side);
void LOGRCV(const int& side);
// The code page.
void CPGSND();
void CPGRCV();
// Report output settings.
void P23SND();
void P23RCV();

// Marks the start and end of a program's output in the command log.
void STALOG(CFStr program);
void ENDLOG(CFStr mark, CFStr program);

namespace base {

// The words of one section being written.
class SectionWriter {
 public:
  void put_int(int v) { words_.push_back(v); }
  void put_text(std::string_view s);
  // Writes tag, version, count and the words to the open SFILE.
  void send(std::string_view tag, int version) const;

 private:
  std::vector<int> words_;
};

// The words of one section read back; reading past its end is fatal.
class SectionReader {
 public:
  // Reads and checks a section's head and its words; any fault is fatal,
  // naming the section and the routine.
  SectionReader(std::string_view tag, int version, std::string_view routine);
  int get_int();
  std::string get_text();
  bool at_end() const { return pos_ >= words_.size(); }
  // Reports the section as damaged and ends the program.
  [[noreturn]] void damaged() const;

 private:
  std::string tag_;
  std::string routine_;
  std::vector<int> words_;
  std::size_t pos_ = 0;
};

// True when the next word of the SFILE open for reading is the head of the
// section `tag` (nothing is read): a child that has read its arguments checks
// so that the environment follows them.
bool next_section_is(std::string_view tag);

// The longest section accepted on reading.
inline constexpr int kMaxSectionWords = 65536;

// The records these sections carry.
// The projection settings that travel with the environment: the comparison
// level, the dataset remembered for comparisons (name, kind, code) and the
// side that projection commands address.
struct ProjectionEnv {
  int cmplvl = 2;
  std::string cmp1_name;
  int cmp1_kind = 0;
  int cmp1_code = 45;
  int cmd1 = 1;
};
struct CommandLogEnv {
  std::string name;
  int on = 0;
  int depth = 0;
};
struct ReportEnv {
  int page_length = 60;
  int page_width = 80;
};
ProjectionEnv& projection_env();
CommandLogEnv& command_log_env();
ReportEnv& report_env();
int& code_page();
// Start values of all of them.
void reset_env();

}  // namespace base
}  // namespace vm
