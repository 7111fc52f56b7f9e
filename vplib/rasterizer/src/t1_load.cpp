// Type 1 font loading: the reader (input buffer, eexec decryption,
// tokenizer) and the parse of the clear part and the Private dictionary.
#include <type_traits>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "vplib/rasterizer/type1.hpp"

namespace vp::fr {

namespace {

// Starting keys of the two layers of encryption: kEexecKey opens the eexec section, kCharKey each
// charstring inside it. Both layers run the same cipher with kC1 and kC2, and the high byte of the
// key masks the next byte, so the first eexec byte is XORed with 55665 >> 8 = 217.
constexpr std::uint16_t kEexecKey = 55665;
constexpr std::uint16_t kCharKey = 4330;
constexpr std::uint16_t kC1 = 52845, kC2 = 22719;

// The reader's state: one font at a time.
struct Reader {
  // The descriptor is borrowed: the reader neither opens nor closes it. With -1, fill() yields
  // nothing and take() reports the end of input.
  int fd = -1;
  bool hex = false;
  bool decrypt = false;
  std::uint16_t key = 0;
  std::uint8_t buf[128] = {};
  std::uint32_t source[128] = {};  // file offset after each buffered byte
  int cursor = 0, end = 0;
  std::uint32_t position = 0;  // file offset of the next byte to fill from
  // All ones means that no limit is known; raw_read then reads until the file ends.
  std::uint32_t section_end = 0xFFFFFFFFu;
  // One byte of push-back, held already decrypted; -1 means none.
  int pushed = -1;
  std::uint32_t pushed_at = 0;    // file offset of the pushed-back byte
  std::uint16_t pushed_key = 0;   // the key before it
  std::uint32_t consumed_at = 0;  // file offset after the last byte taken
  int depth = 0;
  T1Token token;
};
// Shared by every function here that reads. fs_t1_reader_start must set it up before the first
// token, and each new token overwrites the last, so a view of the token's text goes stale at the
// next fs_t1_next_token call.
Reader rd;

int hex_value(int ch) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
  if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
  return -1;
}

bool is_white(int ch) {
  return ch == 0 || ch == 4 || ch == '\t' || ch == 0x1A || ch == ' ' || ch == '\n' || ch == '\r';
}
bool is_delim(int ch) {
  return is_white(ch) || ch == '%' || ch == '/' || ch == '(' || ch == ')' || ch == '[' || ch == ']' || ch == '{' ||
         ch == '}' || ch == '<' || ch == '>';
}

// Reads raw file bytes, never past the encrypted section's end.
long raw_read(std::uint8_t* to, std::uint32_t n) {
  if (rd.decrypt && rd.section_end != 0xFFFFFFFFu) {
    if (rd.position >= rd.section_end) return 0;
    if (n > rd.section_end - rd.position) n = rd.section_end - rd.position;
  }
  // An error and the end of the file look alike to callers: both give 0.
  const long got = ::read(rd.fd, to, n);
  if (got <= 0) return 0;
  return got;
}

void fill() {
  rd.cursor = rd.end = 0;
  if (rd.fd < 0) return;
  if (!rd.decrypt) {
    // Clear text is taken one byte per read so that the descriptor never runs ahead of the
    // tokenizer. fs_t1_parse_font relies on this when it asks lseek where the encrypted part
    // begins.
    if (raw_read(rd.buf, 1) == 1) {
      ++rd.position;
      rd.source[0] = rd.position;
      rd.end = 1;
    }
    return;
  }
  if (!rd.hex) {
    const long got = raw_read(rd.buf, sizeof rd.buf);
    // Each buffered byte remembers the offset just after it, so an exact resume point is known
    // although the file itself has been read further ahead.
    for (long i = 0; i < got; ++i) rd.source[i] = rd.position + static_cast<std::uint32_t>(i) + 1;
    rd.position += static_cast<std::uint32_t>(got);
    rd.end = static_cast<int>(got);
    return;
  }
  int high = -1;
  std::uint8_t chunk[256];
  long have = 0, at = 0;
  // Two hex digits make one buffered byte, and anything else, such as a line break, is skipped but
  // still counted in position. For "4 1" the buffer gets 0x41 and its source is the offset after
  // the "1".
  while (rd.end < 128) {
    if (at == have) {
      have = raw_read(chunk, sizeof chunk);
      at = 0;
      if (have <= 0) break;
    }
    const int v = hex_value(chunk[at++]);
    ++rd.position;
    if (v < 0) continue;
    if (high < 0) {
      high = v;
      continue;
    }
    rd.buf[rd.end] = static_cast<std::uint8_t>(high << 4 | v);
    rd.source[rd.end++] = rd.position;
    high = -1;
  }
  // Give back what was read past the last whole byte.
  if (have > at) ::lseek(rd.fd, static_cast<off_t>(rd.position), SEEK_SET);
}

// Returns the next plain byte or -1. A pushed-back byte returns at once without touching the key,
// which had already moved on when the byte was first taken; advancing it twice would garble all
// that follows.
int take() {
  if (rd.pushed >= 0) {
    const int ch = rd.pushed;
    rd.pushed = -1;
    return ch;
  }
  if (rd.cursor == rd.end) {
    fill();
    if (rd.end == 0) return -1;
  }
  rd.consumed_at = rd.source[rd.cursor];
  std::uint8_t ch = rd.buf[rd.cursor++];
  if (rd.decrypt) {
    const std::uint8_t plain = static_cast<std::uint8_t>(ch ^ (rd.key >> 8));
    // The key depends on the encrypted byte, not on the plain one, so no byte may be skipped
    // without passing through here. The cast keeps the product unsigned: two 16-bit values would
    // otherwise multiply as signed int and could overflow. The largest sum, (255 + 65535) x 52845
    // + 22719, still fits 32 bits.
    rd.key = static_cast<std::uint16_t>((static_cast<std::uint32_t>(ch) + rd.key) * kC1 + kC2);  // modulo 65536
    ch = plain;
  }
  return ch;
}

// The caller saves the key and offset before its take() and hands them over here, so that
// fs_t1_reader_key and fs_t1_reader_offset still describe the point in front of the returned byte.
void push_back(int ch, std::uint16_t key_before, std::uint32_t at) {
  rd.pushed = ch;
  rd.pushed_key = key_before;
  rd.pushed_at = at;
}

bool put(int ch) {
  // One place stays reserved for the closing zero, which atof needs later.
  if (rd.token.length >= sizeof rd.token.text - 1) return false;
  rd.token.text[rd.token.length++] = static_cast<char>(ch);
  rd.token.text[rd.token.length] = 0;
  return true;
}

// Accepts a decimal number only if it has a point or an exponent: "-.5" and "1e5" pass, while "12"
// fails and is left to integer_test. An exponent needs a digit before it. Signs are counted, not
// placed: two of a kind are allowed only with an exponent.
bool real_test(std::string_view s) {
  int digits = 0, dots = 0, exps = 0, plus = 0, minus = 0;
  for (char ch : s) {
    if (ch >= '0' && ch <= '9') ++digits;
    else if (ch == '.') ++dots;
    else if (ch == 'e' || ch == 'E') {
      if (!digits) return false;
      ++exps;
    } else if (ch == '+') ++plus;
    else if (ch == '-') ++minus;
    else return false;
  }
  if (!digits || dots + exps == 0 || dots > 1 || exps > 1) return false;
  if (exps == 0) return plus <= 1 && minus <= 1 && !(plus && minus);
  return plus <= 2 && minus <= 2 && !(plus == 2 && minus == 2);
}

// Reads a decimal or a radix number: in "16#FF" the 16 is first gathered as decimal, becomes the
// base at the "#", and FF then gives 255. value is written only on success.
bool integer_test(std::string_view s, std::int32_t& value) {
  std::size_t i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  std::uint32_t base = 10, v = 0;
  bool based = false;
  int digits = 0;
  for (; i < s.size(); ++i) {
    const char ch = s[i];
    if (ch == '#') {
      if (based || !digits || v < 2 || v > 36) return false;
      based = true;
      base = v;
      v = 0;
      digits = 0;
      continue;
    }
    std::uint32_t dv;
    if (ch >= '0' && ch <= '9') dv = static_cast<std::uint32_t>(ch - '0');
    else if (ch >= 'a' && ch <= 'z') dv = static_cast<std::uint32_t>(ch - 'a' + 10);
    else if (ch >= 'A' && ch <= 'Z') dv = static_cast<std::uint32_t>(ch - 'A' + 10);
    else return false;
    // In base 10 this is what turns letters away, since "A" counts as 10.
    if (dv >= base) return false;
    v = v * base + dv;
    ++digits;
  }
  if (!digits) return false;
  // Arithmetic is unsigned throughout, so too large a number wraps modulo 2^32 instead of
  // overflowing a signed type.
  value = static_cast<std::int32_t>(negative ? 0u - v : v);
  return true;
}

}  // namespace

