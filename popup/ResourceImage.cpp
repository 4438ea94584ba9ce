// Reading the program's pictures as PNG, the format named and no plugin asked.
#include "ResourceImage.h"

#include <QImageReader>

QImage LoadResourceImage(const QString& path) {
    QImageReader reader(path, "png");
    // Only the named format then: Qt's own PNG reader, no image plugin loaded.
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

QPixmap LoadResourcePixmap(const QString& path) {
    return QPixmap::fromImage(LoadResourceImage(path));
}
