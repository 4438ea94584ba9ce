// A notification area for tests: records what is shown and lets a test click the icons.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "TrayHost.h"

class CFakeTrayHost : public ITrayHost {
public:
    enum class Op { Add, Modify, Remove };
    struct Call {
        Op op = Op::Add;
        HWND hwnd = nullptr;
        UINT id = 0;
        UINT flags = 0;  // what a modify changes
        HICON icon = nullptr;
        std::string tooltip;
    };

    bool Add(HWND hWnd, UINT uID, HICON icon, const std::string& tooltip,
             Activated activated) override {
        if (!available) {
            return false;
        }
        calls.push_back({Op::Add, hWnd, uID, NIF_ICON | NIF_TIP, icon, tooltip});
        m_shown[{hWnd, uID}] = std::move(activated);
        return true;
    }
    void Modify(HWND hWnd, UINT uID, UINT uFlags, HICON icon, const std::string& tooltip) override {
        calls.push_back({Op::Modify, hWnd, uID, uFlags, icon, tooltip});
    }
    void Remove(HWND hWnd, UINT uID) override {
        calls.push_back({Op::Remove, hWnd, uID, 0, nullptr, {}});
        m_shown.erase({hWnd, uID});
    }

    // The user acts on a shown icon; false if there is no such icon.
    bool Activate(HWND hWnd, UINT uID, TrayActivation activation) {
        auto it = m_shown.find({hWnd, uID});
        if (it == m_shown.end()) {
            return false;
        }
        it->second(activation);
        return true;
    }
    bool IsShown(HWND hWnd, UINT uID) const { return m_shown.count({hWnd, uID}) != 0; }

    bool available = true;  // false: the desktop has no notification area
    std::vector<Call> calls;

private:
    std::map<std::pair<HWND, UINT>, Activated> m_shown;
};

// Installs a fake notification area for the life of the scope.
class CFakeTrayScope {
public:
    CFakeTrayHost host;

private:
    CTrayHostScope m_scope{host};
};
