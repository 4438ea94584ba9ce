// CSpinButtons: the small up/down control beside the interval's edit box.
#pragma once

#include <QWidget>

class QToolButton;

// Two arrow buttons stacked to the height of the row they sit in. They take no focus: the
// edit box beside them steps with its Up and Down keys instead, as a spin box does.
class CSpinButtons : public QWidget {
    Q_OBJECT

public:
    explicit CSpinButtons(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    QToolButton* m_up = nullptr;
    QToolButton* m_down = nullptr;

signals:
    // +1 from the upper arrow, -1 from the lower one (once per click, and again while held).
    void stepped(int delta);
};
