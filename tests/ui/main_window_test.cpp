// The main window as the user meets it: settings, controls, colours, focus and keys.
#include <windows.h>

#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <future>
#include <string>
#include <utility>
#include <vector>

#include "resources/resource_ids.h"
#include "tests/ui/ui_testing.h"
#include "ui/picture.h"
#include "ui/window_description.h"

namespace vevidav::testing {
namespace {

using C = ui::MainWindowControls;

std::string Lower(std::string s) {
  // Each char goes to the lambda as unsigned char, so bytes above 0x7F, such as the GBK bytes in
  // some names, never reach tolower as negative values.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

using MainWindowSettingsTest = MainWindowTest;

TEST_F(MainWindowSettingsTest, TitleSizePlaceFrameOwnerIconAndFont) {
  Open();
  HWND hwnd = window_->hwnd();
  // The check below expects the window's outer rectangle, frame and caption included, to be 466 by
  // 271 and centred on the primary screen.
  EXPECT_EQ(WindowText(hwnd), kTitle);
  RECT outer;
  GetWindowRect(hwnd, &outer);
  EXPECT_EQ(outer.right - outer.left, 466);
  EXPECT_EQ(outer.bottom - outer.top, 271);
  // Centring uses integer division: on a 1920-wide screen, (1920 - 466) / 2 = 727.
  EXPECT_EQ(outer.left, (GetSystemMetrics(SM_CXSCREEN) - 466) / 2);
  EXPECT_EQ(outer.top, (GetSystemMetrics(SM_CYSCREEN) - 271) / 2);

  // Each wanted bit must be fully set, and each refused one fully clear, as checked bit by bit in
  // the two loops.
  LONG style = GetWindowLongA(hwnd, GWL_STYLE);
  for (LONG bit : {WS_CAPTION, WS_SYSMENU, WS_MINIMIZEBOX, WS_CLIPCHILDREN, WS_VISIBLE})
    EXPECT_EQ(style & bit, bit) << std::hex << bit;
  for (LONG bit : {LONG{WS_THICKFRAME}, LONG{WS_MAXIMIZEBOX}, LONG{WS_CHILD},
                   static_cast<LONG>(WS_POPUP), LONG{WS_DISABLED}})
    EXPECT_EQ(style & bit, 0) << std::hex << bit;
  LONG ex_style = GetWindowLongA(hwnd, GWL_EXSTYLE);
  for (LONG bit : {WS_EX_TOPMOST, WS_EX_APPWINDOW, WS_EX_TOOLWINDOW, WS_EX_ACCEPTFILES})
    EXPECT_EQ(ex_style & bit, 0) << std::hex << bit;
  EXPECT_EQ(GetWindow(hwnd, GW_OWNER), owner_);  // owned: no taskbar button

  // Each icon at the system's size for it, from the icon's own image of that size.
  for (auto [which, width_metric] : {std::pair{ICON_BIG, SM_CXICON}, {ICON_SMALL, SM_CXSMICON}}) {
    // ICON_BIG and ICON_SMALL are asked for separately, because a window can carry a different
    // handle for each.
    auto icon = reinterpret_cast<HICON>(SendMessageA(hwnd, WM_GETICON, which, 0));
    ASSERT_NE(icon, nullptr) << which;
    ICONINFO info{};
    ASSERT_TRUE(GetIconInfo(icon, &info));
    BITMAP colour{};
    // The colour bitmap from GetIconInfo gives the icon's real pixel size and depth; the mask
    // bitmap is not examined.
    GetObjectA(info.hbmColor, sizeof colour, &colour);
    EXPECT_EQ(colour.bmWidth, GetSystemMetrics(width_metric)) << which;
    EXPECT_EQ(colour.bmHeight, GetSystemMetrics(width_metric)) << which;
    EXPECT_EQ(colour.bmBitsPixel, 32) << which;
    // GetIconInfo hands back new bitmaps that the caller owns, so both are deleted even though
    // only the colour one was read.
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
  }

  HGDIOBJ gui_font = GetStockObject(DEFAULT_GUI_FONT);
  EXPECT_EQ(reinterpret_cast<HGDIOBJ>(SendMessageA(hwnd, WM_GETFONT, 0, 0)), gui_font);
  for (const auto& control : ui::WindowDescriptions()[0].controls) {
    // Descriptions with no slot make no child window to look up, so they are skipped.
    if (HWND child = control.slot ? Control(control.slot) : nullptr) {
      EXPECT_EQ(reinterpret_cast<HGDIOBJ>(SendMessageA(child, WM_GETFONT, 0, 0)), gui_font)
          << control.name;
    }
  }
}

// The icon resource holds one 32-bit image for each size the system asks for (its group lists
// them as width, height, colours, reserved, planes, bits, bytes, id).
TEST(IconResourceTest, HoldsImagesOf16To256PixelsAt32Bits) {
  HMODULE module = GetModuleHandleA(nullptr);
  // Resource type 14 is looked up by number, so the group directory is read raw rather than
  // through LoadIcon.
  HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(IDI_VEVIDAV), MAKEINTRESOURCEA(14));
  ASSERT_NE(found, nullptr);  // RT_GROUP_ICON
  const auto* group = static_cast<const BYTE*>(LockResource(LoadResource(module, found)));
  // The 6-byte header must be present before its count field is read.
  ASSERT_GE(SizeofResource(module, found), 6u);
  // The entry count is the little-endian word at bytes 4 and 5 of the header.
  const int count = group[4] | group[5] << 8;
  // The size must equal the header plus exactly count 14-byte entries, so a truncated group or
  // trailing bytes both fail here; 5 images give 76 bytes.
  ASSERT_EQ(SizeofResource(module, found), 6u + 14u * static_cast<unsigned>(count));
  std::vector<std::pair<int, int>> sizes;  // width, bits per pixel
  for (int i = 0; i < count; ++i) {
    const BYTE* entry = group + 6 + 14 * i;
    // A width byte of 0 stands for 256, since 256 does not fit in a byte; bits per pixel is the
    // little-endian word at offset 6 of the entry.
    sizes.emplace_back(entry[0] == 0 ? 256 : entry[0], entry[6] | entry[7] << 8);
  }
  // Sorting makes the check independent of the order in which the group lists its images.
  std::sort(sizes.begin(), sizes.end());
  EXPECT_EQ(sizes,
            (std::vector<std::pair<int, int>>{{16, 32}, {24, 32}, {32, 32}, {48, 32}, {256, 32}}));
}

// The small and the large icon at 100 % are drawn for their size, not scaled down from the big
// drawing: every pixel is one of the drawing's four colours, opaque, or clear. A scaled image has
// blended pixels at every edge.
TEST(IconResourceTest, The16And32PixelImagesHaveCrispEdges) {
  for (int size : {16, 32}) {
    // Asking LoadImage for the exact size picks the image of that size from the group instead of a
    // scaled one, provided one exists.
    auto icon = static_cast<HICON>(LoadImageA(
        GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDI_VEVIDAV), IMAGE_ICON, size, size, 0));
    ASSERT_NE(icon, nullptr) << size;
    ICONINFO info{};
    ASSERT_TRUE(GetIconInfo(icon, &info)) << size;
    BITMAPINFO format{};
    format.bmiHeader.biSize = sizeof format.bmiHeader;
    format.bmiHeader.biWidth = size;
    // A negative height asks GetDIBits for top-down rows; the call returns the number of rows
    // copied, so it must equal size.
    format.bmiHeader.biHeight = -size;
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = 32;
    format.bmiHeader.biCompression = BI_RGB;
    std::vector<DWORD> pixels(static_cast<std::size_t>(size * size));
    HDC dc = GetDC(nullptr);
    EXPECT_EQ(GetDIBits(dc, info.hbmColor, 0, static_cast<UINT>(size), pixels.data(), &format,
                        DIB_RGB_COLORS),
              size)
        << size;
    ReleaseDC(nullptr, dc);
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    DestroyIcon(icon);
    std::vector<DWORD> colours;
    int blended = 0;
    for (DWORD pixel : pixels) {
      // In a 32-bit BI_RGB pixel the alpha byte is the top byte, above blue, green and red.
      BYTE alpha = static_cast<BYTE>(pixel >> 24);
      if (alpha != 0 && alpha != 255) ++blended;
      // Only fully opaque pixels are counted as colours; clear ones are ignored whatever their RGB
      // bytes hold.
      if (alpha == 255 && std::find(colours.begin(), colours.end(), pixel) == colours.end())
        colours.push_back(pixel);
    }
    EXPECT_EQ(blended, 0) << size;
    EXPECT_LE(colours.size(), 4u) << size;
  }
}

TEST_F(MainWindowSettingsTest, ControlsAreChildrenInTheDescriptionsOrder) {
  Open();
  std::vector<HWND> expected;
  for (const auto& control : ui::WindowDescriptions()[0].controls)
    if (HWND child = control.slot ? Control(control.slot) : nullptr) expected.push_back(child);
  std::vector<HWND> children;
  for (HWND child = GetWindow(window_->hwnd(), GW_CHILD); child;
       child = GetWindow(child, GW_HWNDNEXT))
    children.push_back(child);
  EXPECT_EQ(children, expected);
  // The size check guards against both lists being equally short, for instance empty.
  EXPECT_EQ(expected.size(), 8u);
}

struct ControlCase {
  ui::ControlSlot control;
  const char* window_class;
  int left, top, width, height;  // height -1: checked elsewhere
  LONG required, forbidden;
  const char* text;  // nullptr: checked elsewhere
};

// Every edit box shares these styles; being read-only is what makes typing change nothing in a
// later test.
constexpr LONG kEdit = WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_READONLY;
constexpr LONG kButton = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_CENTER | BS_VCENTER | BS_MULTILINE;

const ControlCase kControlCases[] = {
    {&C::标签_分割行数, "VevidavLabel", 166, 182, 56, 24, WS_CHILD | WS_VISIBLE,
     WS_TABSTOP | WS_BORDER, "\xB7\xD6\xB8\xEE\xD0\xD0\xCA\xFD\xA3\xBA"},  // 分割行数：
    {&C::编辑框_特别说明, "Edit", -1, 0, 464, 128,
     kEdit | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN,
     ES_AUTOHSCROLL | ES_NOHIDESEL | WS_VSCROLL | WS_HSCROLL | ES_CENTER | ES_RIGHT, nullptr},
    {&C::组合框_分割行数, "ComboBox", 228, 185, 56, -1,
     WS_CHILD | WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST | CBS_AUTOHSCROLL, CBS_SORT, "3000"},
    {&C::按钮_选择文本, "Button", 84, 182, 56, 24, kButton, BS_DEFPUSHBUTTON,
     "\xD1\xA1\xD4\xF1\xCE\xC4\xB1\xBE"},  // 选择文本
    {&C::按钮_分割文本, "Button", 312, 184, 56, 24, kButton, BS_DEFPUSHBUTTON,
     "\xB7\xD6\xB8\xEE\xCE\xC4\xB1\xBE"},  // 分割文本
    {&C::编辑框_文件路径, "Edit", 80, 136, 360, 24, kEdit | ES_AUTOHSCROLL,
     ES_MULTILINE | ES_NOHIDESEL | WS_VSCROLL | WS_HSCROLL | ES_CENTER | ES_RIGHT, ""},
    {&C::标签_文本路径, "VevidavLabel", 8, 136, 56, 24, WS_CHILD | WS_VISIBLE,
     WS_TABSTOP | WS_BORDER, "\xCE\xC4\xB1\xBE\xC2\xB7\xBE\xB6"},  // 文本路径
    {&C::状态条1, "msctls_statusbar32", 0, -1, -1, -1,
     WS_CHILD | WS_VISIBLE | CCS_BOTTOM | SBT_TOOLTIPS, SBARS_SIZEGRIP | WS_TABSTOP, nullptr},
};

class ControlTest : public MainWindowTest, public ::testing::WithParamInterface<ControlCase> {};

TEST_P(ControlTest, ClassPlaceSizeStylesAndText) {
  Open();
  const ControlCase& c = GetParam();
  HWND control = Control(c.control);
  ASSERT_NE(control, nullptr);
  // Both sides are lowered because window class names match case-insensitively, so "Edit" and
  // "EDIT" count as the same class.
  EXPECT_EQ(Lower(WindowClass(control)), Lower(c.window_class));
  RECT place = PlaceInParent(control);
  // Left is always compared, so a -1 here is a real expected position, unlike top, width and
  // height, where a negative value skips the check.
  EXPECT_EQ(place.left, c.left);
  if (c.top >= 0) {
    EXPECT_EQ(place.top, c.top);
  }
  if (c.width >= 0) {
    EXPECT_EQ(place.right - place.left, c.width);
  }
  if (c.height >= 0) {
    EXPECT_EQ(place.bottom - place.top, c.height);
  }
  LONG style = GetWindowLongA(control, GWL_STYLE);
  EXPECT_EQ(style & c.required, c.required) << std::hex << style;
  EXPECT_EQ(style & c.forbidden, 0) << std::hex << style;
  // No control may have the sunken client edge, whatever its other styles.
  EXPECT_EQ(GetWindowLongA(control, GWL_EXSTYLE) & WS_EX_CLIENTEDGE, 0);
  EXPECT_TRUE(IsWindowEnabled(control));
  if (c.text) {
    EXPECT_EQ(WindowText(control), c.text);
  }
}

INSTANTIATE_TEST_SUITE_P(MainWindow, ControlTest, ::testing::ValuesIn(kControlCases),
                         [](const auto& info) { return "control" + std::to_string(info.index); });

TEST_F(MainWindowSettingsTest, NotesTextIsExactAndWraps) {
  Open();
  HWND notes = Control(&C::编辑框_特别说明);
  std::string text = WindowText(notes);
  // The notes text must contain exactly nine line feeds, each written as part of a CR LF pair.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 9);
  EXPECT_EQ(text.substr(0, 12), "\xCC\xD8\xB1\xF0\xCB\xB5\xC3\xF7\xA3\xBA\r\n");  // 特别说明：
  EXPECT_NE(text.find("\r\n\r\n1 "), std::string::npos);
  EXPECT_NE(text.find("\r\n" + std::string(14, ' ') + "\r\n" + std::string(36, ' ') +
                      "\xD3\xDA 2020.04.23"),  // 于 2020.04.23
            std::string::npos);
  EXPECT_EQ(text.substr(text.size() - 10), "2020.04.23");
  // A line wider than the box wraps.
  SetWindowTextA(notes, std::string(200, 'w').c_str());
  EXPECT_GT(SendMessageA(notes, EM_GETLINECOUNT, 0, 0), 1);
  LRESULT caret = SendMessageA(notes, EM_GETSEL, 0, 0);
  // The low word of EM_GETSEL is where the selection starts; 0 means setting the text left the
  // caret at the start.
  EXPECT_EQ(LOWORD(caret), 0);
}

TEST_F(MainWindowSettingsTest, StatusBarIsDockedWithOnePanelAndTheNotice) {
  Open();
  HWND bar = Control(&C::状态条1);
  RECT client, place = PlaceInParent(bar);
  GetClientRect(window_->hwnd(), &client);
  EXPECT_EQ(place.left, 0);
  EXPECT_EQ(place.right, client.right);
  EXPECT_EQ(place.bottom, client.bottom);
  int edges[4] = {};
  // SB_GETPARTS fills at most 4 edges and returns the number of parts; a single part whose edge is
  // -1 reaches the right end of the bar.
  ASSERT_EQ(SendMessageA(bar, SB_GETPARTS, 4, reinterpret_cast<LPARAM>(edges)), 1);
  EXPECT_EQ(edges[0], -1);
  char text[256] = {};
  LRESULT length_and_type = SendMessageA(bar, SB_GETTEXTA, 0, reinterpret_cast<LPARAM>(text));
  EXPECT_STREQ(text, kNotice);
  // The high word of SB_GETTEXT's result is the drawing type, and the low word is the length.
  EXPECT_EQ(HIWORD(length_and_type), 0);  // the normal sunken border
}

TEST_F(MainWindowSettingsTest, MinimisingAndRestoringKeepTheLayout) {
  Open();
  HWND bar = Control(&C::状态条1);
  RECT before = PlaceInParent(bar), outer_before;
  GetWindowRect(window_->hwnd(), &outer_before);
  ShowWindow(window_->hwnd(), SW_MINIMIZE);
  Pump(window_.get());
  // Confirming the window really went iconic keeps the later comparison from passing when the
  // minimise did nothing.
  EXPECT_TRUE(IsIconic(window_->hwnd()));
  ShowWindow(window_->hwnd(), SW_RESTORE);
  Pump(window_.get());
  RECT after = PlaceInParent(bar), outer_after;
  GetWindowRect(window_->hwnd(), &outer_after);
  EXPECT_TRUE(EqualRect(&before, &after));
  EXPECT_EQ(outer_after.right - outer_after.left, 466);
  EXPECT_EQ(outer_after.bottom - outer_after.top, 271);
}

TEST_F(MainWindowSettingsTest, LineCountBoxOffersThirteenItemsWith3000Selected) {
  Open();
  HWND combo = Control(&C::组合框_分割行数);
  const std::vector<std::string> expected = {"500",  "1000", "1500", "2000", "2500", "3000", "4000",
                                             "5000", "6000", "7000", "8000", "9000", "10000"};
  ASSERT_EQ(SendMessageA(combo, CB_GETCOUNT, 0, 0), 13);
  for (int i = 0; i < 13; ++i) {
    char item[32] = {};
    SendMessageA(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(item));
    // The char array is compared with the std::string, so contents are compared, not addresses.
    EXPECT_EQ(item, expected[i]);
  }
  // Index 5 of the list above is "3000".
  EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), 5);
  EXPECT_EQ(window_->组合框_分割行数().GetText(), Text("3000"));
  // Created 160 high with its list: the same drop-down as a combo box made 160 high. (Wine
  // refuses CB_SETITEMHEIGHT on a combo box that is not owner-drawn, so the item height is not
  // compared here.)
  HWND reference = CreateWindowExA(0, "COMBOBOX", "", WS_CHILD | CBS_DROPDOWNLIST | WS_VSCROLL, 0,
                                   0, 56, 160, window_->hwnd(), nullptr, nullptr, nullptr);
  RECT dropped{}, reference_dropped{};
  SendMessageA(combo, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&dropped));
  SendMessageA(reference, CB_GETDROPPEDCONTROLRECT, 0,
               reinterpret_cast<LPARAM>(&reference_dropped));
  // Only the heights of the dropped lists are compared; their places differ because the two combos
  // sit at different points.
  EXPECT_EQ(dropped.bottom - dropped.top, reference_dropped.bottom - reference_dropped.top);
  DestroyWindow(reference);

  // A later pick is what GetText sees.
  SendMessageA(combo, CB_SETCURSEL, 12, 0);
  EXPECT_EQ(window_->组合框_分割行数().GetText(), Text("10000"));
}

