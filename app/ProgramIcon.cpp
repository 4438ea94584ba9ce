// ProgramIcon: an icon engine that decodes one of the program icon's image files per size asked.
#include "ProgramIcon.h"

#include <QApplication>
#include <QIconEngine>
#include <QMap>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QStyleOption>
#include <array>

#include "ResourceImage.h"

namespace {

// The sizes of :/tavolix/icon/129-<size>.png.
constexpr std::array kFileSizes = {16, 22, 24, 32, 48, 64, 128, 256};
// What the icon tells askers it has: the window system takes every size it is told of.
constexpr int kLargestOffered = 64;

// FileSizeFor() picks the file and Image() decodes and keeps it; pixmap() scales and restyles its
// own copy, so the kept picture stays as loaded.
class CProgramIconEngine : public QIconEngine {
public:
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        const qreal ratio =
            painter->device() != nullptr ? painter->device()->devicePixelRatioF() : 1.0;
        // Device pixels, not logical ones: a 16 x 16 rect at ratio 1.5 asks for 24 x 24, which has
        // a file of its own.
        const QSize size = rect.size() * ratio;
        painter->drawPixmap(rect, pixmap(size, mode, state));
    }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
        const int side = FileSizeFor(size);
        return size.boundedTo(QSize(side, side));
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override {
        if (size.isEmpty()) {
            return {};
        }
        QPixmap image = Image(FileSizeFor(size));
        // A request for 20 x 20 shrinks the 22 file, and 300 x 300 enlarges the 256 one. For 48 x
        // 20 the 48 file is fitted within, giving 20 x 20.
        if (image.size() != size) {
            image = image.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        }
        // Made anew on each call from the current palette and style, and not kept.
        if (mode != QIcon::Normal) {
            QStyleOption option;
            option.palette = QApplication::palette();
            image = QApplication::style()->generatedIconPixmap(mode, image, &option);
        }
        return image;
    }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
        QList<QSize> sizes;
        for (const int side : kFileSizes) {
            if (side <= kLargestOffered) {
                sizes.append(QSize(side, side));
            }
        }
        return sizes;
    }

    QString key() const override { return QStringLiteral("tavolix-program-icon"); }
    // The copy takes m_images along; Qt shares the pixmap data, so nothing is decoded again.
    QIconEngine* clone() const override { return new CProgramIconEngine(*this); }

private:
    // The smallest file at least as large as asked, else the largest.
    static int FileSizeFor(const QSize& size) {
        // The longer side decides. The first match is the smallest only because kFileSizes
        // ascends: 33 gives 48.
        const int wanted = qMax(size.width(), size.height());
        for (const int side : kFileSizes) {
            if (side >= wanted) {
                return side;
            }
        }
        return kFileSizes.back();
    }

    QPixmap Image(int side) {
        auto it = m_images.find(side);
        if (it == m_images.end()) {
            it = m_images.insert(
                side, LoadResourcePixmap(QStringLiteral(":/tavolix/icon/129-%1.png").arg(side)));
        }
        return it.value();
    }

    QMap<int, QPixmap> m_images;
};

}  // namespace

QIcon ProgramIcon() {
    // The QIcon owns the engine, and copies of the icon share it together with its decoded images.
    return QIcon(new CProgramIconEngine);
}
