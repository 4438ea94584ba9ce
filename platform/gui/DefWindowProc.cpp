// ::DefWindowProc: Qt's own handling of the event behind a message, else the generic one.
#include <QAbstractButton>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QWidget>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "Font.h"
#include "WindowManager.h"

namespace {

// Gives messages their default handling. A message that belongs to the Qt event now being
// dispatched goes back to Qt's own handling; any other is answered by a switch over text, font,
// closing, system commands, cursor and mouse. Handles resolve to an entry with a frame and a
// client widget: text comes from the frame for a top-level window and from the client otherwise.
// Mouse messages sent by the program are turned into Qt events for the client widget. Unknown
// handles and unhandled messages give 0.
QPoint UnpackPoint(LPARAM lParam) {
    // The casts to SHORT keep the sign: 0xFFFF is -1, a point just left of or above the widget.
    return {static_cast<SHORT>(LOWORD(static_cast<std::uintptr_t>(lParam))),
            static_cast<SHORT>(HIWORD(static_cast<std::uintptr_t>(lParam)))};
}

std::string WidgetText(const QWidget* w) {
    QString text;
    // The first matching type decides. `QAbstractButton` covers push buttons, check boxes and
    // radio buttons alike; a widget of none of these types answers with its window title.
    if (auto* button = qobject_cast<const QAbstractButton*>(w)) {
        text = button->text();
    } else if (auto* label = qobject_cast<const QLabel*>(w)) {
        text = label->text();
    } else if (auto* edit = qobject_cast<const QLineEdit*>(w)) {
        text = edit->text();
    } else if (auto* group = qobject_cast<const QGroupBox*>(w)) {
        text = group->title();
    } else if (auto* combo = qobject_cast<const QComboBox*>(w)) {
        text = combo->currentText();
    } else {
        text = w->windowTitle();
    }
    // UTF-8, so the lengths the messages report are bytes, not characters.
    return text.toUtf8().toStdString();
}

void SetWidgetText(QWidget* w, const char* utf8) {
    // A null pointer clears the text.
    const QString text = QString::fromUtf8(utf8 != nullptr ? utf8 : "");
    if (auto* button = qobject_cast<QAbstractButton*>(w)) {
        button->setText(text);
    } else if (auto* label = qobject_cast<QLabel*>(w)) {
        label->setText(text);
    } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        edit->setText(text);
    } else if (auto* group = qobject_cast<QGroupBox*>(w)) {
        group->setTitle(text);
    } else if (auto* combo = qobject_cast<QComboBox*>(w); combo != nullptr && combo->isEditable()) {
        // `setEditText` needs an editable combo box, so any other one takes the last branch.
        combo->setEditText(text);
    } else {
        w->setWindowTitle(text);
    }
}

}  // namespace

