// CExtButtonCtrl: hover and press states, the looks, the layout of image and text, the images.
#include "ExtButtonCtrl.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <algorithm>

#include "FontSet.h"
#include "ResourceImage.h"

namespace {

// The fills DrawBorder falls back on when SetFillColors has given no valid colour. The third is
// the text colour DrawBtnText uses on a pressed button in the fill look.
const QColor kDefaultHoverFill(100, 255, 100);
const QColor kDefaultPressedFill(255, 100, 100);
const QColor kFillPressedText(100, 100, 100);

// A one-pixel frame: top and left edges in `topLeft`, right and bottom in `bottomRight`, which
// also takes the two corners those edges share.
void Draw3dRect(QPainter& painter, const QRect& rect, const QColor& topLeft,
                const QColor& bottomRight) {
    const int x = rect.x();
    const int y = rect.y();
    const int w = rect.width();
    const int h = rect.height();
    // The light strips stop one pixel short: in a 10 x 5 rectangle they are 9 wide and 4 high,
    // which leaves the shared corners to the full-length strips below.
    painter.fillRect(x, y, w - 1, 1, topLeft);
    painter.fillRect(x, y, 1, h - 1, topLeft);
    painter.fillRect(x + w - 1, y, 1, h, bottomRight);
    painter.fillRect(x, y + h - 1, w, 1, bottomRight);
}

// A name that starts with a colon is already a full resource path and is kept; "134" becomes
// ":/tavolix/icon/134.png".
QString IconPath(const QString& name) {
    return name.startsWith(QLatin1Char(':')) ? name
                                             : QStringLiteral(":/tavolix/icon/%1.png").arg(name);
}

// The icon of a resource name with the sized variants beside it ("134-16.png", ...).
QIcon LoadResourceIcon(const QString& name) {
    const QString path = IconPath(name);
    // A null icon is how LoadIcons learns that the image does not exist.
    if (!QFile::exists(path)) {
        return {};
    }
    const QFileInfo info(path);
    QIcon icon(LoadResourcePixmap(path));
    // The base name of "134.png" is "134", so the filter "134-*.png" finds its variants. QIcon
    // then picks the best match for the size asked for when it paints.
    const QDir folder = info.dir();
    for (const QString& sized :
         folder.entryList({info.completeBaseName() + QStringLiteral("-*.png")}, QDir::Files)) {
        icon.addPixmap(LoadResourcePixmap(folder.filePath(sized)));
    }
    return icon;
}

}  // namespace

CExtButtonCtrl::CExtButtonCtrl(QWidget* parent) : QAbstractButton(parent) {
    setFont(GetFontSet().m_fontBold);
    setFocusPolicy(Qt::StrongFocus);
}

CExtButtonCtrl::~CExtButtonCtrl() {
    FreeImages();
}

// Images.

void CExtButtonCtrl::SetImageSize(int cx, int cy) {
    // The size of the box images are drawn in and the layout reckons with, not that of the image
    // files. The size hint depends on it, hence updateGeometry().
    m_cxImage = cx;
    m_cyImage = cy;
    updateGeometry();
    update();
}

bool CExtButtonCtrl::SetIcons(int cx, int cy, const QIcon& icon, const QIcon& iconPressed) {
    m_iconNormal = icon;
    m_iconPressed = iconPressed;
    SetImageSize(cx, cy);
    return true;
}

bool CExtButtonCtrl::LoadIcons(int cx, int cy, const QString& strIcon,
                               const QString& strIconPressed) {
    // The old images go before the new ones are looked up, so a failed load does not bring them
    // back.
    FreeImages();
    m_iconNormal = LoadResourceIcon(strIcon);
    if (m_iconNormal.isNull()) {
        return false;
    }
    if (!strIconPressed.isEmpty()) {
        m_iconPressed = LoadResourceIcon(strIconPressed);
        if (m_iconPressed.isNull()) {
            return false;
        }
    }
    SetImageSize(cx, cy);
    return true;
}

// The ids turn into decimal resource names. A pressed id of 0 means no pressed icon, passed on as
// an empty name so that LoadIcons does not look for one.
bool CExtButtonCtrl::LoadIconsById(int cx, int cy, unsigned nIDIcon, unsigned nIDIconPressed) {
    return LoadIcons(cx, cy, QString::number(nIDIcon),
                     nIDIconPressed != 0 ? QString::number(nIDIconPressed) : QString());
}

