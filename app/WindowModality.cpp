// Clears Qt's window modality of a top-level window, so the tray icon and popup take input.
#include "WindowModality.h"

#include <QWidget>

#include "Wnd.h"

void AfxClearWindowModality(HWND hWnd) {
    if (QWidget* widget = CWnd::WidgetOfHandle(hWnd)) {
        widget->window()->setWindowModality(Qt::NonModal);
    }
}
