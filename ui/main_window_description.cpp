// The main window as data: its settings, its controls in their order with where the window keeps
// them, their contents and the event bindings.
#include <windows.h>

#include <commctrl.h>

#include <array>

#include "resources/resource_ids.h"
#include "ui/handlers.h"
#include "ui/window_description.h"

namespace vevidav::ui {
namespace {

using C = MainWindowControls;

// 特别说明：... (ten lines, the ninth 14 blanks, the tenth 36 blanks and 于 2020.04.23)
constexpr char kNotes[] =
    // 特别说明：
    "\xCC\xD8\xB1\xF0\xCB\xB5\xC3\xF7\xA3\xBA\r\n"
    // 此程序是为了解决切换软件手工导入库存，txt文件行数过大造成软件卡死
    "\xB4\xCB\xB3\xCC\xD0\xF2\xCA\xC7\xCE\xAA\xC1\xCB\xBD\xE2\xBE\xF6\xC7\xD0\xBB\xBB\xC8\xED\xBC"
    "\xFE"
    "\xCA\xD6\xB9\xA4\xB5\xBC\xC8\xEB\xBF\xE2\xB4\xE6\xA3\xACtxt\xCE\xC4\xBC\xFE\xD0\xD0\xCA\xFD"
    "\xB9\xFD"
    "\xB4\xF3\xD4\xEC\xB3\xC9\xC8\xED\xBC\xFE\xBF\xA8\xCB\xC0\r\n"
    "\r\n"
    // 1 此软件仅仅支持txt文件，不支持 excel文件
    "1 "
    "\xB4\xCB\xC8\xED\xBC\xFE\xBD\xF6\xBD\xF6\xD6\xA7\xB3\xD6txt\xCE\xC4\xBC\xFE\xA3\xAC\xB2\xBB"
    "\xD6\xA7"
    "\xB3\xD6 excel\xCE\xC4\xBC\xFE\r\n"
    // 2 此软件是按照txt文本行数进行分割
    "2 "
    "\xB4\xCB\xC8\xED\xBC\xFE\xCA\xC7\xB0\xB4\xD5\xD5txt\xCE\xC4\xB1\xBE\xD0\xD0\xCA\xFD\xBD\xF8"
    "\xD0\xD0"
    "\xB7\xD6\xB8\xEE\r\n"
    // 3 分割完毕之后会有数个小文件，在导入库存时候注意不要缺少。
    "3 "
    "\xB7\xD6\xB8\xEE\xCD\xEA\xB1\xCF\xD6\xAE\xBA\xF3\xBB\xE1\xD3\xD0\xCA\xFD\xB8\xF6\xD0\xA1\xCE"
    "\xC4"
    "\xBC\xFE\xA3\xAC\xD4\xDA\xB5\xBC\xC8\xEB\xBF\xE2\xB4\xE6\xCA\xB1\xBA\xF2\xD7\xA2\xD2\xE2\xB2"
    "\xBB\xD2"
    "\xAA\xC8\xB1\xC9\xD9\xA1\xA3\r\n"
    // 4 软件支持打开txt文件，也支持拖拽到窗口
    "4 "
    "\xC8\xED\xBC\xFE\xD6\xA7\xB3\xD6\xB4\xF2\xBF\xAAtxt\xCE\xC4\xBC\xFE\xA3\xAC\xD2\xB2\xD6\xA7"
    "\xB3\xD6"
    "\xCD\xCF\xD7\xA7\xB5\xBD\xB4\xB0\xBF\xDA\r\n"
    // 5 不完善的地方请大家多多包含，提出建议。
    "5 "
    "\xB2\xBB\xCD\xEA\xC9\xC6\xB5\xC4\xB5\xD8\xB7\xBD\xC7\xEB\xB4\xF3\xBC\xD2\xB6\xE0\xB6\xE0\xB0"
    "\xFC"
    "\xBA\xAC\xA3\xAC\xCC\xE1\xB3\xF6\xBD\xA8\xD2\xE9\xA1\xA3\r\n"
    "              \r\n"
    // 于 2020.04.23
    "                                    \xD3\xDA 2020.04.23";

// The choices of the line-count box, as text. SplitIntoDirectory reads the box's text with
// TextToInt, so each entry has to parse as a whole positive number; a count that reads as 0 goes
// down the separate zero check instead of a split.
constexpr std::array<const char*, 13> kLineCounts = {"500",  "1000", "1500", "2000", "2500",
                                                     "3000", "4000", "5000", "6000", "7000",
                                                     "8000", "9000", "10000"};

// Colour pairs that OnControlColour applies to the controls whose entries point at them. The
// labels and buttons point at none.
constexpr Colours kNotesColours{RGB(192, 96, 0), RGB(255, 255, 255)};
constexpr Colours kPathColours{RGB(255, 0, 0), RGB(255, 255, 255)};
constexpr Colours kComboColours{RGB(0, 0, 0), RGB(255, 255, 255)};

// Both edit boxes are read-only, so the path box changes only through file selection or a drop,
// never by typing. No style here has WS_VISIBLE, because Create shows the controls only after the
// status bar is laid out.
constexpr DWORD kEditStyle = WS_CHILD | WS_BORDER | WS_TABSTOP | ES_LEFT | ES_READONLY;
// BS_MULTILINE lets a caption wider than the 56-unit button wrap onto a second line instead of
// being cut.
constexpr DWORD kButtonStyle =
    WS_CHILD | WS_TABSTOP | BS_PUSHBUTTON | BS_CENTER | BS_VCENTER | BS_MULTILINE;

// Positions and sizes are at 96 DPI and pass through Scaled, MulDiv(length, dpi, 96): at 144 DPI
// the path box's width of 360 becomes 540. With CCS_BOTTOM the status bar sizes itself and keeps
// to the bottom of the client area. For a drop-down list, the combo box's height of 160 is the
// height of the opened list. The drop target and dialog entries have no slot or rectangle.
const ControlDescription kControls[] = {
    {.name = "状态条1",
     .kind = ControlKind::kStatusBar,
     .slot = &C::状态条1,
     .left = 0,
     .top = 211,
     .width = 460,
     .height = 20,
     .style = WS_CHILD | CCS_BOTTOM | SBT_TOOLTIPS},
    {.name = "标签_分割行数",
     .kind = ControlKind::kLabel,
     .slot = &C::标签_分割行数,
     .left = 166,
     .top = 182,
     .width = 56,
     .height = 24,
     .style = WS_CHILD,
     .text = "\xB7\xD6\xB8\xEE\xD0\xD0\xCA\xFD\xA3\xBA"},  // 分割行数：
    {.name = "编辑框_特别说明",
     .kind = ControlKind::kEditBox,
     .slot = &C::编辑框_特别说明,
     .left = -1,
     .top = 0,
     .width = 464,
     .height = 128,
     .style = kEditStyle | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN,
     .text = kNotes,
     .colours = &kNotesColours},
    {.name = "组合框_分割行数",
     .kind = ControlKind::kComboBox,
     .slot = &C::组合框_分割行数,
     .left = 228,
     .top = 185,
     .width = 56,
     .height = 160,
     .style = WS_CHILD | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST | CBS_AUTOHSCROLL,
     .items = kLineCounts,
     .selected = 5,
     .colours = &kComboColours},
    {.name = "拖放对象",
     .kind = ControlKind::kDropTarget,
     .accept_files = true,
     .on_files_dropped = FilesDropped},
    {.name = "通用对话框_打开", .kind = ControlKind::kCommonDlg},
    {.name = "按钮_选择文本",
     .kind = ControlKind::kButton,
     .slot = &C::按钮_选择文本,
     .left = 84,
     .top = 182,
     .width = 56,
     .height = 24,
     .style = kButtonStyle,
     .text = "\xD1\xA1\xD4\xF1\xCE\xC4\xB1\xBE",  // 选择文本
     .on_click = SelectFileClicked},
    {.name = "按钮_分割文本",
     .kind = ControlKind::kButton,
     .slot = &C::按钮_分割文本,
     .left = 312,
     .top = 184,
     .width = 56,
     .height = 24,
     .style = kButtonStyle,
     .text = "\xB7\xD6\xB8\xEE\xCE\xC4\xB1\xBE",  // 分割文本
     .on_click = SplitClicked},
    {.name = "编辑框_文件路径",
     .kind = ControlKind::kEditBox,
     .slot = &C::编辑框_文件路径,
     .left = 80,
     .top = 136,
     .width = 360,
     .height = 24,
     .style = kEditStyle | ES_AUTOHSCROLL,
     .colours = &kPathColours},
    {.name = "标签_文本路径",
     .kind = ControlKind::kLabel,
     .slot = &C::标签_文本路径,
     .left = 8,
     .top = 136,
     .width = 56,
     .height = 24,
     .style = WS_CHILD,
     .text = "\xCE\xC4\xB1\xBE\xC2\xB7\xBE\xB6"},  // 文本路径
};

// Tab and Shift+Tab step through these five slots in this order, not in the order of kControls.
// The labels and the status bar are left out, so they never take the focus this way.
constexpr ControlSlot kFocusCycle[] = {&C::编辑框_文件路径, &C::按钮_分割文本, &C::按钮_选择文本,
                                       &C::组合框_分割行数, &C::编辑框_特别说明};

// Width and height include the frame and caption. Without WS_THICKFRAME or WS_MAXIMIZEBOX the
// window cannot be resized, so the fixed control positions keep holding. WS_CLIPCHILDREN keeps the
// tiled background picture from painting over the child controls.
const WindowDescription kWindows[] = {
    {.name = 主窗口,
     .title = "Vevidav byRedivez v20.04.23",
     .left = 50,
     .top = 50,
     .width = 466,
     .height = 271,
     .style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN,
     .ex_style = 0,
     .visible = true,
     .icon_id = IDI_VEVIDAV,
     .picture_id = IDR_BACKGROUND,
     .controls = kControls,
     .focus_cycle = kFocusCycle,
     .on_create = MainWindowCreated,
     .on_destroy = MainWindowDestroying},
};

}  // namespace

// Returns a view over the static array. MainWindow keeps a reference to its description, and that
// reference stays valid because kWindows lives for the whole program.
std::span<const WindowDescription> WindowDescriptions() { return kWindows; }

}  // namespace vevidav::ui