// Begins reading at the descriptor's current position, so the caller must seek first. Buffered and
// pushed-back bytes of the previous section are dropped, because they belong to another key or
// form.
void fs_t1_reader_start(int fd, bool hex, std::uint16_t key, bool decrypt, std::uint32_t section_end) {
  rd.fd = fd;
  rd.hex = hex;
  rd.key = key;
  rd.decrypt = decrypt;
  rd.section_end = section_end;
  rd.cursor = rd.end = 0;
  rd.pushed = -1;
  rd.depth = 0;
  const off_t at = fd >= 0 ? ::lseek(fd, 0, SEEK_CUR) : 0;
  rd.position = at > 0 ? static_cast<std::uint32_t>(at) : 0;
  rd.consumed_at = rd.position;
}

int fs_t1_read_byte() { return take(); }

std::uint32_t fs_t1_reader_offset() {
  // While a byte waits to be read again, the resume point lies in front of it. This offset and the
  // key from fs_t1_reader_key belong together: a restart with both continues the decryption in
  // step.
  if (rd.pushed >= 0) return rd.pushed_at;
  return rd.consumed_at;
}
std::uint16_t fs_t1_reader_key() { return rd.pushed >= 0 ? rd.pushed_key : rd.key; }

const T1Token& fs_t1_token() { return rd.token; }

