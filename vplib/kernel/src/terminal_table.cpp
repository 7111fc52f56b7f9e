// The table-driven terminal: a terminal model that has no entry of its own
// speaks the 4010 or 4014 protocol with extra byte sequences around opening,
// closing, text and colour changes, all read from its description file.
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "vplib/tektronix.hpp"
#include "vplib/workstations.hpp"

namespace vp {

TerminalDescription utdcmn;

namespace {

constexpr int kUnits = 16;
constexpr int kLine = 80;

// List-directed input from a kernel text unit: each read starts on a new
// line and takes further lines until its items are complete. Values are
// separated by blanks or commas; r*c repeats c r times; a slash ends the
// read, leaving the items not yet read as they were.
class ListReader {
 public:
  explicit ListReader(int unit) : unit_(unit) {}
  // Starts a read on the next line; false at the end of the file.
  bool begin() {
    tokens_.clear();
    next_ = 0;
    ended_ = false;
    return more();
  }
  // The next value of the current read: false at the end of the file, or
  // when a slash ended the read (ENDED then says so).
  bool value(std::string& token) {
    while (next_ >= tokens_.size()) {
      if (ended_ || !more()) return false;
    }
    token = tokens_[next_++];
    return true;
  }
  bool ended() const { return ended_; }

 private:
  bool more() {
    std::string line;
    int eof = 0;
    IERRNM(1);
    UIORDL(unit_, kLine, line, eof);
    if (eof != 0 || IERRNM(1) != 0) return false;
    tokens_.clear();
    next_ = 0;
    std::size_t i = 0;
    while (i < line.size()) {
      const char c = line[i];
      if (c == ' ' || c == ',' || c == '\t') {
        ++i;
        continue;
      }
      if (c == '/') {
        ended_ = true;
        break;
      }
      const std::size_t j = line.find_first_of(" ,\t/", i);
      const std::string token = line.substr(i, j == std::string::npos ? std::string::npos : j - i);
      i = j == std::string::npos ? line.size() : j;
      const std::size_t star = token.find('*');
      int repeat = 0;
      if (star != std::string::npos &&
          std::from_chars(token.data(), token.data() + star, repeat).ptr == token.data() + star && repeat > 0 &&
          repeat <= kLine) {
        for (int k = 0; k < repeat; ++k) tokens_.push_back(token.substr(star + 1));
      } else {
        tokens_.push_back(token);
      }
    }
    return true;
  }

