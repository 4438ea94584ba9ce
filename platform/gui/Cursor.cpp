// Mouse cursors: loading them from the program's resources and setting the current one.
#include "Cursor.h"

#include <QApplication>
#include <QCursor>
#include <QFile>
#include <QPixmap>
#include <QWidget>
#include <map>
#include <memory>
#include <optional>

#include "WindowManager.h"

// What a handle points to. The Qt cursor is made on first use, so that handles can be had
// before the application object exists.
struct HCURSOR__ {
    std::optional<Qt::CursorShape> shape;
    QString resource;
    QPoint hotSpot;
    std::unique_ptr<QCursor> cursor;
};

namespace {

// Hot spots of the cursor artwork in res/art/cursor, by resource id.
const std::map<UINT, QPoint> kHotSpots = {
    {131, QPoint(6, 1)},  // the hand: the tip of the index finger
};

// Shared handles, alive until the process ends, as Win32's loaded cursors are.
std::map<UINT, HCURSOR>& ResourceCursors() {
    static auto* cursors = new std::map<UINT, HCURSOR>;
    return *cursors;
}

std::map<int, HCURSOR>& StandardCursors() {
    static auto* cursors = new std::map<int, HCURSOR>;
    return *cursors;
}

}  // namespace

HCURSOR LoadCursor(UINT nIDResource) {
    auto& cursors = ResourceCursors();
    if (const auto it = cursors.find(nIDResource); it != cursors.end()) {
        return it->second;
    }
    const QString path = QStringLiteral(":/tavolix/cursor/%1.png").arg(nIDResource);
    if (!QFile::exists(path)) {
        return nullptr;
    }
    auto* cursor = new HCURSOR__;
    cursor->resource = path;
    if (const auto hot = kHotSpots.find(nIDResource); hot != kHotSpots.end()) {
        cursor->hotSpot = hot->second;
    }
    cursors[nIDResource] = cursor;
    return cursor;
}

HCURSOR LoadStandardCursor(int idc) {
    Qt::CursorShape shape = Qt::ArrowCursor;
    switch (idc) {
        case IDC_ARROW:
            shape = Qt::ArrowCursor;
            break;
        case IDC_IBEAM:
            shape = Qt::IBeamCursor;
            break;
        case IDC_WAIT:
            shape = Qt::WaitCursor;
            break;
        case IDC_CROSS:
            shape = Qt::CrossCursor;
            break;
        case IDC_HAND:
            shape = Qt::PointingHandCursor;
            break;
        default:
            return nullptr;
    }
    auto& cursors = StandardCursors();
    if (const auto it = cursors.find(idc); it != cursors.end()) {
        return it->second;
    }
    auto* cursor = new HCURSOR__;
    cursor->shape = shape;
    cursors[idc] = cursor;
    return cursor;
}

const QCursor& CursorToQt(HCURSOR cursor) {
    if (cursor == nullptr) {
        return CursorToQt(LoadStandardCursor(IDC_ARROW));
    }
    if (cursor->cursor == nullptr) {
        if (cursor->shape) {
            cursor->cursor = std::make_unique<QCursor>(*cursor->shape);
        } else {
            cursor->cursor = std::make_unique<QCursor>(QPixmap(cursor->resource),
                                                       cursor->hotSpot.x(), cursor->hotSpot.y());
        }
    }
    return *cursor->cursor;
}

HCURSOR SetCursor(HCURSOR cursor) {
    auto& manager = CWindowManager::Instance();
    const HCURSOR previous = manager.CurrentCursor() != nullptr ? manager.CurrentCursor()
                                                                : LoadStandardCursor(IDC_ARROW);
    manager.SetCurrentCursor(cursor);
    QWidget* target = nullptr;
    if (WindowEntry* capture = manager.Find(manager.Capture()); capture != nullptr) {
        target = capture->client;
    } else if (MessageFrame* frame = manager.CurrentFrame(); frame != nullptr) {
        if (WindowEntry* entry = manager.Find(frame->hwnd); entry != nullptr) {
            // WM_SETCURSOR names the window under the pointer in wParam.
            WindowEntry* under = frame->message == WM_SETCURSOR
                                     ? manager.Find(reinterpret_cast<HWND>(frame->wParam))
                                     : nullptr;
            target = under != nullptr ? under->client : entry->client;
        }
    } else if (QApplication::instance() != nullptr) {
        target = QApplication::widgetAt(QCursor::pos());
    }
    if (target != nullptr) {
        target->setCursor(CursorToQt(cursor));
    }
    return previous;
}

HCURSOR GetCursor() {
    auto& manager = CWindowManager::Instance();
    return manager.CurrentCursor() != nullptr ? manager.CurrentCursor()
                                              : LoadStandardCursor(IDC_ARROW);
}
