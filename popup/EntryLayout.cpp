// CEntryLayout: wrapping, eliding and bounding an entry's caption and lines.
#include "EntryLayout.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStringList>
#include <QTextCharFormat>
#include <QTextOption>
#include <algorithm>
#include <initializer_list>
#include <string>

#include "ObjData.h"
#include "Text.h"

namespace {

constexpr int kBelowRows = 13;  // the space below the last row, the bottom border included
const QString kEllipsis = QStringLiteral("\u2026");

// The narrowest advance of common narrow characters, so that the characters a row can hold
// have an upper bound (zero-width ones past it are simply cut).
int NarrowestAdvance(const QFontMetrics& metrics) {
    int narrowest = metrics.horizontalAdvance(u'i');
    for (const char16_t c : {u'l', u'.', u' ', u'\'', u'|', u'!'}) {
        narrowest = std::min(narrowest, metrics.horizontalAdvance(c));
    }
    return std::max(narrowest, 1);
}

// At most `maxChars` characters of a package text as it is shown; `cut` says whether any
// were left. The whole text decides its encoding, so a cut never turns Windows-1252 into
// UTF-8, and only the part kept is converted.
QString ShownPrefix(const std::string& bytes, qsizetype maxChars, bool& cut) {
    // A character takes at most four bytes of UTF-8, a mnemonic mark doubling it.
    const std::size_t maxBytes = static_cast<std::size_t>(maxChars) * 8;
    QString shown;
    if (bytes.size() <= maxBytes) {
        shown = QString::fromStdString(DisplayText(bytes));
    } else if (IsValidUtf8(bytes)) {
        std::size_t end = maxBytes;
        while (end > 0 && (static_cast<unsigned char>(bytes[end]) & 0xC0) == 0x80) {
            --end;  // not inside a sequence
        }
        shown = QString::fromUtf8(bytes.data(), static_cast<qsizetype>(end));
    } else {
        // One byte that is never UTF-8 keeps the prefix in Windows-1252; it becomes one
        // character, dropped again.
        shown = QString::fromStdString(DisplayText(bytes.substr(0, maxBytes) + '\xff'));
        shown.chop(1);
    }
    cut = bytes.size() > maxBytes || shown.size() > 2 * maxChars;
    if (shown.size() > 2 * maxChars) {
        shown.truncate(2 * maxChars);
    }
    return shown;
}

// Mnemonic marks as the popup has always drawn them: "&&" shows one ampersand, a single one
// underlines the character after it, a last one shows nothing.
QString WithoutMnemonics(const QString& text, QList<int>* underlined = nullptr) {
    QString plain;
    plain.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'&') {
            if (i + 1 >= text.size()) {
                break;
            }
            ++i;
            if (text[i] != u'&' && underlined != nullptr) {
                underlined->append(static_cast<int>(plain.size()));
            }
        }
        plain += text[i];
    }
    return plain;
}

QString WithoutTrailingSpace(QString text) {
    while (!text.isEmpty() && text.back().isSpace()) {
        text.chop(1);
    }
    return text;
}

}  // namespace

