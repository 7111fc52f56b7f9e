/*
 * Rewrites and picks apart SQL text by scanning it once from left to right rather than parsing it.
 * Quoted stretches are stepped over whole, so nothing inside them is taken for a parameter, a type
 * or a clause. translate first cuts a storage clause with drop_clause, then builds the output text
 * and the parameter list side by side. The scanners work on a position in the text, and those that
 * take it by reference leave it past what they read. No state is kept between calls; log_statement
 * alone reaches outside, to the environment and a file.
 */
#include "statements.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <string>

namespace dbsrv {
namespace {

bool word_char(char c) {
  const unsigned char u = static_cast<unsigned char>(c);
  // Bytes from 0x80 up count as word characters, so a name in UTF-8 is not split in the middle of
  // a character.
  return std::isalnum(u) || c == '_' || c == '$' || c == '#' || c == '@' || u >= 0x80;
}

bool blank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// Moves `i` past a quoted text that begins at `i` (quote doubled inside).
void skip_quoted(std::string_view s, std::size_t& i) {
  // `i` must stand on the opening quote, whose kind decides what closes the text. In 'it''s' the
  // pair at 3 and 4 is stepped over and `i` ends at 7. An unclosed text runs to the end of `s`.
  const char q = s[i++];
  while (i < s.size()) {
    if (s[i] == q) {
      if (i + 1 < s.size() && s[i + 1] == q) {
        i += 2;
        continue;
      }
      ++i;
      return;
    }
    ++i;
  }
}

// The word at `i` in lower case (letters, digits, "_"), or empty.
std::string word_at(std::string_view s, std::size_t i) {
  std::string w;
  while (i < s.size() && (std::isalnum(static_cast<unsigned char>(s[i])) || s[i] == '_'))
    w += static_cast<char>(std::tolower(static_cast<unsigned char>(s[i++])));
  return w;
}

// Whether "for update of" begins at `i`; `end` is past "of".
bool for_update_at(std::string_view s, std::size_t i, std::size_t& end) {
  // word_at reads whole words, so "format" does not pass for "for". At least one blank must stand
  // between the words, and a blank or the end of the text after "of". `end` is set only on
  // success.
  const char* const parts[] = {"for", "update", "of"};
  for (int k = 0; k < 3; ++k) {
    if (k > 0) {
      if (i >= s.size() || !blank(s[i])) return false;
      while (i < s.size() && blank(s[i])) ++i;
    }
    const std::string w = word_at(s, i);
    if (w != parts[k]) return false;
    i += w.size();
  }
  if (i < s.size() && !blank(s[i])) return false;
  end = i;
  return true;
}

// The statement without the quoted storage clause that follows the column
// list of "create table NAME (...)".
std::string drop_clause(std::string_view s) {
  std::size_t i = 0;
  int depth = 0;
  bool opened = false;
  while (i < s.size()) {
    const char c = s[i];
    if (c == '\'' || c == '"') {
      skip_quoted(s, i);
      continue;
    }
    if (c == '(') ++depth, opened = true;
    // The depth keeps inner parentheses apart: in "(E char(4)) 'x'" the first ")" brings it from 2
    // to 1, and only the second reaches 0 and ends the column list.
    if (c == ')' && --depth == 0 && opened) {
      std::size_t k = i + 1;
      while (k < s.size() && blank(s[k])) ++k;
      if (k < s.size() && s[k] == '\'') {
        std::size_t e = k;
        skip_quoted(s, e);
        while (e < s.size() && blank(s[e])) ++e;
        // The clause is cut only when nothing but blanks follows it; otherwise the whole statement
        // is returned unchanged.
        if (e == s.size()) return std::string(s.substr(0, i + 1));
      }
      break;
    }
    ++i;
  }
  return std::string(s);
}

// A type of the table copy in PostgreSQL's words, or empty.
const char* pg_type(const std::string& w) {
  // `w` must already be in lower case, as word_at gives it. A null result tells translate to copy
  // the word as it stands.
  if (w == "smallfloat") return "real";
  if (w == "tinyint") return "smallint";
  if (w == "isodatetime") return "timestamp";
  if (w == "isotime") return "time";
  if (w == "isodate") return "date";
  return nullptr;
}

}  // namespace

std::string lower(std::string t) {
  for (char& c : t) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return t;
}

std::string trim(std::string_view t) {
  std::size_t a = 0, b = t.size();
  while (a < b && std::isspace(static_cast<unsigned char>(t[a]))) ++a;
  while (b > a && (std::isspace(static_cast<unsigned char>(t[b - 1])) || t[b - 1] == ';')) --b;
  return std::string(t.substr(a, b - a));
}

Statement translate(std::string_view text, Dialect d) {
  Statement st;
  std::size_t i = 0;
  while (i < text.size() && blank(text[i])) ++i;
  st.verb = word_at(text, i);
  std::string src(text);
  if (st.verb == "create") src = drop_clause(text);
  // `s` looks into `src`, so `src` must stay alive and unchanged until the loop is done.
  const std::string_view s = src;
  const bool create = st.verb == "create";
  std::string& out = st.sql;
  i = 0;
  while (i < s.size()) {
    const char c = s[i];
    if (c == '\'' || c == '"') {
      const std::size_t a = i;
      skip_quoted(s, i);
      out.append(s.substr(a, i - a));
      continue;
    }
    // Keywords and types are looked for only where a word begins, so the tail of a longer name is
    // not matched.
    const bool boundary = i == 0 || !word_char(s[i - 1]);
    if (c == '?' && i + 1 < s.size() && word_char(s[i + 1])) {
      std::size_t e = i + 1;
      while (e < s.size() && word_char(s[e])) ++e;
      const std::string name(s.substr(i + 1, e - i - 1));
      std::size_t k = 0;
      while (k < st.params.size() && lower(st.params[k]) != lower(name)) ++k;
      if (k == st.params.size()) st.params.push_back(name);
      st.uses.push_back(static_cast<int>(k));
      if (d == Dialect::Postgres) {
        // Placeholders count from 1 while `k` counts from 0. A repeated name gets its earlier
        // number again.
        out += "$" + std::to_string(k + 1);
      } else {
        bool plain = true;
        for (char ch : name) plain = plain && (std::isalnum(static_cast<unsigned char>(ch)) || ch == '_');
        out += plain ? ":" + name : "?" + std::to_string(k + 1);
      }
      i = e;
      continue;
    }
    std::size_t end = 0;
    if (boundary && (c == 'f' || c == 'F') && for_update_at(s, i, end)) {
      st.for_update = true;
      while (!out.empty() && blank(out.back())) out.pop_back();
      if (d == Dialect::Postgres) out += " FOR UPDATE";
      break;
    }
    if (boundary && create && d == Dialect::Postgres && std::isalpha(static_cast<unsigned char>(c))) {
      const std::string w = word_at(s, i);
      // The character after the word is checked because word_at stops at "$", "#" and "@", which
      // word_char counts as part of a name: "tinyint$x" stays as it is.
      if (const char* t = pg_type(w); t && (i + w.size() >= s.size() || !word_char(s[i + w.size()]))) {
        out += t;
        i += w.size();
        // isodatetime(n) and isotime(n) name a display width, which the
        // backend's types do not take.
        std::size_t k = i;
        while (k < s.size() && blank(s[k])) ++k;
        if ((w == "isodatetime" || w == "isotime") && k < s.size() && s[k] == '(') {
          const std::size_t close = s.find(')', k);
          if (close != std::string_view::npos) i = close + 1;
        }
        continue;
      }
      out.append(w.empty() ? s.substr(i, 1) : s.substr(i, w.size()));
      i += w.empty() ? 1 : w.size();
      continue;
    }
    out += c;
    ++i;
  }
  return st;
}

bool read_identifier(std::string_view s, std::size_t& i, std::string& out) {
  out.clear();
  while (i < s.size() && blank(s[i])) ++i;
  bool any = false;
  for (;;) {
    // Each round reads one part of the name, quoted or plain, and a dot after it starts another
    // round, so owner.parts comes out in one piece. A quoted part may hold blanks and dots.
    if (i < s.size() && s[i] == '"') {
      ++i;
      while (i < s.size()) {
        if (s[i] == '"') {
          if (i + 1 < s.size() && s[i + 1] == '"') {
            out += '"';
            i += 2;
            continue;
          }
          break;
        }
        out += s[i++];
      }
      // The text ended before the closing quote. `out` may hold a partial name by now, so it means
      // nothing when the result is false.
      if (i >= s.size()) return false;
      ++i;
      any = true;
    } else {
      const std::size_t a = i;
      while (i < s.size() && word_char(s[i])) ++i;
      if (i == a) return any;
      out.append(s.substr(a, i - a));
      any = true;
    }
    if (i < s.size() && s[i] == '.') {
      out += '.';
      ++i;
      continue;
    }
    return any;
  }
}

std::string insert_table(std::string_view sql, std::vector<std::string>* columns) {
  std::size_t i = 0;
  while (i < sql.size() && blank(sql[i])) ++i;
  if (word_at(sql, i) != "insert") return {};
  // word_at does not move `i`, so the length of the matched word is added by hand, here 6 for
  // "insert" and below 4 for "into".
  i += 6;
  while (i < sql.size() && blank(sql[i])) ++i;
  if (word_at(sql, i) != "into") return {};
  i += 4;
  std::string t;
  if (!read_identifier(sql, i, t)) return {};
  if (columns) {
    columns->clear();
    while (i < sql.size() && blank(sql[i])) ++i;
    if (i < sql.size() && sql[i] == '(') {
      ++i;
      // The list ends at the first thing that is not a name or is not followed by a comma,
      // normally the closing parenthesis.
      for (std::string c; read_identifier(sql, i, c);) {
        columns->push_back(c);
        while (i < sql.size() && blank(sql[i])) ++i;
        if (i >= sql.size() || sql[i] != ',') break;
        ++i;
      }
    }
  }
  return t;
}

void log_statement(std::string_view text) {
  const char* path = std::getenv("VOK_DBSERVER_LOG");
  if (!path || !*path) return;
  // The file is opened anew for each statement and written at its end. O_NOFOLLOW makes the open
  // fail when the path itself is a symbolic link, and a new file is readable by its owner only.
  // The caller is not told of a failure.
  const int fd = ::open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return;
  std::string line(text);
  line += '\n';
  std::size_t done = 0;
  while (done < line.size()) {
    // write may take fewer bytes than asked for, so the rest is offered again until the line is
    // out or a call fails.
    const ssize_t w = ::write(fd, line.data() + done, line.size() - done);
    if (w <= 0) break;
    done += static_cast<std::size_t>(w);
  }
  ::close(fd);
}

}  // namespace dbsrv