bool CExtButtonCtrl::LoadBitmaps(int cx, int cy, unsigned nIDBitmap) {
    FreeImages();
    m_bitmapSource = LoadResourceImage(QStringLiteral(":/tavolix/bitmap/%1.png").arg(nIDBitmap));
    if (m_bitmapSource.isNull()) {
        return false;
    }
    // The unmapped source is kept beside the two results, because changeEvent maps it again when
    // the palette changes.
    MapBitmaps();
    SetImageSize(cx, cy);
    return true;
}

// Each pixel is mapped from the resource, never from a result: a replacement that is itself
// one of the four colours must not be mapped a second time.
void CExtButtonCtrl::MapBitmaps() {
    if (m_bitmapSource.isNull()) {
        return;
    }
    const QPalette& pal = palette();
    const QColor white(Qt::white);
    // The three tables run in parallel: a pixel of (128, 128, 128) matches index 1, so it becomes
    // the palette's Dark in the normal image and white in the disabled one.
    const QRgb sources[] = {qRgb(0, 0, 0), qRgb(128, 128, 128), qRgb(192, 192, 192),
                            qRgb(255, 255, 255)};
    const QColor normal[] = {pal.color(QPalette::ButtonText), pal.color(QPalette::Dark),
                             pal.color(QPalette::Button), pal.color(QPalette::Light)};
    const QColor disabled[] = {QColor(Qt::black), white, white, white};
    // A 32-bit format lets single pixels be set and keeps the alpha channel. Both results start as
    // copies of the source, so a pixel of another colour stays as it is.
    const QImage source = m_bitmapSource.convertToFormat(QImage::Format_ARGB32);
    m_bitmapNormal = source;
    m_bitmapDisabled = source;
    for (int y = 0; y < source.height(); ++y) {
        for (int x = 0; x < source.width(); ++x) {
            const QRgb pixel = source.pixel(x, y);
            for (std::size_t i = 0; i < std::size(sources); ++i) {
                // The colours are compared without alpha, but a fully transparent pixel is left
                // alone: one stored as (0, 0, 0) would otherwise turn into a visible dot of text
                // colour.
                if ((pixel & RGB_MASK) == (sources[i] & RGB_MASK) && qAlpha(pixel) != 0) {
                    m_bitmapNormal.setPixelColor(x, y, normal[i]);
                    m_bitmapDisabled.setPixelColor(x, y, disabled[i]);
                }
            }
        }
    }
}

bool CExtButtonCtrl::SetImageTextPos(int xImage, int yImage, int xText, int yText) {
    m_xImage = xImage;
    m_yImage = yImage;
    m_xText = xText;
    m_yText = yText;
    // From here on GetImagePos, GetTextRect and sizeHint use these coordinates in place of
    // alignment and spacing. The pressed offset still applies.
    m_bFixedPos = true;
    updateGeometry();
    update();
    return true;
}

void CExtButtonCtrl::RemoveImages() {
    // A size of 0 x 0 stands for a button without images, so there is nothing to lay out again.
    if (m_cxImage == 0 && m_cyImage == 0) {
        return;
    }
    FreeImages();
    m_xImage = m_yImage = 0;
    m_xText = m_yText = 0;
    SetImageSize(0, 0);
}

void CExtButtonCtrl::FreeImages() {
    m_iconNormal = QIcon();
    m_iconPressed = QIcon();
    m_bitmapSource = QImage();
    m_bitmapNormal = QImage();
    m_bitmapDisabled = QImage();
}

// Colours.

void CExtButtonCtrl::SetBtnColors(const QColor& crFace, const QColor& crHighlight,
                                  const QColor& crShadow, const QColor& crText) {
    // Each setter asks for a repaint of its own; Qt merges the requests, so the four colours
    // normally cost one paint.
    SetBtnFaceColor(crFace);
    SetBtnHighlightColor(crHighlight);
    SetBtnShadowColor(crShadow);
    SetBtnTextColor(crText);
}

void CExtButtonCtrl::SetBtnFaceColor(const QColor& crFace) {
    m_crBtnFace = crFace;
    update();
}

void CExtButtonCtrl::SetBtnHighlightColor(const QColor& crHighlight) {
    m_crBtnHighlight = crHighlight;
    update();
}

