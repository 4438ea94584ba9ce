// CMenu: the table of menus behind the handles, and the QMenu a tracked menu is shown as.
#include "Menu.h"

#include <QAction>
#include <QApplication>
#include <QFont>
#include <QMenu>
#include <QString>
#include <algorithm>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "DialogTemplate.h"
#include "Wnd.h"

namespace {

// Keeps menus as plain data in a table keyed by handle and builds a QMenu from that data each time
// one is tracked. CMenu methods look their handle up in MenuTable, so a destroyed menu is reported
// as a failure value. A menu can have a permanent CMenu, which destroys it on destruction, or a
// temporary one made by FromHandle, which does not. Items are added or changed in the table, Fill
// copies them into Qt actions, and the chosen action carries its command id back to
// TrackPopupMenu.
constexpr UINT kStateFlags = MF_GRAYED | MF_DISABLED | MF_CHECKED;
// Doubles as the "no such item" result and, in SetMenuDefaultItem, as the request to clear the
// default.
constexpr UINT kNoItem = static_cast<UINT>(-1);

struct MenuItem {
    UINT flags = 0;  // MF_SEPARATOR, MF_POPUP and the state flags
    UINT id = 0;
    std::string text;
    HMENU sub = nullptr;
    bool isDefault = false;
};

// At most one permanent object is recorded. The temporary one belongs to this entry and is created
// on the first FromHandle call that finds no permanent object.
struct MenuData {
    std::vector<MenuItem> items;
    CMenu* permanent = nullptr;
    std::unique_ptr<CMenu> temporary;
};

}  // namespace

// The menus alive now, by handle. Never destroyed: menu objects may sit in static storage.
struct MenuTable {
    static std::unordered_map<HMENU, std::unique_ptr<MenuData>>& Menus() {
        static auto* menus = new std::unordered_map<HMENU, std::unique_ptr<MenuData>>;
        return *menus;
    }
    // FromHandle's objects of destroyed menus; freed when the next menu is made, so one whose
    // own DestroyMenu is running is never freed under it.
    static std::vector<std::unique_ptr<CMenu>>& Retired() {
        static auto* retired = new std::vector<std::unique_ptr<CMenu>>;
        return *retired;
    }

    static MenuData* Find(HMENU menu) {
        auto it = menu == nullptr ? Menus().end() : Menus().find(menu);
        return it == Menus().end() ? nullptr : it->second.get();
    }

    static HMENU Make() {
        // Freeing retired objects here leaves the table alone, since ~CMenu skips temporary ones.
        // A pointer from FromHandle or GetSubMenu to a destroyed menu must not be used past this
        // point.
        Retired().clear();
        auto data = std::make_unique<MenuData>();
        // The handle is the address of the heap data, which stays put when the unique_ptr moves
        // into the table or the table rehashes.
        auto* handle = reinterpret_cast<HMENU>(data.get());
        Menus().emplace(handle, std::move(data));
        return handle;
    }

    static BOOL Destroy(HMENU menu) {
        auto it = Menus().find(menu);
        if (menu == nullptr || it == Menus().end()) {
            return FALSE;
        }
        // The entry leaves the table before the submenus are visited, while the local keeps its
        // items alive for the loop. A submenu chain that leads back to this handle then finds
        // nothing and stops.
        std::unique_ptr<MenuData> data = std::move(it->second);
        Menus().erase(it);
        if (data->permanent != nullptr) {
            // Clearing the object's handle keeps its destructor from destroying the menu a second
            // time and lets it create or attach another.
            data->permanent->m_hMenu = nullptr;
        }
        if (data->temporary != nullptr) {
            data->temporary->m_hMenu = nullptr;
            Retired().push_back(std::move(data->temporary));
        }
        for (const MenuItem& item : data->items) {
            if (item.sub != nullptr) {
                Destroy(item.sub);
            }
        }
        return TRUE;
    }

    // The permanent object wins; otherwise repeated calls return the same temporary object until
    // the menu is destroyed.
    static CMenu* Object(HMENU menu) {
        MenuData* data = Find(menu);
        if (data == nullptr) {
            return nullptr;
        }
        if (data->permanent != nullptr) {
            return data->permanent;
        }
        if (data->temporary == nullptr) {
            data->temporary = std::make_unique<CMenu>();
            data->temporary->m_hMenu = menu;
            data->temporary->m_temporary = true;
        }
        return data->temporary.get();
    }

