// The program's resource, control and command identifiers, and the author texts of the about page.
#pragma once

// Dialog templates.
inline constexpr unsigned IDD_MAIN_DIALOG = 102;
inline constexpr unsigned IDD_INTERVAL_PAGE = 106;
inline constexpr unsigned IDD_ABOUT_PAGE = 107;

// Controls.
inline constexpr int IDC_TAB = 1000;
inline constexpr int IDC_INTERVAL_SLIDER = 1002;
inline constexpr int IDC_INTERVAL_TEXT = 1003;
inline constexpr int IDC_PACKAGE_LIST = 1004;
inline constexpr int IDC_INTERVAL_SPIN = 1005;
inline constexpr int IDC_STATUS_LABEL = 1006;
inline constexpr int IDC_START = 1007;
inline constexpr int IDC_HOMEPAGE_LINK = 1007;  // on the about page
inline constexpr int IDC_INTERVAL_EDIT = 1008;
inline constexpr int IDC_RESCAN = 1009;
inline constexpr int IDC_VERSION_TEXT = 1010;
inline constexpr int IDC_EMAIL_LINK = 1055;

// Icons, bitmaps, cursors, menus.
inline constexpr unsigned IDI_MAIN = 129;
inline constexpr unsigned IDB_POPUP = 130;
inline constexpr unsigned IDB_TAB_IMAGES = 131;
inline constexpr unsigned IDC_LINK_CURSOR = 131;
inline constexpr unsigned IDR_TRAY_MENU = 132;
inline constexpr unsigned IDI_RESCAN = 134;
inline constexpr unsigned IDI_ABOUT = 135;
inline constexpr unsigned IDI_START = 136;

// Commands.
inline constexpr unsigned ID_RESET = 32771;
inline constexpr unsigned ID_HIDE_SHOW = 40001;
inline constexpr unsigned ID_APP_EXIT = 57665;

// The author shown on the about page (placeholders until the team names its own).
inline constexpr const char kAuthorName[] = "Tavolix team";
inline constexpr const char kAuthorEmail[] = "tavolix@example.org";
inline constexpr const char kHomepageUrl[] = "https://tavolix.example.org";