// Returns 1 with the token in rd.token, or -1 both at the end of input and for malformed or
// overlong text. White space and comments before the token are skipped.
int fs_t1_next_token() {
  T1Token& t = rd.token;
  t.length = 0;
  t.text[0] = 0;
  int ch;
  for (;;) {
    ch = take();
    if (ch < 0) return -1;
    if (is_white(ch)) continue;
    if (ch == '%') {
      while (ch >= 0 && ch != '\n' && ch != '\r') ch = take();
      if (ch < 0) return -1;
      continue;
    }
    break;
  }
  if (ch == '(') {
    // Balanced inner parentheses belong to the string, so "(a(b)c)" yields a(b)c; only the
    // parenthesis that brings nest to 0 ends it.
    int nest = 1;
    for (;;) {
      ch = take();
      if (ch < 0) return -1;
      if (ch == '(') ++nest;
      else if (ch == ')' && --nest == 0) break;
      else if (ch == '\\') {
        ch = take();
        if (ch < 0) return -1;
        switch (ch) {
          case 'n': ch = '\n'; break;
          case 'r': ch = '\r'; break;
          case 't': ch = '\t'; break;
          case 'b': ch = '\b'; break;
          case 'f': ch = '\f'; break;
          // A backslash before a line feed joins two lines: neither character reaches the text.
          case '\n': continue;
          default:
            if (ch >= '0' && ch <= '7') {
              int v = ch - '0';
              // Up to two more octal digits follow the first: \101 gives 8 x 8 + 1 = 65, the
              // letter A. A shorter escape ends at the first other character, which is pushed back
              // as part of the string.
              for (int k = 0; k < 2; ++k) {
                const std::uint16_t key = rd.key;
                const std::uint32_t at = rd.consumed_at;
                const int n = take();
                if (n >= '0' && n <= '7') {
                  v = v * 8 + (n - '0');
                } else {
                  if (n >= 0) push_back(n, key, at);
                  break;
                }
              }
              ch = v & 0xFF;
            }
        }
      }
      if (!put(ch)) return -1;
    }
    t.kind = kTokString;
    return 1;
  }
  if (ch == '/') {
    for (;;) {
      const std::uint16_t key = rd.key;
      const std::uint32_t at = rd.consumed_at;
      ch = take();
      if (ch < 0) break;
      if (is_delim(ch)) {
        // One white-space character after a name is swallowed, while other delimiters are pushed
        // back because they start the next token. The slash is not stored, so "/Subrs" and "Subrs"
        // compare equal later.
        if (!is_white(ch)) push_back(ch, key, at);
        break;
      }
      if (!put(ch)) return -1;
    }
    t.kind = kTokName;
    return 1;
  }
  if (ch == '{' || ch == '}') {
    if (ch == '{') ++rd.depth;
    else if (rd.depth > 0) --rd.depth;
    else return -1;
    put(ch);
    t.kind = kTokBrace;
    return 1;
  }
  if (ch == '[' || ch == ']') {
    // Brackets are given out as one-character strings, which is what is_open_bracket looks for.
    put(ch);
    t.kind = kTokString;
    return 1;
  }
  if (ch == '<') {
    int high = -1;
    for (;;) {
      ch = take();
      if (ch < 0) return -1;
      if (ch == '>') break;
      if (is_white(ch)) continue;
      const int v = hex_value(ch);
      if (v < 0) return -1;
      if (high < 0) {
        high = v;
      } else {
        if (!put(high << 4 | v)) return -1;
        high = -1;
      }
    }
    // An odd last digit is taken as the high half of a byte: <4> yields 0x40.
    if (high >= 0 && !put(high << 4)) return -1;
    t.kind = kTokString;
    return 1;
  }
  if (ch == ')' || ch == '>') return -1;
  put(ch);
  for (;;) {
    const std::uint16_t key = rd.key;
    const std::uint32_t at = rd.consumed_at;
    ch = take();
    if (ch < 0) break;
    if (is_delim(ch)) {
      // Swallowing exactly one white-space character matters for binary data: after "RD " the next
      // take() gives the first data byte, even if that byte looks like a space.
      if (!is_white(ch)) push_back(ch, key, at);
      break;
    }
    if (!put(ch)) {
      // A token that fills the buffer ends here, and its remaining characters become the next
      // token.
      push_back(ch, key, at);
      break;
    }
  }
  const char first = t.text[0];
  const bool digit = first >= '0' && first <= '9';
  // Real is tried before integer, and whatever fits neither is a name. So "-|" starts like a
  // number but comes out as a name, as is_rd requires.
  if ((digit || first == '-' || first == '+' || first == '.' || first == 'E' || first == 'e') && real_test(t.view())) {
    t.kind = kTokReal;
    t.real = std::atof(t.text);
    return 1;
  }
  if ((digit || first == '-' || first == '+') && integer_test(t.view(), t.integer)) {
    t.kind = kTokInteger;
    return 1;
  }
  t.kind = kTokName;
  return 1;
}

