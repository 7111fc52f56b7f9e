#include "widgets/menus.hpp"

#include <type_traits>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "widgets/bridge.hpp"
#include "widgets/createdlg.hpp"
#include "widgets/dlgctl.hpp"
#include "widgets/listwalk.hpp"
#include "xlib/wrappers.hpp"

namespace wsys {
namespace {
constexpr const char* kUnit = "graphics/win32/widgets/menus";
// More entries than any menu store holds: a store that never ends cannot
// be read.
constexpr int kMostStoreEntries = 32000;

Status copy_text(const char* text, char*& out) {
  const char* t = text ? text : "";
  const std::size_t n = std::strlen(t);
  void* block = nullptr;
  if (MemAlloc(&block, n + 1) != 1) return 999;
  std::memcpy(block, t, n + 1);
  out = static_cast<char*>(block);
  return 1;
}

bool list_exists(std::int16_t id) { return KeyedListFirst(id) == 1 && KeyedListCurrent(id) != nullptr; }

// Frees an item list, the cascades it opens with it.
void discard_items(std::int16_t list, int depth = 0) {
  for (MenuItem* it : ListRecords<MenuItem>(list)) {
    if (it->marker != kMenuItemMarker) continue;
    ListUnlink(list, it);
    if (it->cascade != -1 && it->cascade != list && depth < 64 && list_exists(it->cascade))
      discard_items(it->cascade, depth + 1);
    if (it->label) MemFree(it->label);
    it->marker = 0;
    MemFree(it);
  }
}

UINT grey_flag(std::int32_t enable) { return enable == 1 ? win32::MF_ENABLED : win32::MF_GRAYED; }

// Builds the pulldown of an item list and appends it to `parent` as a popup
// labelled `label`.
Status build_pulldown(HMENU parent, std::int16_t list, const char* label, int depth = 0) {
  HMENU menu = win32::CreateMenu();
  if (!list_exists(list)) {
    if (menu) win32::DestroyMenu(menu);
    return 0;
  }
  for (MenuItem* it : ListRecords<MenuItem>(list)) {
    if (it->marker != kMenuItemMarker) {
      win32::DestroyMenu(menu);
      return kMenuItemMarker;
    }
    if (it->cascade == -1 || depth >= 64) {
      UINT flags = win32::MF_STRING;
      if (!it->enabled) flags |= win32::MF_GRAYED;
      if (it->separator == 1) flags |= win32::MF_SEPARATOR;
      if (it->check == 1) flags |= win32::MF_CHECKED;
      win32::AppendMenu(menu, flags, static_cast<std::uint16_t>(it->command), it->label);
    } else if (const Status st = build_pulldown(menu, it->cascade, it->label, depth + 1); st != 1) {
      win32::DestroyMenu(menu);
      return st;
    }
  }
  win32::AppendMenu(parent, win32::MF_POPUP, reinterpret_cast<std::uintptr_t>(menu), label);
  return 1;
}

// ---- the new-style tree ----
struct NewMenuChoice {
  std::string label;
  int kind = 1;  // 1 item, 3 separator
  int state = 1;
  std::vector<std::unique_ptr<NewMenuChoice>> sub;
};
struct NewMenuHeader {
  std::string label;
  int state = 1;
  std::vector<std::unique_ptr<NewMenuChoice>> choices;
};

struct StoreReader {
  WidgetBridge::MenuEntryGet header, choice;
  std::int32_t headerNumber = 1, choiceNumber = 1;
  int read = 0;
  char text[513] = {};

