// Whole forms: dialogs with every kind of field, menus, sidebars, button
// grids, toolbars, the message dialog and the popup list. Each scene is
// written as a screen snapshot for a person to look at (into VMW32_SNAP when
// it names a folder), and closing the dialogs in any order, also from
// inside their own messages, leaves no record in any keyed list.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "dialog_fixture.hpp"
#include "driver/canvas.hpp"
#include "driver/canvasdlg.hpp"
#include "driver/callbacks.hpp"
#include "testkit/files.hpp"
#include "testkit/temp_dir.hpp"
#include "vmbase/showbuf.hpp"
#include "widgets/statline.hpp"
#include "widgets/toolbar.hpp"

namespace wsys {
namespace {

std::string xbm(int w, int h) {
  std::string s = "#define p_width " + std::to_string(w) + "\n#define p_height " + std::to_string(h) +
                  "\nstatic char p_bits[] = {\n";
  const int bytes = (w + 7) / 8 * h;
  for (int i = 0; i < bytes; ++i) s += (i % 3 ? "0x81" : "0x3c") + std::string(i + 1 < bytes ? "," : "};\n");
  return s;
}

class WholeForms : public DialogFixture {
 protected:
  void SetUp() override {
    DialogFixture::SetUp();
    CanvasResetForTest();
    CanvasWindowResetForTest();
    ResetCanvasIds();
    ResetGraphicsCallbacks();
    testkit::spit(files / "pic.xbm", xbm(24, 16));
    const char* snap = std::getenv("VMW32_SNAP");
    if (snap && *snap && std::filesystem::is_directory(snap)) snaps = snap;
    else snaps = files.path();
    win32::input::set_exhausted_handler([](const std::string& m) { ADD_FAILURE() << m; });
  }
  void TearDown() override {
    vm::SHWFRE();
    FitClear();
    ResetGraphicsCallbacks();
    DialogFixture::TearDown();
  }
  std::string pic() const { return files / "pic.xbm"; }
  std::string snap_step(const std::string& name) const {
    return "snap " + (std::filesystem::path(snaps) / name).string();
  }
  void expect_snapshot(const std::string& name) const {
    const auto path = std::filesystem::path(snaps) / name;
    ASSERT_TRUE(std::filesystem::exists(path)) << path;
    EXPECT_GT(std::filesystem::file_size(path), 100u);
  }
  static void run(const std::string& script) {
    win32::input::set_script(script);
    std::int32_t window = 0;
    std::int16_t control = 0, state = 0;
    FormMessageLoop(window, control, state);
  }

