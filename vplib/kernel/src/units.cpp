// Kernel file units 1 to 16: text, unformatted and direct-access files by
// unit number; the kernel constants; text and integer conversion of
// character codes; the flush and terminal hooks of the base library.
#include <array>
#include <bit>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "vmbase/byteorder.hpp"
#include "vmbase/calltable.hpp"
#include "vmbase/ifile.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/path.hpp"
#include "vmbase/text.hpp"
#include "vplib/kernel.hpp"

namespace vp {

namespace {

// Highest unit number that unit_of accepts; callers count units from 1 to 16.
constexpr int kUnits = 16;
// Text lines are stored at this fixed width: UIOWRL pads with blanks up to it, and UIORDL pads or
// cuts to it.
constexpr int kLineWidth = 80;
// Words per record of type 5 files, and the most words UIORDU hands back in one call.
constexpr int kRecordWords = 20;

// State of one unit. A default-constructed Unit is a closed one, so assigning Unit{} is how UIOINI
// and UIOCLS reset an entry. Types 1 to 4 work through stream, types 5 and 6 through handle.
struct Unit {
  bool open = false;
  int system_unit = 0;
  // 1 text input, 2 text output, 3 unformatted input, 4 unformatted output, 5 direct access for
  // reading and writing, 6 direct access for reading only.
  int type = 0;
  int nrec = 0;
  int reclen = 0;  // characters for types 1, 2; words otherwise
  // For sequential types the number of the next line or record, starting at 1. At end of file
  // UIORDL sets -1 and UIORDU sets 0, and each refuses further reads from that value. For direct
  // access it is the last record transferred.
  int position = 0;
  // Character codes of the first six characters of the name, padded with blanks (32). No two open
  // units may share a key.
  std::array<int, 6> key{32, 32, 32, 32, 32, 32};
  int handle = 0;  // record file (types 5, 6)
  bool handle_open = false;
  std::string name;  // the file's full name, for deletion
  std::unique_ptr<std::fstream> stream;
};

// One entry more than kUnits, so that unit numbers index the array directly.
std::array<Unit, kUnits + 1> g_units;  // unit 0 stands for the terminal line
bool g_terminal_open = false;

// Gives nullptr for numbers outside 1 to 16, so unit 0 is refused too; callers must test the
// result before using it.
Unit* unit_of(int iunit) { return iunit >= 1 && iunit <= kUnits ? &g_units[static_cast<std::size_t>(iunit)] : nullptr; }

void unit_error(int f, int e) { kernel_error(f, e); }

bool is_letter(int c) { return c >= 65 && c <= 122; }
bool is_digit(int c) { return c >= '0' && c <= '9'; }

}  // namespace

// Puts the kernel constants and all units into their starting state, then installs the hooks and
// opens the terminal line. Files still open from an earlier use are closed and their units lose
// their keys.
void UIOINI() {
  IglSta& s = iglsta;
  // UIOATI takes its overflow limit from this value, so it must be set before integers are
  // decoded.
  s.largest_integer = 2147483647;
  s.significant_digits = 75;
  s.epsilon = 1.0e-5f;
  s.terminal_buffer = 132;
  s.terminal_rate = 960;
  s.terminal_in = 5;
  s.terminal_out = 6;
  for (int i = 1; i <= kUnits; ++i) {
    Unit& u = g_units[static_cast<std::size_t>(i)];
    // The handle is a plain number that Unit's destructor does not release, so it has to be closed
    // before the entry is overwritten. A stream closes itself when its unique_ptr is replaced.
    if (u.handle_open) vm::ICLOSE(u.handle);
    u = Unit{};
  }
  int st = 0;
  UIOREG(st);
  g_terminal_open = false;
  UIOSUP(" ");
  UIOMRK();
}

// Checks a name and stores its first six characters as the unit's key. On any error the old key
// stays. Characters after the sixth are ignored, so "data01a" and "data01b" give the same key and
// cannot be open together.
void UIOKEY(int iunit, std::string_view name) {
  std::array<int, 6> key{32, 32, 32, 32, 32, 32};
  // The cast to unsigned char keeps codes above 127 from turning negative.
  for (std::size_t i = 0; i < 6 && i < name.size(); ++i) key[i] = static_cast<unsigned char>(name[i]);
  if (!is_letter(key[0])) {
    unit_error(304, 2);
    return;
  }
  // Blanks may only pad the end of the key: "AB" passes, while "AB C" fails with error 22 when the
  // C follows a blank.
  bool blank = false;
  for (std::size_t i = 1; i < 6; ++i) {
    const int c = key[i];
    if (c != ' ' && !is_digit(c) && !is_letter(c)) {
      unit_error(304, 12);
      return;
    }
    if (c == ' ') blank = true;
    else if (blank) {
      unit_error(304, 22);
      return;
    }
  }
  // Only other open units count as duplicates, so a unit may be given its own key again.
  for (int i = 1; i <= kUnits; ++i) {
    const Unit& other = g_units[static_cast<std::size_t>(i)];
    if (i != iunit && other.open && other.key == key) {
      unit_error(304, 21);
      return;
    }
  }
  if (Unit* u = unit_of(iunit)) u->key = key;
}

// Opens a file on a free unit. The file is opened into local variables first and the unit is
// filled in only after success, so a failure leaves the unit closed with its former key.
void UIOOPN(int iunit, std::string_view name, int itype, int nrec, int lrec) {
  constexpr int f = 205;
  Unit* u = unit_of(iunit);
  if (u == nullptr) return unit_error(f, 1);
  if (itype < 1 || itype > 6) return unit_error(f, 3);
  if (u->open) return unit_error(f, 21);
  // UIOKEY returns no status, so the error number is cleared here and tested after the call to
  // learn whether the key was accepted.
  iglsta.error_number = 0;
  const std::array<int, 6> old_key = u->key;
  UIOKEY(iunit, name);
  if (iglsta.error_number != 0) return;
  // The file name on disk is in lower case and at most 128 characters long, while the key keeps
  // the case the caller gave.
  std::string file = vm::base::lower(vm::base::trim_end(name.substr(0, std::min<std::size_t>(name.size(), 128))));
  // UIOKEY has already replaced the key by now, so every later failure must put the old one back.
  auto fail = [&](int e) {
    u->key = old_key;
    unit_error(f, e);
  };
  // Types that need an existing file. A bare name that is not found is looked up once more through
  // aname; a name with a slash is taken as a path and fails at once.
  const bool reading = itype == 1 || itype == 3 || itype == 6;
  if (reading && !vm::base::is_file(file)) {
    if (file.find('/') != std::string::npos) return fail(22);
    const std::string there = vm::base::lower(vm::base::aname(file, -25));
    if (there.empty()) return fail(22);
    file = vm::base::resolve(there);
  }
  if (itype >= 5) {
    if (nrec < 1) return fail(5);
    // A record must have at least one word and its byte length fit a count.
    if (lrec < 1 || lrec > (1 << 24)) return fail(4);
  }
  int handle = 0, st = 0;
  std::unique_ptr<std::fstream> stream;
  // An existing file keeps its records. A new one is first filled with nrec zero records, so that
  // each record in range can be read before it has been written, and is then reopened the same way
  // as an existing file. Zero has the same bytes in either byte order, so no conversion is needed.
  if (itype == 5) {
    if (vm::base::is_file(file)) {
      vm::IOPEN(handle, vm::CFStr(file), 4 * kRecordWords, 2, st);
    } else {
      vm::ICREAT(handle, vm::CFStr(file), 4 * kRecordWords, st);
      const std::array<float, kRecordWords> zeros{};
      for (int r = 1; r <= nrec && st == 0; ++r) vm::IWRITE(handle, zeros.data(), 4 * kRecordWords, r, st);
      if (handle > 0) vm::ICLOSE(handle);
      if (st == 0) vm::IOPEN(handle, vm::CFStr(file), 4 * kRecordWords, 2, st);
    }
  } else if (itype == 6) {
    vm::IOPEN(handle, vm::CFStr(file), 4 * lrec, 1, st);
  } else {
    std::ios::openmode mode = std::ios::binary;
    // An existing output file is opened with in as well as out, which keeps its contents and
    // writes over them from the start; UIOCLS cuts off what remains. That mode cannot create a
    // file, so a missing one is opened with trunc.
    if (itype == 1 || itype == 3) mode |= std::ios::in;
    else mode |= std::ios::out | (vm::base::is_file(file) ? std::ios::in : std::ios::trunc);
    stream = std::make_unique<std::fstream>(file, mode);
    st = stream->is_open() ? 0 : -1;
  }
  if (st != 0) return fail(22);
  u->system_unit = iunit + 20;
  u->type = itype;
  u->nrec = nrec;
  u->position = 1;
  // lrec counts only for type 6; text units get 80 characters and types 3, 4 and 5 get 20 words.
  u->reclen = itype <= 2 ? kLineWidth : itype == 6 ? lrec : kRecordWords;
  u->handle = handle;
  u->handle_open = itype >= 5;
  u->name = file;
  u->stream = std::move(stream);
  u->open = true;
}

// Closes a unit and, when idelete is not zero, removes its file. The entry is then reset, which
// frees both the unit number and its key for another UIOOPN.
void UIOCLS(int iunit, int idelete) {
  constexpr int f = 206;
  Unit* u = unit_of(iunit);
  if (u == nullptr) return unit_error(f, 1);
  if (!u->open) return unit_error(f, 21);
  if (u->handle_open) {
    vm::ICLOSE(u->handle);
    if (idelete != 0) {
      int st = 0;
      vm::IDELET(vm::CFStr(u->name), st);
    }
  } else {
    // An output file ends where its last line or record ends, also when it
    // was longer before (its end-of-file mark).
    std::streamoff end = -1;
    // The end must be taken while the stream is still open. Three lines written over an old file
    // of ten give 3 * 81 = 243, and the file is cut from 810 to 243 bytes. If tellp fails it
    // returns -1 and the length is left alone.
    if (u->stream && (u->type == 2 || u->type == 4)) {
      u->stream->flush();
      end = u->stream->tellp();
    }
    if (u->stream) u->stream->close();
    if (idelete != 0) {
      std::remove(u->name.c_str());
    } else if (end >= 0) {
      // With an error code passed in, resize_file reports a failure there instead of throwing; the
      // unit is closed in either case.
      std::error_code ec;
      std::filesystem::resize_file(u->name, static_cast<std::uintmax_t>(end), ec);
    }
  }
  *u = Unit{};
}

// Returns the first n characters of the next line. At end of file ieof becomes 1 and line is left
// as it was; a further call gives error 23.
void UIORDL(int iunit, int n, std::string& line, int& ieof) {
  constexpr int f = 210;
  Unit* u = unit_of(iunit);
  if (u == nullptr) return unit_error(f, 1);
  if (!u->open) return unit_error(f, 21);
  if (u->type != 1) return unit_error(f, 22);
  if (u->position < 0) return unit_error(f, 23);
  if (n < 0 || n > kLineWidth) return unit_error(f, 2);
  std::string text;
  if (!std::getline(*u->stream, text)) {
    if (u->stream->eof()) {
      ieof = 1;
      u->position = -1;
      return;
    }
    return unit_error(f, 24);
  }
  // Drops the carriage return of files with CR LF line ends, since the stream is opened in binary
  // mode and getline removes only the line feed.
  if (!text.empty() && text.back() == '\r') text.pop_back();
  // Brings short lines up to 80 characters, so the substr below always yields exactly n.
  text.resize(kLineWidth, ' ');
  line = text.substr(0, static_cast<std::size_t>(n));
  ieof = 0;
  ++u->position;
}

// Writes the first n characters of line as one line of 80 characters plus a line feed.
void UIOWRL(int iunit, int n, std::string_view line) {
  constexpr int f = 211;
  Unit* u = unit_of(iunit);
  if (u == nullptr) return unit_error(f, 1);
  if (n < 0 || n > kLineWidth) return unit_error(f, 2);
  if (!u->open) return unit_error(f, 21);
  if (u->type != 2) return unit_error(f, 22);
  // A length of zero writes nothing at all, not a blank line, and the position stays.
  if (n == 0) return;
  std::string text(line.substr(0, std::min<std::size_t>(line.size(), static_cast<std::size_t>(n))));
  text.resize(kLineWidth, ' ');
  *u->stream << text << '\n';
  if (!*u->stream) return unit_error(f, 24);
  ++u->position;
}

// Reads the next record and copies up to n of its words. The whole record is consumed, so words
// beyond n or beyond the buffer are skipped and the next call starts at the next record.
void UIORDU(int iunit, int n, std::span<std::int32_t> buf, int& ieof) {
  constexpr int f = 212;
  Unit* u = unit_of(iunit);
  if (u == nullptr) return unit_error(f, 1);
  if (!u->open) return unit_error(f, 21);
  if (u->type != 3) return unit_error(f, 22);
  if (u->position <= 0) return unit_error(f, 23);
  if (n < 0 || n > kRecordWords) return unit_error(f, 2);
  // A record: its length in bytes, the words, the length again.
  std::uint32_t len = 0;
  if (!u->stream->read(reinterpret_cast<char*>(&len), 4)) {
    ieof = 1;
    u->position = 0;
    return;
  }
  std::vector<std::int32_t> words;
  std::uint32_t tail = 0;
  // The length comes from the file, so it is checked before memory is reserved for it: whole words
  // only, and at most 67108864 bytes.
  if (len % 4 != 0 || len > (1u << 26)) return unit_error(f, 24);
  words.resize(len / 4);
  if (!u->stream->read(reinterpret_cast<char*>(words.data()), static_cast<std::streamsize>(len)) ||
      !u->stream->read(reinterpret_cast<char*>(&tail), 4) || tail != len)
    return unit_error(f, 24);
  const std::size_t take = std::min({static_cast<std::size_t>(n), words.size(), buf.size()});
  std::copy_n(words.begin(), take, buf.begin());
  ieof = 0;
  ++u->position;
}

// Writes n words as one record framed the way UIORDU expects. Three words become 12, the 12 data
// bytes and 12 again, 20 bytes in all.
void UIOWRU(int iunit, int n, std::span<const std::int32_t> buf) {
  constexpr int f = 213;
  Unit* u = unit_of(iunit);
  if (u == nullptr) return unit_error(f, 1);
  if (n < 0 || static_cast<std::size_t>(n) > buf.size()) return unit_error(f, 2);
  if (!u->open) return unit_error(f, 21);
  if (u->type != 4) return unit_error(f, 22);
  const std::uint32_t len = static_cast<std::uint32_t>(n) * 4;
  u->stream->write(reinterpret_cast<const char*>(&len), 4);
  u->stream->write(reinterpret_cast<const char*>(buf.data()), static_cast<std::streamsize>(len));
  u->stream->write(reinterpret_cast<const char*>(&len), 4);
  if (!*u->stream) return unit_error(f, 24);
  ++u->position;
}

namespace {

// The checks of UIORDR and UIOWRR; the unit, or nullptr after an error.
Unit* direct_unit(int f, int iunit, int irec, bool writing, std::size_t room) {
  Unit* u = unit_of(iunit);
  if (u == nullptr) return unit_error(f, 1), nullptr;
  if (!u->open) return unit_error(f, 21), nullptr;
  if (writing ? u->type != 5 : (u->type != 5 && u->type != 6)) return unit_error(f, 22), nullptr;
  if (irec < 1 || irec > u->nrec || room < static_cast<std::size_t>(u->reclen)) return unit_error(f, 2), nullptr;
  return u;
}

}  // namespace

// Reads record irec into buf and returns irec, also after an error, so the caller has to look at
// the error state.
int UIORDR(int iunit, int irec, std::span<float> buf) {
  constexpr int f = 214;
  Unit* u = direct_unit(f, iunit, irec, false, buf.size());
  if (u == nullptr) return irec;
  int st = 0;
  vm::IREAD(u->handle, buf.data(), 4 * u->reclen, irec, st);
  if (st != 0) {
    unit_error(f, 24);
    return irec;
  }
  // Converts the words from the file's byte order to the machine's, the reverse of the step UIOWRR
  // takes before it writes.
  vm::SWR4BN(buf.data(), u->reclen);
  u->position = irec;
  return irec;
}

// Writes one record from buf. The conversion to file byte order is done in the caller's buffer
// itself, which is why buf is not const.
int UIOWRR(int iunit, int irec, std::span<float> buf) {
  constexpr int f = 215;
  Unit* u = direct_unit(f, iunit, irec, true, buf.size());
  if (u == nullptr) return irec;
  int st = 0;
  vm::SWR4NB(buf.data(), u->reclen);
  vm::IWRITE(u->handle, buf.data(), 4 * u->reclen, irec, st);
  // Turns the buffer back before the status is tested, so the caller gets its values back even
  // when the write failed.
  vm::SWR4BN(buf.data(), u->reclen);
  if (st != 0) unit_error(f, 24);
  else u->position = irec;
  return irec;
}

// Stores one code per character, stopping at the shortest of n, the text and the buffer; codes
// after that keep their values.
void UIOSTI(int n, std::string_view text, std::span<std::int32_t> codes) {
  if (n < 0) return unit_error(180, 1);
  const std::size_t k = std::min({static_cast<std::size_t>(n), text.size(), codes.size()});
  for (std::size_t i = 0; i < k; ++i) codes[i] = static_cast<unsigned char>(text[i]);
}

// The reverse of UIOSTI. The text is replaced and its length becomes the smaller of n and the
// number of codes; only the low eight bits of each code are used.
void UIOITS(int n, std::span<const std::int32_t> codes, std::string& text) {
  if (n < 0) return unit_error(181, 1);
  const std::size_t k = std::min(static_cast<std::size_t>(n), codes.size());
  text.assign(k, ' ');
  for (std::size_t i = 0; i < k; ++i) text[i] = static_cast<char>(codes[i] & 0xff);
}

// Decodes an integer with leading blanks and an optional sign. ipos is the position, counted from
// 1, where decoding stopped, or n + 1 if all was used. The codes " -12," with n = 5 give -12, ipos
// 5 and error 21 for the character left over.
void UIOATI(int n, std::span<const std::int32_t> codes, int& ivalue, int& ipos) {
  constexpr int f = 312;
  if (n < 1 || n > 25 || static_cast<std::size_t>(n) > codes.size()) return unit_error(f, 1);
  int i = 0;
  while (i < n && codes[static_cast<std::size_t>(i)] == ' ') ++i;
  if (i == n) return unit_error(f, 23);
  int sign = 1;
  if (codes[static_cast<std::size_t>(i)] == '-' || codes[static_cast<std::size_t>(i)] == '+') {
    if (codes[static_cast<std::size_t>(i)] == '-') sign = -1;
    ++i;
  }
  int value = 0;
  bool digits = false;
  for (; i < n && is_digit(codes[static_cast<std::size_t>(i)]); ++i) {
    const int d = codes[static_cast<std::size_t>(i)] - '0';
    // Tests before multiplying, so value never overflows. With 214748364 so far, a 7 gives
    // 2147483640 / 10 = 214748364 and passes; an 8 gives 214748363, which is smaller, and fails.
    if ((iglsta.largest_integer - d) / 10 < value) return unit_error(f, 22);
    value = value * 10 + d;
    digits = true;
  }
  // The results are stored before the two checks below, so after errors 24 and 21 the caller still
  // has the value and the stopping place.
  ivalue = sign * value;
  ipos = i + 1;
  if (!digits) {
    iglsta.error_origin = 0;
    IGLERR(f, 24);
  } else if (i < n) {
    iglsta.error_origin = 0;
    IGLERR(f, 21);
  }
}

// Writes the integer right-justified into a field of |n| codes, limited by the buffer. -42 in a
// field of 5 gives two blanks, then "-42"; in a field of 2 it gives "**" and error 21.
void UIOITA(int ivalue, int n, std::span<std::int32_t> codes) {
  const std::size_t width = std::min(static_cast<std::size_t>(n < 0 ? -static_cast<long long>(n) : n), codes.size());
  for (std::size_t i = 0; i < width; ++i) codes[i] = ' ';
  // The wider type lets the smallest int be negated without overflow.
  const long long v = ivalue;
  const std::string digits = std::to_string(v < 0 ? -v : v);
  const std::size_t need = digits.size() + (v < 0 ? 1 : 0);
  if (need > width) {
    for (std::size_t i = 0; i < width; ++i) codes[i] = '*';
    iglsta.error_origin = 0;
    IGLERR(311, 21);
    return;
  }
  std::size_t at = width - digits.size();
  for (char c : digits) codes[at++] = c;
  if (v < 0) codes[width - digits.size() - 1] = '-';
}

// Flush hook that the base library reaches through the call table; it does nothing unless a device
// is switched on and output is enabled.
void UIOFLS() {
  if (iglsta.device_switch != 0 && iglsta.output_enabled != 0) {
    DDCNTL(9, 0, {});
    DDBUFF(0, {}, 1);
  }
}

void UIOMRK() { g_terminal_open = true; }

int terminal_line_open() { return g_terminal_open ? 1 : 0; }

// Puts the two hooks into the base library's call table, so that the library can call the kernel
// through slots instead of by name.
void UIOREG(int& istatus) {
  vm::BASE_Call().set<void()>(vm::kDisplayFlushSlot, &UIOFLS);
  vm::BASE_Call().set<void()>(vm::kUnitsMarkSlot, &UIOMRK);
  istatus = 0;
}

// Opens the terminal line; a failure is only reported as a message. The name goes to ASYOPN
// untrimmed, and trailing blanks and NULs are removed just for the message, where an empty name is
// shown as /dev/tty.
void UIOSUP(std::string_view name) {
  int status = 0;
  ASYOPN(name, status);
  if (status == 0) return;
  std::string_view n = name;
  while (!n.empty() && (n.back() == ' ' || n.back() == '\0')) n.remove_suffix(1);
  if (n.empty()) {
    vm::NONFTL("Cannot open async display /dev/tty.");
  } else {
    vm::MESCHR(n);
    vm::NONFTL("Cannot open async display %1%.");
  }
}

// Reports a unit's state in 12 words: open flag (-1 or 0), system unit, six key codes, type,
// position, record count and record length. A closed unit gives zeros and a key of blanks; a bad
// unit number leaves values untouched.
void HFENQ(int unit, std::span<std::int32_t, 12> values) {
  const Unit* u = unit_of(unit);
  if (u == nullptr) {
    kernel_error(207, 1);
    return;
  }
  values[0] = u->open ? -1 : 0;
  values[1] = u->system_unit;
  for (std::size_t i = 0; i < 6; ++i) values[2 + i] = u->key[i];
  values[8] = u->type;
  values[9] = u->position;
  values[10] = u->nrec;
  values[11] = u->reclen;
}

}  // namespace vp
