// Command usage files, usage strings and command arguments.
//
// A usage file holds one usage string per line for every command; the table
// read from it finds a command's alternative usages from the word typed, a
// usage string parses into an argument description, and a command line is
// decoded against the alternatives into typed arguments that are fetched by
// number.
#pragma once

#include <array>
#include <span>
#include <string>
#include <vector>

#include "vmbase/ftext.hpp"

namespace vok {

// ---- the usage table -------------------------------------------------------

inline constexpr int kUsageEntries = 300;
inline constexpr int kUsageChars = 600;
inline constexpr int kUsageAlternatives = 10;
inline constexpr int kUsageArgs = 50;
inline constexpr int kUsageKeywords = 25;

struct UsgCommon {
  int count = 0;
  std::array<std::array<char, 16>, kUsageEntries> name{};
  std::array<int, kUsageEntries> length{};  // characters of each usage string
  int channel = 0;                          // memory channel of the usage strings, 0 none
  int flag1 = 0;                            // commands may be abbreviated
  int flag2 = 0;                            // kept for callers
  int flag3 = 0;                            // "*" answers graphic arguments
};
extern UsgCommon usgcmn;

// Argument types and kinds.
enum ArgType : int {
  kArgInteger = 1,
  kArgReal,
  kArgDouble,
  kArgString,
  kArgKeyword,
  kArgEol,
  kArgCoverage,
  kArgTin,
  kArgBox,
  kArgAngle,
  kArgXY,
  kArgValue,
  kArgQuery,
  kArgPolygon
};
inline constexpr int kArgRequired = 1;
inline constexpr int kArgOptional = 2;
inline constexpr int kPolygonPoints = 500;

// The argument description of the usage parsed last.
struct CliDescription {
  std::string command;  // 16 characters at most
  int code = 0;
  int count = 0;
  std::array<int, kUsageArgs + 1> kind{};  // from 1
  std::array<int, kUsageArgs + 1> type{};
  std::array<std::string, kUsageArgs + 1> name{};
  std::array<int, kUsageArgs + 1> source{};
  int keywords = 0;
  std::array<std::string, kUsageKeywords + 1> keyword{};  // from 1
  std::array<int, kUsageKeywords + 1> keyword_code{};
  std::array<int, kUsageKeywords + 1> keyword_owner{};
  int repeat_start = 0;
  int repeat_end = 0;
  int written = 0;  // arguments as written, before the repeat group is expanded
  int longest = 0;
};
extern CliDescription clisys;

void USGRD(vm::CFStr file, int& status);
void CLIINI(vm::CFStr file, int& status);
// The usages of a command: its full name, the usage strings of its
// alternatives and their number. Status 0, -1 not found, -10 ambiguous.
void USGFND(vm::CFStr word, vm::FStr fullname, std::vector<std::string>& usages, int& count, int& status);
void USGLST(vm::CFStr pattern, const int& count, int& status);
int VALUSG(const int& code);
void USGSAB(const int& value);
void USGSF2(const int& value);
void USGSGI(const int& value);
void USGFRE();

void CLIPRS(vm::CFStr command, vm::CFStr usage, int& code, int& status);
void CLIPRU();
void CLIUSG(vm::CFStr word);

// The output line.
void OSTCLR();
void OSTSTR(vm::CFStr text);
void OSTINT(const int& value);
void OSTREL(const float& value);
void OSTDBL(const double& value);
void OSTBAK(const int& n);
void OSTSKP(const int& n);
void OSTTAB(const int& n);
void OSTCUT(const int& n);
void OSTLEN(int& length);
void OSTLIN();
void OSTMES();

// ---- command arguments -----------------------------------------------------

void CLINEXT(const int& mode, vm::FStr name, int& code, int& count, int& status);
void CLIKND(const int& n, int& type);
void CLISTR(const int& n, vm::FStr text);
void CLIINT(const int& n, int& value);
void CLIREL(const int& n, float& value);
void CLIDBL(const int& n, double& value);
void CLIBOX(const int& n, std::span<double, 4> box);
void CLIPNT(const int& n, std::span<double, 2> point);
// The points as x, y pairs (room for 2 * 500 values) and their count.
void CLIPLY(const int& n, std::span<double> points, int& count);
void CLIGET(const int& mode, vm::FStr name, int& count, std::span<int> kinds, std::span<std::string> texts,
            std::span<int> integers, std::span<float> reals, std::span<double> doubles, int& code, int& status);
void CLILIN(vm::FStr text);
// True when argument n was answered "*" (its value is to be entered
// graphically).
bool cli_is_graphic(const int& n);
void CLIEND();

// The name of an argument type ("INTEGER" .. "POLYGON"), empty for another.
std::string_view arg_type_name(int type);

}  // namespace vok
