// Screen, work area, icon sizes, pointer and key state, each replaceable by tests.
#pragma once

#include <map>
#include <optional>

#include "WinMessages.h"

// Values that replace what the desktop reports; an unset field is read from the desktop.
struct SystemMetricsOverrides {
    std::optional<RECT> workArea = std::nullopt;
    std::optional<SIZE> screenSize = std::nullopt;
    std::optional<SIZE> smallIconSize = std::nullopt;
    std::optional<SIZE> iconSize = std::nullopt;
    std::optional<POINT> cursorPos = std::nullopt;
    std::map<int, SHORT> keyStates = {};  // virtual key -> GetKeyState result (negative: down)
};

// Sets the overrides in use (null: none) and returns the ones set before.
SystemMetricsOverrides* SetSystemMetricsOverrides(SystemMetricsOverrides* overrides);

// Holds a set of overrides in use for the life of the scope; tests change them through
// Values() at any time.
class CSystemMetricsScope {
public:
    explicit CSystemMetricsScope(SystemMetricsOverrides values = {})
        : m_values(std::move(values)), m_previous(SetSystemMetricsOverrides(&m_values)) {}
    ~CSystemMetricsScope() { SetSystemMetricsOverrides(m_previous); }
    CSystemMetricsScope(const CSystemMetricsScope&) = delete;
    CSystemMetricsScope& operator=(const CSystemMetricsScope&) = delete;
    SystemMetricsOverrides& Values() { return m_values; }

private:
    SystemMetricsOverrides m_values;
    SystemMetricsOverrides* m_previous;
};

// SPI_GETWORKAREA: the primary screen's available geometry, into the RECT at pvParam.
// SPI_GETNONCLIENTMETRICS: the menu and status fonts (SystemFonts.h) into the
// NONCLIENTMETRICS at pvParam. Other actions return FALSE.
BOOL SystemParametersInfo(UINT uiAction, UINT uiParam, void* pvParam, UINT fWinIni);
// SM_CXSCREEN, SM_CYSCREEN, SM_CXICON, SM_CYICON, SM_CXSMICON, SM_CYSMICON; 0 for others.
int GetSystemMetrics(int nIndex);
BOOL GetCursorPos(POINT* lpPoint);
// High bit set (negative) while the key is down: mouse buttons and modifiers from Qt, other
// keys as seen by the application's key events.
SHORT GetKeyState(int nVirtKey);
SHORT GetAsyncKeyState(int vKey);