// Decrypts in place. The encrypted byte is saved first because the next key is built from it. The
// count stays the same: any lead bytes are decrypted too and remain at the front.
void fs_t1_decrypt_charstring(std::uint8_t* bytes, std::uint32_t count) {
  std::uint16_t key = kCharKey;
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint8_t c = bytes[i];
    bytes[i] = static_cast<std::uint8_t>(c ^ (key >> 8));
    key = static_cast<std::uint16_t>((static_cast<std::uint32_t>(c) + key) * kC1 + kC2);  // modulo 65536
  }
}

// Gives null for a font of another kind, whose kind_data must not be taken for a T1Font.
T1Font* fs_t1_font(OpenFont& font) { return font.kind == 0x1000 ? static_cast<T1Font*>(font.kind_data) : nullptr; }

namespace {

bool is(std::string_view name) { return rd.token.kind == kTokName && rd.token.view() == name; }
bool is_number() { return rd.token.kind == kTokInteger || rd.token.kind == kTokReal; }
double number() { return rd.token.kind == kTokInteger ? rd.token.integer : rd.token.real; }
std::int16_t short_number() {
  return rd.token.kind == kTokInteger ? static_cast<std::int16_t>(rd.token.integer) : fs_trunc_short(rd.token.real);
}
// A number rounded to whole font units: (v x 16 + 8) >> 4.
std::int16_t rounded_number() {
  // Adding 8 sixteenths rounds to nearest, with halves going up: 50.5 becomes (808 + 8) >> 4 = 51,
  // and -50.5 becomes (-808 + 8) >> 4 = -50.
  const std::int32_t v16 = rd.token.kind == kTokInteger ? rd.token.integer * 16 : fs_trunc_long(rd.token.real * 16);
  return static_cast<std::int16_t>((v16 + 8) >> 4);
}
bool is_open_bracket() { return rd.token.kind == kTokString && rd.token.view() == "["; }

// Whether s, of at most 60 characters, occurs within one of the texts.
bool occurs_in(std::string_view s, std::string_view text) {
  return s.size() <= 60 && text.find(s) != std::string_view::npos;
}

// Takes as many numbers as t.matrix holds. The closing bracket is left for the parse loop, which
// passes over tokens that are not names.
int read_matrix(T1Font& t) {
  if (fs_t1_next_token() != 1 || !is_open_bracket()) return kT1BadMatrix;
  for (double& m : t.matrix) {
    if (fs_t1_next_token() != 1 || !is_number()) return kT1BadMatrix;
    m = number();
  }
  return 0;
}

int read_bbox(T1Font& t) {
  if (fs_t1_next_token() != 1 || !(is_open_bracket() || (rd.token.kind == kTokBrace && rd.token.text[0] == '{')))
    return kT1BadBBox;
  for (std::int16_t& v : t.bbox) {
    if (fs_t1_next_token() != 1) return kT1BadBBox;
    // A box with too few numbers is accepted: the remaining entries keep their earlier values.
    if (!is_number()) break;
    v = short_number();
  }
  return 0;
}

// Only the first number of the array is used. The caller passes the status to return, so the error
// tells which key was at fault.
int read_std(std::int16_t& to, int status) {
  if (fs_t1_next_token() != 1 || !is_open_bracket()) return status;
  if (fs_t1_next_token() != 1 || !is_number()) return status;
  to = rounded_number();
  return 0;
}

int read_snaps(std::int16_t* values, std::int16_t& count, int status) {
  if (fs_t1_next_token() != 1 || !is_open_bracket()) return status;
  // Values are gathered here first, so a malformed or overlong list leaves the font's own values
  // and count as they were. An empty list changes nothing either.
  std::int16_t got[12];
  int n = 0;
  for (;;) {
    if (fs_t1_next_token() != 1) return status;
    if (!is_number()) break;
    if (n == 12) return status;
    got[n++] = rounded_number();
  }
  if (n == 0) return 0;
  for (int i = 0; i < n; ++i) values[i] = got[i];
  count = static_cast<std::int16_t>(n);
  return 0;
}

// Zone values, widened by the blue fuzz: even-numbered ones lowered, odd
// ones raised.
int read_blues(T1Font& t, bool other) {
  const int status = other ? kT1BadOtherBlues : kT1BadBlueValues;
  const int limit = other ? 10 : 14;
  if (fs_t1_next_token() != 1 || !is_open_bracket()) return status;
  if (!other) t.bottom_zones = t.top_zones = 0;
  for (int i = 0;; ++i) {
    if (fs_t1_next_token() != 1) return status;
    if (!is_number()) break;
    if (i == limit) return status;
    const std::int16_t v = static_cast<std::int16_t>(short_number() + (i % 2 == 0 ? -t.blue_fuzz : t.blue_fuzz));
    if (!other && i >= 2) {
      const int k = i - 2;
      t.zones[12 + k] = v;
      if (k % 2) ++t.top_zones;
    } else {
      const int k = other ? t.bottom_zones * 2 + (i % 2) : i;
      // Keeps bottom zones out of the top half. BlueValues adds one pair and a single OtherBlues
      // list up to five, which fills indexes 0 to 11 exactly.
      if (k >= 12) return status;
      t.zones[k] = v;
      if (i % 2) ++t.bottom_zones;
    }
  }
  return 0;
}

// Names that announce binary data: the integer before them is the byte count.
bool is_rd() { return is("RD") || is("-|") || is("XD") || is("VD"); }

// Reads n bytes, decrypting them; a byte missing at the end of input is 255.
void read_bytes(std::uint8_t* to, std::int32_t n) {
  for (std::int32_t i = 0; i < n; ++i) {
    const int ch = take();
    to[i] = static_cast<std::uint8_t>(ch < 0 ? 255 : ch);
  }
}

// Frees what the record owns but not the record itself. Names and bytes go before the tables that
// point to them, and the pointers and counts are cleared so that a second call does nothing.
void release(T1Font& t) {
  if (t.charstrings) {
    for (int i = 0; i < t.declared; ++i) {
      if (t.charstrings[i].name) fr_buffer_free(t.charstrings[i].name);
    }
    fr_buffer_free(t.charstrings);
    t.charstrings = nullptr;
  }
  if (t.subrs) {
    for (int i = 0; i < t.subr_count; ++i)
      if (t.subrs[i].bytes) fr_buffer_free(t.subrs[i].bytes);
    fr_buffer_free(t.subrs);
    t.subrs = nullptr;
  }
  t.current = nullptr;
  t.declared = t.loaded = 0;
  t.subr_count = 0;
}

}  // namespace