TEST_F(MainWindowSettingsTest, SetTextGetTextAndSetPanelText) {
  Open();
  window_->编辑框_文件路径().SetText("C:\\a\\b.txt");
  EXPECT_EQ(window_->编辑框_文件路径().GetText(), Text("C:\\a\\b.txt"));
  window_->编辑框_文件路径().SetText(Text());
  EXPECT_EQ(window_->编辑框_文件路径().GetText(), Text());

  HWND bar = Control(&C::状态条1);
  // Panels -1, 1 and 7 do not exist on a one-panel bar, so setting them must leave panel 0's
  // notice unchanged.
  for (int outside : {-1, 1, 7}) {
    window_->状态条1().SetPanelText(outside, "x");
    char text[256] = {};
    SendMessageA(bar, SB_GETTEXTA, 0, reinterpret_cast<LPARAM>(text));
    EXPECT_STREQ(text, kNotice) << outside;
  }
  window_->状态条1().SetPanelText(0, "a&b");
  char text[256] = {};
  SendMessageA(bar, SB_GETTEXTA, 0, reinterpret_cast<LPARAM>(text));
  // The ampersand comes back as written, with no prefix processing.
  EXPECT_STREQ(text, "a&b");
}

TEST_F(MainWindowSettingsTest, TypingIntoTheBoxesChangesNothing) {
  Open();
  for (ui::ControlSlot name : {&C::编辑框_文件路径, &C::编辑框_特别说明}) {
    HWND box = Control(name);
    std::string before = WindowText(box);
    SetFocus(box);
    // An lParam of 1 is a single repeat; the read-only box must ignore both the character and the
    // backspace.
    PostMessageA(box, WM_CHAR, 'x', 1);
    PostMessageA(box, WM_KEYDOWN, VK_BACK, 1);
    PostMessageA(box, WM_CHAR, VK_BACK, 1);
    Pump(window_.get());
    EXPECT_EQ(WindowText(box), before);
  }
}

