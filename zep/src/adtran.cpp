// &TRANSLATE &VOK | &ZEP  &ON | &OFF; &TRANSLATE &DOMAIN name;
// &TRANSLATE &BINDDOMAIN name [path]; &TRANSLATE &DROPDOMAIN name: message
// translation and its domains.
#include "handler_words.hpp"
#include "vmbase/i18n.hpp"
#include "vmbase/path.hpp"
#include "vmbase/text.hpp"

namespace zep {

void ADTRAN(int& status) {
  status = 0;
  static constexpr std::initializer_list<const char*> kWords = {"&VOK",    "&ZEP",        "&ON",        "&OFF",
                                                                "&DOMAIN", "&BINDDOMAIN", "&DROPDOMAIN"};
  const words::Word a = words::next(), b = words::next(128), c = words::next(128);
  const bool extra = !words::next().none();
  words::release_line();
  const int k = a.none() ? 0 : words::keyword(a.text, kWords, 11);
  const int onoff = b.none() ? 0 : words::keyword(b.text, kWords, 11);
  const std::string name = b.none() ? std::string() : vm::base::lower(words::shown(b.text));
  bool ok = !extra;
  if (ok && (k == 1 || k == 2)) {
    ok = (onoff == 3 || onoff == 4) && c.none();
    if (ok) (k == 1 ? vm::I18NVOK : vm::I18NZEP)(onoff == 3 ? 0 : 1);
  } else if (ok && (k == 3 || k == 4)) {
    ok = b.none();
  } else if (ok && (k == 5 || k == 7)) {
    ok = !b.none() && c.none();
    if (ok && k == 5) vm::I18NSET(2, name.substr(0, 32));
    if (ok && k == 7) vm::I18NDROP(2, name.substr(0, 32));
  } else if (ok && k == 6) {
    ok = !b.none();
    if (ok) {
      const std::string given = c.none() ? std::string() : words::shown(c.text).substr(0, 128);
      const std::string place = vm::base::lower(vm::base::aname(given.empty() ? " " : given, given.empty() ? -8 : 0));
      vm::I18NBIND(2, name.substr(0, 32), place);
    }
  } else {
    ok = false;
  }
  if (!ok) status = words::usage(63);
}

}  // namespace zep
