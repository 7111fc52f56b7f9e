// The show buffer: numbered text lines (from 1) that a caller fills before
// a form creates a choice or list field from them; the form reads them and
// frees the buffer.
#pragma once

namespace vm {

// Appends a line (cut to 1023 characters); the new count of lines.
int shwaddC(const char* line);
// Copies line `number` into `buffer` (NUL-terminated, cut to size - 1);
// 0, or -1 when there is no such line (the buffer then holds "").
int shwrdrC(int number, char* buffer, int size);
// The number of lines held.
int shwcntC();
// Frees every line.
void SHWFRE();

}  // namespace vm
