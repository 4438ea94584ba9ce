// What the control tests look at: pixels of a rendered control, and the pointer's events.
#pragma once

#include <QApplication>
#include <QColor>
#include <QEnterEvent>
#include <QImage>
#include <QRect>
#include <QWidget>

inline QImage Render(QWidget& widget) {
    return widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

inline QColor At(const QImage& image, int x, int y) {
    return QColor(image.pixel(x, y));
}

// The bounds of the pixels of exactly `color` (`equal`) or of any other colour (!`equal`).
inline QRect BoundsOf(const QImage& image, const QColor& color, bool equal = true) {
    QRect bounds;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if ((At(image, x, y) == color) == equal) {
                bounds |= QRect(x, y, 1, 1);
            }
        }
    }
    return bounds;
}

inline void SendEnter(QWidget& widget, QPoint pos) {
    const QPointF at(pos);
    QEnterEvent event(at, at, widget.mapToGlobal(at));
    QApplication::sendEvent(&widget, &event);
}

inline void SendLeave(QWidget& widget) {
    QEvent event(QEvent::Leave);
    QApplication::sendEvent(&widget, &event);
}
