// CColorLabel: the owner's text in the shared bold font, wrapped at words or shortened.
#include "ColorLabel.h"

#include <QPainter>

#include "FontSet.h"

CColorLabel::CColorLabel(QWidget* parent) : QLabel(parent) {
    setFont(GetFontSet().m_fontBold);
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setWordWrap(!m_bPathEllipsis);
}

void CColorLabel::SetColorText(const QString& text, const QColor& color) {
    m_crText = color;
    setWordWrap(!m_bPathEllipsis);
    setText(text);  // repaints, and tells assistive technology the new name
    update();       // a new colour with the same text
}

// Shortened, any width down to the ellipsis itself will do; wrapped, QLabel knows best.
QSize CColorLabel::minimumSizeHint() const {
    if (!m_bPathEllipsis) {
        return QLabel::minimumSizeHint();
    }
    const QMargins margins = contentsMargins();
    return QSize(fontMetrics().horizontalAdvance(QStringLiteral("...")), fontMetrics().height()) +
           QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

void CColorLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(m_crText.isValid() ? m_crText : palette().color(foregroundRole()));
    const QRect rect = contentsRect();
    if (m_bPathEllipsis) {
        // The middle goes, as in a path: the start and the file name stay readable.
        const QString shown = fontMetrics().elidedText(text(), Qt::ElideMiddle, rect.width());
        painter.drawText(rect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, shown);
    } else {
        painter.drawText(rect, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text());
    }
}
