// The code set: the characters of a text as byte sequences, each with the
// member of the current font set that draws it and its character codes.
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "fontidx_state.hpp"
#include "tokens.hpp"
#include "vmbase/baseops.hpp"
#include "vmbase/codepage.hpp"
#include "vmbase/datenum.hpp"
#include "vmbase/dirservices.hpp"
#include "vplib/fontidx/fontidx.hpp"

namespace vp {

using namespace fontidx_detail;

namespace {

// Keeps character records in one static store and finds them by binary search through two sorted
// index lists, one by byte sequence and one by numeric value. codeset_read clears the store and
// passes lines to codeset_add, which also clears and reserves it on first use. Text becomes values
// through the byte order, and values become text, members or font codes through the value order.
// The choice between a record's two codes also depends on the current font set, so that set must
// be selected before font codes are asked for.
struct CodeSet {
  std::vector<CodeSetEntry> entries;  // storage; reserved once, never moved
  // Positions in entries, sorted by compare_bytes; by_value holds the same positions sorted by
  // value. Each added entry goes into both lists, so all three vectors have equal length.
  std::vector<std::uint16_t> by_bytes;
  std::vector<std::uint16_t> by_value;
};

CodeSet& codeset() {
  static CodeSet c;
  return c;
}

// The first byte is the most significant: 81 40 gives 0x8140. Leading zero bytes do not show in
// the result, so 41 and 00 41 share the value 0x41 although their byte sequences differ.
std::uint32_t value_of(std::span<const std::uint8_t> b) {
  std::uint32_t v = 0;
  for (std::uint8_t x : b) v = (v << 8) | x;
  return v;
}

// Compares byte by byte, and when one sequence begins the other the shorter comes first: 81 sorts
// before 81 40, and that before 82.
int compare_bytes(const CodeSetEntry& e, std::span<const std::uint8_t> key) {
  const std::size_t n = std::min<std::size_t>(e.length, key.size());
  for (std::size_t i = 0; i < n; ++i)
    if (e.bytes[i] != key[i]) return e.bytes[i] < key[i] ? -1 : 1;
  if (e.length == key.size()) return 0;
  return e.length < key.size() ? -1 : 1;
}

template <typename Compare>
long search(const std::vector<std::uint16_t>& order, Compare cmp) {
  // cmp tells where the entry stands relative to the key: negative when it comes before. The order
  // list must be sorted by that same rule.
  long lo = 0, hi = static_cast<long>(order.size()) - 1;
  while (lo <= hi) {
    const long mid = lo + (hi - lo) / 2;
    const int c = cmp(codeset().entries[order[static_cast<std::size_t>(mid)]]);
    if (c == 0) return mid;
    if (c < 0) lo = mid + 1;
    else hi = mid - 1;
  }
  // A miss returns the complement of the insertion position, so it is negative even for position
  // 0: position 0 gives -1 and position 3 gives -4. Applying ~ again recovers the position.
  return ~lo;
}

bool hex_bytes(std::string_view s, std::vector<std::uint8_t>& out) {
  // Eight digits make four bytes, the longest sequence an entry can hold. An odd number of digits
  // is refused, so 8140 is taken and 814 is not.
  if (s.empty() || s.size() % 2 != 0 || s.size() > 8) return false;
  out.clear();
  for (std::size_t i = 0; i < s.size(); i += 2) {
    int v = 0;
    for (std::size_t k = i; k < i + 2; ++k) {
      const char c = s[k];
      int d = -1;
      if (c >= '0' && c <= '9') d = c - '0';
      else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
      else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
      if (d < 0) return false;
      v = v * 16 + d;
    }
    out.push_back(static_cast<std::uint8_t>(v));
  }
  return true;
}

bool integer(const std::string& s, std::int32_t& v) {
  if (s.empty()) return false;
  errno = 0;
  char* end = nullptr;
  const long long x = std::strtoll(s.c_str(), &end, 10);
  // The test on end refuses trailing characters such as 12x, and errno catches what does not fit a
  // long long; v is left alone on failure.
  if (errno != 0 || *end != '\0' || x < INT32_MIN || x > INT32_MAX) return false;
  v = static_cast<std::int32_t>(x);
  return true;
}

// One line of the code-set file: 0, or the error code that ends the reading.
int codeset_line(const std::vector<Token>& t) {
  std::vector<std::uint8_t> bytes;
  int count = 1;
  if (t[0].quoted) {
    // A quoted text gives its own bytes as the character. An empty one gets past this test, but
    // codeset_add refuses it with 2, which comes back as 102.
    if (t[0].text.size() > 4) return 5;
    bytes.assign(t[0].text.begin(), t[0].text.end());
  } else {
    const std::string& s = t[0].text;
    const std::size_t dash = s.find('-');
    if (dash == std::string::npos) {
      if (!hex_bytes(s, bytes)) return 6;
    } else {
      std::vector<std::uint8_t> last;
      if (!hex_bytes(std::string_view(s).substr(0, dash), bytes) ||
          !hex_bytes(std::string_view(s).substr(dash + 1), last))
        return 6;
      // Both ends are inclusive: 41-5A gives 65 and 90, so count becomes 26, and 41-41 gives 1.
      const std::uint32_t a = value_of(bytes), b = value_of(last);
      if (b < a) return 7;
      if (b - a + 1 > 256) return 8;
      count = static_cast<int>(b - a + 1);
    }
  }
  std::int32_t member = 0, code1 = 0, code2 = 0;
  if (!integer(t[1].text, member)) return 3;
  if (!integer(t[2].text, code1)) return 4;
  if (t.size() >= 4 && !integer(t[3].text, code2)) return 9;
  // Failures of codeset_add are moved to 101 and up, which keeps them apart from the syntax codes
  // 3 to 9 returned above.
  switch (codeset_add(bytes, member, code1, code2, count)) {
    case 0: return 0;
    case 1: return 101;
    case 2: return 102;
    case 3: return 103;
    default: return 104;
  }
}

}  // namespace

void codeset_clear() {
  CodeSet& c = codeset();
  c.entries.clear();
  c.by_bytes.clear();
  c.by_value.clear();
  // Reserving the full capacity here keeps pointers to entries valid while codeset_add appends,
  // since it stops at that capacity. A later clear ends the life of those entries.
  c.entries.reserve(kCodeSetCapacity);
  c.by_bytes.reserve(kCodeSetCapacity);
  c.by_value.reserve(kCodeSetCapacity);
}

int codeset_read(std::string_view path) {
  codeset_clear();
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(std::string(path).c_str(), "r"), &std::fclose);
  if (!f) return 2;
  LineReader reader(f.get());
  std::string line;
  while (reader.next(line)) {
    const std::vector<Token> t = tokens(line);
    if (t.size() < 3) continue;
    // The first bad line ends the reading, and the entries added by earlier lines stay in the set.
    if (const int st = codeset_line(t); st != 0) return st;
  }
  return 0;
}