void CExtButtonCtrl::SetBtnShadowColor(const QColor& crShadow) {
    m_crBtnShadow = crShadow;
    update();
}

void CExtButtonCtrl::SetBtnTextColor(const QColor& crText) {
    m_crBtnText = crText;
    update();
}

void CExtButtonCtrl::SetFillColors(const QColor& crFrame, const QColor& crHoverFill,
                                   const QColor& crPressedFill) {
    // Invalid colours may be stored here: DrawBorder then takes the palette's Highlight for the
    // frame and the two constants above for the fills.
    m_crFrame = crFrame;
    m_crHoverFill = crHoverFill;
    m_crPressedFill = crPressedFill;
    update();
}

QColor CExtButtonCtrl::GetBtnFaceColor() const {
    // Resolved at each call and not stored, so a button without a colour of its own follows a
    // palette change. The three getters below work the same way.
    return m_crBtnFace.isValid() ? m_crBtnFace : palette().color(QPalette::Button);
}

QColor CExtButtonCtrl::GetBtnHighlightColor() const {
    return m_crBtnHighlight.isValid() ? m_crBtnHighlight : palette().color(QPalette::Light);
}

QColor CExtButtonCtrl::GetBtnShadowColor() const {
    return m_crBtnShadow.isValid() ? m_crBtnShadow : palette().color(QPalette::Dark);
}

QColor CExtButtonCtrl::GetBtnTextColor() const {
    return m_crBtnText.isValid() ? m_crBtnText : palette().color(QPalette::ButtonText);
}

void CExtButtonCtrl::SetExtStyle(unsigned dwExtStyle) {
    m_dwExtStyle = dwExtStyle;
    // Without a hover style enterEvent no longer sets the flag. Clearing it here keeps a button
    // under the pointer from staying in its hover state until the pointer leaves.
    if ((m_dwExtStyle & EBS_HOVER_MASK) == 0) {
        m_bMouseOver = false;
    }
    updateGeometry();
    update();
}

unsigned CExtButtonCtrl::GetExtStyle() const {
    return m_dwExtStyle;
}

// Text and layout.

QString CExtButtonCtrl::GetBtnText(bool bStrip) const {
    QString text = this->text();
    if (!bStrip) {
        return text;
    }
    // Doubled ampersands are parked as "^^" while the single ones are removed: "&Save && E&xit"
    // becomes "&Save ^^ E&xit", then "Save ^^ Exit", then "Save && Exit".
    const bool bDoubled = text.contains(QLatin1String("&&"));
    if (bDoubled) {
        text.replace(QLatin1String("&&"), QLatin1String("^^"));
    }
    text.remove(QLatin1Char('&'));
    if (bDoubled) {
        text.replace(QLatin1String("^^"), QLatin1String("&&"));
    }
    return text;
}

// What is drawn: a literal "&&" shows as one ampersand and is measured so.
QSize CExtButtonCtrl::TextSize() const {
    // The stripped text decides, so a label of a lone "&" counts as no text and takes no room. The
    // measuring below needs the raw text, since the flag handles the ampersands itself.
    if (GetBtnText(true).isEmpty()) {
        return {0, 0};
    }
    return fontMetrics().size(Qt::TextShowMnemonic, text());
}

// EBS_FLAT wins over EBS_FILL, in the same order as the branches of DrawBorder; the two must
// agree.
bool CExtButtonCtrl::IsFillLook() const {
    return (m_dwExtStyle & EBS_FLAT) == 0 && (m_dwExtStyle & EBS_FILL) != 0;
}

bool CExtButtonCtrl::IsPressed() const {
    // The base class's state, not m_bMouseDown: it is also true while Space is held, and turns
    // false when a mouse press is dragged off the button.
    return isDown();
}

// Where a w x h item starts before alignment: centred vertically, and across the button with
// the image above, else at the margin.
QPoint CExtButtonCtrl::CentredPos(int cx, int cy) const {
    const int x =
        (m_dwExtStyle & EBS_IMAGE_ABOVE) != 0 ? std::max(0, (width() - cx) / 2) : m_nMargin;
    // An item taller than the button starts at 0 instead of above the top edge. In a button 40
    // high, an image 16 high starts at 12.
    return {x, std::max(0, (height() - cy) / 2)};
}

