// Kernel error numbers as lines of text, with the messages of the error-text
// file "IGLERR": 16 index records, then the error lists and their texts, in
// records of 20 reals (two 7-bit characters a word).
#include <array>
#include <cmath>
#include <cstdio>
#include <string>

#include "vplib/kernel.hpp"
#include "vplib/workstations.hpp"

namespace vp {

namespace {

constexpr int kRecordWords = 20;
constexpr int kMaxTextWords = 36;
constexpr const char* kCantFind = "CAN'T FIND THIS ERROR";
constexpr const char* kCantOpen = "CAN'T OPEN THE ERROR FILE";

// Reads record REC of UNIT; false when the read fails (the error cleared).
bool read_record(int unit, int rec, std::array<float, kRecordWords>& buf) {
  if (rec < 1) return false;
  iglsta.error_number = 0;
  UIORDR(unit, rec, buf);
  const bool ok = iglsta.error_number == 0;
  iglsta.error_number = 0;
  return ok;
}

// A word of the file as a whole number; -1 for a value that is not one.
long long word_value(float v) {
  if (!std::isfinite(v) || v < 0.0f || v > 2.0e9f) return -1;
  return static_cast<long long>(v);
}

// The message of NUMBER from the file open on UNIT; empty when not found.
std::string lookup(int unit, int number) {
  const int f = number / 100, e = number % 100;
  std::array<float, kRecordWords> rec{};
  if (!read_record(unit, (f - 1) / kRecordWords + 1, rec)) return {};
  const long long start = word_value(rec[static_cast<std::size_t>((f - 1) % kRecordWords)]);
  if (start < 1 || start > 1000000) return {};
  const int l = static_cast<int>(start);
  // The list: the count, then the entries, over two records at most.
  std::array<float, 2 * kRecordWords> list{};
  std::array<float, kRecordWords> part{};
  if (!read_record(unit, l, part)) return {};
  std::copy(part.begin(), part.end(), list.begin());
  const long long n = word_value(list[0]);
  if (n < 0 || n > 2 * kRecordWords - 1) return {};
  if (n > kRecordWords - 1) {
    if (!read_record(unit, l + 1, part)) return {};
    std::copy(part.begin(), part.end(), list.begin() + kRecordWords);
  }
  for (int i = 1; i <= n; ++i) {
    const long long entry = word_value(list[static_cast<std::size_t>(i)]);
    if (entry < 0 || (entry / 50) % 100 != e) continue;
    const long long p = entry / 5000;
    int k = static_cast<int>(entry % 50);
    if (p < 1 || k < 1) return {};
    k = std::min(k, kMaxTextWords);  // a longer text is cut to the line
    // The record holding position p, and what follows of the text.
    const int first = l + static_cast<int>((p - 1) / kRecordWords);
    const int offset = static_cast<int>((p - 1) % kRecordWords);
    std::array<float, 3 * kRecordWords> text{};
    const int records = (offset + k - 1) / kRecordWords + 1;
    for (int r = 0; r < records; ++r) {
      if (!read_record(unit, first + r, part)) return {};
      std::copy(part.begin(), part.end(), text.begin() + r * kRecordWords);
    }
    std::string out;
    for (int w = 0; w < k; ++w) {
      const long long v = word_value(text[static_cast<std::size_t>(offset + w)]);
      const int c = v < 0 ? 0 : static_cast<int>(v % 16384);
      out += static_cast<char>(c / 128 == 0 ? ' ' : c / 128);
      out += static_cast<char>(c % 128 == 0 ? ' ' : c % 128);
    }
    return out;
  }
  return {};
}

}  // namespace

void REPORT(int number, std::string& text) {
  IglSta& s = iglsta;
  const int saved = s.error_number;
  std::string message;
  if (number <= 0) {
    message = kCantFind;
  } else {
    // The error-text file: a unit that holds it already, else the first
    // free one of 1 to 8.
    s.error_number = 0;
    int unit = 0, free_unit = 0;
    for (int u = 1; u <= 8 && unit == 0; ++u) {
      std::array<std::int32_t, 12> v{};
      HFENQ(u, v);
      const bool named = v[2] == 'I' && v[3] == 'G' && v[4] == 'L' && v[5] == 'E' && v[6] == 'R' && v[7] == 'R';
      if (v[0] != 0 && named) unit = u;
      else if (v[0] == 0 && free_unit == 0) free_unit = u;
    }
    bool opened = false;
    if (unit == 0) {
      if (free_unit == 0) {
        kernel_error(161, 21);
        return;
      }
      unit = free_unit;
      UIOOPN(unit, "IGLERR", 6, 3000, kRecordWords);
      opened = s.error_number == 0;
    }
    if (unit != free_unit || opened) {
      // Function codes above 320 are numbered from 50 on within the hundreds.
      int f = number / 100, e = number % 100;
      const bool beyond = f > 320;
      if (e >= 50) {
        f += 320;
        e -= 50;
      }
      if (beyond) {
        message = kCantFind;
      } else if (e == 48 || e == 49) {
        char buf[40];
        std::snprintf(buf, sizeof buf, "ROUTINE #%4d%s", f, e == 48 ? " NOT SYSGENED" : " DOES NOT EXIST");
        message = buf;
      } else {
        message = lookup(unit, number);
        if (message.empty()) message = kCantFind;
      }
      if (opened) UIOCLS(unit, 0);
    } else {
      message = kCantOpen;
    }
  }
  char digits[16];
  std::snprintf(digits, sizeof digits, "%5d", number);
  std::string head(digits, 5);
  for (char& c : head) {
    if (c != ' ') break;
    c = '0';
  }
  text = head + "   " + message;
  text.resize(80, ' ');
  s.error_number = saved;
}

}  // namespace vp
