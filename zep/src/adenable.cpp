// &ENABLE &ON | &OFF thread control: switches a control of a thread's
// pulldown or form menu on or off.
#include <algorithm>
#include <string>

#include "handler_words.hpp"
#include "vmbase/bitmap.hpp"
#include "vmbase/text.hpp"
#include "zep/forms.hpp"
#include "zep/menus.hpp"

namespace zep {
namespace {

// One kind of menu store as &ENABLE uses it: its id range, the record in
// its buffer, and its load, switch and save routines.
struct EnableStore {
  int offset;
  MenuStore& store;
  void (*load)(const int&);
  void (*save)(const int&);
  void (*enable)(const int&, vm::FStr, const int&, int&);
};

}  // namespace

void ADENABLE(int& status) {
  status = 0;
  const words::Word k = words::next();
  const words::Word name = words::next(128);
  const words::Word control = words::next(128);
  words::release_line();
  const int on = k.none() ? 0 : words::keyword(k.text, {"&ON", "&OFF"}, 4);
  if (k.none() || on < 0 || name.none() || control.none()) {
    ZEPUSG(67);
    return;
  }
  const std::string thr = words::shown(name.text);
  int slot = 0;
  for (int t = 1; t <= kThreads; ++t)
    if (thread.used[t - 1] &&
        vm::base::upper(std::string(vm::CFStr(thread.name[t - 1], 32).trimmed())) == vm::base::upper(thr))
      slot = t;
  if (slot == 0) {
    words::fail("Thread %1% does not exist", thr);
    return;
  }
  const int id = thread.menuid[slot - 1];
  EnableStore pd{kPdOffset, pdmenu.s, PDLOAD, PDSAVE, PDENABLE};
  EnableStore fm{kFmOffset, fmstore.s, FMLOAD, FMSAVE, FMENABLE};
  EnableStore* kind = nullptr;
  if (id >= 1000000 && id <= 1999999) kind = &pd;
  if (id >= 7000000 && id <= 7999999) kind = &fm;
  if (kind == nullptr || vm::BITGET(id - kind->offset, kind->store.stored) == 0) {
    words::fail("Thread %1% does not contain enablable controls", thr);
    return;
  }
  // The thread's menu is brought into the buffer for the switch and saved
  // back; the menu that was there before is put back after.
  const int before = kind->store.current;
  if (before != id - kind->offset) kind->load(id);
  std::string upper = vm::base::upper(words::shown(control.text));
  upper.resize(std::max<std::size_t>(upper.size(), 128), ' ');
  int st = 0;
  kind->enable(id, vm::FStr(upper, 128), on == 1 ? 1 : 0, st);
  kind->save(id);
  if (before != 0 && before != id - kind->offset && vm::BITGET(before, kind->store.stored) != 0)
    kind->load(before + kind->offset);
  if (st != 0) {
    words::fail("%1% is not a valid control", vm::CFStr(upper).trimmed());
    status = st;
  }
}

}  // namespace zep