QPoint CExtButtonCtrl::GetImagePos(const QRect& rect, bool bNoPushOffset) const {
    const QSize text = TextSize();
    QPoint pt;
    if (m_bFixedPos) {
        pt = QPoint(m_xImage, m_yImage);
    } else {
        pt = CentredPos(m_cxImage, m_cyImage);
        // Both callers replace the x of CentredPos, so what they take from it is the vertical
        // centre.
        pt.setX(m_nMargin);
        // One past the last column, unlike QRect::right(), so widths can be subtracted from it
        // directly.
        const int right = rect.x() + rect.width();
        if ((m_dwExtStyle & EBS_IMAGE_ABOVE) != 0) {
            if (!text.isEmpty()) {
                // Image and text move apart from the shared centre. With a height of 60, an image
                // of 32, a text of 16 and a spacing of 4, the image goes from 14 up to 4 and ends
                // at 36; GetTextRect moves the text from 22 down to 40, where it ends at 56. That
                // leaves a gap of 4 between them and 4 at both ends.
                pt.ry() -= text.height() / 2 + m_nSpacing / 2;
            }
            if (m_nAlign == Align::None || m_nAlign == Align::Centre) {
                pt.setX(rect.x() + std::max(0, (rect.width() - m_cxImage) / 2));
            } else if (m_nAlign == Align::Right) {
                pt.setX(right - m_nMargin - m_cxImage);
            }
        } else if (text.isEmpty() && m_nAlign == Align::Centre && rect.width() >= m_cxImage) {
            // Beside a text the image keeps to the left margin whatever the alignment; only an
            // image on its own is centred, and only if it fits.
            pt.setX((rect.width() - m_cxImage) / 2);
        }
    }
    // A separate pressed icon shows the press by itself, so DrawIconImage asks for no shift then.
    if (IsPressed() && !bNoPushOffset) {
        pt += QPoint(1, 1);
    }
    return pt;
}

QRect CExtButtonCtrl::GetTextRect(const QRect& rect) const {
    const QSize size = TextSize();
    const bool bImageAbove = (m_dwExtStyle & EBS_IMAGE_ABOVE) != 0;
    QPoint pt;
    if (m_bFixedPos) {
        pt = QPoint(m_xText, m_yText);
    } else {
        pt = CentredPos(size.width(), size.height());
        pt.setX(m_nMargin);
        if (bImageAbove) {
            pt.ry() += m_cyImage / 2 + m_nSpacing / 2;
        }
        const int right = rect.x() + rect.width();
        if (m_nAlign == Align::None || m_nAlign == Align::Centre) {
            // The text is centred in what the image leaves free. With right at 100, margin 4,
            // image 16 and text 40, f is 20 and the text starts at 20 + 36 / 2 = 38. It ends at
            // 78, 18 short of the margin at 96, just as it starts 18 after the image.
            const int f = m_nMargin + (bImageAbove ? 0 : m_cxImage);
            pt.setX(f + (right - size.width() - f - m_nMargin) / 2);
        } else if (m_nAlign == Align::Right) {
            pt.setX(right - size.width() - m_nMargin);
        } else if (!bImageAbove) {
            pt.setX(m_nMargin + m_nSpacing + m_cxImage);
        }
    }
    // The fill look shows a press by its colours, so its text stays in place.
    if (IsPressed() && !IsFillLook()) {
        pt += QPoint(1, 1);
    }
    return {pt, size};
}

// Room for the image, the text and the spacing on both sides of the text, so that nothing is
// clipped at any font size; one pixel more for the pressed offset.
QSize CExtButtonCtrl::sizeHint() const {
    const QSize text = TextSize();
    const bool bText = !text.isEmpty();
    QSize size;
    if (m_bFixedPos) {
        // Fixed positions already contain the left and top distance, so one margin is added, at
        // the right and the bottom.
        size = QSize(std::max(m_xImage + m_cxImage, m_xText + text.width()),
                     std::max(m_yImage + m_cyImage, m_yText + text.height())) +
               QSize(m_nMargin, m_nMargin);
    } else if ((m_dwExtStyle & EBS_IMAGE_ABOVE) != 0) {
        size = QSize(std::max(m_cxImage, text.width()) + 2 * m_nMargin,
                     m_cyImage + (bText ? m_nSpacing + text.height() : 0) + 2 * m_nMargin);
    } else {
        // With margin 4, spacing 4, an image of 16 x 16 and a text of 40 x 14 this gives 8 + 16 +
        // 8 + 40 = 72 by 16 + 8 = 24, and 73 x 25 with the pixel for the press.
        size = QSize(2 * m_nMargin + m_cxImage + (bText ? 2 * m_nSpacing + text.width() : 0),
                     std::max(m_cyImage, text.height()) + 2 * m_nMargin);
    }
    return size + QSize(1, 1);
}

