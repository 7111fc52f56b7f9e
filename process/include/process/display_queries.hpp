// Queries of the saved display record for the window system and the
// graphics kernel.
#pragma once

namespace vok {

// Words 24, 25 and 26 of the display record, and word 27.
void DVISIZ(int (&values)[3], int& count);
// Words 32, 30, 31, 33, 34, 35 and 36, in that order.
void DVIPOS(int (&values)[7]);
// The two saved colour values of the display record.
void DVICLR(int& first, int& second);

}  // namespace vok
