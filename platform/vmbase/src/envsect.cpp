#include "vmbase/envsect.hpp"

#include <unistd.h>

#include <cstring>
#include <fstream>

#include "vmbase/msg.hpp"
#include "vmbase/path.hpp"
#include "vmbase/sfile.hpp"

namespace vm {
namespace base {
namespace {

int tag_word(std::string_view tag) {
  char b[4] = {' ', ' ', ' ', ' '};
  std::memcpy(b, tag.data(), std::min<std::size_t>(4, tag.size()));
  int w;
  std::memcpy(&w, b, 4);
  return w;
}

struct Env {
  ProjectionEnv prj;
  CommandLogEnv log;
  ReportEnv p23;
  int cpg = 0;
};

Env& E() {
  static Env e;
  return e;
}

}  // namespace

ProjectionEnv& projection_env() { return E().prj; }
CommandLogEnv& command_log_env() { return E().log; }
ReportEnv& report_env() { return E().p23; }
int& code_page() { return E().cpg; }
void reset_env() { E() = Env{}; }

void SectionWriter::put_text(std::string_view s) {
  words_.push_back(static_cast<int>(s.size()));
  const std::size_t nw = s.size() / 4 + 1;
  std::vector<char> buf(nw * 4, ' ');
  if (!s.empty()) std::memcpy(buf.data(), s.data(), s.size());
  for (std::size_t i = 0; i < nw; ++i) {
    int w;
    std::memcpy(&w, buf.data() + 4 * i, 4);
    words_.push_back(w);
  }
}

void SectionWriter::send(std::string_view tag, int version) const {
  const int head[3] = {tag_word(tag), version, static_cast<int>(words_.size())};
  SWRITE(3, head);
  if (!words_.empty()) SWRITE(static_cast<int>(words_.size()), words_.data());
}

bool next_section_is(std::string_view tag) {
  int w = 0;
  return sfile_peek_word(w) && w == tag_word(tag);
}

SectionReader::SectionReader(std::string_view tag, int version, std::string_view routine)
    : tag_(tag), routine_(routine) {
  int head[3];
  int status = 0;
  SREAD(3, head, status);
  if (status != 0 || head[0] != tag_word(tag) || head[1] != version || head[2] < 0 || head[2] > kMaxSectionWords)
    damaged();
  words_.resize(static_cast<std::size_t>(head[2]));
  if (head[2] > 0) {
    SREAD(head[2], words_.data(), status);
    if (status != 0) damaged();
  }
}

void SectionReader::damaged() const {
  MESCHR(tag_);
  MESRTN(routine_);
  FATAL("Environment section %1% damaged");
}

int SectionReader::get_int() {
  if (pos_ >= words_.size()) damaged();
  return words_[pos_++];
}

std::string SectionReader::get_text() {
  const int n = get_int();
  if (n < 0 || n > kMaxSectionWords * 4) damaged();
  const std::size_t nw = static_cast<std::size_t>(n) / 4 + 1;
  if (words_.size() - pos_ < nw) damaged();
  std::string s(static_cast<std::size_t>(n), ' ');
  if (n) std::memcpy(s.data(), words_.data() + pos_, static_cast<std::size_t>(n));
  pos_ += nw;
  return s;
}

}  // namespace base

using base::SectionReader;
using base::SectionWriter;

void MESSND() {
  SectionWriter w;
  w.put_int(base::info_enabled() ? 1 : 0);
  w.put_int(base::all_enabled() ? 1 : 0);
  w.send("MES", 1);
}

void MESRCV() {
  SectionReader r("MES", 1, "MESRCV");
  const int info = r.get_int();
  const int all = r.get_int();
  if (!all) MESOFF(1);
  else if (!info) MESOFF(0);
  else MESON();
}

void WRKSND() {
  SectionWriter w;
  w.put_text(base::aname("", 0));
  w.send("WRK", 1);
}

void WRKRCV() {
  SectionReader r("WRK", 1, "WRKRCV");
  const std::string dir = r.get_text();
  if (!dir.empty() && base::is_dir(dir) && ::chdir(dir.c_str()) != 0) {
    MESCHR(dir);
    MESRTN("WRKRCV");
    WARN("Cannot enter directory %1%");
  }
}

void PRJSND() {
  const auto& p = base::projection_env();
  SectionWriter w;
  w.put_int(p.cmplvl);
  w.put_int(p.cmp1_kind);
  w.put_int(p.cmp1_code);
  w.put_int(p.cmd1);
  w.put_text(p.cmp1_name);
  w.send("PRJ", 2);
}

void PRJRCV() {
  SectionReader r("PRJ", 2, "PRJRCV");
  auto& p = base::projection_env();
  p.cmplvl = r.get_int();
  p.cmp1_kind = r.get_int();
  p.cmp1_code = r.get_int();
  p.cmd1 = r.get_int();
  p.cmp1_name = r.get_text();
}

void LOGSND(const int& /*side*/) {
  const auto& l = base::command_log_env();
  SectionWriter w;
  w.put_text(l.name);
  w.put_int(l.on);
  w.put_int(l.depth);
  w.send("LOG", 1);
}

void LOGRCV(const int& /*side*/) {
  SectionReader r("LOG", 1, "LOGRCV");
  auto& l = base::command_log_env();
  l.name = r.get_text();
  l.on = r.get_int();
  l.depth = r.get_int();
}

void CPGSND() {
  SectionWriter w;
  w.put_int(base::code_page());
  w.send("CPG", 1);
}

void CPGRCV() {
  SectionReader r("CPG", 1, "CPGRCV");
  base::code_page() = r.get_int();
}

void P23SND() {
  const auto& p = base::report_env();
  SectionWriter w;
  w.put_int(p.page_length);
  w.put_int(p.page_width);
  w.send("P23", 1);
}

void P23RCV() {
  SectionReader r("P23", 1, "P23RCV");
  auto& p = base::report_env();
  p.page_length = r.get_int();
  p.page_width = r.get_int();
}

namespace {
void log_line(const std::string& line) {
  const auto& l = base::command_log_env();
  if (!l.on || l.name.empty()) return;
  std::ofstream out(base::resolve(l.name), std::ios::app);
  if (out) out << line << '\n';
}
}  // namespace

void STALOG(CFStr program) { log_line("#START " + std::string(program.trimmed())); }

void ENDLOG(CFStr mark, CFStr program) {
  log_line(std::string(mark.trimmed()) + "END " + std::string(program.trimmed()));
}

}  // namespace vm
