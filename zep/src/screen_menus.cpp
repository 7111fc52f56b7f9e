#include "screen.hpp"

#include <algorithm>
#include <string>

#include "vmbase/msg.hpp"
#include "vmbase/text_units.hpp"
#include "vmbase/units.hpp"
#include "vmbase/zepaids.hpp"
#include "zep/records.hpp"
#include "zep/winbridge.hpp"
#include "zep/zepmsg.hpp"

namespace zep {
namespace {

// The screen values in the words of sm2sys.
enum { kRows = 0, kColumns, kDialog, kValue12, kValue13 };

// The display class: 1 or 2; any other is fatal under ROUTINE's name.
int dclass(const char* routine) {
  const int c = smgsys.display_class;
  if (c == 1 || c == 2) return c;
  vm::MESRTN(std::string_view(routine));
  vm::MESINT(c);
  vm::FATAL("Invalid DCLASS %1%");
}

void set_dialog(int lines) { sm2sys.w[kDialog] = lines >= 1 && lines <= 4 ? 5 : std::max(lines, 0); }

}  // namespace

void set_screen_size(int rows, int columns) {
  sm2sys.w[kRows] = rows;
  sm2sys.w[kColumns] = columns;
}

int VALSMG(const int& code) {
  const int c = dclass("ZEP_VALSMG");
  if (code == 0) return c;
  return VALSM2(code);
}

int VALSM2(const int& code) {
  switch (code) {
    case 1: return sm2sys.w[kDialog];
    case 2: return 1;
    case 3: return sm2sys.w[kRows];
    case 4: return sm2sys.w[kColumns];
    case 5: return 3;
    case 7:
    case 8:
    case 9:
    case 10:
    case 11: return 0;
    case 12: return sm2sys.w[kValue12];
    case 13: return sm2sys.w[kValue13];
    default: vm::MESRTN("VALSM2"); vm::FATAL("Invalid CODE");
  }
}

void VALSMC(vm::FStr text, const int& code) {
  if (code != 1) {
    vm::MESRTN("VALSMC");
    vm::FATAL("Invalid CODE");
  }
  text.assign(vm::CFStr(smgsys.device).view());
}

void SMGCHK(const int& lines, const int& width, const int& row, const int& column, int& status) {
  status = 0;
  if (dclass("SMGCHK") == 2) SM2CHK(lines, width, row, column, status);
}

void SM2CHK(const int& lines, const int& width, const int& row, const int& column, int& status) {
  status = 0;
  const int rows = sm2sys.w[kRows], cols = sm2sys.w[kColumns];
  if (lines < 0 || width < 0 || row < 0 || column < 0) status = -11;
  else if (lines > 0 && lines < 4) status = -1;
  else if (lines > 0 && row + lines > rows - 2) status = -3;
  else if (lines > 0 && row > 0 && row + lines - 1 > rows - 2) status = -5;
  else if (lines == 0 && width > 0) status = -10;
  else if (width == 0 && column > 0) status = -6;
  else if (column + width - 1 > cols) status = -7;
  else if (width > 0 && width < 13) status = -8;
  else if (width > 0) {
    const int first = column > 0 ? column : (cols - width) / 2 + 1;
    if (first < 1 || first + width - 1 > cols) status = -9;
  }
}

// The dialog lines are the screen's: on a terminal these do nothing.
void SMGBIG(int& lines) {
  if (dclass("SMGBIG") == 2) SM2BIG(lines);
}

void SM2BIG(int& lines) { lines = sm2sys.w[kDialog]; }

void SMGWEE(const int& ignored, int& lines) {
  if (dclass("SMGWEE") == 2) SM2WEE(ignored, lines);
}

void SM2WEE(const int&, int& lines) {
  lines += 1;
  set_dialog(lines);
}

void SMGHIH() {
  if (dclass("SMGHIH") == 2) SM2HIH();
}

void SM2HIH() { sm2sys.w[kDialog] = 0; }

void SMGLOW() {
  if (dclass("SMGLOW") == 2) SM2LOW();
}

void SM2LOW() {}

void SMGTXI(const int (&values)[5], int& status) {
  status = 0;
  if (dclass("SMGTXI") == 2) SM2TXI(values, status);
}

void SM2TXI(const int (&values)[5], int& status) {
  ZWMSGOPEN(values[1]);
  status = 0;
}

void SMGTXT(vm::CFStr text, int& status) {
  status = 0;
  if (dclass("SMGTXT") == 2) SM2TXT(text, status);
}

void SM2TXT(vm::CFStr text, int& status) {
  vm::CMCLOS();
  std::string_view t = text.trimmed();
  t = t.substr(0, std::min<std::size_t>(130, t.size()));
  status = 0;
  ZWMSGLINE(static_cast<int>(t.size()), t, status);
  status = status != 0 ? 1 : 0;
}

void SMGTXE() {
  if (dclass("SMGTXE") == 2) SM2TXE();
}

void SM2TXE() { ZWMSGWAIT(); }

void SMGFIL(vm::CFStr file, const int& unit, const int& window, int& status) {
  status = 0;
  if (dclass("SMGFIL") == 2) SM2FIL(file, unit, window, status);
}

void SM2FIL(vm::CFStr file, const int& unit, const int& window, int& status) {
  status = 0;
  int u = unit;
  if (u == 0) {
    vm::AOPEN(u, file, status);
    if (status != 0) return;
  } else {
    vm::base::unit_rewind(u);
  }
  ZWMSGOPEN(window);
  std::string line;
  int st = 0;
  while (st == 0 && vm::base::unit_read_line(u, line)) {
    if (line.size() > 130) line.resize(130);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.pop_back();
    ZWMSGLINE(static_cast<int>(line.size()), line, st);
  }
  if (st == 0 && vm::base::unit_read_failed(u)) {
    const std::string_view broken = "********** ERROR READING FILE *********";
    ZWMSGLINE(static_cast<int>(broken.size()), broken, st);
    status = -4;
  }
  ZWMSGWAIT();
  if (unit == 0) vm::ACLOSE(u);
}

}  // namespace zep
