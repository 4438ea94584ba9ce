// CMenu: menus as the program builds, loads, changes and tracks them; shown as a QMenu.
#pragma once

#include <string>

#include "WinMessages.h"

class CWnd;

// A menu handle: an opaque token for a menu until it is destroyed.
struct HMENU__;
using HMENU = HMENU__*;

// Item flags (AppendMenu, ModifyMenu, GetMenuState).
inline constexpr UINT MF_BYCOMMAND = 0x00000000;
inline constexpr UINT MF_STRING = 0x00000000;
inline constexpr UINT MF_ENABLED = 0x00000000;
inline constexpr UINT MF_UNCHECKED = 0x00000000;
inline constexpr UINT MF_GRAYED = 0x00000001;
inline constexpr UINT MF_DISABLED = 0x00000002;
inline constexpr UINT MF_CHECKED = 0x00000008;
inline constexpr UINT MF_POPUP = 0x00000010;
inline constexpr UINT MF_DEFAULT = 0x00001000;
inline constexpr UINT MF_BYPOSITION = 0x00000400;
inline constexpr UINT MF_SEPARATOR = 0x00000800;

// TrackPopupMenu flags.
inline constexpr UINT TPM_LEFTBUTTON = 0x0000;
inline constexpr UINT TPM_RIGHTBUTTON = 0x0002;
inline constexpr UINT TPM_LEFTALIGN = 0x0000;
inline constexpr UINT TPM_CENTERALIGN = 0x0004;
inline constexpr UINT TPM_RIGHTALIGN = 0x0008;
inline constexpr UINT TPM_TOPALIGN = 0x0000;
inline constexpr UINT TPM_VCENTERALIGN = 0x0010;
inline constexpr UINT TPM_BOTTOMALIGN = 0x0020;
inline constexpr UINT TPM_NONOTIFY = 0x0080;
inline constexpr UINT TPM_RETURNCMD = 0x0100;

// A menu object. Like a window object it exists apart from its menu: the menu is made by
// CreateMenu, CreatePopupMenu or LoadMenu and ends with DestroyMenu or the object's destructor.
// Destroying a menu destroys its submenus. Item texts are UTF-8, with "&" marking the mnemonic.
class CMenu {
public:
    CMenu() = default;
    virtual ~CMenu();
    CMenu(const CMenu&) = delete;
    CMenu& operator=(const CMenu&) = delete;

    BOOL CreateMenu();
    BOOL CreatePopupMenu();
    // The menu template registered under `nIDResource`, built anew; FALSE if there is none.
    BOOL LoadMenu(UINT nIDResource);
    BOOL DestroyMenu();
    BOOL Attach(HMENU hMenu);
    HMENU Detach();

    HMENU GetSafeHmenu() const { return m_hMenu; }
    operator HMENU() const { return m_hMenu; }
    // The object holding the menu; a menu without one gets an object that lives as long as the
    // menu. Null for a handle that is not a menu.
    static CMenu* FromHandle(HMENU hMenu);

    int GetMenuItemCount() const;  // -1 without a menu
    // The command of the item at `nPos`; 0 for a separator, (UINT)-1 for a submenu or a
    // position that is not there.
    UINT GetMenuItemID(int nPos) const;
    // The submenu at `nPos`, or null.
    CMenu* GetSubMenu(int nPos) const;
    // The item's flags (MF_GRAYED, MF_CHECKED, MF_POPUP, MF_SEPARATOR, MF_DEFAULT); (UINT)-1 if
    // there is no such item.
    UINT GetMenuState(UINT nID, UINT nFlags) const;
    int GetMenuString(UINT nIDItem, LPSTR lpString, int nMaxCount, UINT nFlags) const;
    std::string GetMenuString(UINT nIDItem, UINT nFlags) const;

    BOOL AppendMenu(UINT nFlags, UINT_PTR nIDNewItem = 0, LPCSTR lpszNewItem = nullptr);
    // Replaces the item; a submenu it held is destroyed. With MF_POPUP, nIDNewItem is the
    // submenu's HMENU, which this menu then owns.
    BOOL ModifyMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem = 0,
                    LPCSTR lpszNewItem = nullptr);
    BOOL RemoveMenu(UINT nPosition, UINT nFlags);
    UINT EnableMenuItem(UINT nIDEnableItem, UINT nEnable);
    UINT CheckMenuItem(UINT nIDCheckItem, UINT nCheck);
    // The item shown in bold; (UINT)-1 clears it.
    BOOL SetMenuDefaultItem(UINT uItem, BOOL fByPos = FALSE);
    UINT GetMenuDefaultItem(UINT fByPos) const;

    // Shows the menu at (x, y) in screen coordinates and returns when it closes. Arrows, Enter
    // and the mnemonics choose; Escape or a click elsewhere closes it with no command. The
    // chosen command is posted to `pWnd` as WM_COMMAND; with TPM_RETURNCMD it is returned
    // instead (0 for none) and nothing is posted. FALSE if `pWnd` is not a window.
    BOOL TrackPopupMenu(UINT nFlags, int x, int y, CWnd* pWnd, const RECT* lpRect = nullptr);

private:
    friend struct MenuTable;
    HMENU m_hMenu = nullptr;
    bool m_temporary = false;  // FromHandle's object: never destroys the menu
};

// Shows `hMenu` as TrackPopupMenu does and returns the command chosen, 0 for none. The layer's
// own seam for menus whose command goes elsewhere (the system menu).
UINT AfxRunPopupMenu(HMENU hMenu, UINT nFlags, int x, int y);

BOOL IsMenu(HMENU hMenu);
