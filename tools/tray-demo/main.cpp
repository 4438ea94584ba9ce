// tavolix-tray-demo: a main window hidden in the tray behind the program's icon and menu.
#include <cstdint>
#include <cstdio>

#include "MessageLoop.h"
#include "Resource.h"
#include "Templates.h"
#include "TrayIcon.h"

namespace {

// The name of the demo's main window, for the desktop tests that look for it.
constexpr char kWindowName[] = "Tavolix tray demo";

void Print(const char* format, unsigned value = 0) {
    std::printf(format, value);
    std::fflush(stdout);
}

// Prints every command it gets; Hide/Show toggles it as the program's main window does, and
// Quit ends the demo.
class CDemoWindow : public CWnd {
public:
    explicit CDemoWindow(CTrayIcon& tray) : m_tray(tray) {}

protected:
    // The tray's notifications come here first; printed, then left to the tray.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_TRAYNOTIFY) {
            Print("notify 0x%x\n", LOWORD(static_cast<std::uintptr_t>(lParam)));
            return 0;
        }
        if (message == WM_NULL) {
            Print("menu closed\n");  // posted once the tray menu is gone
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }

    BOOL OnCommand(WPARAM wParam, LPARAM) override {
        const UINT id = LOWORD(wParam);
        Print("command %u\n", id);
        if (id == ID_HIDE_SHOW) {
            m_bHidden = !m_bHidden;
            if (m_bHidden) {
                m_tray.HideToTray(this);
            } else {
                m_tray.ShowFromTray(this);
            }
        } else if (id == ID_APP_EXIT) {
            PostQuitMessage(0);
        }
        return TRUE;
    }

private:
    CTrayIcon& m_tray;
    bool m_bHidden = true;
};

}  // namespace

int main(int argc, char** argv) {
    CMessageLoop loop(argc, argv);
    RegisterTavolixTemplates();

    CTrayIcon tray;
    CDemoWindow window(tray);  // goes first, so never while parked in the tray's host window
    if (!window.CreateEx(0, nullptr, kWindowName, WS_POPUP | WS_CAPTION | WS_SYSMENU,
                         CRect(100, 100, 420, 300), nullptr, 0)) {
        Print("no window\n");
        return 1;
    }
    tray.HideToTray(&window);
    const bool added =
        tray.Create("Tavolix v1.0", &window, IDI_MAIN, IDR_TRAY_MENU, ID_HIDE_SHOW, false);
    // Without a tray the icon comes once one appears.
    Print(added ? "tray added\n" : "tray missing\n");
    return loop.Run();
}
