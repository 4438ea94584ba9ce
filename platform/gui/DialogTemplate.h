// Dialog and menu templates as data, and the registry the layer looks them up in by id.
#pragma once

#include <cstddef>
#include <span>

#include "CommCtrl.h"

// The window classes of the standard controls a template can name.
enum class ControlKind {
    Static,    // text; SS_ICON: an icon
    Button,    // push button; BS_GROUPBOX: a group box
    Edit,      // one-line edit box
    ComboBox,  // drop-down list
    Slider,    // trackbar
    Spin,      // up-down arrows
    Tab,       // tab control
};

// One control. The rectangle is in dialog units. `imageId` is the icon of an SS_ICON static.
// `accessibleName` is what a screen reader says when the text (without '&') would not do.
struct DialogItemTemplate {
    int id = IDC_STATIC;
    ControlKind kind = ControlKind::Static;
    const char* text = "";
    DWORD style = 0;  // WS_CHILD is implied
    DWORD exStyle = 0;
    short x = 0;
    short y = 0;
    short cx = 0;
    short cy = 0;
    UINT imageId = 0;
    const char* accessibleName = nullptr;
};

// A dialog: its items in template order, which is also the tab order and the stacking order
// (the first item on top).
struct DialogTemplate {
    UINT id = 0;
    const char* caption = "";
    DWORD style = 0;
    DWORD exStyle = 0;
    short x = 0;
    short y = 0;
    short cx = 0;
    short cy = 0;
    const char* fontName = "";
    WORD pointSize = 8;
    std::span<const DialogItemTemplate> items;
};

// A menu item; a separator has neither id nor text.
struct MenuItemTemplate {
    UINT id = 0;
    const char* text = "";
    bool separator = false;
};

// A popup of a menu bar (or the one popup of a context menu).
struct MenuPopupTemplate {
    const char* text = "";
    std::span<const MenuItemTemplate> items;
};

struct MenuTemplate {
    UINT id = 0;
    std::span<const MenuPopupTemplate> popups;
};

// The registry. Templates are kept by address, so they must live as long as the program
// (static tables). Registering an id again replaces the earlier template.
void RegisterDialogTemplate(const DialogTemplate& dialog);
void RegisterDialogTemplates(std::span<const DialogTemplate> dialogs);
const DialogTemplate* FindDialogTemplate(UINT id);  // null if none is registered
void RegisterMenuTemplate(const MenuTemplate& menu);
void RegisterMenuTemplates(std::span<const MenuTemplate> menus);
const MenuTemplate* FindMenuTemplate(UINT id);