int codeset_add(std::span<const std::uint8_t> bytes_in, int member, std::int32_t code1, std::int32_t code2, int count) {
  if (bytes_in.empty() || bytes_in.size() > 4) return 2;
  if (member < 1 || member > kFontSetMembers) return 3;
  if (count < 0) return 4;
  if (count == 0) count = 1;
  CodeSet& c = codeset();
  // Nothing has been reserved before the first clear, so an add without a previous codeset_read
  // prepares the store here.
  if (c.entries.capacity() < kCodeSetCapacity) codeset_clear();
  std::uint8_t bytes[4] = {};
  std::memcpy(bytes, bytes_in.data(), bytes_in.size());
  const std::size_t length = bytes_in.size();
  for (int i = 0; i < count; ++i) {
    // Checked for each character of a run, so a run that meets the limit returns 1 with its
    // earlier characters already added.
    if (c.entries.size() >= kCodeSetCapacity) return 1;
    CodeSetEntry e;
    std::memcpy(e.bytes, bytes, sizeof bytes);
    e.length = static_cast<std::uint16_t>(length);
    e.member = static_cast<std::uint16_t>(member);
    e.value = value_of({bytes, length});
    e.code1 = code1;
    e.code2 = code2;
    const long at_bytes = codeset_search_bytes({bytes, length});
    const long at_value = codeset_search_value(e.value);
    // The position is kept in 16 bits, so kCodeSetCapacity must not exceed 65536.
    const auto index = static_cast<std::uint16_t>(c.entries.size());
    c.entries.push_back(e);
    // A found position is used as it stands and a miss is complemented back, so both lists stay
    // sorted. Duplicates are accepted, the new one going before the equal entry that was found.
    c.by_bytes.insert(c.by_bytes.begin() + (at_bytes >= 0 ? at_bytes : ~at_bytes), index);
    c.by_value.insert(c.by_value.begin() + (at_value >= 0 ? at_value : ~at_value), index);
    // The next character of a run: the last byte plus one, carried.
    for (std::size_t k = length; k-- > 0;)
      if (++bytes[k] != 0) break;
    // The addition is done unsigned because signed overflow is undefined; INT32_MAX is followed by
    // INT32_MIN.
    code1 = static_cast<std::int32_t>(static_cast<std::uint32_t>(code1) + 1u);
    code2 = static_cast<std::int32_t>(static_cast<std::uint32_t>(code2) + 1u);
  }
  return 0;
}

