// The shared window resources, built in: linking the library registers its
// menus, accelerator table, dialog templates, icons and cursors with the
// Windows layer under the module "vmvokres".
#include "vmvokres/vokres.hpp"

#include <iterator>
#include <utility>

#include "win32/kernel.hpp"
#include "win32/user.hpp"

namespace vm {

namespace {

using namespace win32;

// Accelerators of the canvas windows: Ctrl with a letter for the Pan/Zoom
// commands.
constexpr ACCEL kPanZoomKeys[] = {
    {FVIRTKEY | FCONTROL | FNOINVERT, 'W', 1001}, {FVIRTKEY | FCONTROL | FNOINVERT, 'A', 1002},
    {FVIRTKEY | FCONTROL | FNOINVERT, 'V', 1003}, {FVIRTKEY | FCONTROL | FNOINVERT, 'X', 1004},
    {FVIRTKEY | FCONTROL | FNOINVERT, 'I', 1005}, {FVIRTKEY | FCONTROL | FNOINVERT, 'O', 1006},
    {FVIRTKEY | FCONTROL | FNOINVERT, 'E', 1007}, {FVIRTKEY | FCONTROL | FNOINVERT, 'G', 1008},
    {FVIRTKEY | FCONTROL | FNOINVERT, 'F', 1009}, {FVIRTKEY | FCONTROL | FNOINVERT, 'T', 1010},
    {FVIRTKEY | FCONTROL | FNOINVERT, 'R', 1011}, {FVIRTKEY | FCONTROL | FNOINVERT, 'D', 1012}};

// The Pan/Zoom menu bar of a canvas window.
constexpr MenuItemTemplate kPanZoomMenu[] = {{MF_POPUP, 0, "&Pan/Zoom"},
                                             {0, 1001, "&Create\tCtrl+w"},
                                             {0, 1002, "&Pan\tCtrl+a"},
                                             {0, 1003, "Zoom &In\tCtrl+v"},
                                             {0, 1004, "Zoom &out\tCtrl+x"},
                                             {0, 1005, "Zoom I&n Center\tCtrl+i"},
                                             {0, 1006, "Zoom O&ut Center\tCtrl+o"},
                                             {0, 1007, "&Extent\tCtrl+e"},
                                             {0, 1008, "&Get Extent\tCtrl+g"},
                                             {0, 1009, "&Fullview\tCtrl+f"},
                                             {0, 1010, "&Scale 1:1\tCtrl+t"},
                                             {0, 1011, "&Redisplay\tCtrl+r"},
                                             {MF_END, 1012, "&Quit\tCtrl+d"}};

// The menu bar of the multiple-document frame; the list of child windows
// goes into the fourth popup.
constexpr MenuItemTemplate kFrameMenu[] = {
    {MF_POPUP, 0, "&File"}, {MF_END, 40013, "&Quit"},    {MF_POPUP, 0, "&Arrange"},
    {0, 1001, "&Cascade"},  {MF_END, 1002, "&Tile"},     {MF_POPUP, 0, "&Help"},
    {0, 4001, "&Contents"}, {MF_END, 4002, "&About..."}, {MF_POPUP | MF_END, 0, "&Window"}};

constexpr DWORD kListStyle = 0x50B30181;  // visible child, scroll bars, border, notify, tab stops

constexpr DialogItemTemplate kMessageItems[] = {{"BUTTON", "&Continue", 1003, 5, 305, 50, 14, 0x50030000},
                                                {"BUTTON", "&Pause", 1002, 81, 305, 50, 14, 0x50010000},
                                                {"BUTTON", "&Quit", 1004, 157, 305, 50, 14, 0x50010000},
                                                {"LISTBOX", "", 1001, 4, 3, 451, 295, kListStyle}};
constexpr DialogTemplate kMessageDialog{"VOK", 0x80CB00C0, 0, 0, 459, 327, "MS Sans Serif", 8, kMessageItems, 4};

constexpr DialogItemTemplate kPopupItems[] = {{"BUTTON", "&OK", 1102, 11, 97, 50, 14, 0x50030001},
                                              {"BUTTON", "&Cancel", 1103, 77, 97, 50, 14, 0x50010000},
                                              {"LISTBOX", "", 1101, 5, 10, 172, 80, kListStyle}};
constexpr DialogTemplate kPopupDialog{"Popup", 0x80C800C0, 0, 0, 183, 118, "MS Sans Serif", 8, kPopupItems, 3};

constexpr DialogItemTemplate kAboutItems[] = {
    {"STATIC", "VOK/MERO", 100, 10, 10, 160, 10, 0x50020000},
    {"STATIC", "Map conversion and display", 101, 10, 24, 160, 10, 0x50020000},
    {"BUTTON", "OK", 1, 65, 44, 50, 14, 0x50030001}};
constexpr DialogTemplate kAboutDialog{
    "About VOK/MERO", 0x80C800C0 | DS_CENTER, 0, 0, 180, 64, "MS Sans Serif", 8, kAboutItems, 3};

// Icons: 0x65 the dialogs', 0x66 the canvas windows', 0x67 the editor's.
constexpr const char* kDialogIcon[] = {
    "################################", "#..............................#", "#.bbbbbbbbbbbbbbbbbbbbbbbbbbbb.#",
    "#.bbbbbbbbbbbbbbbbbbbbbbbbbbbb.#", "#..............................#", "#..############################",
    "#..#..........................#",  "#..#.######################...#",  "#..#..........................#",
    "#..#.###################......#",  "#..#..........................#",  "#..#.##########################",
    "#..#..........................#",  "#..#..........................#",  "#..#....######.....######.....#",
    "#..#....#....#.....#....#.....#",  "#..#....######.....######.....#",  "#..#..........................#",
    "################################"};
constexpr const char* kCanvasIcon[] = {
    "################################", "#..............................#", "#..gggggg......................#",
    "#..gggggggg...........bbbbb....#", "#...gggggggg.........bbbbbbb...#", "#....ggggggg........bbbbbbbbb..#",
    "#.....ggggg.........bbbbbbbbb..#", "#...................bbbbbbbbb..#", "#.....###............bbbbbbb...#",
    "#....#...#............bbbbb....#", "#...#.....#....................#", "#..#.......#########...........#",
    "#.#....................#......#",  "##......................#......#", "#........................#.....#",
    "#.........................#....#", "#..........................#...#", "#...........................#..#",
    "################################"};
constexpr const char* kEditIcon[] = {
    "################################", "#..............................#", "#.......................##.....#",
    "#......................#yy#....#", "#.....................#yy#.....#", "#....................#yy#......#",
    "#...................#yy#.......#", "#..................#yy#........#", "#.................#yy#.........#",
    "#................#yy#..........#", "#...............#yy#...........#", "#..............###.............#",
    "#..............##..............#", "#..ggggggggg...................#", "#..g.......g...................#",
    "#..ggggggggg...................#", "#..............................#", "################################"};
constexpr PictureTemplate kIcon65{32, 19, kDialogIcon, 0, 0};
constexpr PictureTemplate kIcon66{32, 19, kCanvasIcon, 0, 0};
constexpr PictureTemplate kIcon67{32, 18, kEditIcon, 0, 0};

// Cursors of the drawing areas (hot spot at the centre unless said).
constexpr const char* kCrossHair[] = {"       #       ", "       #       ", "       #       ", "       #       ",
                                      "       #       ", "               ", "               ", "#####  .  #####",
                                      "               ", "               ", "       #       ", "       #       ",
                                      "       #       ", "       #       ", "       #       "};
constexpr const char* kCreateBox[] = {"    #          ", "    #          ", "    #          ", "    #          ",
                                      "#########      ", "    #          ", "    #  ########", "    #  #......#",
                                      "       #......#", "       #......#", "       #......#", "       ########"};
constexpr const char* kDragHand[] = {"     ##     ",  "    #..#    ",  "    #..#    ",  "    #..###  ",
                                     "    #..#..##",  " ## #..#..#.#", "#..##.....#.#", "#...#.......#",
                                     " #..........#", "  #........# ", "   #......#  ", "    ######   "};
constexpr const char* kPanArrows[] = {"      #      ", "     ###     ", "    #.#.#    ", "      #      ",
                                      "  #   #   #  ", " ##   #   ## ", "#############", " ##   #   ## ",
                                      "  #   #   #  ", "      #      ", "    #.#.#    ", "     ###     ",
                                      "      #      "};
constexpr const char* kZoomIn[] = {"  #####     ", " #.....#    ", "#...#...#   ", "#...#...#   ",
                                   "#.#####.#   ", "#...#...#   ", "#...#...#   ", " #.....#    ",
                                   "  ######    ", "       ##   ", "        ##  ", "         ## "};
constexpr const char* kZoomOut[] = {"  #####     ", " #.....#    ", "#.......#   ", "#.......#   ",
                                    "#.#####.#   ", "#.......#   ", "#.......#   ", " #.....#    ",
                                    "  ######    ", "       ##   ", "        ##  ", "         ## "};
constexpr const char* kScaleOne[] = {"   #   #   ", "  ##  ##   ", "   #   #   ", "   #   #   ",
                                     "   # # #   ", "   #   #   ", "  ### ###  "};
constexpr const char* kGrab[] = {" ## ## ##  ", "#..#..#..# ", "#..#..#..##", "#.........#",
                                 "#.........#", " #.......# ", "  #######  "};
constexpr const char* kPoint[] = {"   #   ", "   #   ", "   #   ", "### ###", "   #   ", "   #   ", "   #   "};
constexpr const char* kPanMode[] = {"   ###   ", "  #...#  ", " #.....# ", "#.......#", "#.......#",
                                    "#.......#", " #.....# ", "  #...#  ", "   ###   "};
constexpr PictureTemplate kCursor106{15, 12, kCreateBox, 4, 4};
constexpr PictureTemplate kCursor107{13, 12, kDragHand, 5, 1};
constexpr PictureTemplate kCursor108{12, 12, kZoomIn, 4, 4};
constexpr PictureTemplate kCursor109{12, 12, kZoomOut, 4, 4};
constexpr PictureTemplate kCursor110{11, 7, kScaleOne, 5, 3};
constexpr PictureTemplate kCursor111{11, 7, kGrab, 5, 3};
constexpr PictureTemplate kCursor112{7, 7, kPoint, 3, 3};
constexpr PictureTemplate kCursor113{13, 13, kPanArrows, 6, 6};
constexpr PictureTemplate kCursor114{15, 15, kCrossHair, 7, 7};
constexpr PictureTemplate kCursor200{9, 9, kPanMode, 4, 4};

}  // namespace

int VM_DLL_LINK(CFStr library) {
  (void)library;
  HMODULE m = LoadLibraryA("vmvokres");
  if (!m) return 0;
  RegisterAcceleratorResource(m, 0x67, kPanZoomKeys, static_cast<int>(std::size(kPanZoomKeys)));
  RegisterMenuResource(m, 0x66, kPanZoomMenu, static_cast<int>(std::size(kPanZoomMenu)));
  RegisterMenuResource(m, 0x73, kFrameMenu, static_cast<int>(std::size(kFrameMenu)));
  RegisterDialogResource(m, 1000, &kMessageDialog);
  RegisterDialogResource(m, 1100, &kPopupDialog);
  RegisterDialogResource(m, 118, &kAboutDialog);
  RegisterIconResource(m, 0x65, &kIcon65);
  RegisterIconResource(m, 0x66, &kIcon66);
  RegisterIconResource(m, 0x67, &kIcon67);
  const std::pair<int, const PictureTemplate*> cursors[] = {
      {106, &kCursor106}, {107, &kCursor107}, {108, &kCursor108}, {109, &kCursor109}, {110, &kCursor110},
      {111, &kCursor111}, {112, &kCursor112}, {113, &kCursor113}, {114, &kCursor114}, {200, &kCursor200}};
  for (const auto& [id, picture] : cursors) RegisterCursorResource(m, id, picture);
  return 0;
}

}  // namespace vm
