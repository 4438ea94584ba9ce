// The program's dialog templates 102, 106 and 107 and the tray menu 132, as data.
#include "Templates.h"

#include "Resource.h"

namespace {

using K = ControlKind;

// Carries WS_VISIBLE as well as the tab stop, so rows using it don't name visibility again. The
// Start button of the interval page takes plain WS_TABSTOP instead and so has no visible bit in
// its template.
constexpr DWORD kTabStop = WS_VISIBLE | WS_TABSTOP;

// One row of a template: id, kind, text, style, rectangle (dialog units), accessible name.
constexpr DialogItemTemplate Item(int id, ControlKind kind, const char* text, DWORD style, short x,
                                  short y, short cx, short cy, const char* accessibleName = nullptr,
                                  DWORD exStyle = 0, UINT imageId = 0) {
    // The fields are filled by position, and their order differs from the parameters': exStyle
    // moves ahead of the rectangle and the accessible name goes last. Because the optional
    // arguments are positional too, a row that needs a later one must spell out those before it:
    // the "60 min" label passes nullptr to reach exStyle, and the about picture passes 0 to reach
    // the image id IDI_ABOUT (135).
    return {id, kind, text, style, exStyle, x, y, cx, cy, imageId, accessibleName};
}

// clang-format off: one row per control, in template (tab) order.

// Main window: the tab control with the pages, the package list, Rescan and Start.
const DialogItemTemplate kMainItems[] = {
    Item(IDC_TAB, K::Tab, "", kTabStop | TCS_HOTTRACK, 7, 7, 197, 118, "Pages"),
    Item(IDC_START, K::Button, "Start", kTabStop | BS_PUSHBUTTON, 154, 7, 50, 14),
    Item(IDC_PACKAGE_LIST, K::ComboBox, "", kTabStop | CBS_DROPDOWNLIST | CBS_SORT | WS_VSCROLL, 56,
         133, 97, 83, "Selected file"),
    // Two units wider than first drawn: our dialog font is wider and the " :" was cut off.
    Item(IDC_STATIC, K::Static, "Selected file :", WS_VISIBLE | SS_LEFT, 10, 135, 45, 8),
    Item(IDC_STATUS_LABEL, K::Static, "", WS_VISIBLE | SS_LEFT, 58, 149, 135, 8, "Status"),
    Item(IDC_RESCAN, K::Button, "", kTabStop | BS_PUSHBUTTON, 155, 132, 17, 15, "Rescan"),
    Item(IDC_STATIC, K::Button, "", WS_VISIBLE | BS_GROUPBOX, 7, 124, 197, 38, "Package"),
    Item(IDC_STATIC, K::Static, "Rescan", WS_VISIBLE | SS_LEFT, 174, 135, 26, 8),
};

// Interval ("Settings") page.
const DialogItemTemplate kIntervalItems[] = {
    Item(IDC_INTERVAL_SLIDER, K::Slider, "", kTabStop | TBS_HORZ, 5, 23, 167, 15, "Interval"),
    Item(IDC_INTERVAL_EDIT, K::Edit, "", kTabStop | WS_BORDER | ES_LEFT | ES_AUTOHSCROLL, 7, 47, 35,
         12, "Interval in seconds"),
    Item(IDC_INTERVAL_SPIN, K::Spin, "",
         WS_VISIBLE | UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_AUTOBUDDY | UDS_ARROWKEYS |
             UDS_NOTHOUSANDS,
         41, 46, 11, 14, "Interval seconds"),
    Item(IDC_STATIC, K::Static, "10 sec", WS_VISIBLE | WS_GROUP | SS_LEFT, 7, 13, 22, 8),
    Item(IDC_INTERVAL_TEXT, K::Static, "", WS_VISIBLE | WS_GROUP | SS_LEFT, 63, 70, 48, 8,
         "Current interval"),
    Item(IDC_STATIC, K::Static, "60 min", WS_VISIBLE | WS_GROUP | SS_LEFT, 151, 13, 22, 8, nullptr,
         WS_EX_TRANSPARENT),
    Item(IDC_STATIC, K::Static, "sec.", WS_VISIBLE | WS_GROUP | SS_LEFT, 44, 49, 14, 8),
    Item(IDC_STATIC, K::Button, "Interval", WS_VISIBLE | BS_GROUPBOX, 0, 0, 183, 90),
    Item(IDC_START, K::Button, "Start", WS_TABSTOP | BS_PUSHBUTTON, 121, 67, 50, 14),
    // Two units wider than first drawn, for the same reason as "Selected file :".
    Item(IDC_STATIC, K::Static, "Current interval :", WS_VISIBLE | WS_GROUP | SS_LEFT, 7, 70, 55,
         8),
};

// About page: picture, version, the e-mail and homepage links.
const DialogItemTemplate kAboutItems[] = {
    Item(IDC_STATIC, K::Button, "", WS_VISIBLE | BS_GROUPBOX, 0, 0, 183, 95, "About Tavolix"),
    Item(IDC_STATIC, K::Static, "", WS_VISIBLE | SS_ICON | SS_REALSIZEIMAGE, 54, 8, 20, 20,
         "Tavolix", 0, IDI_ABOUT),
    Item(IDC_VERSION_TEXT, K::Static, "", WS_VISIBLE | SS_LEFT, 66, 63, 66, 8, "Version"),
    Item(IDC_STATIC, K::Static, "Written by :", WS_VISIBLE | SS_RIGHT, 41, 73, 68, 8),
    Item(IDC_EMAIL_LINK, K::Static, kAuthorName, WS_VISIBLE | SS_LEFT, 109, 73, 28, 8),
    Item(IDC_STATIC, K::Static, "Homepage :", WS_VISIBLE | SS_LEFT, 27, 83, 41, 8),
    Item(IDC_HOMEPAGE_LINK, K::Static, kHomepageUrl, WS_VISIBLE | SS_LEFT, 69, 83, 80, 8),
};

// clang-format on

const DialogTemplate kDialogs[] = {
    {.id = IDD_MAIN_DIALOG,
     .caption = "Tavolix",
     .style = WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT,
     .exStyle = WS_EX_APPWINDOW,
     .cx = 211,
     .cy = 167,
     .fontName = "MS Sans Serif",
     .pointSize = 8,
     .items = kMainItems},
    {.id = IDD_INTERVAL_PAGE,
     .style = WS_CHILD | WS_VISIBLE | DS_SETFONT,
     .cx = 184,
     .cy = 91,
     .fontName = "MS Sans Serif",
     .pointSize = 8,
     .items = kIntervalItems},
    {.id = IDD_ABOUT_PAGE,
     .style = WS_CHILD | WS_VISIBLE | DS_SETFONT,
     .cx = 183,
     .cy = 96,
     .fontName = "MS Sans Serif",
     .pointSize = 8,
     .items = kAboutItems},
};

// The separator row sets only its flag; its id and text keep their defaults, so it stands for no
// command.
const MenuItemTemplate kTrayItems[] = {
    {.id = ID_HIDE_SHOW, .text = "Hide/Show"},
    {.id = ID_RESET, .text = "Reset"},
    {.separator = true},
    {.id = ID_APP_EXIT, .text = "Quit"},
};

// The text here belongs to the popup as a whole, not to one of its rows. Items, popup and menu are
// defined in this order because each names the one before it.
const MenuPopupTemplate kTrayPopups[] = {{.text = "PopupTray", .items = kTrayItems}};

const MenuTemplate kTrayMenu = {.id = IDR_TRAY_MENU, .popups = kTrayPopups};

}  // namespace

// Passes on the same objects that the accessors below return, so a lookup through either route
// describes the same dialogs and menu. The dialog array goes in whole: a template added to
// kDialogs is passed along with no change here, but needs its own accessor if callers want it by
// name.
void RegisterTavolixTemplates() {
    RegisterDialogTemplates(kDialogs);
    RegisterMenuTemplate(kTrayMenu);
}

// The accessors pick by position, not by id, so the order of kDialogs is part of their contract: 0
// is dialog 102, 1 is 106 and 2 is 107. Inserting or moving an entry without adjusting the indexes
// would still compile and hand out the wrong dialog.
const DialogTemplate& MainDialogTemplate() {
    return kDialogs[0];
}

// A WS_CHILD template without a caption, unlike the main dialog, which is a popup window with a
// title bar.
const DialogTemplate& IntervalPageTemplate() {
    return kDialogs[1];
}

// Also a child page; its homepage link has the same number, 1007, as the Start button of the other
// two templates, so a control id is only meaningful together with its dialog.
const DialogTemplate& AboutPageTemplate() {
    return kDialogs[2];
}

// The reference is to a constant that lasts as long as the program, so callers may keep it and
// must not free it.
const MenuTemplate& TrayMenuTemplate() {
    return kTrayMenu;
}