struct ColourCase {
  ui::ControlSlot control;
  UINT message;
  COLORREF text, back;
};

const ColourCase kColourCases[] = {
    {&C::编辑框_特别说明, WM_CTLCOLORSTATIC, RGB(192, 96, 0), RGB(255, 255, 255)},
    {&C::编辑框_特别说明, WM_CTLCOLOREDIT, RGB(192, 96, 0), RGB(255, 255, 255)},
    {&C::编辑框_文件路径, WM_CTLCOLORSTATIC, RGB(255, 0, 0), RGB(255, 255, 255)},
    {&C::编辑框_文件路径, WM_CTLCOLOREDIT, RGB(255, 0, 0), RGB(255, 255, 255)},
    {&C::组合框_分割行数, WM_CTLCOLOREDIT, RGB(0, 0, 0), RGB(255, 255, 255)},
    {&C::组合框_分割行数, WM_CTLCOLORSTATIC, RGB(0, 0, 0), RGB(255, 255, 255)},
};

class ColourTest : public MainWindowTest, public ::testing::WithParamInterface<ColourCase> {};

TEST_P(ColourTest, AnswersTheControlsColoursAndASolidBrush) {
  Open();
  const ColourCase& c = GetParam();
  HDC dc = CreateCompatibleDC(nullptr);
  // The dc starts with colours that no case expects, so a handler that left them alone would fail.
  SetTextColor(dc, RGB(1, 2, 3));
  SetBkColor(dc, RGB(4, 5, 6));
  // The WM_CTLCOLOR messages carry the dc in wParam and the control in lParam; the handler's
  // return value is the background brush.
  auto brush = reinterpret_cast<HBRUSH>(SendMessageA(window_->hwnd(), c.message,
                                                     reinterpret_cast<WPARAM>(dc),
                                                     reinterpret_cast<LPARAM>(Control(c.control))));
  EXPECT_EQ(GetTextColor(dc), c.text);
  EXPECT_EQ(GetBkColor(dc), c.back);
  LOGBRUSH logical{};
  // GetObject on a brush fills a LOGBRUSH, which shows both its style and its colour.
  ASSERT_TRUE(GetObjectA(brush, sizeof logical, &logical));
  EXPECT_EQ(logical.lbStyle, static_cast<UINT>(BS_SOLID));
  EXPECT_EQ(logical.lbColor, c.back);
  DeleteDC(dc);
}

