// Menus from definitions and from menu stores: bars, sidebars of buttons
// with their popups, command ids, and enabling entries afterwards.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialog_fixture.hpp"
#include "widgets/menus.hpp"

namespace wsys {
namespace {

// A menu store as the menu run-time keeps one: the header table and the
// choice table, read entry by entry.
struct Store {
  struct Entry {
    int code;
    std::string label;
    int state;
  };
  std::vector<Entry> headers, choices;
};
Store& store() {
  static Store s;
  return s;
}
void get(const std::vector<Store::Entry>& table, std::int32_t& n, std::int32_t& code, char* text, std::int32_t& length,
         std::int32_t& state, std::int32_t size) {
  const Store::Entry e = n >= 1 && n <= static_cast<int>(table.size()) ? table[n - 1] : Store::Entry{-5, "", 1};
  ++n;
  code = e.code;
  state = e.state;
  std::string padded = e.label.empty() ? " " : e.label;
  padded.resize(static_cast<std::size_t>(size), ' ');
  std::copy(padded.begin(), padded.end(), text);
  length = static_cast<std::int32_t>(e.label.size());
}
void header_get(std::int32_t& n, std::int32_t& code, char* text, std::int32_t& length, std::int32_t& state,
                std::int32_t size) {
  get(store().headers, n, code, text, length, state, size);
}
void choice_get(std::int32_t& n, std::int32_t& code, char* text, std::int32_t& length, std::int32_t& state,
                std::int32_t size) {
  get(store().choices, n, code, text, length, state, size);
}

class Menus : public DialogFixture {
 protected:
  void SetUp() override {
    DialogFixture::SetUp();
    store() = Store{};
    bridge().npHeaderGet = header_get;
    bridge().npChoiceGet = choice_get;
  }
  void TearDown() override {
    MenuDiscardDefinition();
    DialogFixture::TearDown();
  }
  static std::string label(HMENU menu, int position) {
    char text[64] = {};
    win32::GetMenuStringA(menu, static_cast<UINT>(position), text, sizeof text, win32::MF_BYPOSITION);
    return text;
  }
  static bool grayed(HMENU menu, int position) {
    return win32::GetMenuState(menu, static_cast<UINT>(position), win32::MF_BYPOSITION) & win32::MF_GRAYED;
  }
  // Two headers of choices 1-3 and 4-5 (first choices 0 and 3) and a bar
  // command.
  static void define() {
    ASSERT_EQ(MenuAddHeader("File", 0, 2), 1);
    ASSERT_EQ(MenuAddHeader("Edit", 3, 4), 1);
    ASSERT_EQ(MenuAddHeader("Quit", -1, -1), 1);
    const char* labels[] = {"Open", "Save", "Close", "Cut", "Paste"};
    for (std::int16_t c = 0; c < 5; ++c) ASSERT_EQ(MenuAddItem(c, labels[c], 0, 1, 0, -1), 1);
  }
};

TEST_F(Menus, ABarFromADefinition) {
  define();
  EXPECT_EQ(MenuAddItem(9, "Nowhere", 0, 1, 0, -1), 0) << "no header covers choice 9";
  ASSERT_EQ(MenuAddItem(4, "Grey", 0, 0, 1, -1), 1);
  HMENU bar = nullptr;
  ASSERT_EQ(MenuBuildBar(0, bar), 1);
  EXPECT_NE(KeyedListFirst(kMenuDefinitionList), 1) << "the definition is consumed";
  ASSERT_EQ(win32::GetMenuItemCount(bar), 3);
  EXPECT_EQ(win32::GetMenuItemID(bar, 2), 25003u);
  struct Case {
    int header, position;
    const char* label;
    UINT command;
  } cases[] = {{0, 0, "Open", 1}, {0, 2, "Close", 3}, {1, 0, "Cut", 4}, {1, 1, "Paste", 5}, {1, 2, "Grey", 5}};
  for (const Case& c : cases) {
    HMENU pulldown = win32::GetSubMenu(bar, c.header);
    ASSERT_NE(pulldown, nullptr);
    EXPECT_EQ(label(pulldown, c.position), c.label);
    EXPECT_EQ(win32::GetMenuItemID(pulldown, c.position), c.command) << c.label;
  }
  HMENU edit = win32::GetSubMenu(bar, 1);
  EXPECT_TRUE(grayed(edit, 2));
  EXPECT_TRUE(win32::GetMenuState(edit, 2, win32::MF_BYPOSITION) & win32::MF_CHECKED);
  win32::DestroyMenu(bar);

  ASSERT_EQ(MenuAddHeader("Run", -1, -1), 1);
  ASSERT_EQ(MenuBuildBar(0, bar), 1);
  EXPECT_EQ(win32::GetMenuItemCount(bar), 1);
  EXPECT_EQ(win32::GetMenuItemID(bar, 0), 25001u);
  EXPECT_EQ(win32::GetSubMenu(bar, 0), nullptr);
  win32::DestroyMenu(bar);
}

TEST_F(Menus, DefinitionsThatCannotBeBuilt) {
  HMENU bar = nullptr;
  EXPECT_EQ(MenuBuildBar(0, bar), 0) << "no header";
  ASSERT_EQ(MenuAddHeader("File", 0, 1), 1);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(MenuBuildBar(1, bar), 0) << "only kind 0";
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("Assertion failed"), std::string::npos);
  EXPECT_EQ(KeyedListFirst(kMenuDefinitionList), 1) << "a refused kind leaves the definition";
  EXPECT_EQ(MenuBuildBar(0, bar), 0) << "a header without items";
  EXPECT_NE(KeyedListFirst(kMenuDefinitionList), 1) << "gone all the same";
  open(1);
  ASSERT_EQ(MenuAddHeader("File", 0, 1), 1);
  EXPECT_EQ(DlgAttachMenu(1, 1), 0);
  EXPECT_NE(KeyedListFirst(kMenuDefinitionList), 1);
}

TEST_F(Menus, ASidebarOfButtonsStackedFourUnitsApart) {
  HWND dialog = open(4, RECT{10, 10, 300, 300});
  ASSERT_EQ(MenuAddHeader("Draw", 0, 1), 1);
  ASSERT_EQ(MenuAddHeader("Stop", -1, -1), 1);
  ASSERT_EQ(MenuAddHeader("Colour", 2, 3), 1);
  const char* labels[] = {"Lines", "Points", "Red", "Blue"};
  for (std::int16_t c = 0; c < 4; ++c) ASSERT_EQ(MenuAddItem(c, labels[c], 0, 1, 0, -1), 1);
  RECT cell{};
  ASSERT_EQ(bridge().gridButtonRect(4, 1, 1, 6, 1, cell), 1);
  const int h = cell.bottom + 5 - cell.top;
  ASSERT_EQ(DlgAttachMenu(4, 1), 1);
  EXPECT_EQ(record(4)->state->menu, nullptr) << "no bar";
  const std::int16_t ids[] = {20000, 25002, 20002};
  RECT previous{};
  for (int i = 0; i < 3; ++i) {
    ControlRecord* c = nullptr;
    ASSERT_EQ(ControlFind(record(4)->controlList, ids[i], c), 1) << ids[i];
    if (i > 0) {
      EXPECT_EQ(c->layout->rect.top - previous.top, h + 4) << ids[i];
    }
    previous = c->layout->rect;
  }
  // the dialog is sized to its buttons
  RECT units{};
  ASSERT_EQ(DlgGetRect(4, units), 1);
  EXPECT_LT(units.bottom - units.top, 290);
  EXPECT_GT(units.bottom - units.top, previous.bottom);

  win32::input::set_exhausted_handler([](const std::string& m) { ADD_FAILURE() << m; });
  struct Case {
    const char* script;
    std::int32_t control, state;
  } cases[] = {
      {"click \"Draw\"\nmenu Points", 2, 1001},  // the popup beside the button, its item's command
      {"click \"Colour\"\nmenu Red", 3, 1001},
      {"click \"Stop\"", -2, 1001},  // a header without pulldown
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    win32::input::set_script(c.script);
    std::int32_t window = 0;
    std::int16_t control = 0, state = 0;
    FormMessageLoop(window, control, state);
    EXPECT_EQ(window, 4);
    EXPECT_EQ(control, c.control);
    EXPECT_EQ(state, c.state);
  }
  // the popup opens at the button's top-right corner
  EXPECT_EQ(MenuTrackButtonPopup(dialog), 0) << "not a sidebar button";
  win32::SendMessage(dialog, win32::WM_CLOSE, 0, 0);
  EXPECT_NE(KeyedListFirst(kMenuButtonPopupList), 1);
}

TEST_F(Menus, NewStyleMenusNumberEveryEntryOfTheStore) {
  store().headers = {{0, "Map", 1}, {0, "Tools", 1}, {0, "Off", 0}, {-5, "", 1}};
  store().choices = {
      {0, "Zoom", 1},    {0, "Pan", 1},   {-4, "", 1},                                 // 3001 3002 (3003)
      {0, "Measure", 1}, {0, "Query", 0}, {-4, "", 1},                                 // 3004 3005 (3006)
      {-2, "More", 1},   {0, "Deep", 1},  {-3, "", 1}, {0, "Deeper", 1}, {-4, "", 1},  // 3007 [3008 3009 3010 (3011)]
      {-4, "", 1},                                                                     // (3012)
  };
  open(2);
  ASSERT_EQ(DlgAttachNewMenu(2, 0, 1), 1);
  HMENU bar = record(2)->state->menu;
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(win32::GetMenu(record(2)->window), bar);
  ASSERT_EQ(win32::GetMenuItemCount(bar), 3);
  EXPECT_FALSE(grayed(bar, 0));
  EXPECT_FALSE(grayed(bar, 1));
  EXPECT_TRUE(grayed(bar, 2)) << "a header of state 0";
  HMENU map = win32::GetSubMenu(bar, 0), tools = win32::GetSubMenu(bar, 1);
  HMENU more = win32::GetSubMenu(win32::GetSubMenu(bar, 2), 0);
  struct Case {
    HMENU menu;
    int position;
    UINT command;
  } cases[] = {{map, 0, 3001}, {map, 1, 3002}, {tools, 0, 3004}, {tools, 1, 3005}, {more, 0, 3008}, {more, 2, 3010}};
  for (const Case& c : cases) EXPECT_EQ(win32::GetMenuItemID(c.menu, c.position), c.command) << c.command;
  EXPECT_TRUE(grayed(tools, 1)) << "a choice of state 0";
  EXPECT_TRUE(win32::GetMenuState(more, 1, win32::MF_BYPOSITION) & win32::MF_SEPARATOR);

  struct Enable {
    std::int32_t number, flag;
    HMENU menu;
    int position;
    bool grey;
    Status result;
  } enables[] = {
      {4, 0, tools, 0, true, 1},
      {4, 1, tools, 0, false, 1},
      {5, 1, tools, 1, false, 1},
      {10, 0, more, 2, true, 1},
      {7, 0, win32::GetSubMenu(bar, 2), 0, true, 1},  // a cascade by position
      {3, 0, map, 1, false, 0},
      {99, 0, map, 0, false, 0},  // end marks and beyond
  };
  for (const Enable& e : enables) {
    SCOPED_TRACE(e.number);
    EXPECT_EQ(MenuEnableChoice(bar, e.number, e.flag), e.result);
    EXPECT_EQ(grayed(e.menu, e.position), e.grey);
  }
  ASSERT_EQ(FormEnableMenuItem(2, 1, 0), 1);
  EXPECT_TRUE(grayed(map, 0));
  EXPECT_EQ(MenuEnableBarItem(bar, 3, 0), 0) << "one past the last entry";
  EXPECT_EQ(MenuEnableBarItem(bar, 2, 1), 1);
  EXPECT_FALSE(grayed(bar, 2));
  ASSERT_EQ(FormEnableMenuBarItem(2, 0, 0), 1);
  EXPECT_TRUE(grayed(bar, 0));

  // a pick of a new-style choice reports its number
  win32::input::set_exhausted_handler([](const std::string& m) { ADD_FAILURE() << m; });
  ASSERT_EQ(FormEnableMenuBarItem(2, 0, 1), 1);
  win32::input::set_script("menu Tools>Measure");
  std::int32_t window = 0;
  std::int16_t control = 0, state = 0;
  FormMessageLoop(window, control, state);
  EXPECT_EQ(window, 2);
  EXPECT_EQ(control, 4);
  EXPECT_EQ(state, 0);
}

TEST_F(Menus, AStoreThatNeverEndsBuildsNothing) {
  store().headers = {{0, "Map", 1}};
  for (int i = 0; i < 40000; ++i) store().choices.push_back({0, "x", 1});
  HMENU bar = nullptr;
  EXPECT_EQ(MenuBuildNewPulldown(1, bar), 0);
  EXPECT_EQ(bar, nullptr);
  // the stand-in stores are empty
  ASSERT_EQ(MenuBuildNewPulldown(0, bar), 1);
  EXPECT_EQ(win32::GetMenuItemCount(bar), 0);
  win32::DestroyMenu(bar);
}

}  // namespace
}  // namespace wsys
