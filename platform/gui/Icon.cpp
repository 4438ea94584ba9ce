// Icons loaded from the resources, held by handle until DestroyIcon.
#include "Icon.h"

#include <QDir>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QString>
#include <algorithm>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

struct IconData {
    QImage image;  // Format_ARGB32_Premultiplied
    // The resource it was loaded from (0: made in code), whose other pixel-grid sizes let a
    // consumer that draws at a higher device pixel ratio (the tray at 200 %) stay sharp.
    UINT resourceId = 0;
};

// Never destroyed, like the drawing objects' table: icons may be held in static storage.
std::unordered_map<const void*, std::unique_ptr<IconData>>& Icons() {
    static auto* icons = new std::unordered_map<const void*, std::unique_ptr<IconData>>;
    return *icons;
}

IconData* LookUp(HICON hIcon) {
    auto it = hIcon == nullptr ? Icons().end() : Icons().find(hIcon);
    return it == Icons().end() ? nullptr : it->second.get();
}

HICON Register(QImage image, UINT resourceId = 0) {
    auto data = std::make_unique<IconData>();
    data->image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    data->resourceId = resourceId;
    void* handle = data.get();
    Icons().emplace(handle, std::move(data));
    return static_cast<HICON>(handle);
}

QImage LoadIconResource(UINT id, int cx, int cy) {
    // A size drawn for its pixel grid beats a scaled one: "<id>-16.png", "<id>-226x174.png".
    if (cx > 0 && cy > 0) {
        for (const QString& exact :
             {QStringLiteral(":/tavolix/icon/%1-%2.png").arg(id).arg(cx),
              QStringLiteral(":/tavolix/icon/%1-%2x%3.png").arg(id).arg(cx).arg(cy)}) {
            QImage image(exact);
            if (image.size() == QSize(cx, cy)) {
                return image;
            }
        }
    }
    const QString png = QStringLiteral(":/tavolix/icon/%1.png").arg(id);
    QImage image(png);
    if (!image.isNull()) {
        if (cx <= 0) {
            cx = image.width();
        }
        if (cy <= 0) {
            cy = image.height();
        }
        if (image.size() != QSize(cx, cy)) {
            image = image.scaled(cx, cy, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        }
        return image;
    }
    // A scalable icon needs a size; its own default is taken as 32 x 32.
    const QString svgPath = QStringLiteral(":/tavolix/icon/%1.svg").arg(id);
    if (!QFile::exists(svgPath)) {
        return {};
    }
    const QSize size(cx > 0 ? cx : 32, cy > 0 ? cy : 32);
    const QImage drawn = QIcon(svgPath).pixmap(size).toImage();
    return drawn.isNull() ? drawn : drawn.scaled(size);
}

// "<id>-<n>.png" for every n.
std::vector<QImage> PixelGridSizes(UINT id) {
    std::vector<QImage> sizes;
    const QDir folder(QStringLiteral(":/tavolix/icon"));
    const QString prefix = QStringLiteral("%1-").arg(id);
    // Matched by hand: a name filter would compile a regular expression, and with it page in
    // the regular-expression engine for good.
    for (const QString& name : folder.entryList(QDir::Files)) {
        if (!name.startsWith(prefix) || !name.endsWith(QLatin1String(".png"))) {
            continue;
        }
        bool number = false;
        const int n = name.mid(prefix.size(), name.size() - prefix.size() - 4).toInt(&number);
        if (!number) {
            continue;
        }
        QImage image(folder.filePath(name));
        if (image.size() == QSize(n, n)) {
            // Premultiplied, as QPixmap::fromImage wants it: the pixmaps then share the pixels.
            sizes.push_back(image.convertToFormat(QImage::Format_ARGB32_Premultiplied));
        }
    }
    return sizes;
}

const std::vector<QImage>& OtherSizes(const IconData& icon) {
    static const std::vector<QImage> none;
    if (icon.resourceId == 0) {
        return none;
    }
    // Read once for the process, like the cursors: the artwork is a small fixed set, and the
    // window icon given to Qt keeps the pixels alive past its DestroyIcon anyway.
    static auto* read = new std::unordered_map<UINT, std::vector<QImage>>;
    auto it = read->find(icon.resourceId);
    if (it == read->end()) {
        it = read->emplace(icon.resourceId, PixelGridSizes(icon.resourceId)).first;
    }
    return it->second;
}

// How well `candidate` fills `device` pixels: exact first, then larger ones by the least
// excess, then smaller ones by the least shortfall. Lower is better.
std::pair<int, qint64> Fit(const QSize& candidate, const QSize& device) {
    const qint64 area = qint64(candidate.width()) * candidate.height();
    const qint64 wanted = qint64(device.width()) * device.height();
    if (candidate == device) {
        return {0, 0};
    }
    if (candidate.width() >= device.width() && candidate.height() >= device.height()) {
        return {1, area - wanted};
    }
    return {2, wanted - area};
}

}  // namespace

HICON LoadIconImage(UINT nIDResource, int cx, int cy, UINT fuLoad) {
    (void)fuLoad;
    QImage image = LoadIconResource(nIDResource, cx, cy);
    return image.isNull() ? nullptr : Register(std::move(image), nIDResource);
}

HICON CreateIconFromQt(const QImage& image) {
    return image.isNull() ? nullptr : Register(image);
}

BOOL DestroyIcon(HICON hIcon) {
    return Icons().erase(hIcon) != 0 ? TRUE : FALSE;
}

CSize GetIconSize(HICON hIcon) {
    IconData* icon = LookUp(hIcon);
    return icon != nullptr ? CSize(icon->image.width(), icon->image.height()) : CSize();
}

const QImage& IconToQtImage(HICON hIcon) {
    static const auto* none = new QImage;
    IconData* icon = LookUp(hIcon);
    return icon != nullptr ? icon->image : *none;
}

QIcon IconToQIcon(HICON hIcon) {
    IconData* icon = LookUp(hIcon);
    if (icon == nullptr) {
        return {};
    }
    QIcon qicon(QPixmap::fromImage(icon->image));
    for (const QImage& size : OtherSizes(*icon)) {
        if (size.size() != icon->image.size()) {
            qicon.addPixmap(QPixmap::fromImage(size));
        }
    }
    return qicon;
}

QImage IconToQtImageAt(HICON hIcon, CSize logical, double dpr) {
    IconData* icon = LookUp(hIcon);
    if (icon == nullptr) {
        return {};
    }
    if (logical.cx <= 0 || logical.cy <= 0) {
        logical = CSize(icon->image.width(), icon->image.height());
    }
    if (!(dpr > 0.0)) {
        dpr = 1.0;
    }
    const QSize device(std::max(1, qRound(logical.cx * dpr)),
                       std::max(1, qRound(logical.cy * dpr)));
    const QImage* best = &icon->image;
    for (const QImage& size : OtherSizes(*icon)) {
        if (Fit(size.size(), device) < Fit(best->size(), device)) {
            best = &size;
        }
    }
    QImage image = best->size() == device
                       ? *best
                       : best->scaled(device, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    return image;
}
