// Attribute item channels: feature by feature, the value of one attribute
// item of a coverage feature class or a MERO table, as a number or as text.
// A channel may instead hold a numeric constant, may stack up to 20 items
// whose texts are joined, and may pass the value through a sorted lookup
// table. The channels share their attribute tables, at most five at a time.
#pragma once

#include <array>
#include <vector>

#include "vmbase/ftext.hpp"
#include "vmfeat/mero.hpp"

namespace vok {

inline constexpr int kItemChannels = 20;
inline constexpr int kChannelTables = 5;
inline constexpr int kStackedItems = 20;
inline constexpr int kItemTextWidth = 320;
inline constexpr int kConstantChannel = -1000;
inline constexpr int kRecordBuffer = 4096;

// The shared record of the item channels.
struct GetSys {
  struct Channel {
    int table = 0;              // 0 free; kConstantChannel; else the attribute table's handle
    int lookup = 0;             // the lookup table's handle, 0 none
    int item[5] = {};           // the item as MEREX2 gives it (start, width, type, decimals, output width)
    int key[5] = {};            // the key item in the lookup table
    int result[5] = {};         // the item returned from the lookup table
    int descriptor = 0;         // record length of the attribute table
    int lookup_descriptor = 0;  // record length of the lookup table
    int count = 0;              // records of the attribute table
    int lookup_count = 0;
    double constant = 0.0;
    std::array<char, kItemTextWidth> text{};       // the item text of a constant or stacked channel
    int slot = 0;                                  // 1 to 5
    int stacked = 0;                               // stacked items, 1 to 20
    std::array<char, kStackedItems> separators{};  // written after each stacked item
    int stacked_items[kStackedItems][5] = {};
  };
  struct Slot {
    std::array<char, 32> name{};
    std::array<char, 128> dir{};
    std::array<char, 8> user{};
    int handle = 0;  // 0 free
    int count = 0;
    int descriptor = 0;
    int users = 0;  // channels using the table
  };
  std::array<Channel, kItemChannels> channels{};  // channels 1 to 20
  std::array<Slot, kChannelTables> slots{};       // slots 1 to 5
  int cached_feature = 0;                         // the record cache: the feature last read
  int cached_handle = 0;                          // and the table it was read through
  std::vector<char> record = std::vector<char>(kRecordBuffer, ' ');
  // The lookup table's record; kept apart so that a lookup never spoils
  // the record cache.
  std::vector<char> lookup_record = std::vector<char>(kRecordBuffer, ' ');
  // Per table handle: told to read through the current selected set.
  std::array<bool, vm::feat::kMaxChannels + 1> selection{};
};
// The record, made on first use.
GetSys& getsys();

void GETINT();
// The text context of the mapping library writes real values at its
// precision (VALCTX 15, CTXNUM); the channels reach it through these
// routines, which start-up fills. With none, every value is written at full
// precision by its item definition.
struct TextContextNumbers {
  int (*precision)() = nullptr;                                  // VALCTX(15)
  void (*set_precision)(const int& precision) = nullptr;         // CTXPRE
  void (*number)(const double& value, vm::FStr text) = nullptr;  // CTXNUM
};
inline constexpr int kFullContextPrecision = 99;
void set_text_context_numbers(const TextContextNumbers& numbers);
// Dataset type 0: the dataset is a MERO table; 1 to 99: a coverage and the
// feature class of that code with the feature-class text as its subclass.
// Status 0; -1 no free channel or table slot; -2 any other failure.
void GETOPE(int& channel, vm::CFStr dataset, const int& type, vm::CFStr feature_class, vm::CFStr item, vm::CFStr lookup,
            vm::CFStr result, int& status);
void GETOPN(int& channel, vm::CFStr dataset, const int& type, vm::CFStr item, vm::CFStr lookup, vm::CFStr result,
            int& status);
// Status 0; -1 channel not open; -2 not numeric or not decodable; -3 or -10
// the record cannot be read.
void GETVAL(const int& channel, const int& feature, double& value, int& status);
void GETSTR(const int& channel, const int& feature, vm::FStr text, int& length, int& status);
void GETCLS(const int& channel);
int GETINF(const int& channel, const int& code);

// Value-passing forms. getstrC writes at most 127 characters and a NUL into
// a text of 128.
void getintC();
void getclsC(int channel);
int getopnC(const char* dataset, int type, const char* item, const char* lookup, const char* result);
int getopeC(int* channel, const char* dataset, int type, const char* feature_class, const char* item,
            const char* lookup, const char* result);
int getvalC(int channel, int feature, double* value);
int getinfC(int channel, int code);
int getstrC(int channel, int feature, char* text);

}  // namespace vok