    // Links both ways: the object needs the handle to reach the menu, and the table needs the
    // object to clear that handle in Destroy.
    static void SetPermanent(HMENU menu, CMenu* object) {
        if (MenuData* data = Find(menu)) {
            data->permanent = object;
        }
        object->m_hMenu = menu;
        object->m_temporary = false;
    }
};

namespace {

// The item named by position in `menu`, or by command in `menu` and its submenus.
std::pair<MenuData*, std::size_t> FindItem(HMENU menu, UINT item, UINT flags) {
    MenuData* data = MenuTable::Find(menu);
    if (data == nullptr) {
        return {nullptr, 0};
    }
    // A position counts in this menu alone and does not descend into submenus.
    if ((flags & MF_BYPOSITION) != 0) {
        return item < data->items.size() ? std::make_pair(data, std::size_t{item})
                                         : std::make_pair(nullptr, std::size_t{0});
    }
    // The search is depth first, in item order. If item 0 is a submenu holding commands 101 and
    // 102, looking for 102 returns that submenu's data with index 1, so callers must use the
    // returned data and not the menu they asked about. Submenu items and separators never match by
    // id, as their id is 0.
    for (std::size_t i = 0; i < data->items.size(); ++i) {
        const MenuItem& it = data->items[i];
        if ((it.flags & (MF_POPUP | MF_SEPARATOR)) == 0 && it.id == item) {
            return {data, i};
        }
        if (it.sub != nullptr) {
            if (auto found = FindItem(it.sub, item, flags); found.first != nullptr) {
                return found;
            }
        }
    }
    return {nullptr, 0};
}

// Sets the `mask` bits of an item's state to those of `flags` (which also say how `item`
// names it); the bits before, or kNoItem if there is no such item.
UINT SetItemState(HMENU menu, UINT item, UINT flags, UINT mask) {
    auto [data, index] = FindItem(menu, item, flags);
    if (data == nullptr) {
        return kNoItem;
    }
    MenuItem& found = data->items[index];
    const UINT before = found.flags & mask;
    // The mask keeps other bits out, including MF_BYPOSITION, which arrives in the same argument.
    // An item with 0x9 (checked and grayed) that is enabled through mask 0x3 reports 0x1 as its
    // earlier state and ends as 0x8, still checked.
    found.flags = (found.flags & ~mask) | (flags & mask);
    return before;
}

// The item that AppendMenu or ModifyMenu describe; false for a submenu that is not a menu or is
// this menu itself.
bool MakeItem(HMENU owner, UINT flags, UINT_PTR id, LPCSTR text, MenuItem& item) {
    item = {};
    // Lookup bits such as MF_BYPOSITION are dropped here, and so is MF_DEFAULT, since the default
    // mark lives in isDefault.
    item.flags = flags & (kStateFlags | MF_SEPARATOR | MF_POPUP);
    if ((flags & MF_SEPARATOR) != 0) {
        // A separator keeps no id, text or state, whatever the caller passed.
        item.flags = MF_SEPARATOR;
        return true;
    }
    if ((flags & MF_POPUP) != 0) {
        // With MF_POPUP the id argument carries a handle, so it must name a menu already in the
        // table.
        item.sub = reinterpret_cast<HMENU>(id);
        if (item.sub == owner || MenuTable::Find(item.sub) == nullptr) {
            return false;
        }
    } else {
        item.id = static_cast<UINT>(id);
    }
    item.text = text != nullptr ? text : "";
    return true;
}

// Rebuilds the whole tree below `data` as Qt actions, calling itself for submenus. The QMenu keeps
// no link to the table, so later changes to the table do not reach it.
void Fill(QMenu& menu, const MenuData& data) {
    for (const MenuItem& item : data.items) {
        if ((item.flags & MF_SEPARATOR) != 0) {
            menu.addSeparator();
            continue;
        }
        const QString text = QString::fromUtf8(item.text.data(), qsizetype(item.text.size()));
        // Grayed and disabled are separate bits in the table, but either one disables the Qt
        // action.
        const bool enabled = (item.flags & (MF_GRAYED | MF_DISABLED)) == 0;
        QAction* action = nullptr;
        if ((item.flags & MF_POPUP) != 0) {
            QMenu* sub = menu.addMenu(text);
            if (const MenuData* subData = MenuTable::Find(item.sub)) {
                Fill(*sub, *subData);
            }
            action = sub->menuAction();
        } else {
            action = menu.addAction(text);
            // This is the value AfxRunPopupMenu reads back as the command. A submenu's action gets
            // none and would read as 0.
            action->setData(item.id);
            if ((item.flags & MF_CHECKED) != 0) {
                action->setCheckable(true);
                action->setChecked(true);
            }
        }
        action->setEnabled(enabled);
        if (item.isDefault) {
            QFont bold = action->font();
            bold.setBold(true);
            action->setFont(bold);
            menu.setDefaultAction(action);
        }
    }
}

}  // namespace

