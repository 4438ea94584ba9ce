// tavolix-popup-demo: slides one entry, read from a JSON file, out of the taskbar edge.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "MessageLoop.h"
#include "MsgWnd.h"
#include "ObjData.h"
#include "SystemMetrics.h"

namespace {

constexpr UINT_PTR kTimeoutTimer = 1;
constexpr int kMaxSeconds = 86400;

void PrintRect(const char* what, const RECT& r) {
    std::printf("%s %d %d %d %d\n", what, r.left, r.top, r.right, r.bottom);
    std::fflush(stdout);
}

// Hears the popup's notifications and the time-out; never on screen.
class CDemoOwner : public CWnd {
public:
    explicit CDemoOwner(CMsgWnd& popup) : m_popup(popup) {}

protected:
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header != nullptr && header->hwndFrom == m_popup.GetSafeHwnd()) {
            if (header->code == MSGWND_SHOWN) {
                PrintRect("shown", m_popup.m_rect);
                CRect window;
                m_popup.GetWindowRect(&window);
                PrintRect("window", window);
            } else if (header->code == NM_CLICK) {
                std::puts("clicked");
                std::fflush(stdout);
                PostQuitMessage(0);
            }
        }
        return CWnd::OnNotify(wParam, lParam, pResult);
    }

    void OnTimer(UINT_PTR nIDEvent) override {
        if (nIDEvent == kTimeoutTimer) {
            KillTimer(kTimeoutTimer);
            std::puts("timeout");
            std::fflush(stdout);
            PostQuitMessage(0);
        }
    }

private:
    CMsgWnd& m_popup;
};

int Usage() {
    std::fputs(
        "usage: tavolix-popup-demo [--seconds N] ENTRY.json\n"
        "  ENTRY.json: {\"caption\": \"...\", \"lines\": [\"...\", ...]}\n"
        "  Prints the popup's rectangle once it is out; ends on a click or after N\n"
        "  seconds (default 15).\n",
        stderr);
    return 2;
}

bool ReadEntry(const char* path, CObjData& entry) {
    std::ifstream in(path);
    if (!in) {
        std::fprintf(stderr, "tavolix-popup-demo: cannot open %s\n", path);
        return false;
    }
    try {
        const nlohmann::json json = nlohmann::json::parse(in);
        entry.m_strCaption = json.at("caption").get<std::string>();
        entry.m_lines = json.value("lines", std::vector<std::string>{});
        entry.m_nLineCount = static_cast<std::int32_t>(entry.m_lines.size());
    } catch (const nlohmann::json::exception& e) {
        std::fprintf(stderr, "tavolix-popup-demo: %s: %s\n", path, e.what());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    int seconds = 15;
    const char* path = nullptr;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--seconds" && i + 1 < argc) {
            char* end = nullptr;
            const long value = std::strtol(argv[++i], &end, 10);
            if (*end != '\0' || value < 1 || value > kMaxSeconds) {
                return Usage();
            }
            seconds = static_cast<int>(value);
        } else if (path == nullptr && !arg.starts_with("-")) {
            path = argv[i];
        } else {
            return Usage();
        }
    }
    if (path == nullptr) {
        return Usage();
    }
    CObjData entry;
    if (!ReadEntry(path, entry)) {
        return 1;
    }

    CMessageLoop loop(argc, argv);
    CMsgWnd popup;
    CDemoOwner owner(popup);
    if (!owner.CreateEx(0, AfxRegisterWndClass(0), "", WS_POPUP, CRect(), nullptr, 0)) {
        std::fputs("tavolix-popup-demo: cannot create the owner window\n", stderr);
        return 1;
    }
    popup.SetOwner(&owner);

    RECT work;
    SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
    PrintRect("work", work);
    popup.m_pEntry = &entry;
    popup.Show(100);
    owner.SetTimer(kTimeoutTimer, static_cast<UINT>(seconds) * 1000U);
    return loop.Run();
}