  // A form with a field of every kind and a status line.
  void every_field(std::int32_t id, const char* title) {
    ASSERT_EQ(DlgCreate(id, title, nullptr, 0, 0, RECT{20, 20, 300, 300}), 1);
    ASSERT_EQ(FormCreateDisplay(id, 1, "Name:", 1, 1, 6), 1);
    ASSERT_EQ(FormCreateInput(id, 2, "river", 20, 1, 8, 16), 1);
    ASSERT_EQ(FormCreateDisplay(id, 3, "Key:", 2, 1, 6), 1);
    ASSERT_EQ(FormCreatePasswordInput(id, 4, "secret", 20, 2, 8, 16), 1);
    for (const char* c : {"Arcs", "Points", "Polygons"}) vm::shwaddC(c);
    ASSERT_EQ(FormCreateChoice(id, 5, 3, 3, 1), 1);
    ASSERT_EQ(FormCreateCheckBox(id, 6, 4, 1), 1);
    ASSERT_EQ(FormCreateDisplay(id, 7, "Labels", 4, 4, 8), 1);
    ASSERT_EQ(FormCreateSlider(id, 8, 0, 1, 0.1f, 0, 24, 5, 1), 1);
    ASSERT_EQ(FormSetSlider(id, 8, 0.4f), 1);
    ASSERT_EQ(FormCreateList(id, 9, "", 6, 1, 16, 4), 1);
    for (const char* e : {"alpha", "beta", "gamma", "delta", "epsilon"}) vm::shwaddC(e);
    ASSERT_EQ(FormFillList(id, 9, 5), 1);
    ASSERT_EQ(FormCreateIconButton(id, 10, pic().c_str(), 6, 19, 4, 2), 1);
    ASSERT_EQ(FormCreatePictureButton(id, 11, pic().c_str(), 8, 19, 4, 2), 1);
    ASSERT_EQ(FormCreateSymbolList(id, 12, "1-9", 2, 11, 1, 16, 3), 1);
    ASSERT_EQ(FormCreateSymbolPick(id, 13, "3", 2, 11, 19, 8), 1);
    ASSERT_EQ(FormCreateButton(id, 14, "Apply", 15, 1, 6), 1);
    ASSERT_EQ(FormCreateButton(id, 15, "Cancel", 15, 9, 6), 1);
    ASSERT_EQ(FormCreateDisplay(id, 17, " ", 17, 1, 1), 1);  // room for the status line
    ASSERT_EQ(DlgFitToContents(id), 1);
    ASSERT_EQ(FormCreateStatusLine(id, 16, "Ready"), 1);
    ASSERT_EQ(FormShowWindow(id, 1), 1);
  }
  void sidebar(std::int32_t id, const char* title) {
    ASSERT_EQ(DlgCreate(id, title, nullptr, 0, 0, RECT{330, 20, 420, 200}), 1);
    ASSERT_EQ(MenuAddHeader("Draw", 0, 1), 1);
    ASSERT_EQ(MenuAddHeader("Stop", -1, -1), 1);
    ASSERT_EQ(MenuAddHeader("Colour", 2, 3), 1);
    const char* labels[] = {"Lines", "Points", "Red", "Blue"};
    for (std::int16_t c = 0; c < 4; ++c) ASSERT_EQ(MenuAddItem(c, labels[c], 0, 1, 0, -1), 1);
    ASSERT_EQ(DlgAttachMenu(id, 1), 1);
    ASSERT_EQ(ToolbarCreate(id, 30, 12), 1);
    ASSERT_EQ(FormShowWindow(id, 1), 1);
  }
  void menu_bar(std::int32_t id, const char* title) {
    ASSERT_EQ(DlgCreate(id, title, nullptr, 0, 0, RECT{20, 330, 260, 420}), 1);
    ASSERT_EQ(MenuAddHeader("File", 0, 2), 1);
    ASSERT_EQ(MenuAddHeader("Edit", 3, 4), 1);
    ASSERT_EQ(MenuAddHeader("Quit", -1, -1), 1);
    const char* labels[] = {"Open", "Save", "Close", "Cut", "Paste"};
    for (std::int16_t c = 0; c < 5; ++c) ASSERT_EQ(MenuAddItem(c, labels[c], 0, c != 1, c == 4, -1), 1);
    ASSERT_EQ(DlgAttachMenu(id, 0), 1);
    ASSERT_EQ(FormCreateDisplay(id, 1, "A form with a menu bar", 1, 1, 24), 1);
    ASSERT_EQ(FormShowWindow(id, 1), 1);
  }
  void grid(std::int32_t id, const char* title, std::int32_t orientation) {
    ASSERT_EQ(DlgCreate(id, title, nullptr, 0, 0, RECT{300, 330, 520, 480}), 1);
    for (const char* l : {"North", "South", "East", "West", "Up", "Down"}) ASSERT_EQ(ButtonGridAddItem(l), 1);
    ASSERT_EQ(ButtonGridCreate(id, orientation, "Directions"), 1);
    ASSERT_EQ(DlgFitToContents(id), 1);
    ASSERT_EQ(FormShowWindow(id, 1), 1);
  }