// A temporary object only refers to its menu, and an object that was detached or whose menu was
// destroyed has a null handle; neither destroys anything.
CMenu::~CMenu() {
    if (!m_temporary && m_hMenu != nullptr) {
        DestroyMenu();
    }
}

BOOL CMenu::CreateMenu() {
    if (m_hMenu != nullptr) {
        return FALSE;
    }
    MenuTable::SetPermanent(MenuTable::Make(), this);
    return TRUE;
}

BOOL CMenu::CreatePopupMenu() {
    return CreateMenu();
}

BOOL CMenu::LoadMenu(UINT nIDResource) {
    const MenuTemplate* menu = FindMenuTemplate(nIDResource);
    // Both checks come before the first Make, so a failed load leaves no menu behind in the table.
    if (m_hMenu != nullptr || menu == nullptr) {
        return FALSE;
    }
    const HMENU bar = MenuTable::Make();
    for (const MenuPopupTemplate& popup : menu->popups) {
        const HMENU sub = MenuTable::Make();
        for (const MenuItemTemplate& item : popup.items) {
            // Template menus are one level deep: each popup becomes a menu of commands and
            // separators, and its handle then goes into the bar's item.
            MenuTable::Find(sub)->items.push_back(
                item.separator ? MenuItem{MF_SEPARATOR, 0, {}, nullptr, false}
                               : MenuItem{MF_STRING, item.id, item.text, nullptr, false});
        }
        MenuTable::Find(bar)->items.push_back(MenuItem{MF_POPUP, 0, popup.text, sub, false});
    }
    MenuTable::SetPermanent(bar, this);
    return TRUE;
}

BOOL CMenu::DestroyMenu() {
    // May delete this object (a FromHandle one) later: nothing of it is used after.
    return MenuTable::Destroy(m_hMenu);
}

BOOL CMenu::Attach(HMENU hMenu) {
    MenuData* data = MenuTable::Find(hMenu);
    // A menu that already has a permanent object is refused, as two owners would each try to
    // destroy it.
    if (m_hMenu != nullptr || data == nullptr || data->permanent != nullptr) {
        return FALSE;
    }
    MenuTable::SetPermanent(hMenu, this);
    return TRUE;
}

// The menu stays in the table without an owner, so the caller must attach the returned handle to
// another object or destroy the menu.
HMENU CMenu::Detach() {
    const HMENU menu = m_hMenu;
    if (MenuData* data = MenuTable::Find(menu); data != nullptr && data->permanent == this) {
        data->permanent = nullptr;
    }
    m_hMenu = nullptr;
    return menu;
}

CMenu* CMenu::FromHandle(HMENU hMenu) {
    return MenuTable::Object(hMenu);
}

int CMenu::GetMenuItemCount() const {
    const MenuData* data = MenuTable::Find(m_hMenu);
    return data != nullptr ? static_cast<int>(data->items.size()) : -1;
}

UINT CMenu::GetMenuItemID(int nPos) const {
    const MenuData* data = MenuTable::Find(m_hMenu);
    if (data == nullptr || nPos < 0 || static_cast<std::size_t>(nPos) >= data->items.size()) {
        return kNoItem;
    }
    const MenuItem& item = data->items[static_cast<std::size_t>(nPos)];
    if ((item.flags & MF_POPUP) != 0) {
        return kNoItem;
    }
    return (item.flags & MF_SEPARATOR) != 0 ? 0 : item.id;
}

