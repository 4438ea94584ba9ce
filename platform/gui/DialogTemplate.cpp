// The template registry: dialogs and menus by id.
#include "DialogTemplate.h"

#include <map>

namespace {

std::map<UINT, const DialogTemplate*>& Dialogs() {
    // Built on first use, so templates can be registered from static initializers in whatever
    // order those run.
    static std::map<UINT, const DialogTemplate*> dialogs;
    return dialogs;
}

std::map<UINT, const MenuTemplate*>& Menus() {
    static std::map<UINT, const MenuTemplate*> menus;
    return menus;
}

}  // namespace

void RegisterDialogTemplate(const DialogTemplate& dialog) {
    Dialogs()[dialog.id] = &dialog;
}

void RegisterDialogTemplates(std::span<const DialogTemplate> dialogs) {
    // Bound by reference, since the address is what gets stored; a copy would leave a dangling
    // pointer in the registry.
    for (const DialogTemplate& dialog : dialogs) {
        RegisterDialogTemplate(dialog);
    }
}

const DialogTemplate* FindDialogTemplate(UINT id) {
    // Uses find because operator[] would insert a null entry for an unknown id.
    const auto it = Dialogs().find(id);
    return it == Dialogs().end() ? nullptr : it->second;
}

void RegisterMenuTemplate(const MenuTemplate& menu) {
    // Menus have a map of their own, so a menu and a dialog may share an id.
    Menus()[menu.id] = &menu;
}

void RegisterMenuTemplates(std::span<const MenuTemplate> menus) {
    for (const MenuTemplate& menu : menus) {
        RegisterMenuTemplate(menu);
    }
}

const MenuTemplate* FindMenuTemplate(UINT id) {
    const auto it = Menus().find(id);
    return it == Menus().end() ? nullptr : it->second;
}