INSTANTIATE_TEST_SUITE_P(MainWindow, ColourTest, ::testing::ValuesIn(kColourCases),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

TEST_F(MainWindowSettingsTest, ComboListAnswersTheComboColours) {
  Open();
  COMBOBOXINFO info{};
  info.cbSize = sizeof info;
  // The drop-down list is its own window, and GetComboBoxInfo is what gives its handle for the
  // WM_CTLCOLORLISTBOX call.
  ASSERT_TRUE(GetComboBoxInfo(Control(&C::组合框_分割行数), &info));
  HDC dc = CreateCompatibleDC(nullptr);
  SendMessageA(window_->hwnd(), WM_CTLCOLORLISTBOX, reinterpret_cast<WPARAM>(dc),
               reinterpret_cast<LPARAM>(info.hwndList));
  EXPECT_EQ(GetBkColor(dc), RGB(255, 255, 255));
  EXPECT_EQ(GetTextColor(dc), RGB(0, 0, 0));
  DeleteDC(dc);
}

// The picture's colours at the left and right edge of the client area, below the path box.
TEST_F(MainWindowSettingsTest, BackgroundShowsThePictureLeftPinkRightBlue) {
  Open();
  // RDW_UPDATENOW paints the window and its children before returning, and the pump lets any
  // posted paint work finish.
  RedrawWindow(window_->hwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  Pump(window_.get(), std::chrono::milliseconds(200));
  HDC dc = GetDC(window_->hwnd());
  // Both points are at y 172, below the path box, which ends at 160; red must exceed blue by more
  // than 20 on the left, and the reverse on the right.
  COLORREF left = GetPixel(dc, 2, 172), right = GetPixel(dc, 452, 172);
  ReleaseDC(window_->hwnd(), dc);
  EXPECT_GT(GetRValue(left), GetBValue(left) + 20) << std::hex << left;
  EXPECT_GT(GetBValue(right), GetRValue(right) + 20) << std::hex << right;
}

// The picture is drawn for 96 DPI; at any other it is scaled with the window, so that one copy
// covers the client area as it does at 96 DPI.
TEST(PictureTest, DecodedAtTheWindowsDpiIsScaledByIt) {
  OleInitialize(nullptr);
  struct {
    int dpi, width, height;
  } const cases[] = {{96, 533, 300}, {120, 666, 375}, {144, 800, 450}, {192, 1066, 600}};
  for (const auto& c : cases) {
    std::optional<ui::Picture> picture =
        ui::DecodePictureResource(GetModuleHandleA(nullptr), IDR_BACKGROUND, c.dpi);
    ASSERT_TRUE(picture) << c.dpi;
    EXPECT_EQ(picture->width, c.width) << c.dpi;
    EXPECT_EQ(picture->height, c.height) << c.dpi;
  }
  // The OleUninitialize call matches the OleInitialize at the start of the test.
  OleUninitialize();
}

TEST_F(MainWindowSettingsTest, BackgroundIsButtonFaceWhenThePictureCannotBeDecoded) {
  // The description with a picture that is not in the executable; the icon is not a JPEG either.
  for (int picture : {999, IDI_VEVIDAV}) {
    ui::WindowDescription description = ui::WindowDescriptions()[0];
    description.picture_id = picture;
    // Open takes the altered description, so only the picture id differs from the normal window.
    Open(&description);
    RedrawWindow(window_->hwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    Pump(window_.get(), std::chrono::milliseconds(200));
    HDC dc = GetDC(window_->hwnd());
    EXPECT_EQ(GetPixel(dc, 2, 172), GetSysColor(COLOR_BTNFACE)) << picture;
    EXPECT_EQ(GetPixel(dc, 452, 172), GetSysColor(COLOR_BTNFACE)) << picture;
    ReleaseDC(window_->hwnd(), dc);
    // The window is dropped before the next pass so that each picture id is tried on a newly
    // opened window.
    window_.reset();
  }
}

// ---- focus and keys

using KeyboardTest = MainWindowTest;

TEST_F(KeyboardTest, PathBoxHasTheFocusAtStart) {
  Open();
  EXPECT_EQ(GetFocus(), Control(&C::编辑框_文件路径));
}

TEST_F(KeyboardTest, TabAndShiftTabWalkTheFocusCycle) {
  Open();
  const std::vector<HWND> cycle = {Control(&C::编辑框_文件路径), Control(&C::按钮_分割文本),
                                   Control(&C::按钮_选择文本), Control(&C::组合框_分割行数),
                                   Control(&C::编辑框_特别说明)};
  ASSERT_EQ(GetFocus(), cycle[0]);
  // Six Tabs over a five-control cycle cross the wrap from the notes box back to the path box once
  // and end on the split button, at index 6 % 5 = 1.
  for (int step = 1; step <= 6; ++step) {
    PressKey(window_.get(), VK_TAB);
    EXPECT_EQ(GetFocus(), cycle[step % 5]) << "Tab " << step;
  }
  // Now on the split button; Shift+Tab goes back round.
  for (int step = 1; step <= 6; ++step) {
    PressKey(window_.get(), VK_TAB, true);
    // The extra + 5 keeps the index from going negative: step 1 gives 0, step 2 gives (-1 + 5) % 5
    // = 4, and step 6 gives 1 again.
    EXPECT_EQ(GetFocus(), cycle[((1 - step) % 5 + 5) % 5]) << "Shift+Tab " << step;
  }
}

TEST_F(KeyboardTest, FocusComesBackToTheLastFocusedControlOnActivation) {
  Open();
  SetFocus(Control(&C::组合框_分割行数));
  // Deactivating lets the window record the focused combo; clearing the focus and then sending
  // WM_SETFOCUS shows whether it is handed back.
  SendMessageA(window_->hwnd(), WM_ACTIVATE, WA_INACTIVE, 0);
  SetFocus(nullptr);
  SendMessageA(window_->hwnd(), WM_SETFOCUS, 0, 0);
  EXPECT_EQ(GetFocus(), Control(&C::组合框_分割行数));
}

class EscapeTest : public MainWindowTest, public ::testing::WithParamInterface<ui::ControlSlot> {};

TEST_P(EscapeTest, EscapeClosesTheWindowFromAnyControl) {
  Open();
  SetFocus(Control(GetParam()));
  PressKey(window_.get(), VK_ESCAPE);
  // Both are checked: the fixture's closing flag and the window's own view of whether it is still
  // alive.
  EXPECT_TRUE(gone_);
  EXPECT_FALSE(window_->alive());
}

INSTANTIATE_TEST_SUITE_P(MainWindow, EscapeTest,
                         ::testing::Values(&C::编辑框_文件路径, &C::按钮_分割文本,
                                           &C::按钮_选择文本, &C::组合框_分割行数,
                                           &C::编辑框_特别说明),
                         [](const auto& info) { return "control" + std::to_string(info.index); });

TEST_F(KeyboardTest, ShiftEscapeDoesNotClose) {
  Open();
  // Only the Shift variant of the key press is sent, so the window must tell it apart from a plain
  // Escape.
  PressKey(window_.get(), VK_ESCAPE, true);
  EXPECT_FALSE(gone_);
}

TEST_F(KeyboardTest, EnterOnAFocusedButtonPressesNothing) {
  Open();
  MessageRecorder recorder;
  // A dialog would block this thread's pump, so the watchdog runs on another thread, cancels any
  // dialog seen within 1.5 s, and reports whether it did.
  auto watchdog = std::async(std::launch::async,
                             [] { return CancelAnyDialog(std::chrono::milliseconds(1500)); });
  for (ui::ControlSlot name : {&C::按钮_分割文本, &C::按钮_选择文本}) {
    SetFocus(Control(name));
    HWND focus = GetFocus();
    PostMessageA(focus, WM_KEYDOWN, VK_RETURN, 1);
    PostMessageA(focus, WM_CHAR, '\r', 1);
    // 0xC0000001 sets the key-up bits 30 and 31 with a repeat count of 1, which completes the
    // press.
    PostMessageA(focus, WM_KEYUP, VK_RETURN, 0xC0000001);
    Pump(window_.get(), std::chrono::milliseconds(100));
  }
  EXPECT_FALSE(watchdog.get());              // no open-file dialog
  EXPECT_TRUE(recorder.messages().empty());  // no split ran
  EXPECT_FALSE(gone_);
  // Neither button may carry BS_DEFPUSHBUTTON, so Enter has no default button to press.
  for (ui::ControlSlot name : {&C::按钮_分割文本, &C::按钮_选择文本})
    EXPECT_EQ(GetWindowLongA(Control(name), GWL_STYLE) & BS_DEFPUSHBUTTON, 0);
}

}  // namespace
}  // namespace vevidav::testing