// Reads "count array" and then entries of the form "dup index length RD bytes NP". After an error
// the partly filled table stays in t, where fs_t1_load's release finds it.
int fs_t1_read_subrs(T1Font& t) {
  if (fs_t1_next_token() != 1 || rd.token.kind != kTokInteger) return kT1BadSubrs;
  const std::int32_t count = rd.token.integer;
  if (fs_t1_next_token() != 1 || !is("array")) return kT1BadSubrs;
  // The count is kept in 16 signed bits, hence the upper limit of 0x7FFF.
  if (count < 0 || count > 0x7FFF) return kT1BadSubrs;
  if (count > 0) {
    void* p = fr_buffer_alloc(static_cast<std::uint32_t>(count) * sizeof(T1Subr));
    if (!p) return kT1NoSubrTable;
    t.subrs = static_cast<T1Subr*>(p);
    // Every entry starts out empty, so release can walk the whole table even if only some indexes
    // were read.
    for (std::int32_t i = 0; i < count; ++i) new (&t.subrs[i]) T1Subr{};
  }
  t.subr_count = static_cast<std::int16_t>(count);
  for (;;) {
    if (fs_t1_next_token() != 1) return kT1BadSubrs;
    if (is("noaccess")) {
      if (fs_t1_next_token() != 1) return kT1BadSubrs;
    }
    // Any token other than "dup" ends the list, the usual closing words included.
    if (is("ND") || is("|-") || is("def") || is("hires") || !is("dup")) return 0;
    if (fs_t1_next_token() != 1 || rd.token.kind != kTokInteger) return kT1BadSubrs;
    const std::int32_t index = rd.token.integer;
    if (fs_t1_next_token() != 1 || rd.token.kind != kTokInteger) return kT1BadSubrs;
    const std::int32_t length = rd.token.integer;
    if (index < 0 || length < 0) return kT1BadSubrs;
    if (index >= count) return kT1SubrIndex;
    if (fs_t1_next_token() != 1 || !is_rd()) return kT1BadSubrs;
    T1Subr& s = t.subrs[index];
    // An index given twice keeps the later bytes; the earlier block is freed so that it doesn't
    // leak.
    if (s.bytes) fr_buffer_free(s.bytes);
    s.bytes = nullptr;
    // An empty subroutine still gets a block of one byte, so its pointer differs from that of an
    // index that was not given.
    void* p = fr_buffer_alloc(length ? static_cast<std::uint32_t>(length) : 1u);
    if (!p) return kT1NoSubrMemory;
    s.bytes = static_cast<std::uint8_t*>(p);
    s.count = static_cast<std::uint32_t>(length);
    s.decrypted = 0;
    // Must be noted now, since the token is overwritten below. Data after "VD" may be followed by
    // any one token, the other forms by "NP", "|" or "noaccess put".
    const bool checked = !is("VD");
    read_bytes(s.bytes, length);
    if (fs_t1_next_token() != 1) return kT1BadSubrs;
    if (checked) {
      if (is("noaccess")) {
        if (fs_t1_next_token() != 1 || !is("put")) return kT1BadSubrs;
      } else if (!is("NP") && !is("|")) {
        return kT1BadSubrs;
      }
    }
  }
}