// The generic default handling.
LRESULT DefWindowProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto& manager = CWindowManager::Instance();
    // Window and message must both match the current frame. A different message sent from inside a
    // handler, or a frame already marked `defaulted`, goes on to the generic handling.
    if (MessageFrame* frame = manager.CurrentFrame();
        frame != nullptr && frame->hwnd == hWnd && frame->message == message &&
        frame->event != nullptr && !frame->defaulted) {
        return manager.PassNative(*frame);
    }
    WindowEntry* entry = manager.Find(hWnd);
    if (entry == nullptr) {
        return 0;
    }
    switch (message) {
        case WM_SETTEXT:
            SetWidgetText(entry->frame->isWindow() ? entry->frame.data() : entry->client.data(),
                          reinterpret_cast<LPCSTR>(lParam));
            return TRUE;
        case WM_GETTEXT: {
            // A size of 0 has no room even for the NUL, and `wParam - 1` would wrap round to a
            // huge count.
            if (wParam == 0 || lParam == 0) {
                return 0;
            }
            const std::string text =
                WidgetText(entry->frame->isWindow() ? entry->frame.data() : entry->client.data());
            // `wParam` includes the NUL: with 10 bytes of text and a size of 5, 4 bytes are
            // copied, the NUL goes to `buffer[4]`, and 4 is returned.
            const std::size_t n = std::min<std::size_t>(text.size(), wParam - 1);
            auto* buffer = reinterpret_cast<char*>(lParam);
            std::memcpy(buffer, text.data(), n);
            buffer[n] = '\0';
            return static_cast<LRESULT>(n);
        }
        case WM_GETTEXTLENGTH:
            // The NUL is not counted, so a buffer for WM_GETTEXT needs one byte more.
            return static_cast<LRESULT>(
                WidgetText(entry->frame->isWindow() ? entry->frame.data() : entry->client.data())
                    .size());
        case WM_SETFONT: {
            // The handle is kept as given, because WM_GETFONT has to return it and the widget only
            // holds the Qt font.
            entry->font = wParam;
            QWidget* widget = entry->client;
            widget->setFont(FontToQt(reinterpret_cast<HFONT>(wParam)));
            // The low word of `lParam` asks for an immediate redraw.
            if (LOWORD(static_cast<std::uintptr_t>(lParam)) != 0) {
                widget->update();
            }
            return 0;
        }
        case WM_GETFONT:
            return static_cast<LRESULT>(entry->font);
        case WM_CLOSE:
            // `entry` is not used again after this.
            manager.Destroy(hWnd);
            return 0;
        case WM_SYSCOMMAND:
            // The low four bits are masked off, as Win32 reserves them for itself; commands that
            // differ only there are the same.
            switch (wParam & 0xFFF0) {
                // Sent as WM_CLOSE rather than destroyed here, so the window's own handler can
                // still decline.
                case SC_CLOSE:
                    ::SendMessage(hWnd, WM_CLOSE, 0, 0);
                    break;
                case SC_MINIMIZE:
                    entry->frame->showMinimized();
                    break;
                case SC_MAXIMIZE:
                    entry->frame->showMaximized();
                    break;
                case SC_RESTORE:
                    entry->frame->showNormal();
                    break;
                default:
                    break;
            }
            return 0;
        case WM_SETCURSOR: {
            // The parent has the first say, as on Win32.
            if (!entry->frame->isWindow()) {
                // A nonzero answer from the parent ends the matter. A parent that also ends up
                // here asks its own parent first, so the outermost window decides before the inner
                // ones.
                if (const HWND parent = manager.NearestHandle(entry->frame->parentWidget());
                    parent != nullptr && ::SendMessage(parent, message, wParam, lParam) != 0) {
                    return TRUE;
                }
            }
            // Looked up again, since the parent's handler may have destroyed this window in the
            // meantime.
            entry = manager.Find(hWnd);
            // The class cursor applies only over the client area and only when `wParam` names this
            // very window, not one of its children.
            if (entry != nullptr && LOWORD(static_cast<std::uintptr_t>(lParam)) == HTCLIENT &&
                reinterpret_cast<HWND>(wParam) == hWnd && entry->classCursor != nullptr) {
                ::SetCursor(entry->classCursor);
            }
            return FALSE;
        }
        case WM_NCHITTEST:
            // Every point counts as client area.
            return HTCLIENT;
        case WM_MOUSEMOVE:
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDOWN:
        case WM_RBUTTONUP: {
            // A mouse message sent by the program: the control sees it as a real one.
            QWidget* client = entry->client;
            const QPoint local = UnpackPoint(lParam);
            QEvent::Type type = QEvent::MouseMove;
            Qt::MouseButton button = Qt::NoButton;
            switch (message) {
                case WM_LBUTTONDOWN:
                    type = QEvent::MouseButtonPress;
                    button = Qt::LeftButton;
                    break;
                case WM_LBUTTONDBLCLK:
                    type = QEvent::MouseButtonDblClick;
                    button = Qt::LeftButton;
                    break;
                case WM_LBUTTONUP:
                    type = QEvent::MouseButtonRelease;
                    button = Qt::LeftButton;
                    break;
                case WM_RBUTTONDOWN:
                    type = QEvent::MouseButtonPress;
                    button = Qt::RightButton;
                    break;
                case WM_RBUTTONUP:
                    type = QEvent::MouseButtonRelease;
                    button = Qt::RightButton;
                    break;
                default:
                    break;
            }
            // The buttons held down come from the key flags in `wParam`.
            Qt::MouseButtons buttons;
            if (wParam & MK_LBUTTON) {
                buttons |= Qt::LeftButton;
            }
            if (wParam & MK_RBUTTON) {
                buttons |= Qt::RightButton;
            }
            // Qt lists a button among those held during its own press, so it is added even if the
            // sender left `wParam` at 0. On release it is not added.
            if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) {
                buttons |= button;
            }
            // `lParam` is relative to the client widget, so the global position has to be worked
            // out from it.
            QMouseEvent event(type, QPointF(local), QPointF(local),
                              QPointF(client->mapToGlobal(local)), button, buttons, Qt::NoModifier);
            manager.SendNative(client, &event);
            return 0;
        }
        default:
            return 0;
    }
}
