// The menu bar of a form: the adders the new-format menu parser hands each
// bar header and choice to, the getters the window's menu builder walks, and
// enabling headers, choices and controls by name.
#include <algorithm>
#include <string>

#include "vmbase/cmdusage.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/text.hpp"
#include "zep/forms.hpp"
#include "zep/strpool.hpp"

namespace zep {

using namespace fmw;

namespace {

EnableWindowSide& window_side() {
  static EnableWindowSide side;
  return side;
}

// A label as stored: one quoted with "'" is unquoted; the text and its
// length.
std::string label_text(vm::CFStr label, int& length) {
  std::string t(label.view());
  length = label.n;
  if (!t.empty() && t[0] == '\'') {
    std::string out(512, ' ');
    int n = 0;
    vm::CHRUNQ(label, vm::FStr(out, 512), n);
    t = out.substr(0, static_cast<std::size_t>(std::max(n, 0)));
    length = vm::CFStr(t).trimmed().empty() ? 0 : n;
  }
  return t;
}

int text_handle(const std::string& t, int length) {
  if (vm::CFStr(t).trimmed().empty()) return 0;
  return strmak(t, std::min(length, static_cast<int>(t.size())));
}

int reference_handle(vm::CFStr reference) {
  if (reference.trimmed().empty()) return 0;
  const std::string u = vm::base::upper(reference.view());
  return fm_new_string(u);
}

}  // namespace

void set_enable_window_side(const EnableWindowSide& side) { window_side() = side; }

void FMRHDR(vm::CFStr label, vm::CFStr reference, const int& entry_type, int& first_choice, int& status) {
  first_choice = 0;
  if (fm(kNhdr) >= kMaxHeaders) {
    vm::MESINT(kMaxHeaders);
    vm::NONFTL("Maximum limit of %1% menu bar headers reached");
    status = -3;
    return;
  }
  const int h = ++fm(kNhdr);
  int length = 0;
  if (entry_type == pdw::kEndMenu) {
    fm(kMbhTxt, h) = pdw::kEndMenu;
    fm(kMbhNam, h) = 0;
  } else {
    const std::string t = label_text(label, length);
    fm(kMbhTxt, h) = text_handle(t, length);
    if (fm(kMbhTxt, h) == 0) length = 0;
    fm(kMbhNam, h) = reference_handle(reference);
  }
  fm(kMbhLen, h) = std::min(length, 32);
  fm(kMbhNch, h) = fm(kMbhFst, h) = fm(kMbhWid, h) = 0;
  fm(kMbhAct, h) = fm(kMbhTxt, h);
  status = 0;
}

void FMRCHC(vm::CFStr label, vm::CFStr reference, vm::CFStr action, const int& entry_type, int& first_choice,
            int& status) {
  if (fm(kNhdr) == 0) {
    vm::NONFTL("Incorrect menu file layout./&The first menu line is a submenu line");
    status = -3;
    return;
  }
  if (fm(kNmch) >= kMaxBarChoices) {
    vm::MESINT(kMaxBarChoices);
    vm::NONFTL("Maximum limit of %1% sub-menu choices reached");
    status = -3;
    return;
  }
  const int c = ++fm(kNmch);
  const int h = fm(kNhdr);
  int length = 0;
  const std::string t = label_text(label, length);
  fm(kMbcTxt, c) = text_handle(t, length);
  if (fm(kMbcTxt, c) == 0) length = 0;
  fm(kMbcLen, c) = std::min(length, 32);
  if (entry_type != 1) fm(kMbcAct, c) = entry_type;
  else if (action.trimmed().empty()) fm(kMbcAct, c) = fm(kMbcTxt, c);
  else fm(kMbcAct, c) = strmak(action, action.n);
  fm(kMbcNam, c) = reference_handle(reference);
  if (first_choice == 0) fm(kMbhFst, h) = c;
  ++fm(kMbhNch, h);
  fm(kMbhWid, h) = std::min(std::max(fm(kMbhWid, h), fm(kMbcLen, c)), 32);
  first_choice = 1;
  status = 0;
}

void FMGHDR(int& n, int& kind, vm::FStr text, int& length, int& state) {
  const int i = std::clamp(n, 1, kMaxHeaders);
  kind = fm(kMbhTxt, i);
  text.blank();
  length = 0;
  if (kind > 0) {
    strget(kind, text, length);
    kind = 0;
  }
  state = fm(kMbhEna, i);
  ++n;
}

void FMGCHC(int& n, int& kind, vm::FStr text, int& length, int& state) {
  const int i = std::clamp(n, 1, kMaxBarChoices);
  text.blank();
  length = 0;
  if (fm(kMbcTxt, i) > 0) strget(fm(kMbcTxt, i), text, length);
  kind = fm(kMbcAct, i) > 0 ? 0 : fm(kMbcAct, i);
  state = fm(kMbcEna, i);
  ++n;
}

void FMENABLE(const int& window, vm::FStr name, const int& state, int& status) {
  vm::CHRCAS(name);
  const std::string want(name.trimmed());
  const int value = state == 1 ? 1 : 0;
  const EnableWindowSide& side = window_side();
  bool matched = false;
  status = 0;
  for (int h = 1; h <= kMaxHeaders; ++h) {
    if (fm(kMbhNam, h) > 0 && fm_string(fm(kMbhNam, h)) == want) {
      if (side.bar) side.bar(window, h, value);
      fm(kMbhEna, h) = value;
      matched = true;
    }
  }
  for (int c = 1; c <= kMaxBarChoices; ++c) {
    if (fm(kMbcNam, c) > 0 && fm_string(fm(kMbcNam, c)) == want) {
      if (side.item) side.item(window, c, value);
      fm(kMbcEna, c) = value;
      matched = true;
    }
  }
  const std::string padded = vm::padded(want, kName);
  for (int i = 1; i <= kMaxFields; ++i) {
    if (fm_text(kNames, i).view() != padded) continue;
    if (side.control) side.control(window, i, value);
    if (i < kMaxFields) {
      const int type = fm(kType, i);
      const bool slider_pair = (type == kDisplay || type == kInput) && fm(kType, i + 1) == kSlider;
      const bool list_pair = type == kInput && fm_text(kNames, i + 1).view() == vm::padded(want + "*", kName);
      if (slider_pair || list_pair) {
        if (side.control) side.control(window, i + 1, value);
        fm(kEna, i + 1) = value;
      }
    }
    fm(kEna, i) = value;
    return;
  }
  if (!matched) status = -1;
}

void PDENABLE(const int& window, vm::FStr name, const int& state, int& status) {
  vm::CHRCAS(name);
  const std::string want(name.trimmed());
  const int value = state == 1 ? 1 : 0;
  const EnableWindowSide& side = window_side();
  int* r = pdmenu.rec;
  bool matched = false;
  for (int h = 0; h < pdw::kMaxHeaders; ++h) {
    if (r[pdw::kHRef + h] > 0 && fm_string(r[pdw::kHRef + h]) == want) {
      if (side.bar) side.bar(window, h + 1, value);
      r[pdw::kHState + h] = value;
      matched = true;
    }
  }
  for (int c = 0; c < pdw::kMaxChoices; ++c) {
    if (r[pdw::kCRef + c] > 0 && fm_string(r[pdw::kCRef + c]) == want) {
      if (side.item) side.item(window, c + 1, value);
      r[pdw::kCState + c] = value;
      matched = true;
    }
  }
  status = matched ? 0 : -1;
}

}  // namespace zep