// Prepares the glyph table without loading a glyph: it sizes an empty table from the declared
// count and records where the entries start and with which key, so that they can be read later
// from that point.
int fs_t1_read_charstrings(T1Font& t) {
  if (t.charstrings) {
    for (int i = 0; i < t.declared; ++i) {
      if (t.charstrings[i].name) fr_buffer_free(t.charstrings[i].name);
    }
    fr_buffer_free(t.charstrings);
    t.charstrings = nullptr;
    t.declared = t.loaded = 0;
  }
  do {
    if (fs_t1_next_token() != 1) return kT1BadCharStrings;
  } while (rd.token.kind != kTokInteger);
  const std::int32_t count = rd.token.integer;
  if (count < 0 || count > 0x7FFF) return kT1BadCharStrings;
  if (count > 0) {
    void* p = fr_buffer_alloc(static_cast<std::uint32_t>(count) * sizeof(T1CharString));
    if (!p) return kT1NoCharTable;
    t.charstrings = static_cast<T1CharString*>(p);
    for (std::int32_t i = 0; i < count; ++i) new (&t.charstrings[i]) T1CharString{};
  }
  t.declared = static_cast<std::int16_t>(count);
  do {
    if (fs_t1_next_token() != 1) return kT1BadCharStrings;
  } while (!is("begin"));
  t.loaded = 0;
  // Offset and key must be taken before the push-back is cleared below: if a byte is waiting, both
  // have to refer to the point in front of it.
  t.cs_offset = fs_t1_reader_offset();
  t.cs_key = fs_t1_reader_key();
  rd.cursor = rd.end = 0;
  rd.pushed = -1;
  return 0;
}