CMenu* CMenu::GetSubMenu(int nPos) const {
    const MenuData* data = MenuTable::Find(m_hMenu);
    if (data == nullptr || nPos < 0 || static_cast<std::size_t>(nPos) >= data->items.size()) {
        return nullptr;
    }
    // An item without a submenu holds a null handle, for which FromHandle returns null.
    return FromHandle(data->items[static_cast<std::size_t>(nPos)].sub);
}

UINT CMenu::GetMenuState(UINT nID, UINT nFlags) const {
    auto [data, index] = FindItem(m_hMenu, nID, nFlags);
    if (data == nullptr) {
        return kNoItem;
    }
    const MenuItem& item = data->items[index];
    // The default mark is stored apart from the flags and is merged in here. A plain enabled item
    // gives 0, which differs from kNoItem.
    return item.flags | (item.isDefault ? MF_DEFAULT : 0);
}

std::string CMenu::GetMenuString(UINT nIDItem, UINT nFlags) const {
    auto [data, index] = FindItem(m_hMenu, nIDItem, nFlags);
    return data != nullptr ? data->items[index].text : std::string();
}

int CMenu::GetMenuString(UINT nIDItem, LPSTR lpString, int nMaxCount, UINT nFlags) const {
    const std::string text = GetMenuString(nIDItem, nFlags);
    // Without a usable buffer nothing is written and the full length is returned, which lets a
    // caller size its buffer.
    if (lpString == nullptr || nMaxCount <= 0) {
        return static_cast<int>(text.size());
    }
    // One byte is kept for the terminator: "Save As" with nMaxCount 5 is stored as "Save" and 4 is
    // returned. Counts are in bytes.
    const std::size_t n = std::min(text.size(), static_cast<std::size_t>(nMaxCount - 1));
    std::memcpy(lpString, text.data(), n);
    lpString[n] = '\0';
    return static_cast<int>(n);
}

BOOL CMenu::AppendMenu(UINT nFlags, UINT_PTR nIDNewItem, LPCSTR lpszNewItem) {
    MenuData* data = MenuTable::Find(m_hMenu);
    MenuItem item;
    if (data == nullptr || !MakeItem(m_hMenu, nFlags, nIDNewItem, lpszNewItem, item)) {
        return FALSE;
    }
    data->items.push_back(std::move(item));
    return TRUE;
}

BOOL CMenu::ModifyMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem, LPCSTR lpszNewItem) {
    auto [data, index] = FindItem(m_hMenu, nPosition, nFlags);
    MenuItem item;
    // The new item is built and checked before the old one is touched, so a failure leaves the
    // menu as it was.
    if (data == nullptr || !MakeItem(m_hMenu, nFlags, nIDNewItem, lpszNewItem, item)) {
        return FALSE;
    }
    MenuItem& old = data->items[index];
    // Relabelling keeps the default mark.
    item.isDefault = old.isDefault;
    const HMENU oldSub = old.sub;
    old = std::move(item);
    // Passing the same submenu again, as when relabelling it, must not destroy it.
    if (oldSub != nullptr && oldSub != old.sub) {
        MenuTable::Destroy(oldSub);
    }
    return TRUE;
}

BOOL CMenu::RemoveMenu(UINT nPosition, UINT nFlags) {
    auto [data, index] = FindItem(m_hMenu, nPosition, nFlags);
    if (data == nullptr) {
        return FALSE;
    }
    // The submenu is left to its owner, as removing (not deleting) an item does.
    data->items.erase(data->items.begin() + static_cast<std::ptrdiff_t>(index));
    return TRUE;
}

UINT CMenu::EnableMenuItem(UINT nIDEnableItem, UINT nEnable) {
    // Passing MF_ENABLED (0) clears both bits, while the checked state lies outside the mask and
    // survives.
    return SetItemState(m_hMenu, nIDEnableItem, nEnable, MF_GRAYED | MF_DISABLED);
}