  static std::string label(const char* text, std::int32_t length) {
    if (length < 0) length = 0;
    if (length > 512) length = 512;
    return std::string(text, static_cast<std::size_t>(length));
  }
  // false when the store does not end
  bool choices(std::vector<std::unique_ptr<NewMenuChoice>>& out, int depth) {
    for (;;) {
      if (++read > kMostStoreEntries || depth > 64) return false;
      std::int32_t code = 0, length = 0, state = 1;
      std::memset(text, 0, sizeof text);
      choice(choiceNumber, code, text, length, state, 512);
      if (code == -4) return true;
      auto c = std::make_unique<NewMenuChoice>();
      c->state = state;
      if (code == -3) c->kind = 3;
      else c->label = label(text, length);
      const bool cascade = code == -2;
      out.push_back(std::move(c));
      if (cascade && !choices(out.back()->sub, depth + 1)) return false;
    }
  }
  bool headers(std::vector<NewMenuHeader>& out) {
    for (;;) {
      if (++read > kMostStoreEntries) return false;
      std::int32_t code = 0, length = 0, state = 1;
      std::memset(text, 0, sizeof text);
      header(headerNumber, code, text, length, state, 512);
      if (code == -5) return true;
      out.push_back(NewMenuHeader{label(text, length), state, {}});
      if (!choices(out.back().choices, 0)) return false;
    }
  }
};

void build_new(HMENU parent, const std::vector<std::unique_ptr<NewMenuChoice>>& choices, const std::string& label,
               int& counter) {
  HMENU menu = win32::CreateMenu();
  for (const auto& c : choices) {
    ++counter;
    if (!c->sub.empty()) {
      build_new(menu, c->sub, c->label, counter);
      continue;
    }
    UINT flags = win32::MF_STRING;
    if (c->kind == 3) flags |= win32::MF_SEPARATOR;
    if (c->state == 0) flags |= win32::MF_GRAYED;
    win32::AppendMenu(menu, flags, static_cast<std::uint16_t>(counter), c->label.c_str());
  }
  ++counter;
  win32::AppendMenu(parent, win32::MF_POPUP, reinterpret_cast<std::uintptr_t>(menu), label.c_str());
}

// Walks a pulldown counting its entries as the new-style build numbered
// them; true when the numbered entry was found and set.
bool enable_in(HMENU menu, std::int32_t number, std::int32_t enable, int& counter, int depth = 0) {
  const int n = win32::GetMenuItemCount(menu);
  for (int i = 0; i < n; ++i) {
    ++counter;
    HMENU sub = win32::GetSubMenu(menu, i);
    if (counter == number) {
      if (sub) win32::EnableMenuItem(menu, static_cast<UINT>(i), win32::MF_BYPOSITION | grey_flag(enable));
      else win32::EnableMenuItem(menu, win32::GetMenuItemID(menu, i), win32::MF_BYCOMMAND | grey_flag(enable));
      return true;
    }
    if (sub && depth < 64 && enable_in(sub, number, enable, counter, depth + 1)) return true;
  }
  ++counter;
  return false;
}

void free_popup(MenuButtonPopup* p) {
  if (p->menu) CheckedDestroyMenu(p->menu);
  p->marker = 0;
  MemFree(p);
}
}  // namespace

Status MenuAddHeader(const char* label, std::int16_t first, std::int16_t last) {
  void* block = nullptr;
  if (MemAlloc(&block, sizeof(MenuHeader)) != 1) return 999;
  static_assert(std::is_trivially_destructible_v<MenuHeader>, "a record in a memory block is never destroyed");
  auto* h = new (block) MenuHeader();
  if (copy_text(label, h->label) != 1) {
    MemFree(h);
    return 999;
  }
  h->itemList = NewListId();
  h->first = first;
  h->last = last;
  if (const Status st = ListAppend(kMenuDefinitionList, h); st != 1) {
    MemFree(h->label);
    MemFree(h);
    return st;
  }
  return 1;
}

Status MenuAddItem(std::int16_t choice, const char* label, std::int32_t separator, std::int32_t enabled,
                   std::int32_t check, std::int16_t cascade) {
  MenuHeader* h = nullptr;
  if (const Status st = ListFind(
          kMenuDefinitionList, kMenuHeaderMarker,
          [choice](const MenuHeader& m) { return m.first <= choice && choice <= m.last; }, h);
      st != 1)
    return st;
  void* block = nullptr;
  if (MemAlloc(&block, sizeof(MenuItem)) != 1) return 999;
  static_assert(std::is_trivially_destructible_v<MenuItem>, "a record in a memory block is never destroyed");
  auto* it = new (block) MenuItem();
  if (copy_text(label, it->label) != 1) {
    MemFree(it);
    return 999;
  }
  it->command = static_cast<std::int16_t>(choice + 1);
  it->separator = separator;
  it->enabled = enabled;
  it->check = check;
  it->cascade = cascade;
  if (const Status st = ListAppend(h->itemList, it); st != 1) {
    MemFree(it->label);
    MemFree(it);
    return st;
  }
  return 1;
}

void MenuDiscardDefinition() {
  for (MenuHeader* h : ListRecords<MenuHeader>(kMenuDefinitionList)) {
    if (h->marker != kMenuHeaderMarker) continue;
    ListUnlink(kMenuDefinitionList, h);
    if (list_exists(h->itemList)) discard_items(h->itemList);
    if (h->label) MemFree(h->label);
    h->marker = 0;
    MemFree(h);
  }
}

Status MenuBuildBar(std::int32_t kind, HMENU& menu) {
  if (kind != 0) {
    AssertFailed(kUnit, __LINE__);
    return 0;
  }
  HMENU bar = win32::CreateMenu();
  if (!list_exists(kMenuDefinitionList)) {
    if (bar) win32::DestroyMenu(bar);
    return 0;
  }
  int position = 0;
  for (MenuHeader* h : ListRecords<MenuHeader>(kMenuDefinitionList)) {
    ++position;
    Status st = 1;
    if (h->marker != kMenuHeaderMarker) st = kMenuHeaderMarker;
    else if (h->first == -1)
      win32::AppendMenu(bar, win32::MF_STRING, static_cast<std::uintptr_t>(25000 + position), h->label);
    else st = build_pulldown(bar, h->itemList, h->label);
    if (st != 1) {
      MenuDiscardDefinition();
      win32::DestroyMenu(bar);
      return st;
    }
  }
  MenuDiscardDefinition();
  menu = bar;
  return 1;
}

Status MenuBuildButtonColumn(std::int32_t dialog) {
  std::int16_t longest = 0;
  for (MenuHeader* h : ListRecords<MenuHeader>(kMenuDefinitionList)) {
    const auto n = static_cast<std::int16_t>(h->label ? std::strlen(h->label) : 0);
    if (n > longest) longest = n;
  }
  RECT rect{};
  bridge().gridButtonRect(dialog, 1, 1, longest, 1, rect);
  rect.right += 2;
  rect.bottom += 5;
  const int h = rect.bottom - rect.top;
  if (!list_exists(kMenuDefinitionList)) return 0;
  std::int16_t next_pulldown = 20000;
  int position = 0;
  Status result = 1;
  for (MenuHeader* m : ListRecords<MenuHeader>(kMenuDefinitionList)) {
    ++position;
    if (m->marker != kMenuHeaderMarker) {
      result = kMenuHeaderMarker;
      break;
    }
    const bool pulldown = m->first != -1;
    const auto id = static_cast<std::int16_t>(pulldown ? next_pulldown : 25000 + position);
    Status st = DlgCreateControl(kPushButton, dialog, id, m->label, 0, rect);
    rect.top = rect.bottom + 4;
    rect.bottom = rect.top + h;
    HWND button = nullptr;
    if (st == 1) st = DlgControlHwnd(dialog, id, button);
    if (st == 1 && pulldown) {
      HMENU menu = win32::CreateMenu();
      st = build_pulldown(menu, m->itemList, m->label);
      if (st != 1) {
        win32::DestroyMenu(menu);
      } else {
        void* block = nullptr;
        if (MemAlloc(&block, sizeof(MenuButtonPopup)) != 1) {
          st = 999;
          win32::DestroyMenu(menu);
        } else {
          static_assert(std::is_trivially_destructible_v<MenuButtonPopup>,
                        "a record in a memory block is never destroyed");
          auto* p = new (block) MenuButtonPopup();
          p->dialogId = dialog;
          p->controlId = id;
          p->button = button;
          p->menu = menu;
          st = ListAppend(kMenuButtonPopupList, p);
          if (st != 1) {
            free_popup(p);
            MenuRemoveButtonPopups(dialog);
          }
        }
      }
    }
    if (st != 1) {
      result = st;
      break;
    }
    ++next_pulldown;
  }
  MenuDiscardDefinition();
  return result;
}

Status MenuTrackButtonPopup(HWND sender) {
  MenuButtonPopup* p = nullptr;
  if (!sender || ListFind(
                     kMenuButtonPopupList, kMenuButtonPopupMarker,
                     [sender](const MenuButtonPopup& m) { return m.button == sender; }, p) != 1)
    return 0;
  HWND dialog = nullptr;
  DlgGetHwnd(p->dialogId, dialog);
  RECT r{};
  CheckedGetWindowRect(p->button, r);
  if (!win32::TrackPopupMenu(win32::GetSubMenu(p->menu, 0), 0, r.right, r.top, 0, dialog, nullptr))
    ReportWin32Error(kUnit, __LINE__ - 1, "TrackPopupMenu", static_cast<std::int32_t>(win32::GetLastError()));
  return 1;
}

Status MenuRemoveButtonPopups(std::int32_t dialog) {
  for (MenuButtonPopup* p : ListRecords<MenuButtonPopup>(kMenuButtonPopupList)) {
    if (p->marker != kMenuButtonPopupMarker) return kMenuButtonPopupMarker;
    if (p->dialogId != dialog) continue;
    if (const Status st = ListUnlink(kMenuButtonPopupList, p); st != 1) return st;
    free_popup(p);
  }
  return 1;
}

Status MenuBuildNewPulldown(std::int32_t source, HMENU& menu) {
  const WidgetBridge& b = bridge();
  StoreReader reader{source == 1 ? b.npHeaderGet : b.pdHeaderGet, source == 1 ? b.npChoiceGet : b.pdChoiceGet};
  std::vector<NewMenuHeader> tree;
  if (!reader.header || !reader.choice || !reader.headers(tree)) return 0;
  HMENU bar = win32::CreateMenu();
  if (!bar) return 0;
  int counter = 3000;
  int position = 0;
  for (const NewMenuHeader& h : tree) {
    build_new(bar, h.choices, h.label, counter);
    if (h.state == 0) win32::EnableMenuItem(bar, static_cast<UINT>(position), win32::MF_BYPOSITION | win32::MF_GRAYED);
    ++position;
  }
  menu = bar;
  return 1;
}

Status MenuEnableChoice(HMENU bar, std::int32_t number, std::int32_t enable) {
  int counter = 0;
  const int n = win32::GetMenuItemCount(bar);
  for (int i = 0; i < n; ++i) {
    HMENU pulldown = win32::GetSubMenu(bar, i);
    if (pulldown && enable_in(pulldown, number, enable, counter)) return 1;
  }
  return 0;
}

Status MenuEnableBarItem(HMENU menu, std::int32_t position, std::int32_t enable) {
  const int n = win32::GetMenuItemCount(menu);
  if (position < 0 || position >= n) return 0;
  win32::EnableMenuItem(menu, static_cast<UINT>(position), win32::MF_BYPOSITION | grey_flag(enable));
  return 1;
}

}  // namespace wsys
