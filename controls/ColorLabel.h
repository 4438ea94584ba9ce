// CColorLabel: a label that shows a text of its owner's in a chosen colour and the bold font.
#pragma once

#include <QColor>
#include <QLabel>

// The text is the label's own (text()), so its accessible name is always the text shown.
class CColorLabel : public QLabel {
    Q_OBJECT

public:
    explicit CColorLabel(QWidget* parent = nullptr);

    // The text (empty for none) and its colour; an invalid colour is the palette's text colour.
    void SetColorText(const QString& text, const QColor& color = {});

    QSize minimumSizeHint() const override;

    QColor m_crText;
    bool m_bPathEllipsis = false;  // shorten with "..." instead of wrapping at words

protected:
    void paintEvent(QPaintEvent* event) override;
};
