// CEntryLayout: an entry laid out for the popup, bounded by the height it may take.
#pragma once

#include <QFont>
#include <QString>
#include <QTextLayout>
#include <memory>
#include <vector>

class CObjData;
class QPaintDevice;
class QPainter;

// The caption on one row, elided with "…" when wider than the popup; below it each line
// wrapped at word boundaries (a word wider than the popup breaks anywhere) onto as many rows as
// it needs. Only the rows that fit into the height allowed are laid out, and the last of them
// ends with "…" when anything is left, so the cost follows what is visible, not the entry.
class CEntryLayout {
public:
    // Client coordinates of the popup, 350 pixels wide with a one-pixel border.
    static constexpr int kCaptionLeft = 35;
    static constexpr int kCaptionTop = 7;
    static constexpr int kTextLeft = 8;
    static constexpr int kTextRight = 342;
    static constexpr int kLinesTop = 32;
    static constexpr int kExtraHeight = 45;  // caption, borders and the space below the rows

    // Lays out `entry` (null: nothing) for a popup at most `maxHeight` pixels high.
    void Lay(const CObjData* entry, const QFont& captionFont, const QFont& textFont,
             QPaintDevice* device, int maxHeight);
    // Draws the caption and the rows, in the painter's pen and client coordinates.
    void Draw(QPainter& painter) const;

    // The popup's full height, borders included: the rows laid out plus kExtraHeight.
    int Height() const { return m_nHeight; }
    int RowCount() const { return m_nRows; }
    // Lines of the entry of which at least one row is laid out.
    int LaidOutLines() const { return static_cast<int>(m_lines.size()); }
    // Something of the entry did not fit and the last row ends with "…".
    bool IsCut() const { return m_bCut; }
    int LineHeight() const { return m_nLineHeight; }

    // What is shown, as plain text for screen readers: the caption as elided, and the rows
    // of each line, the lines one to a line of text.
    const QString& ShownCaption() const { return m_strCaption; }
    QString ShownText() const;

private:
    struct Line {
        std::unique_ptr<QTextLayout> layout;
        int rows = 0;     // of the layout's lines, those drawn
        int top = 0;      // y of its first row
        QString lastRow;  // when the entry is cut here: the elided last row, drawn instead
    };

    QFont m_captionFont;
    QFont m_textFont;
    QString m_strCaption;        // plain, as elided
    QString m_strCaptionMarked;  // with its mnemonic marks, for drawing
    int m_nCaptionHeight = 0;
    int m_nLineHeight = 0;
    int m_nLinesTop = kLinesTop;
    int m_nHeight = kExtraHeight;
    int m_nRows = 0;
    bool m_bCut = false;
    std::vector<Line> m_lines;
};
