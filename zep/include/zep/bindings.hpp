// The macro language for code that works with NUL-terminated texts and plain
// values: each binding measures its texts and passes them on with their
// lengths; text results come back NUL-terminated.
#pragma once

namespace zep {

int zepfilC(const char* file, const char* args);
int zeplinC(const char* line);
int zependC();
int zepatlC(const char* command);
char* zepchsC(int number, char* buffer);  // BUFFER holds at least 129 bytes
int zepenvC(int code, const char* text1, int n1, const char* text2, int n2);
void zepgraC();
int zepinfC(int number);
void zepiniC();
int zepintC(int number);
int zeplatC(const char* prefix, int n);
int zeplogC(int number);
int zepnttC();
int zepoffC();
int zepqitC();
int zeprprC();
int zepttdC();
int zepttxC();
int zepttyC();
int zepprgC(const char* name);
int zepprmC(const char* prompt);
int zepsprC(const char* prompt);
void zepstuC(const char* file);
// The next command line into BUFFER (LENGTH bytes, NUL included): 1 when a
// line was read.
int rdlineC(char* buffer, int length);
int srcfnsC(const char* name, int kind, char* buffer, int length);
void zepmsgC(int kind, const char* text);
void zepusgC(int code);
int showC(const char* keyword, char* buffer, int length);
char* funnamC(int code, char* buffer, int length);
int funndxC(const char* name);
void zepsvrC(const char* name, const char* value);
int zeptokC(const char* line, int line_length, int* position, char* token, int* token_length, int* kind, int line_width,
            int token_width);
int zeprrvC(char* line, int* length, int* width, int mode);
void iaclinC(const char* line);
// The base library's line source: FILE becomes the source of the next lines.
int rdfileC(const char* file, int* status);
// The user file units and the settings of SHOW: BUFFER holds *LENGTH bytes
// on entry; the answer comes back NUL-terminated with its length in *LENGTH.
int zepuclC(const char* unit, char* buffer, int* length);
int zepuflC();
int zepredC(const char* unit, char* buffer, int* length);
int zepshoC(const char* keyword, char* buffer, int* length);
int zepuwrC(const char* unit, const char* record, char* buffer, int* length);
// A second-stage function CODE on ARGC arguments; RESULT as above.
int evlhlpC(int code, const char* const* argv, int argc, char* result, int* length);

}  // namespace zep
