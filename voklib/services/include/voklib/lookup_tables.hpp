// Lookup tables: a MERO table opened on one of 10 channels with a key item
// (item 1) and a value item (item 2), read by record and searched by key.
#pragma once

#include "vmbase/ftext.hpp"

namespace vok {

inline constexpr int kLookupChannels = 10;

// TABLE is a table path (MERO directory, user and name as MERPTH splits it).
// Status 0; -1 no free channel; -2 the table does not open; -3 / -4 item 1 /
// item 2 does not exist. Every failure is reported as a non-fatal error.
void OPNTBL(int& chan, vm::CFStr table, vm::CFStr item1, vm::CFStr item2, int& status);
// Record REC with both items decoded: 0; -1 the record cannot be read; -2 /
// -3 item 1 / item 2 cannot be decoded.
void GETTBL(const int& chan, const int& rec, double& value1, vm::FStr text1, double& value2, vm::FStr text2,
            int& status);
// The first record whose item 1 equals the key (the number, or for a
// character or date item the text) and its item 2: 0; -1 no match ("No match
// found in search (SEATBL)."); -2 item 2 cannot be decoded. A character
// item 2 gives its text, and as its value the number the text holds (0 when
// it holds none).
void SEATBL(const int& chan, const double& keyvalue, vm::CFStr keytext, double& value, vm::FStr text, int& rec,
            int& status);
void CLSTBL(const int& chan);
// 1 record count, 2 record length, 3 / 4 the type of item 1 / item 2, 5 1
// when item 1 is indexed; any other code: "Invalid information request
// (MERTBL)." and -1.
int MERTBL(const int& chan, const int& code);

}  // namespace vok
