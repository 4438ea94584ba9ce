// CDC's text: DrawText's layout (wrapping, prefixes, ellipses), extents and DrawState's text.
#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "DC.h"
#include "DCPrivate.h"
#include "GdiPrivate.h"
#include "SysColors.h"

namespace {

// Lays out, measures and draws UTF-8 text. `DrawText` and the text form of `DrawState` end in
// `DrawTextIn`, which gets its lines from `LayoutText` and then either only measures them or
// paints them one by one. `LayoutText` takes out the mnemonic markers, splits paragraphs, and
// calls `WrapParagraph` and `PathEllipsis` when the format asks for them. Measuring and painting
// use the context's selected font, so their widths agree. The disabled look changes the context's
// colours for two passes and puts them back.
QString Decode(const char* text, int count) {
    if (text == nullptr) {
        return {};
    }
    // `count` is in UTF-8 bytes, and a negative one means up to the terminating NUL. After this,
    // positions count QChars.
    return QString::fromUtf8(text, count < 0 ? static_cast<qsizetype>(std::strlen(text)) : count);
}

// One line of DrawText: what is shown, and which of its characters are underlined.
struct TextLine {
    QString text;
    // Positions within this line's `text`, not within the whole string.
    std::vector<int> underlined;
};

// Appends the lines of one paragraph [begin, end) broken after the last whole word that fits
// `width`; a word wider than that gets a line of its own. Spaces at a break are dropped.
void WrapParagraph(const QString& text, int begin, int end, int width, const QFontMetrics& fm,
                   std::vector<std::pair<int, int>>& spans) {
    // Spans are start and length. The loop body runs at least once, so an empty paragraph still
    // yields one span of length 0 and keeps its blank line.
    int pos = begin;
    do {
        // -1 means that no word has been taken for this line yet.
        int lineEnd = -1;
        int i = pos;
        while (i < end) {
            int j = i;
            while (j < end && text[j] == u' ') {
                ++j;
            }
            if (j == end) {
                break;  // only spaces are left: they hang off the line
            }
            while (j < end && text[j] != u' ') {
                ++j;
            }
            // Measured from the line's start, so the spaces between words count. With characters
            // 10 wide and a width of 70, "one two six" breaks after "one two": the span is (0, 7)
            // and the next line starts at 8.
            const bool fits = fm.horizontalAdvance(text.mid(pos, j - pos)) <= width;
            if (!fits && lineEnd != -1) {
                break;
            }
            // The first word is taken even when it doesn't fit. Without that `pos` would not
            // advance and the loop would never end.
            lineEnd = j;
            if (!fits) {
                break;
            }
            i = j;
        }
        // No word was found: the paragraph is empty or only spaces.
        if (lineEnd == -1) {
            lineEnd = end;
        }
        spans.emplace_back(pos, lineEnd - pos);
        pos = lineEnd;
        // Trailing spaces are passed over as well, so they don't start a line of their own.
        while (pos < end && text[pos] == u' ') {
            ++pos;
        }
    } while (pos < end);
}

// "..." in place of what does not fit: the text after the last path separator is kept, or
// without one, both ends.
QString PathEllipsis(const QString& text, int width, const QFontMetrics& fm) {
    const QString dots = QStringLiteral("...");
    // Whichever kind of separator comes last in the text counts.
    const qsizetype sep = std::max(text.lastIndexOf(u'\\'), text.lastIndexOf(u'/'));
    if (sep >= 0) {
        const QString head = text.left(sep);
        const QString tail = text.mid(sep);
        // Characters go from the end of the head, one at a time, until the result fits:
        // "C:\folder\a.txt" is first tried as "C:\folde...\a.txt".
        for (qsizetype n = head.size() - 1; n >= 0; --n) {
            const QString candidate = head.left(n) + dots + tail;
            if (fm.horizontalAdvance(candidate) <= width) {
                return candidate;
            }
        }
        // The last part is never shortened, so this may still be wider than `width`.
        return dots + tail;
    }
    for (qsizetype keep = text.size() - 1; keep > 0; --keep) {
        // The left end gets the odd character: "abcdef" with 5 kept becomes "abc...ef".
        const qsizetype left = (keep + 1) / 2;
        const QString candidate = text.left(left) + dots + text.right(keep - left);
        if (fm.horizontalAdvance(candidate) <= width) {
            return candidate;
        }
    }
    return dots;
}

// Works in three passes: clean the text, cut it into spans, build the lines. Marks and spans both
// count positions in the cleaned text, which is what lets the last pass match them.
std::vector<TextLine> LayoutText(const QString& source, UINT format, int width,
                                 const QFontMetrics& fm) {
    const bool prefix = (format & DT_NOPREFIX) == 0;
    const bool single = (format & DT_SINGLELINE) != 0;

    // Mnemonic markers out, tabs (never expanded) and, on a single line, breaks as spaces.
    QString text;
    std::vector<int> marks;
    for (qsizetype i = 0; i < source.size(); ++i) {
        QChar c = source[i];
        // "&&" gives one "&", a single one marks the character after it, and one at the very end
        // is dropped. "&Save && E&xit" becomes "Save & Exit" with marks 0 and 8.
        if (prefix && c == u'&') {
            if (i + 1 < source.size() && source[i + 1] == u'&') {
                text += u'&';
                ++i;
            } else if (i + 1 < source.size()) {
                marks.push_back(static_cast<int>(text.size()));
            }
            continue;
        }
        if (c == u'\t' || (single && (c == u'\r' || c == u'\n'))) {
            c = u' ';
        }
        text += c;
    }

    std::vector<std::pair<int, int>> spans;
    auto addParagraph = [&](int begin, int end) {
        // A single line is never wrapped, even if DT_WORDBREAK is set.
        if ((format & DT_WORDBREAK) != 0 && !single) {
            WrapParagraph(text, begin, end, width, fm, spans);
        } else {
            spans.emplace_back(begin, end - begin);
        }
    };
    int start = 0;
    const int size = static_cast<int>(text.size());
    if (!single) {
        for (int i = 0; i < size; ++i) {
            if (text[i] == u'\r' || text[i] == u'\n') {
                addParagraph(start, i);
                // CR LF is one break; a CR or an LF alone is one too.
                if (text[i] == u'\r' && i + 1 < size && text[i + 1] == u'\n') {
                    ++i;
                }
                start = i + 1;
            }
        }
    }
    // A break at the very end adds no line: "a\n" is one line, "a\n\n" two. Text left empty by the
    // cleaning still gets one.
    if (start < size || spans.empty()) {
        addParagraph(start, size);
    }

    std::vector<TextLine> lines;
    for (const auto& [begin, length] : spans) {
        TextLine line{text.mid(begin, length), {}};
        for (int mark : marks) {
            if (mark >= begin && mark < begin + length) {
                line.underlined.push_back(mark - begin);
            }
        }
        // Each line is shortened by itself. The marks go because their positions no longer fit the
        // new text.
        if ((format & DT_PATH_ELLIPSIS) != 0 && fm.horizontalAdvance(line.text) > width) {
            line.text = PathEllipsis(line.text, width, fm);
            line.underlined.clear();
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

int DrawTextIn(DeviceContext& dc, const QString& source, RECT* rect, UINT format) {
    if (rect == nullptr) {
        return 0;
    }
    // No text has no height, and measuring collapses the rectangle onto its top left corner.
    if (source.isEmpty()) {
        if ((format & DT_CALCRECT) != 0) {
            rect->right = rect->left;
            rect->bottom = rect->top;
        }
        return 0;
    }
    const QFont& font = QtFontOf(FontOf(dc));
    const QFontMetrics fm(font);
    const int width = rect->right - rect->left;
    const std::vector<TextLine> lines = LayoutText(source, format, width, fm);
    const int lineHeight = fm.height();
    const int height = lineHeight * static_cast<int>(lines.size());
    const bool single = (format & DT_SINGLELINE) != 0;

    // Measuring paints nothing. The incoming width has already decided the wrapping; the rectangle
    // then takes the widest line's width, which can be smaller or larger.
    if ((format & DT_CALCRECT) != 0) {
        int widest = 0;
        for (const TextLine& line : lines) {
            widest = std::max(widest, fm.horizontalAdvance(line.text));
        }
        rect->right = rect->left + widest;
        rect->bottom = rect->top + height;
        return height;
    }

    int top = rect->top;
    // Vertical alignment needs DT_SINGLELINE. A 16-high line in a 30-high rectangle starts (30 -
    // 16) / 2 = 7 below the top.
    if (single && (format & DT_VCENTER) != 0) {
        top = rect->top + (rect->bottom - rect->top - lineHeight) / 2;
    } else if (single && (format & DT_BOTTOM) != 0) {
        top = rect->bottom - lineHeight;
    }

    if (DcPainter painter{dc}) {
        // Intersected, so that a clip already set on the painter stays in force.
        if ((format & DT_NOCLIP) == 0) {
            painter->setClipRect(QRect(rect->left, rect->top, width, rect->bottom - rect->top),
                                 Qt::IntersectClip);
        }
        const QColor textColor = QtColor(dc.attrs.textColor);
        painter->setFont(font);
        painter->setPen(textColor);
        for (size_t i = 0; i < lines.size(); ++i) {
            const TextLine& line = lines[i];
            const int lineWidth = fm.horizontalAdvance(line.text);
            int x = rect->left;
            if ((format & DT_CENTER) != 0) {
                x = rect->left + (width - lineWidth) / 2;
            } else if ((format & DT_RIGHT) != 0) {
                x = rect->right - lineWidth;
            }
            const int y = top + static_cast<int>(i) * lineHeight;
            // Only the box behind the line is filled, not the rest of the rectangle.
            if (dc.attrs.bkMode == OPAQUE) {
                painter->fillRect(QRect(x, y, lineWidth, lineHeight), QtColor(dc.attrs.bkColor));
            }
            // Qt places text by its baseline, hence the ascent.
            painter->drawText(QPoint(x, y + fm.ascent()), line.text);
            for (int mark : line.underlined) {
                // The underline starts after the width of the characters before the mark and is
                // painted as a bar at least one pixel thick.
                const int ux = x + fm.horizontalAdvance(line.text.left(mark));
                const int uw = fm.horizontalAdvance(line.text.mid(mark, 1));
                painter->fillRect(
                    QRect(ux, y + fm.ascent() + fm.underlinePos(), uw, std::max(1, fm.lineWidth())),
                    textColor);
            }
        }
    }
    // An aligned line returns the distance from the rectangle's top to the text's bottom: 7 + 16 =
    // 23 in the case above.
    if (single && (format & (DT_VCENTER | DT_BOTTOM)) != 0) {
        return top - rect->top + lineHeight;
    }
    return height;
}

}  // namespace

int CDC::DrawText(const char* lpszString, int nCount, RECT* lpRect, UINT nFormat) {
    DeviceContext* dc = LookUpDc(m_hDC);
    return dc != nullptr ? DrawTextIn(*dc, Decode(lpszString, nCount), lpRect, nFormat) : 0;
}

int CDC::DrawText(const std::string& str, RECT* lpRect, UINT nFormat) {
    // The size goes along, so a NUL inside the string doesn't end it.
    return DrawText(str.data(), static_cast<int>(str.size()), lpRect, nFormat);
}

CSize CDC::GetTextExtent(const char* lpszString, int nCount) const {
    DeviceContext* dc = LookUpDc(m_hDC);
    if (dc == nullptr) {
        return {};
    }
    const QFontMetrics fm(QtFontOf(FontOf(*dc)));
    // The string is measured as it stands: "&" counts as a character and line breaks add no
    // height, unlike in `DrawText`.
    return {fm.horizontalAdvance(Decode(lpszString, nCount)), fm.height()};
}

CSize CDC::GetTextExtent(const std::string& str) const {
    return GetTextExtent(str.data(), static_cast<int>(str.size()));
}

BOOL CDC::GetTextExtentPoint32(const char* lpszString, int nCount, SIZE* lpSize) const {
    // The context is tested here because `GetTextExtent` has no error result to pass on.
    if (lpSize == nullptr || LookUpDc(m_hDC) == nullptr) {
        return FALSE;
    }
    *lpSize = GetTextExtent(lpszString, nCount);
    return TRUE;
}

BOOL CDC::DrawState(CPoint pt, CSize size, const char* lpszText, UINT nFlags, BOOL bPrefixText,
                    int nTextLen, HBRUSH hBrush) {
    (void)hBrush;
    DeviceContext* dc = LookUpDc(m_hDC);
    if (dc == nullptr || lpszText == nullptr) {
        return FALSE;
    }
    const UINT kind = nFlags & 0x000F;
    // DST_PREFIXTEXT and DST_TEXT decide for themselves; `bPrefixText` counts only for other
    // kinds.
    const bool prefix = kind == DST_PREFIXTEXT || (kind != DST_TEXT && bPrefixText);
    const QString text = Decode(lpszText, nTextLen > 0 ? nTextLen : -1);
    RECT rect{pt.x, pt.y, pt.x + size.cx, pt.y + size.cy};
    // Without clipping, wrapping or alignment the size has no effect on the result: text longer
    // than `size` is drawn in full.
    const UINT format = DT_NOCLIP | (prefix ? 0 : DT_NOPREFIX);
    if ((nFlags & DSS_DISABLED) == 0) {
        DrawTextIn(*dc, text, &rect, format);
        return TRUE;
    }
    const DcAttributes before = dc->attrs;
    // With an opaque background the second pass would paint over the highlight left by the first.
    dc->attrs.bkMode = TRANSPARENT;
    RECT moved{rect.left + 1, rect.top + 1, rect.right + 1, rect.bottom + 1};
    dc->attrs.textColor = GetSysColor(COLOR_BTNHIGHLIGHT);
    DrawTextIn(*dc, text, &moved, format);
    dc->attrs.textColor = GetSysColor(COLOR_BTNSHADOW);
    DrawTextIn(*dc, text, &rect, format);
    // Later drawing must find the caller's mode and colour again; nothing else was changed.
    dc->attrs.bkMode = before.bkMode;
    dc->attrs.textColor = before.textColor;
    return TRUE;
}

BOOL CDC::DrawState(CPoint pt, CSize size, const std::string& text, UINT nFlags, BOOL bPrefixText,
                    int nTextLen, HBRUSH hBrush) {
    // An empty string passes 0, which the other form reads as "up to the NUL", and that is nothing
    // as well.
    return DrawState(pt, size, text.c_str(), nFlags, bPrefixText,
                     nTextLen > 0 ? nTextLen : static_cast<int>(text.size()), hBrush);
}
