// &ENCODE &ENCRYPT file [header] and &ENCODE &LISTHEADER file: writes the
// encoded copy of a macro or menu file, or shows an encoded file's header.
#include <filesystem>

#include "handler_words.hpp"
#include "vmbase/path.hpp"
#include "vmbase/text.hpp"
#include "zep/encoded.hpp"

namespace zep {
namespace {

std::string extension(int kind) {
  char ext[8];
  int n = 0;
  ZEPREX(ext, n, kind);
  return std::string(ext, static_cast<std::size_t>(std::clamp(n, 0, 8)));
}

}  // namespace

void ADENCO(int& status) {
  status = 0;
  const words::Word k = words::next();
  const int which = k.none() ? 0 : words::keyword(k.text, {"&ENCRYPT", "&LISTHEADER"}, 12);
  if (which < 1) {
    words::release_line();
    ZEPUSG(62);
    return;
  }
  status = -1;
  const words::Word file = words::next(128);
  if (file.none() || file.kind != 2 || words::is_quoted(file.text)) {
    words::release_line();
    words::usage(62);
    return;
  }
  if (which == 2) {
    const bool extra = !words::next().none();
    words::release_line();
    if (extra) {
      words::usage(62);
      return;
    }
    char header[kEncodedHeader];
    int st = 0;
    ENCCHK(file.text, header, st);
    if (st == 0) {
      vm::MESCHR(vm::CFStr(header).trimmed(), std::max<int>(1, static_cast<int>(vm::CFStr(header).trimmed().size())));
      vm::INFORM("%1%");
      status = 0;
    } else if (st == -1) {
      words::fail("Unable to open file %1%", file.text);
    } else {
      words::fail("Error reading header from file %1%", file.text);
    }
    return;
  }
  words::release_line();
  std::string header = words::rest();
  if (header.size() > static_cast<std::size_t>(kEncodedHeader)) header.resize(kEncodedHeader);
  const std::string full = vm::base::lower(vm::base::aname(file.text, -17));
  const std::filesystem::path p(full);
  const std::string ext = p.extension().string();
  const std::string zep_ext = extension(1), menu_ext = extension(2);
  if (full.empty() || (ext != zep_ext && ext != menu_ext)) {
    vm::MESCHR(full.empty() ? file.text : full);
    vm::MESCHR(zep_ext);
    vm::MESCHR(menu_ext);
    ZEPMSG(kError, "File %1% must have one of the extensions %2% or %3%");
    return;
  }
  const std::string out = vm::base::lower((p.parent_path() / p.stem()).string() + extension(ext == zep_ext ? -1 : -2));
  int st = 0;
  ENCFIL(full, out, header.empty() ? std::string(" ") : header, st);
  if (st == 0) status = 0;
  else if (st == -1) words::fail("Unable to open file %1%", full);
  else if (st == -2) words::fail("Unable to create file %1%", out);
  else words::fail("Error reading file %1%", full);
}

}  // namespace zep