namespace {

// Scans until "eexec" and returns 0 there, but also when tokens run out, so the caller must check
// that an encrypted part follows. Weight, FamilyName, ItalicAngle and FontBBox count at their
// first appearance, while a later FontMatrix replaces an earlier one.
int parse_clear(T1Font& t, OpenFont& font) {
  bool weight = false, family = false, italic = false, bbox = false;
  while (fs_t1_next_token() == 1) {
    if (rd.token.kind != kTokName) continue;
    const std::string_view n = rd.token.view();
    int st = 0;
    if (n == "FontMatrix") {
      st = read_matrix(t);
    } else if (n == "Weight" && !weight) {
      weight = true;
      if (fs_t1_next_token() == 1 && rd.token.kind == kTokString && occurs_in(rd.token.view(), "Bold"))
        font.entry_flags |= 1;
    } else if (n == "FamilyName" && !family) {
      family = true;
      if (fs_t1_next_token() == 1 && rd.token.kind == kTokString &&
          (occurs_in(rd.token.view(), "Univers") || occurs_in(rd.token.view(), "Helvetica")))
        font.entry_flags |= 2;
    } else if (n == "ItalicAngle" && !italic) {
      italic = true;
      if (fs_t1_next_token() == 1 && is_number() && number() != 0) font.entry_flags |= 4;
    } else if (n == "FontBBox" && !bbox) {
      bbox = true;
      st = read_bbox(t);
    } else if (n == "eexec") {
      return 0;
    }
    if (st) return st;
  }
  return 0;
}

// Walks the Private dictionary key by key and stops at CharStrings, so keys after it have no
// effect. Unknown names are passed over.
int parse_private(T1Font& t) {
  bool subrs = false;
  std::int32_t remembered = 0;
  while (fs_t1_next_token() == 1) {
    if (rd.token.kind == kTokInteger) {
      remembered = rd.token.integer;
      continue;
    }
    // An integer counts only for the token right after it. In "dup 5 23 RD" the 23 is remembered
    // and 23 bytes are skipped, since binary data must not be tokenized. This also carries the
    // scan through a second Subrs array, whose entries are not stored.
    const std::int32_t n = remembered;
    remembered = 0;
    if (rd.token.kind != kTokName) continue;
    if (n > 0 && is_rd()) {
      for (std::int32_t i = 0; i < n && take() >= 0; ++i) {
      }
      continue;
    }
    int st = 0;
    const std::string_view k = rd.token.view();
    if (k == "Subrs" && !subrs) {
      subrs = true;
      st = fs_t1_read_subrs(t);
    } else if (k == "CharStrings") {
      return fs_t1_read_charstrings(t);
    } else if (k == "BlueValues") {
      st = read_blues(t, false);
    } else if (k == "OtherBlues") {
      st = read_blues(t, true);
    } else if (k == "BlueScale") {
      if (fs_t1_next_token() != 1 || !is_number()) return kT1BadBlueScale;
      // Stored with 15 fraction bits: 0.5 becomes 16384.
      t.blue_scale = rd.token.kind == kTokInteger ? rd.token.integer * 32768 : fs_trunc_long(rd.token.real * 32768);
    } else if (k == "BlueShift") {
      if (fs_t1_next_token() != 1 || !is_number()) return kT1BadBlueShift;
      t.blue_shift =
          static_cast<std::int16_t>(rd.token.kind == kTokInteger ? rd.token.integer : fs_trunc_long(rd.token.real));
    } else if (k == "StdHW") {
      st = read_std(t.std_hw, kT1BadStdHW);
    } else if (k == "StdVW") {
      st = read_std(t.std_vw, kT1BadStdVW);
    } else if (k == "StemSnapH") {
      st = read_snaps(t.snaps, t.snap_h_count, kT1BadStemSnapH);
    } else if (k == "StemSnapV") {
      // The two directions share one array: horizontal values from index 0, vertical ones from
      // index 12, at most 12 each.
      st = read_snaps(t.snaps + 12, t.snap_v_count, kT1BadStemSnapV);
    } else if (k == "lenIV") {
      if (fs_t1_next_token() != 1 || rd.token.kind != kTokInteger) return kT1BadLenIV;
      t.len_iv = static_cast<std::int16_t>(rd.token.integer);
    }
    if (st) return st;
  }
  return 0;
}

bool all_hex(const std::uint8_t* b) {
  for (int i = 0; i < 6; ++i)
    if (hex_value(b[i]) < 0) return false;
  return true;
}

// Least significant byte first: 10 27 00 00 in hex gives 10000. The casts come before the shifts
// because a top byte of 128 or more would not fit a signed int.
std::uint32_t le32(const std::uint8_t* b) {
  return static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
         static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24;
}

}  // namespace

