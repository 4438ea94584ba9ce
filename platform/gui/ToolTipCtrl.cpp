// CToolTipCtrl: tools by window, the initial delay on a window timer, the tip shown by Qt.
#include "ToolTipCtrl.h"

#include <QString>
#include <QToolTip>
#include <QWidget>

#include "SystemMetrics.h"

namespace {

// Shows a text for a registered window once the pointer has rested on it. AddTool fills m_tools,
// RelayEvent turns each move over a tool into a restart of the timer, and OnTimer looks the tool
// up again and hands its text to Qt. One timer and one pending handle serve all tools, so the last
// tool moved over wins. The control needs its own window first, as relayed messages are dropped
// without one.
constexpr UINT_PTR kShowTimer = 1;

}  // namespace

BOOL CToolTipCtrl::Create(CWnd* pParentWnd, DWORD) {
    CWnd* pOwner =
        pParentWnd != nullptr && pParentWnd->GetSafeHwnd() != nullptr ? pParentWnd : nullptr;
    return CreateEx(0, nullptr, "", WS_POPUP, CRect(), pOwner, 0);
}

void CToolTipCtrl::SetDelayTime(DWORD dwDuration, int iTime) {
    // Other kinds of delay and negative times leave the present delay as it is.
    if (dwDuration == TTDT_INITIAL && iTime >= 0) {
        m_nInitialDelay = iTime;
    }
}

int CToolTipCtrl::GetDelayTime(DWORD dwDuration) const {
    return dwDuration == TTDT_INITIAL ? m_nInitialDelay : 0;
}

BOOL CToolTipCtrl::AddTool(CWnd* pWnd, LPCSTR lpszText, const RECT* lpRectTool, UINT_PTR nIDTool) {
    if (pWnd == nullptr || pWnd->GetSafeHwnd() == nullptr || lpRectTool != nullptr) {
        return FALSE;
    }
    const std::string text = lpszText != nullptr ? lpszText : "";
    for (Tool& tool : m_tools) {
        // Window and id together form the key, so one window can hold several texts.
        if (tool.hwnd == pWnd->GetSafeHwnd() && tool.id == nIDTool) {
            tool.text = text;
            return TRUE;
        }
    }
    m_tools.push_back({pWnd->GetSafeHwnd(), nIDTool, text});
    return TRUE;
}

BOOL CToolTipCtrl::GetText(std::string& str, CWnd* pWnd, UINT_PTR nIDTool) const {
    for (const Tool& tool : m_tools) {
        if (pWnd != nullptr && tool.hwnd == pWnd->GetSafeHwnd() && tool.id == nIDTool) {
            str = tool.text;
            return TRUE;
        }
    }
    return FALSE;
}

// Matches by window alone, so of several tools on one window the first registered is shown.
// Entries stay in m_tools after their window closes, hence the IsWindow test.
const CToolTipCtrl::Tool* CToolTipCtrl::FindTool(HWND hWnd) const {
    for (const Tool& tool : m_tools) {
        if (tool.hwnd == hWnd && IsWindow(hWnd)) {
            return &tool;
        }
    }
    return nullptr;
}

void CToolTipCtrl::RelayEvent(MSG* pMsg) {
    if (pMsg == nullptr || GetSafeHwnd() == nullptr || FindTool(pMsg->hwnd) == nullptr) {
        return;
    }
    switch (pMsg->message) {
        case WM_MOUSEMOVE:
            // With a delay of 500 ms, moves at 0 and 300 ms bring the tip at 800 ms. While a tip
            // is visible, moves start nothing.
            if (!QToolTip::isVisible()) {
                m_hWndPending = pMsg->hwnd;
                SetTimer(kShowTimer, static_cast<UINT>(m_nInitialDelay));
            }
            break;
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            KillTimer(kShowTimer);
            m_hWndPending = nullptr;
            QToolTip::hideText();
            break;
        default:
            break;
    }
}

void CToolTipCtrl::OnTimer(UINT_PTR nIDEvent) {
    if (nIDEvent != kShowTimer) {
        CWnd::OnTimer(nIDEvent);
        return;
    }
    // Window timers repeat, so without this the tip would be raised again after every period.
    KillTimer(kShowTimer);
    // The tool's window may have closed during the delay; the lookup then gives null.
    const Tool* tool = FindTool(m_hWndPending);
    m_hWndPending = nullptr;
    QWidget* widget = tool != nullptr ? WidgetOfHandle(tool->hwnd) : nullptr;
    // No tool means no widget, so the first test keeps tool->text from being read through a null
    // pointer.
    if (widget == nullptr || tool->text.empty()) {
        return;
    }
    CRect rcTool;
    CWnd::FromHandle(tool->hwnd)->GetWindowRect(&rcTool);
    POINT ptCursor;
    GetCursorPos(&ptCursor);
    if (!rcTool.PtInRect(ptCursor)) {
        return;  // the pointer left while the delay ran
    }
    // Qt hides the tip once the pointer leaves the widget.
    QToolTip::showText(QPoint(ptCursor.x, ptCursor.y), QString::fromStdString(tool->text), widget,
                       widget->rect());
}
