// Reading the program's pictures (PNG files of its resources) without asking the image plugins.
#pragma once

#include <QImage>
#include <QPixmap>
#include <QString>

// The picture at `path`, read as PNG; null when it cannot be read. A reader left to guess the
// format, or even given it, first asks every image plugin whether it reads it, and so loads
// them all (and the libraries behind them) for good.
QImage LoadResourceImage(const QString& path);
QPixmap LoadResourcePixmap(const QString& path);