long codeset_search_bytes(std::span<const std::uint8_t> bytes) {
  return search(codeset().by_bytes, [&](const CodeSetEntry& e) { return compare_bytes(e, bytes); });
}

long codeset_search_value(std::uint32_t value) {
  return search(codeset().by_value,
                [&](const CodeSetEntry& e) { return e.value == value ? 0 : (e.value < value ? -1 : 1); });
}

namespace {
const CodeSetEntry* entry_of(std::uint32_t value) {
  const long i = codeset_search_value(value);
  return i < 0 ? nullptr : &codeset().entries[codeset().by_value[static_cast<std::size_t>(i)]];
}
}  // namespace

int codeset_member(std::uint32_t value) {
  const CodeSetEntry* e = entry_of(value);
  // A value without an entry is given to the first member.
  return e ? e->member : 1;
}

std::int32_t codeset_font_code(std::uint32_t value) {
  const CodeSetEntry* e = entry_of(value);
  if (!e) return 0;
  int kind = 0, number = 0;
  std::string file;
  // A TrueType member is addressed by the second code. Other kinds use the first, as does the case
  // where no font set is current and the member lookup fails.
  if (fontidx_fontset_member(e->member, kind, file, number) == 0 && kind == kTruetype) return e->code2;
  return e->code1;
}

std::size_t codeset_size() { return codeset().entries.size(); }

const CodeSetEntry* codeset_entry_by_value(std::size_t i) {
  const CodeSet& c = codeset();
  return i < c.by_value.size() ? &c.entries[c.by_value[i]] : nullptr;
}

int fontidx_map_string(std::string_view text, std::vector<std::uint32_t>& values) {
  values.clear();
  const int page = vm::ceucchk();
  const std::size_t capacity = (page == 13 || page == 22) ? 2 * text.size() : text.size();
  std::vector<char> buffer(capacity + 1, '\0');
  std::memcpy(buffer.data(), text.data(), text.size());
  std::size_t length = text.size();
  const int grown = vm::cpgcnvtnuC(buffer.data(), static_cast<int>(capacity));
  // The length follows a reported growth but is held to the capacity, so the loop below stays
  // inside the buffer.
  if (grown > 0) length = std::min(capacity, length + static_cast<std::size_t>(grown));
  const auto* b = reinterpret_cast<const std::uint8_t*>(buffer.data());
  values.reserve(length);
  std::size_t at = 0;
  while (at < length) {
    std::size_t step = 1;
    std::uint32_t value = b[at];
    // The longest match wins: four bytes are tried, then three, then two. A byte that starts no
    // match stands for itself, so with 81 40 in the set, 81 40 41 gives 0x8140 and 0x41.
    for (std::size_t n = std::min<std::size_t>(4, length - at); n >= 2; --n) {
      const long i = codeset_search_bytes({b + at, n});
      if (i >= 0) {
        value = codeset().entries[codeset().by_bytes[static_cast<std::size_t>(i)]].value;
        step = n;
        break;
      }
    }
    values.push_back(value);
    at += step;
  }
  return static_cast<int>(values.size());
}

int fontidx_unmap_string(std::span<const std::uint32_t> values, std::string& text) {
  text.clear();
  for (std::uint32_t v : values) {
    if (const CodeSetEntry* e = entry_of(v)) text.append(reinterpret_cast<const char*>(e->bytes), e->length);
    else if (v < 256) text += static_cast<char>(v);
  }
  const int length = static_cast<int>(text.size());
  std::vector<char> buffer(text.begin(), text.end());
  buffer.push_back('\0');
  vm::cpgcnvtunC(buffer.data(), length);
  text.assign(buffer.data(), static_cast<std::size_t>(length));
  return length;
}

std::string installed_codeset_path() {
  const char* env = vm::QORA_getenv("VMCODESET");
  if (env && *env) return env;
  char path[512] = {};
  return vm::anameC("", path, -34) == 0 ? std::string(path) : std::string();
}

std::string installed_fontindex_path() {
  const char* env = vm::QORA_getenv("VMFONTINDEX");
  if (env && *env) return env;
  char path[512] = {};
  if (vm::anameC("", path, -34) != 0) return {};
  std::string p(path);
  const std::size_t at = p.find("codeset");
  // The index path is derived from the code set's path by changing the name within it, so a name
  // codeset.dat becomes fontindex.dat.
  if (at != std::string::npos) p.replace(at, 7, "fontindex");
  return p;
}

std::int32_t codeset_code1_for_unicode(std::uint32_t unicode) {
  // Neither index list is ordered by code2, so the entries are scanned in the order added. The
  // first match wins, and 0 means none was found.
  for (const CodeSetEntry& e : codeset().entries)
    if (static_cast<std::uint32_t>(e.code2) == unicode) return e.code1;
  return 0;
}

}  // namespace vp