  testkit::TempDir files{"winsys-forms-"};
  std::string snaps;
};

TEST_F(WholeForms, SnapshotOfAFormWithEveryFieldAndAStatusLine) {
  every_field(1, "Form");
  run(snap_step("form_every_field.png") + "\nclose \"Form\"");
  expect_snapshot("form_every_field.png");
}

TEST_F(WholeForms, SnapshotOfAMenuBar) {
  menu_bar(1, "Menu");
  run(snap_step("form_menu_bar.png") + "\nclose \"Menu\"");
  expect_snapshot("form_menu_bar.png");
}

TEST_F(WholeForms, SnapshotOfASidebarWithItsPopupOpen) {
  sidebar(1, "Side");
  run("click \"Colour\"\n" + snap_step("form_sidebar_popup.png") + "\nmenu Blue");
  EXPECT_EQ(form_pick().control, 4);
  expect_snapshot("form_sidebar_popup.png");
}

TEST_F(WholeForms, SnapshotOfAMatrixButtonGrid) {
  grid(1, "Grid", 2);
  run(snap_step("form_button_grid.png") + "\nclick \"East\"");
  EXPECT_EQ(form_pick().control, 3);
  expect_snapshot("form_button_grid.png");
}

TEST_F(WholeForms, SnapshotOfAToolbar) {
  ASSERT_EQ(DlgCreate(1, "Tools", nullptr, 0, 0, RECT{20, 20, 200, 100}), 1);
  ASSERT_EQ(ToolbarCreate(1, 30, 28), 1);
  ASSERT_EQ(FormCreateDisplay(1, 1, "Below the toolbar", 4, 1, 20), 1);
  ASSERT_EQ(FormShowWindow(1, 1), 1);
  run(snap_step("form_toolbar.png") + "\nclose \"Tools\"");
  expect_snapshot("form_toolbar.png");
}

TEST_F(WholeForms, SnapshotOfIconAndPictureButtons) {
  ASSERT_EQ(DlgCreate(1, "Pictures", nullptr, 0, 0, RECT{20, 20, 200, 120}), 1);
  ASSERT_EQ(FormCreateIconButton(1, 1, pic().c_str(), 1, 1, 4, 2), 1);
  ASSERT_EQ(FormCreatePictureButton(1, 2, pic().c_str(), 1, 8, 4, 2), 1);
  ASSERT_EQ(FormCreatePictureButton(1, 3, pic().c_str(), 1, 15, 4, 2), 1);
  ASSERT_EQ(FormEnableControls(1, 3, 0), 1);
  ASSERT_EQ(FormShowWindow(1, 1), 1);
  run(snap_step("form_pictures.png") + "\nclick #2");
  EXPECT_EQ(form_pick().control, 2);
  expect_snapshot("form_pictures.png");
}

TEST_F(WholeForms, SnapshotOfTheMessageDialog) {
  ASSERT_EQ(MessageDialogOpen(), 1);
  for (int i = 1; i <= 20; ++i) ASSERT_EQ(MessageDialogAddLine(("Output line " + std::to_string(i)).c_str()), 1);
  win32::input::set_script(snap_step("message_dialog.png") + "\nclick \"Quit\"");
  EXPECT_EQ(MessageDialogWait(), -2);
  expect_snapshot("message_dialog.png");
}

TEST_F(WholeForms, SnapshotOfThePopupList) {
  for (const char* e : {"roads", "rivers", "railways", "contours"}) ASSERT_EQ(PopupListAddItem(e), 1);
  ASSERT_EQ(PopupListOpen(9, "Choose a coverage", 0, 0), 1);
  run("click \"rivers\"\n" + snap_step("popup_list.png") + "\nclick \"OK\"");
  EXPECT_EQ(form_pick().window, 9);
  EXPECT_EQ(form_pick().control, 2);
  expect_snapshot("popup_list.png");
}

TEST_F(WholeForms, ClosingInAnyOrderFreesEveryRecord) {
  // the dialogs closed by program, by their close boxes, and from inside a
  // sidebar's popup menu (the close arrives while the dialog's own command
  // is being handled)
  const std::vector<std::vector<std::string>> orders = {
      {"Form", "Side", "Menu", "Grid"},
      {"Grid", "Menu", "Side", "Form"},
      {"Side", "Form", "Grid", "Menu"},
  };
  for (const auto& order : orders) {
    SCOPED_TRACE(order.front());
    every_field(1, "Form");
    sidebar(2, "Side");
    menu_bar(3, "Menu");
    grid(4, "Grid", 1);
    for (const char* e : {"one", "two"}) ASSERT_EQ(PopupListAddItem(e), 1);
    ASSERT_EQ(PopupListOpen(9, nullptr, 0, 0), 1);
    run("click \"OK\"");
    bool by_box = false;
    for (const std::string& title : order) {
      // after every close the others are disabled until the next pick
      ASSERT_EQ(FormEnableAllWindows(1), 1);
      if (title == "Side") {
        run("click \"Draw\"\nclose \"Side\"");
      } else if (by_box) {
        run("close \"" + title + "\"");
      } else {
        std::int32_t id = title == "Form" ? 1 : title == "Menu" ? 3 : 4;
        ASSERT_EQ(FormCloseWindow(id), 1);
      }
      by_box = !by_box;
    }
    EXPECT_EQ(dialog_count(), 0);
    for (std::int16_t id = 1; id <= 19; ++id) EXPECT_NE(KeyedListFirst(id), 1) << "keyed list " << id;
    for (std::int16_t id = 1000; id < 1100; ++id) EXPECT_NE(KeyedListFirst(id), 1) << "keyed list " << id;
  }
}

}  // namespace
}  // namespace wsys