  int unit_;
  std::vector<std::string> tokens_;
  std::size_t next_ = 0;
  bool ended_ = false;
};

bool to_int(const std::string& t, int& v) {
  const char* b = t.data();
  if (!t.empty() && t[0] == '+') ++b;
  const auto r = std::from_chars(b, t.data() + t.size(), v);
  return r.ec == std::errc() && r.ptr == t.data() + t.size();
}

bool to_real(std::string t, float& v) {
  for (char& c : t)
    if (c == 'd' || c == 'D') c = 'E';
  char* end = nullptr;
  v = std::strtof(t.c_str(), &end);
  return !t.empty() && end == t.c_str() + t.size();
}

bool to_logical(const std::string& t, int& v) {
  if (t.empty()) return false;
  const std::size_t i = t[0] == '.' ? 1 : 0;
  if (i >= t.size()) return false;
  const char c = t[i];
  if (c == 'T' || c == 't') v = 1;
  else if (c == 'F' || c == 'f') v = 0;
  else return false;
  return true;
}

// One read of integers into the listed places. A slash leaves the rest.
bool read_ints(ListReader& in, std::initializer_list<int*> places) {
  if (!in.begin()) return false;
  std::string t;
  for (int* p : places) {
    if (!in.value(t)) return in.ended();
    if (!to_int(t, *p)) return false;
  }
  return true;
}

// One read of a count and that many byte values. A count outside 0..ROOM
// is refused: the sequence has no room for it.
bool read_sequence(ListReader& in, std::vector<std::int32_t>& bytes, int room) {
  if (!in.begin()) return false;
  std::string t;
  int count = 0;
  if (!in.value(t)) return in.ended();
  if (!to_int(t, count) || count < 0 || count > room) return false;
  bytes.resize(static_cast<std::size_t>(count), 0);
  for (int k = 0; k < count; ++k) {
    if (!in.value(t)) return in.ended();
    int v = 0;
    if (!to_int(t, v)) return false;
    bytes[static_cast<std::size_t>(k)] = v;
  }
  return true;
}

bool read_description(ListReader& in) {
  TerminalDescription& d = utdcmn;
  std::string t;
  if (!read_ints(in, {&d.own_model})) return false;
  if (!read_ints(in, {&d.emulated_model, &d.emulated_variant})) return false;
  if (!in.begin()) return false;
  if (!in.value(t)) {
    if (!in.ended()) return false;
  } else if (!to_logical(t, d.no_delays)) {
    return false;
  }
  if (!in.begin()) return false;
  if (!in.value(t)) {
    if (!in.ended()) return false;
  } else if (!to_real(t, d.size_factor)) {
    return false;
  }
  for (auto [seq, room] : {std::pair{&d.open, 50},
                           {&d.close, 50},
                           {&d.graphics_on, 50},
                           {&d.graphics_off, 50},
                           {&d.after_text, 10},
                           {&d.before_text, 10},
                           {&d.erase_colour, 20},
                           {&d.colour_prefix, 20}})
    if (!read_sequence(in, *seq, room)) return false;
  int n = 0;
  if (!read_ints(in, {&n}) || n < 0) return false;
  d.colours.clear();
  for (int k = 0; k < n; ++k) {
    std::vector<std::int32_t> c;
    if (!read_sequence(in, c, 12)) return false;
    d.colours.push_back(std::move(c));
  }
  return true;
}

void send(const std::vector<std::int32_t>& bytes, int flush = 0) {
  if (!bytes.empty() || flush != 0) DDBUFF(static_cast<int>(bytes.size()), bytes, flush);
}

// The sequence of colour INDEX: entry ((INDEX - 1) mod N) + 1, counted so
// that indices below 1 wrap to the last entries.
void send_colour(int index) {
  const auto& c = utdcmn.colours;
  if (c.empty()) return;
  const int n = static_cast<int>(c.size());
  const int k = (((index - 1) % n) + n) % n;
  send(c[static_cast<std::size_t>(k)]);
}

void send_colour(const Colour& words) {
  int index = 0, st = 0;
  CLRHDW(words, index, st);
  send_colour(index);
}

bool emulates_4010() { return utdcmn.emulated_model == 4010; }

// Runs a call of the emulated terminal's entries as that terminal.
template <typename F>
void wrapped(F&& call) {
  IglSta& s = iglsta;
  s.device_number = utdcmn.emulated_model;
  s.device_qualifier = utdcmn.emulated_variant;
  const int rate = s.terminal_rate;
  if (utdcmn.no_delays != 0) s.terminal_rate = 0;
  call(emulates_4010());
  s.device_number = utdcmn.own_model;
  s.device_qualifier = 1;
  s.terminal_rate = rate;
}

void move_back(float x, float y) {
  const double p[2] = {x, y};
  wrapped([&](bool ten) { ten ? DG010(1, 2, p) : DG014(1, 2, p); });
}

void table_control(int code, int n, Words data) { UTDCTL(code, n, data); }
void table_graphics(int code, int n, Words values) { UTDGRA(code, n, values); }

const WorkstationDriver kTableTerminal{table_control, table_graphics, UTDOUT, UTDSND};

}  // namespace

std::string terminal_description_name(int model) {
  // "(I5)" of model + 10,000 into six characters, the first made a "T".
  const long v = static_cast<long>(model) + 10000;
  char field[8];
  if (v > 99999 || v < -9999) std::snprintf(field, sizeof field, "*****");
  else std::snprintf(field, sizeof field, "%5ld", v);
  std::string name(field);
  name[0] = 'T';
  while (!name.empty() && name.back() == ' ') name.pop_back();
  return name;
}

void UTDLOD(int model, int /*variant*/, int& found) {
  found = 0;
  int unit = 0;
  for (int u = kUnits; u >= 1 && unit == 0; --u) {
    std::array<std::int32_t, 12> v{};
    HFENQ(u, v);
    if (v[0] == 0) unit = u;
  }
  if (unit == 0) {
    iglsta.error_origin = 1;
    IGLERR(616, 21);
    return;
  }
  const std::string name = terminal_description_name(model);
  IERRNM(1);
  UIOOPN(unit, name, 1, 0, 0);
  if (IERRNM(1) != 0) return;
  ListReader in(unit);
  const bool whole = read_description(in);
  UIOCLS(unit, 0);
  IERRNM(1);
  found = whole ? 1 : 0;
}

void UTDCTL(int code, int n, Words data) {
  IglSta& s = iglsta;
  const TerminalDescription& d = utdcmn;
  const bool graphics_sequences = wsfields.variant_below_100 != 0;
  if (code == 17) {
    send(d.open);
    if (graphics_sequences) send(d.graphics_on);
  }
  wrapped([&](bool ten) { ten ? DC010(code, n, data) : DC014(code, n, data); });
  if (code == 9 && s.output_enabled != 0) {
    send(d.before_text);
    s.output_enabled = 0;
  }
  if (code == 15) {
    if (graphics_sequences) send(d.graphics_off);
    send(d.close, 1);
  }
  if (code == 17) {
    const std::size_t k = std::min(d.after_text.size(), tekfields.prefix.size());
    std::copy_n(d.after_text.begin(), k, tekfields.prefix.begin());
    s.buffer_preamble = static_cast<int>(k);
    s.device_cm *= d.size_factor;
  }
}

void UTDGRA(int code, int n, Words values) {
  IglSta& s = iglsta;
  const TerminalDescription& d = utdcmn;
  wrapped([&](bool ten) { ten ? DG010(code, n, values) : DG014(code, n, values); });
  if (code == 3) {
    if (s.erase_mode != 0) {
      send(d.erase_colour);
    } else {
      send(d.colour_prefix);
      if (!d.colours.empty()) send_colour(s.line_colour);
    }
  } else if (code == 7 && !d.colours.empty()) {
    Colour c{0, 0, 0};
    for (std::size_t i = 0; i < 3 && i < values.size(); ++i) c[i] = static_cast<std::int32_t>(values[i]);
    send_colour(c);
  }
}

void UTDOUT(int function, int n, std::span<const std::int32_t> ints, std::span<const float> reals) {
  IglSta& s = iglsta;
  const TerminalDescription& d = utdcmn;
  if (function == 2) {
    const float x = s.positions[0], y = s.positions[2];
    send(d.before_text);
    const std::size_t k = std::min<std::size_t>(static_cast<std::size_t>(std::max(n, 0)), ints.size());
    DDBUFF(static_cast<int>(k), ints.first(k), 1);
    send(d.after_text);
    move_back(x, y);
    return;
  }
  const bool coloured = function == 1 && !d.colours.empty() && s.text_colour[0] != s.line_colour[0];
  if (coloured) send_colour(s.text_colour);
  wrapped([&](bool ten) { ten ? DO010(function, n, ints, reals) : DO014(function, n, ints, reals); });
  if (coloured) send_colour(s.line_colour);
}

void UTDINP(int type, int count, int& read, std::span<std::int32_t> characters, std::span<float> points, int& moved) {
  IglSta& s = iglsta;
  const TerminalDescription& d = utdcmn;
  if (type == 1 || type == 2) {
    const float x = s.positions[0], y = s.positions[2];
    send(d.before_text, 1);
    COMMIN(count, characters, read);
    send(d.after_text);
    move_back(x, y);
    return;
  }
  wrapped([&](bool ten) {
    ten ? DI010(type, count, read, characters, points, moved) : DI014(type, count, read, characters, points, moved);
  });
}

void UTDSND() {
  // Only the address that the send entry re-sends after a flush: nothing to
  // send, but the terminal is still left as itself.
  wrapped([](bool ten) {
    if (tekfields.restore_after_send != 0 && tekfields.buffer.size() <= 6) return;
    ten ? DS010() : DS014();
  });
}

void install_table_terminal() { set_workstation(101, &kTableTerminal); }

}  // namespace vp
