// Screen, work area, icon sizes, pointer and key state, each replaceable by tests.
#include "SystemMetrics.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QStyle>

#include "SystemFonts.h"
#include "WindowManager.h"

namespace {

// Answers Win32-style queries about the screen, icon sizes, pointer and keys, looking first at the
// set g_overrides points to and then at Qt. Each override field stands alone, so a set may fix the
// cursor position while the work area still comes from the desktop. Where Qt is needed but no
// application object exists, the answer is a fallback size, zero or FALSE. All the functions share
// this one pointer and none of them owns the set, so the set must stay alive until another pointer
// is put in its place.
SystemMetricsOverrides* g_overrides = nullptr;

QScreen* PrimaryScreen() {
    return QGuiApplication::instance() != nullptr ? QGuiApplication::primaryScreen() : nullptr;
}

// Only a QApplication has a widget style, so the cast filters out a plain QGuiApplication as well
// as no application at all. A style that reports 0 or less counts as having no answer: with
// fallback 16, a reported -1 becomes 16.
int StyleMetric(QStyle::PixelMetric metric, int fallback) {
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) {
        return fallback;
    }
    const int value = QApplication::style()->pixelMetric(metric);
    return value > 0 ? value : fallback;
}

// 0x8000 is the sign bit of the 16-bit result, so a key that is down reads as -32768 and passes
// both a `< 0` and a `& 0x8000` test.
constexpr SHORT kKeyDown = static_cast<SHORT>(0x8000);

}  // namespace

// Swaps the pointer and copies nothing. Nested users must restore in reverse order, or a pointer
// to a finished set comes back.
SystemMetricsOverrides* SetSystemMetricsOverrides(SystemMetricsOverrides* overrides) {
    SystemMetricsOverrides* previous = g_overrides;
    g_overrides = overrides;
    return previous;
}

BOOL SystemParametersInfo(UINT uiAction, UINT, void* pvParam, UINT) {
    if (pvParam == nullptr) {
        return FALSE;
    }
    if (uiAction == SPI_GETNONCLIENTMETRICS) {
        auto* metrics = static_cast<NONCLIENTMETRICS*>(pvParam);
        // The next assignment overwrites the whole struct, so the caller's cbSize is kept here and
        // put back after it.
        const UINT size = metrics->cbSize;
        *metrics = GetNonClientMetrics();
        metrics->cbSize = size;
        return TRUE;
    }
    if (uiAction != SPI_GETWORKAREA) {
        return FALSE;
    }
    auto* rect = static_cast<RECT*>(pvParam);
    if (g_overrides != nullptr && g_overrides->workArea) {
        *rect = *g_overrides->workArea;
        return TRUE;
    }
    QScreen* screen = PrimaryScreen();
    if (screen == nullptr) {
        return FALSE;
    }
    // RECT edges lie one past the last pixel, while QRect::right() is left + width - 1. Adding the
    // sizes gives 1920 for left 0 and width 1920, where right() would give 1919.
    const QRect r = screen->availableGeometry();
    *rect = {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
    return TRUE;
}

int GetSystemMetrics(int nIndex) {
    switch (nIndex) {
        case SM_CXSCREEN:
        case SM_CYSCREEN: {
            if (g_overrides != nullptr && g_overrides->screenSize) {
                return nIndex == SM_CXSCREEN ? g_overrides->screenSize->cx
                                             : g_overrides->screenSize->cy;
            }
            QScreen* screen = PrimaryScreen();
            if (screen == nullptr) {
                return 0;
            }
            return nIndex == SM_CXSCREEN ? screen->geometry().width() : screen->geometry().height();
        }
        case SM_CXSMICON:
        case SM_CYSMICON:
            if (g_overrides != nullptr && g_overrides->smallIconSize) {
                return nIndex == SM_CXSMICON ? g_overrides->smallIconSize->cx
                                             : g_overrides->smallIconSize->cy;
            }
            // The style has one number for both directions, so width and height differ only
            // through an override.
            return StyleMetric(QStyle::PM_SmallIconSize, 16);
        case SM_CXICON:
        case SM_CYICON:
            if (g_overrides != nullptr && g_overrides->iconSize) {
                return nIndex == SM_CXICON ? g_overrides->iconSize->cx : g_overrides->iconSize->cy;
            }
            return StyleMetric(QStyle::PM_LargeIconSize, 32);
        default:
            return 0;
    }
}

BOOL GetCursorPos(POINT* lpPoint) {
    if (lpPoint == nullptr) {
        return FALSE;
    }
    // Checked before the application test, so an overridden position works without Qt running.
    if (g_overrides != nullptr && g_overrides->cursorPos) {
        *lpPoint = *g_overrides->cursorPos;
        return TRUE;
    }
    if (QGuiApplication::instance() == nullptr) {
        return FALSE;
    }
    const QPoint p = QCursor::pos();
    *lpPoint = {p.x(), p.y()};
    return TRUE;
}

SHORT GetKeyState(int nVirtKey) {
    if (g_overrides != nullptr) {
        // A key absent from the map falls through to the real state; to force a key up, store 0
        // for it.
        if (const auto it = g_overrides->keyStates.find(nVirtKey);
            it != g_overrides->keyStates.end()) {
            return it->second;
        }
    }
    if (QGuiApplication::instance() == nullptr) {
        return 0;
    }
    switch (nVirtKey) {
        case VK_LBUTTON:
            return (QGuiApplication::mouseButtons() & Qt::LeftButton) ? kKeyDown : SHORT{0};
        case VK_RBUTTON:
            return (QGuiApplication::mouseButtons() & Qt::RightButton) ? kKeyDown : SHORT{0};
        case VK_MBUTTON:
            return (QGuiApplication::mouseButtons() & Qt::MiddleButton) ? kKeyDown : SHORT{0};
        case VK_SHIFT:
            // queryKeyboardModifiers asks the window system at the time of the call, where
            // keyboardModifiers would give the state as of the last event received.
            return (QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier) ? kKeyDown
                                                                                   : SHORT{0};
        case VK_CONTROL:
            return (QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier) ? kKeyDown
                                                                                     : SHORT{0};
        case VK_MENU:
            return (QGuiApplication::queryKeyboardModifiers() & Qt::AltModifier) ? kKeyDown
                                                                                 : SHORT{0};
        default:
            return CWindowManager::Instance().IsKeyDown(nVirtKey) ? kKeyDown : SHORT{0};
    }
}

SHORT GetAsyncKeyState(int vKey) {
    return GetKeyState(vKey);
}