QSize CExtButtonCtrl::minimumSizeHint() const {
    // The same as the preferred size, so a layout does not squeeze the button until its text is
    // cut off.
    return sizeHint();
}

// Painting. Qt double-buffers the widget, so the face, border, image and text reach the
// screen together.

void CExtButtonCtrl::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const bool bPressed = IsPressed();
    // Must come first: it fills the whole widget, and the rectangle it returns is the one the
    // text, the images and the focus frame are placed in.
    const QRect face = DrawBorder(painter, bPressed);

    DrawBtnText(painter, face);
    DrawIconImage(painter, face);
    DrawBitmapImage(painter, face);

    // Always when focused, whatever EBS_FOCUSRECT says: keyboard users must see where they are.
    if (hasFocus()) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        // Styles such as Fusion draw it only after a Tab; this one is always shown.
        option.state |= QStyle::State_KeyboardFocusChange;
        // Two pixels in, so the focus frame does not cover the button's edge.
        option.rect = face.adjusted(2, 2, -2, -2);
        option.backgroundColor = GetBtnFaceColor();
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    }
}

QRect CExtButtonCtrl::DrawBorder(QPainter& painter, bool bPressed) {
    QRect rect = this->rect();
    const QColor crFace = GetBtnFaceColor();
    const QColor crLight = GetBtnHighlightColor();
    const QColor crShadow = GetBtnShadowColor();
    // The hover look pauses while the left button is held, so a press dragged off the button does
    // not show it. With Space held under the pointer both flags are true, which is why the
    // branches below put the press first.
    const bool bHover = m_bMouseOver && !m_bMouseDown;
    painter.fillRect(rect, crFace);
    if ((m_dwExtStyle & EBS_PATTERN) != 0 && bPressed) {
        painter.fillRect(rect, QBrush(palette().color(QPalette::Light), Qt::Dense4Pattern));
    }

    // The first style that matches decides: flat, fill, thin, then the full two-ring border. A
    // flat button at rest gets no edge at all.
    if ((m_dwExtStyle & EBS_FLAT) != 0) {
        if (bPressed) {
            Draw3dRect(painter, rect, crShadow, crLight);
        } else if (bHover) {
            Draw3dRect(painter, rect, crLight, crShadow);
        }
    } else if ((m_dwExtStyle & EBS_FILL) != 0) {
        if (bHover || bPressed) {
            const QColor crFrame =
                m_crFrame.isValid() ? m_crFrame : palette().color(QPalette::Highlight);
            QColor crFill = bPressed ? m_crPressedFill : m_crHoverFill;
            if (!crFill.isValid()) {
                crFill = bPressed ? kDefaultPressedFill : kDefaultHoverFill;
            }
            Draw3dRect(painter, rect, crFrame, crFrame);
            painter.fillRect(rect.adjusted(1, 1, -1, -1), crFill);
        }
    } else if ((m_dwExtStyle & EBS_THIN) != 0) {
        // The palette's edges, not the button's own colours.
        const QColor light = palette().color(QPalette::Light);
        const QColor dark = palette().color(QPalette::Dark);
        Draw3dRect(painter, rect, bPressed ? dark : light, bPressed ? light : dark);
    } else {
        const QColor crDarkest = palette().color(QPalette::Shadow);
        Draw3dRect(painter, rect, bPressed ? crDarkest : crLight, bPressed ? crLight : crDarkest);
        // The second ring goes inside the first. The shrunken rectangle is also what the caller
        // gets: a 100 x 30 button in this look returns 98 x 28 at (1, 1), while the other looks
        // return the full area.
        rect.adjust(1, 1, -1, -1);
        Draw3dRect(painter, rect, bPressed ? crShadow : crFace, bPressed ? crFace : crShadow);
    }
    return rect;
}

