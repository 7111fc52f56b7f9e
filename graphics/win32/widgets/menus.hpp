// Menus of the macro language's pulldowns and sidebars. The old route
// describes a menu piece by piece (a header per bar entry, then the items
// of each header) and builds it as a menu bar or as a column of buttons
// that each open a popup; the new route reads a menu store through the
// bridge and builds a bar with cascading pulldowns.
//
// Command ids: an old item its choice number + 1; a header without a
// pulldown 25000 + its position (from 1); a new-style choice 3000 + its
// place in the store's choice sequence, in which every end mark counts.
#pragma once
#include <cstdint>

#include "xlib/error.hpp"

namespace wsys {

constexpr std::int16_t kMenuHeaderMarker = 95;
constexpr std::int16_t kMenuItemMarker = 96;
constexpr std::int16_t kMenuButtonPopupMarker = 105;

struct MenuHeader {
  char* label = nullptr;
  std::int16_t itemList = 0;
  std::int16_t first = 0, last = 0;
  std::int16_t marker = kMenuHeaderMarker;
};

struct MenuItem {
  std::int16_t command = 0;
  char* label = nullptr;
  std::int32_t separator = 0, enabled = 1, check = 0;
  std::int16_t cascade = -1;
  std::int16_t marker = kMenuItemMarker;
};

struct MenuButtonPopup {
  std::int32_t dialogId = 0;
  std::int16_t controlId = 0;
  HWND button = nullptr;
  HMENU menu = nullptr;
  std::int16_t marker = kMenuButtonPopupMarker;
};

// first -1: the header is a command by itself.
Status MenuAddHeader(const char* label, std::int16_t first, std::int16_t last);
Status MenuAddItem(std::int16_t choice, const char* label, std::int32_t separator, std::int32_t enabled,
                   std::int32_t check, std::int16_t cascade);
// Kind 0 (a menu bar) is the only kind. Both builders consume the
// definition, whatever the outcome.
Status MenuBuildBar(std::int32_t kind, HMENU& menu);
Status MenuBuildButtonColumn(std::int32_t dialog);
// 1 when the sender is a sidebar button with a pulldown, which has been
// shown beside it.
Status MenuTrackButtonPopup(HWND sender);
Status MenuRemoveButtonPopups(std::int32_t dialog);
// source 0 the pulldown-menu store, 1 the form-menu store
Status MenuBuildNewPulldown(std::int32_t source, HMENU& menu);
Status MenuEnableChoice(HMENU bar, std::int32_t number, std::int32_t enable);
Status MenuEnableBarItem(HMENU menu, std::int32_t position, std::int32_t enable);
// Drops a definition that was never built.
void MenuDiscardDefinition();

}  // namespace wsys