UINT CMenu::CheckMenuItem(UINT nIDCheckItem, UINT nCheck) {
    return SetItemState(m_hMenu, nIDCheckItem, nCheck, MF_CHECKED);
}

BOOL CMenu::SetMenuDefaultItem(UINT uItem, BOOL fByPos) {
    MenuData* data = MenuTable::Find(m_hMenu);
    if (data == nullptr) {
        return FALSE;
    }
    // The item count stands for "none chosen". With kNoItem it stays so, and the last loop then
    // matches no index and clears the mark everywhere.
    std::size_t chosen = data->items.size();
    if (uItem != kNoItem) {
        for (std::size_t i = 0; i < data->items.size(); ++i) {
            const MenuItem& item = data->items[i];
            // Only this menu's own items are considered, unlike FindItem. By position a submenu
            // may be the default; by command it cannot.
            const bool match =
                fByPos ? i == uItem
                       : (item.flags & (MF_POPUP | MF_SEPARATOR)) == 0 && item.id == uItem;
            if (match) {
                chosen = i;
                break;
            }
        }
        if (chosen == data->items.size() || (data->items[chosen].flags & MF_SEPARATOR) != 0) {
            return FALSE;
        }
    }
    for (std::size_t i = 0; i < data->items.size(); ++i) {
        data->items[i].isDefault = i == chosen;
    }
    return TRUE;
}

UINT CMenu::GetMenuDefaultItem(UINT fByPos) const {
    const MenuData* data = MenuTable::Find(m_hMenu);
    if (data == nullptr) {
        return kNoItem;
    }
    for (std::size_t i = 0; i < data->items.size(); ++i) {
        if (data->items[i].isDefault) {
            // A default item that opens a submenu has id 0, so asking by command returns 0 for it.
            return fByPos != 0 ? static_cast<UINT>(i) : data->items[i].id;
        }
    }
    return kNoItem;
}

BOOL CMenu::TrackPopupMenu(UINT nFlags, int x, int y, CWnd* pWnd, const RECT*) {
    if (pWnd == nullptr || !IsWindow(pWnd->GetSafeHwnd()) || !IsMenu(m_hMenu)) {
        return FALSE;
    }
    const HWND owner = pWnd->GetSafeHwnd();
    // This object may be gone once the menu's loop has run: only locals from here on.
    const UINT command = AfxRunPopupMenu(m_hMenu, nFlags, x, y);
    if ((nFlags & TPM_RETURNCMD) != 0) {
        return static_cast<BOOL>(command);
    }
    // 0 means nothing was chosen, so an item whose id is 0 never posts a command.
    if (command != 0) {
        ::PostMessage(owner, WM_COMMAND, command, 0);
    }
    return TRUE;
}

UINT AfxRunPopupMenu(HMENU hMenu, UINT nFlags, int x, int y) {
    const MenuData* data = MenuTable::Find(hMenu);
    // A QMenu is a widget and needs a QApplication; with a plain QCoreApplication or none, the
    // result is the same as choosing nothing.
    if (data == nullptr || qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) {
        return 0;
    }
    QMenu menu;
    Fill(menu, *data);
    // The size depends on the items, so it can be asked for only after Fill.
    const QSize size = menu.sizeHint();
    // The alignment flags say which point of the menu lies at (x, y). For a menu 120 wide at x
    // 500, right alignment moves its left edge to 380 and centre alignment to 440.
    if ((nFlags & TPM_RIGHTALIGN) != 0) {
        x -= size.width();
    } else if ((nFlags & TPM_CENTERALIGN) != 0) {
        x -= size.width() / 2;
    }
    if ((nFlags & TPM_BOTTOMALIGN) != 0) {
        y -= size.height();
    } else if ((nFlags & TPM_VCENTERALIGN) != 0) {
        y -= size.height() / 2;
    }
    // Blocks in a nested event loop, during which handlers may change or destroy the menu; `data`
    // must not be read after this.
    const QAction* chosen = menu.exec(QPoint(x, y));
    return chosen != nullptr ? chosen->data().toUInt() : 0;
}

BOOL IsMenu(HMENU hMenu) {
    return MenuTable::Find(hMenu) != nullptr ? TRUE : FALSE;
}