void CExtButtonCtrl::DrawIconImage(QPainter& painter, const QRect& rect) {
    if (m_iconNormal.isNull()) {
        return;
    }
    const bool bHasPressed = !m_iconPressed.isNull();
    // Whether a pressed icon exists decides the shift, even while the button is up; GetImagePos
    // applies the shift only during a press.
    const QPoint pt = GetImagePos(rect, bHasPressed);
    const QIcon& icon = bHasPressed && IsPressed() ? m_iconPressed : m_iconNormal;
    icon.paint(&painter, QRect(pt, QSize(m_cxImage, m_cyImage)), Qt::AlignCenter,
               isEnabled() ? QIcon::Normal : QIcon::Disabled);
}

void CExtButtonCtrl::DrawBitmapImage(QPainter& painter, const QRect& rect) {
    // Both images are null until LoadBitmaps succeeds, and then nothing is drawn. Otherwise the
    // bitmap is scaled to the size set with SetImageSize.
    const QImage& bitmap = isEnabled() ? m_bitmapNormal : m_bitmapDisabled;
    if (bitmap.isNull()) {
        return;
    }
    painter.drawImage(QRect(GetImagePos(rect, false), QSize(m_cxImage, m_cyImage)), bitmap);
}

void CExtButtonCtrl::DrawBtnText(QPainter& painter, const QRect& rect) {
    if (GetBtnText(true).isEmpty()) {
        return;
    }
    QColor crText = GetBtnTextColor();
    if (!isEnabled()) {
        // Disabled comes before the other cases and takes the palette's colour, even if
        // SetBtnTextColor has set one.
        crText = palette().color(QPalette::Disabled, QPalette::ButtonText);
    } else if (IsFillLook() && IsPressed()) {
        crText = kFillPressedText;
    }
    painter.setPen(crText);
    painter.setFont(font());
    QStyleOption option;
    option.initFrom(this);
    // Some styles hide the underline until Alt is pressed. Both flags drop the single ampersands,
    // so the size measured by TextSize fits either way.
    const int mnemonic = style()->styleHint(QStyle::SH_UnderlineShortcut, &option, this)
                             ? Qt::TextShowMnemonic
                             : Qt::TextHideMnemonic;
    painter.drawText(GetTextRect(rect), Qt::AlignLeft | Qt::AlignTop | mnemonic, text());
}

// States.

void CExtButtonCtrl::enterEvent(QEnterEvent* event) {
    if ((m_dwExtStyle & EBS_HOVER_MASK) != 0) {
        m_bMouseOver = true;
        update();
    }
    QAbstractButton::enterEvent(event);
}

void CExtButtonCtrl::leaveEvent(QEvent* event) {
    // No style test here, unlike in enterEvent: a flag once set must be cleared even if the style
    // has changed since.
    if (m_bMouseOver) {
        m_bMouseOver = false;
        update();
    }
    QAbstractButton::leaveEvent(event);
}

// Start hides the window with the pointer still on the button; no leave follows.
void CExtButtonCtrl::hideEvent(QHideEvent* event) {
    m_bMouseOver = false;
    // A press cut short by hiding may get no release; a flag left set would suppress the hover
    // look when the button is shown again.
    m_bMouseDown = false;
    QAbstractButton::hideEvent(event);
}

void CExtButtonCtrl::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && !m_bMouseDown) {
        m_bMouseDown = true;
        update();
    }
    QAbstractButton::mousePressEvent(event);
}

void CExtButtonCtrl::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && m_bMouseDown) {
        // Cleared before the base call, which emits clicked(): a slot that hides the window or
        // repaints the button finds the state already settled.
        m_bMouseDown = false;
        update();
    }
    QAbstractButton::mouseReleaseEvent(event);
}

// Space is the button's own; Return and Enter click it too, as they do a focused push button.
void CExtButtonCtrl::keyPressEvent(QKeyEvent* event) {
    // Enter on the keypad carries KeypadModifier, so that one is ignored; with Ctrl, Shift or Alt
    // the key goes to the base class. Auto-repeat is left out so that a held key clicks once.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && !event->isAutoRepeat()) {
        click();
        // Keeps the key from reaching the parent, where a dialog would press its default button as
        // well.
        event->accept();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void CExtButtonCtrl::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange) {
        // The mapped bitmaps hold palette colours in their pixels, so a repaint alone would show
        // the old ones.
        MapBitmaps();
        update();
    } else if (event->type() == QEvent::FontChange) {
        // The size hint is measured from the text, so a new font needs a new layout.
        updateGeometry();
    }
    QAbstractButton::changeEvent(event);
}
