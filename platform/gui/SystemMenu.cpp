// System menus: one per top-level window, shown by the layer on Alt+Space and context requests.
#include "SystemMenu.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>
#include <map>
#include <memory>

#include "Wnd.h"

namespace {

// Keeps one menu per top-level window and shows it on Alt+Space or a context request. The first
// GetSystemMenu call for a window builds its menu, arranges its removal when the window dies and
// installs the application-wide filter; later calls reuse the entry. The filter hands requests to
// AfxTrackSystemMenu, which runs the popup and posts the choice as WM_SYSCOMMAND. The map is never
// deleted, so a window destroyed late in shutdown can still erase its entry.
std::map<HWND, std::unique_ptr<CMenu>>& SystemMenus() {
    static auto* menus = new std::map<HWND, std::unique_ptr<CMenu>>;
    return *menus;
}

void FillStandard(CMenu& menu) {
    while (menu.GetMenuItemCount() > 0) {
        if (CMenu* sub = menu.GetSubMenu(0)) {
            // RemoveMenu only detaches a submenu, so it is destroyed first, while it can still be
            // reached.
            sub->DestroyMenu();
        }
        menu.RemoveMenu(0, MF_BYPOSITION);
    }
    menu.AppendMenu(MF_STRING, SC_MOVE, "&Move");
    menu.AppendMenu(MF_STRING, SC_CLOSE, "&Close\tAlt+F4");
    // FALSE means that SC_CLOSE is a command id and not a position.
    menu.SetMenuDefaultItem(SC_CLOSE, FALSE);
}

QWidget* TopLevelWidget(HWND hWnd) {
    QWidget* client = CWnd::WidgetOfHandle(hWnd);
    if (client == nullptr || ::GetParent(hWnd) != nullptr) {
        return nullptr;
    }
    QWidget* top = client->window();
    // The widget's window must map back to the same handle; otherwise hWnd is not the top-level
    // window itself.
    return CWnd::HandleOfWidget(top) == hWnd ? top : nullptr;
}

// The handle of a top-level window with WS_SYSMENU whose system menu the layer shows.
HWND SystemMenuOwner(QWidget* top) {
    const HWND hwnd = CWnd::HandleOfWidget(top);
    CWnd* wnd = CWnd::FromHandle(hwnd);
    if (wnd == nullptr || (wnd->GetStyle() & WS_SYSMENU) == 0 || TopLevelWidget(hwnd) != top) {
        return nullptr;
    }
    return hwnd;
}

// Sees every event of the application: Alt+Space anywhere in a window, and context requests
// that reach the window itself because no child took them.
class CSystemMenuFilter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* ev) override {
        // A filter on the application also sees events of objects that are not widgets, for which
        // the cast below would be invalid.
        if (!watched->isWidgetType()) {
            return false;
        }
        auto* widget = static_cast<QWidget*>(watched);
        if (ev->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(ev);
            // The keypad flag is masked out, and Alt must then be the only modifier:
            // Alt+Shift+Space passes through.
            if (key->key() != Qt::Key_Space ||
                (key->modifiers() & ~Qt::KeypadModifier) != Qt::AltModifier) {
                return false;
            }
            QWidget* top = widget->window();
            const HWND hwnd = SystemMenuOwner(top);
            if (hwnd == nullptr) {
                return false;
            }
            const QPoint at = top->mapToGlobal(QPoint(0, 0));
            ev->accept();
            AfxTrackSystemMenu(hwnd, at.x(), at.y());
            // Stops the event here, so the focused widget does not receive the space too.
            return true;
        }
        if (ev->type() == QEvent::ContextMenu && widget->isWindow()) {
            const HWND hwnd = SystemMenuOwner(widget);
            if (hwnd == nullptr) {
                return false;
            }
            const QPoint at = static_cast<QContextMenuEvent*>(ev)->globalPos();
            ev->accept();
            AfxTrackSystemMenu(hwnd, at.x(), at.y());
            return true;
        }
        return false;
    }
};

void EnsureFilter() {
    // The filter is a child of the application object and dies with it; the QPointer then turns
    // null, so a later application gets a new filter.
    static QPointer<QObject> filter;
    if (filter == nullptr && QCoreApplication::instance() != nullptr) {
        filter = new CSystemMenuFilter(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(filter);
    }
}

}  // namespace

HMENU GetSystemMenu(HWND hWnd, BOOL bRevert) {
    QWidget* top = TopLevelWidget(hWnd);
    if (top == nullptr) {
        return nullptr;
    }
    auto& menus = SystemMenus();
    auto it = menus.find(hWnd);
    if (it == menus.end()) {
        auto menu = std::make_unique<CMenu>();
        menu->CreatePopupMenu();
        FillStandard(*menu);
        it = menus.emplace(hWnd, std::move(menu)).first;
        // Dropping the entry with its window keeps a later window with the same handle value from
        // inheriting the old menu.
        QObject::connect(top, &QObject::destroyed, [hWnd] { SystemMenus().erase(hWnd); });
        EnsureFilter();
    } else if (bRevert) {
        // Refills the same CMenu in place, so changes made by the application are lost.
        FillStandard(*it->second);
    }
    // As in Win32, a revert returns no handle.
    return bRevert ? nullptr : it->second->GetSafeHmenu();
}

BOOL AfxTrackSystemMenu(HWND hWnd, int x, int y) {
    const HMENU menu = GetSystemMenu(hWnd, FALSE);
    if (menu == nullptr) {
        return FALSE;
    }
    // TPM_RETURNCMD makes the popup return the chosen id, with 0 when nothing was chosen. The
    // command is posted, not sent, so a close is handled only after the event filter has returned.
    const UINT command = AfxRunPopupMenu(menu, TPM_LEFTALIGN | TPM_RETURNCMD, x, y);
    if (command != 0) {
        ::PostMessage(hWnd, WM_SYSCOMMAND, command, 0);
    }
    return TRUE;
}