void CEntryLayout::Lay(const CObjData* entry, const QFont& captionFont, const QFont& textFont,
                       QPaintDevice* device, int maxHeight) {
    m_captionFont = captionFont;
    m_textFont = textFont;
    m_lines.clear();
    m_nRows = 0;
    m_bCut = false;
    const QFontMetrics captionMetrics(captionFont, device);
    const QFontMetrics textMetrics(textFont, device);
    m_nCaptionHeight = captionMetrics.height();
    m_nLineHeight = std::max(textMetrics.height(), 1);
    // A larger caption font pushes the rows down rather than under the caption.
    m_nLinesTop = std::max(kLinesTop, kCaptionTop + m_nCaptionHeight + 7);
    const int extra = m_nLinesTop + kBelowRows;

    const int captionWidth = kTextRight - kCaptionLeft;
    bool captionCut = false;
    QString caption;
    if (entry != nullptr) {
        caption = ShownPrefix(entry->m_strCaption,
                              captionWidth / NarrowestAdvance(captionMetrics) + 1, captionCut);
    }
    m_strCaptionMarked =
        captionMetrics.elidedText(caption, Qt::ElideRight, captionWidth, Qt::TextShowMnemonic);
    if (captionCut && m_strCaptionMarked == caption) {
        m_strCaptionMarked = captionMetrics.elidedText(caption + kEllipsis, Qt::ElideRight,
                                                       captionWidth, Qt::TextShowMnemonic);
    }
    m_strCaption = WithoutMnemonics(m_strCaptionMarked);

    const int rowsAllowed = std::max(0, (maxHeight - extra) / m_nLineHeight);
    const int textWidth = kTextRight - kTextLeft;
    const qsizetype charsPerRow = textWidth / NarrowestAdvance(textMetrics) + 1;
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    const std::size_t count = entry != nullptr ? entry->m_lines.size() : 0;
    for (std::size_t i = 0; i < count; ++i) {
        if (m_nRows == rowsAllowed) {
            m_bCut = true;
            break;
        }
        bool cut = false;
        QList<int> underlined;
        const QString marked =
            ShownPrefix(entry->m_lines[i], charsPerRow * (rowsAllowed - m_nRows), cut);
        Line line;
        line.top = m_nLinesTop + m_nRows * m_nLineHeight;
        line.layout =
            std::make_unique<QTextLayout>(WithoutMnemonics(marked, &underlined), textFont, device);
        line.layout->setTextOption(option);
        QTextCharFormat underline;
        underline.setFontUnderline(true);
        QList<QTextLayout::FormatRange> formats;
        for (const int at : underlined) {
            formats.append({at, 1, underline});
        }
        line.layout->setFormats(formats);
        line.layout->beginLayout();
        int end = 0;
        while (m_nRows < rowsAllowed) {
            QTextLine row = line.layout->createLine();
            if (!row.isValid()) {
                break;
            }
            row.setLineWidth(textWidth);
            row.setPosition(QPointF(kTextLeft, line.top + line.rows * m_nLineHeight));
            end = row.textStart() + row.textLength();
            ++line.rows;
            ++m_nRows;
        }
        line.layout->endLayout();
        if (line.rows == 0) {
            line.rows = 1;  // an empty line keeps its row
            ++m_nRows;
        }
        const bool more = cut || end < line.layout->text().size();
        m_lines.push_back(std::move(line));
        if (more) {
            m_bCut = true;
            break;
        }
    }
    if (m_bCut && !m_lines.empty()) {
        // The last row says that more follows.
        Line& last = m_lines.back();
        const QString& text = last.layout->text();
        QString row;
        if (last.layout->lineCount() >= last.rows) {
            const QTextLine end = last.layout->lineAt(last.rows - 1);
            row = text.mid(end.textStart(), end.textLength());
        }
        last.lastRow = textMetrics.elidedText(WithoutTrailingSpace(row) + kEllipsis, Qt::ElideRight,
                                              textWidth);
    }
    m_nHeight = std::min(extra + m_nRows * m_nLineHeight, std::max(maxHeight, 2));
}

void CEntryLayout::Draw(QPainter& painter) const {
    painter.setFont(m_captionFont);
    painter.drawText(
        QRect(kCaptionLeft, kCaptionTop, kTextRight - kCaptionLeft, m_nCaptionHeight + 2),
        Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextShowMnemonic,
        m_strCaptionMarked);
    painter.setFont(m_textFont);
    for (const Line& line : m_lines) {
        const int drawn = line.lastRow.isNull() ? line.rows : line.rows - 1;
        for (int k = 0; k < drawn && k < line.layout->lineCount(); ++k) {
            line.layout->lineAt(k).draw(&painter, QPointF());
        }
        if (!line.lastRow.isNull()) {
            painter.drawText(QRect(kTextLeft, line.top + (line.rows - 1) * m_nLineHeight,
                                   kTextRight - kTextLeft, m_nLineHeight),
                             Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, line.lastRow);
        }
    }
}

QString CEntryLayout::ShownText() const {
    QStringList lines;
    for (const Line& line : m_lines) {
        const QString& text = line.layout->text();
        QString shown;
        const int whole = line.lastRow.isNull() ? line.rows : line.rows - 1;
        if (whole > 0 && line.layout->lineCount() >= whole) {
            const QTextLine end = line.layout->lineAt(whole - 1);
            shown = text.left(end.textStart() + end.textLength());
        }
        lines << shown + line.lastRow;
    }
    return lines.join(u'\n');
}
