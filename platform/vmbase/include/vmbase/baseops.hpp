// Small base-library services of the window system: environment look-up,
// the program's name, message translation and the sub-program check.
#pragma once

namespace vm {

// The value of an environment variable, or null when it is not set.
const char* QORA_getenv(const char* name);

// Copies the running program's name (NUL-terminated, cut to `size` - 1
// characters) into `name`; the length copied.
int meswhoC(char* name, int size);

// The translation of `text` in the message domain `domain`. This system
// ships no translations, so the text comes back as it is.
const char* i18nsubC(const char* domain, const char* text);
// The name of message domain CODE (2 the current domain), "" when none.
const char* i18ndomC(int code);

// 1 when the program runs as a sub-program of the macro interpreter's
// server; this system has none, so 0.
int bAm_I_ZUB();

}  // namespace vm