// Expects a reader already started on the clear part. It reads that part, finds out how the
// encrypted part is stored, restarts the reader on it and parses Private.
int fs_t1_parse_font(T1Font& t, OpenFont& font) {
  if (int st = parse_clear(t, font)) return st;
  // The clear part was read byte by byte: the file stands just past it.
  const off_t here = ::lseek(rd.fd, 0, SEEK_CUR);
  std::uint8_t six[6];
  // These six bytes are either a segment header or the first data bytes; the branches below decide
  // which and reposition the file.
  if (here < 0 || ::read(rd.fd, six, 6) != 6) return kT1NoEncrypted;
  t.section_end = 0xFFFFFFFFu;
  if (!t.hex && !rd.hex) {
    // The encrypted segment's header; the section must lie in that one
    // segment, so the next segment may not continue it.
    if (six[0] != 128 || six[1] != 2) return kT1NoEncrypted;
    const std::uint32_t start = static_cast<std::uint32_t>(here) + 6;
    const std::uint32_t length = le32(six + 2);
    // Guards the sum below, which would otherwise wrap round and place the section's end before
    // its start.
    if (length > 0xFFFFFFFFu - start) return kT1NoEncrypted;
    t.section_end = start + length;
    std::uint8_t next[2];
    if (::lseek(rd.fd, static_cast<off_t>(t.section_end), SEEK_SET) >= 0 && ::read(rd.fd, next, 2) == 2 &&
        next[0] == 128 && next[1] == 2)
      return kT1NoEncrypted;
    ::lseek(rd.fd, static_cast<off_t>(start), SEEK_SET);
  } else {
    // A raw section may begin with any byte, white space included.
    ::lseek(rd.fd, here, SEEK_SET);
    // One byte among the six that is no hex digit shows the section to be binary.
    if (!all_hex(six)) t.hex = 0;
  }
  fs_t1_reader_start(rd.fd, t.hex != 0, kEexecKey, true, t.section_end);
  // The section opens with four filler bytes. They are discarded, but through take(), because the
  // key must advance over them.
  for (int i = 0; i < 4; ++i) take();
  do {
    if (fs_t1_next_token() != 1) return kT1NoPrivate;
  } while (!is("Private"));
  return parse_private(t);
}

int fs_t1_unload(OpenFont& font) {
  T1Font* t = fs_t1_font(font);
  // With second_source set, the record stays allocated; fs_t1_load then empties and reuses it.
  if (!t || font.second_source) return 0;
  release(*t);
  fr_buffer_free(t);
  font.kind_data = nullptr;
  return 0;
}

int fs_t1_load(const void* path, OpenFont& font) {
  // Set before fs_t1_unload, which finds the record only if the kind says Type 1.
  font.kind = 0x1000;
  fs_t1_unload(font);
  if (!font.kind_data) {
    void* p = fr_buffer_alloc(sizeof(T1Font));
    if (!p) return kNoFontMemory;
    static_assert(std::is_trivially_destructible_v<T1Font>, "a record in a memory block is never destroyed");
    font.kind_data = new (p) T1Font{};
  }
  T1Font& t = *static_cast<T1Font*>(font.kind_data);
  // Must precede the reset below, which would overwrite the only pointers to the old tables.
  release(t);
  t = T1Font{};
  if (font.fd >= 0) fr_file_close(font);
  // A font of the directory is named by its entry, one opened by name by
  // the request's text.
  std::string_view name;
  if (font.entry && !font.by_name) name = fr_directory_name(font.entry);
  else if (path)
    name = std::string_view(static_cast<const char*>(path), ::strnlen(static_cast<const char*>(path), 255));
  const std::string full = fr_join_path(fr_config().font_dir, name);
  // A path that doesn't fit t.path with its closing zero is treated like a file that can't be
  // opened, which keeps the memcpy below within bounds.
  const int fd = full.size() < sizeof t.path ? ::open(full.c_str(), O_RDONLY) : -1;
  if (fd < 0) {
    fr_buffer_free(&t);
    font.kind_data = nullptr;
    return kT1CannotOpen;
  }
  std::memcpy(t.path, full.c_str(), full.size() + 1);
  std::uint8_t six[6];
  int st = 0;
  if (::read(fd, six, 6) != 6) {
    st = kT1CannotRead;
  } else {
    // A first byte of 128 marks a segmented file, whose six header bytes are now behind us. Any
    // other file has no header and is read again from its start; t.hex is then provisional until
    // fs_t1_parse_font sees the encrypted part.
    t.hex = six[0] == 128 ? 0 : 1;
    if (t.hex) ::lseek(fd, 0, SEEK_SET);
    fs_t1_reader_start(fd, false, 0, false, 0xFFFFFFFFu);
    rd.hex = false;
    st = fs_t1_parse_font(t, font);
  }
  ::close(fd);
  // The descriptor's number may be reused by another file, so the shared reader must let go of it.
  rd.fd = -1;
  if (st) {
    // A failed load leaves no half-read font: tables and record are freed and kind_data is null.
    release(t);
    fr_buffer_free(&t);
    font.kind_data = nullptr;
    return st;
  }
  // fr_setup_transform multiplies these four into the request's matrix.
  for (int i = 0; i < 4; ++i) font.font_matrix[i] = t.matrix[i];
  return 0;
}

}  // namespace vp::fr
