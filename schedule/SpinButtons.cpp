// CSpinButtons: two arrow buttons that report a step of one up or down.
#include "SpinButtons.h"

#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QToolButton* MakeArrow(QWidget* parent, Qt::ArrowType arrow, const QString& name) {
    auto* button = new QToolButton(parent);
    button->setArrowType(arrow);
    button->setAutoRepeat(true);
    button->setFocusPolicy(Qt::NoFocus);
    // Half the row each, however tall the row is at this font and scale.
    button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
    button->setAccessibleName(name);
    button->setToolTip(name);
    return button;
}

}  // namespace

CSpinButtons::CSpinButtons(QWidget* parent) : QWidget(parent) {
    setAccessibleName(tr("Interval up/down"));
    m_up = MakeArrow(this, Qt::UpArrow, tr("One second more"));
    m_down = MakeArrow(this, Qt::DownArrow, tr("One second less"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_up);
    layout->addWidget(m_down);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    connect(m_up, &QToolButton::clicked, this, [this] { emit stepped(1); });
    connect(m_down, &QToolButton::clicked, this, [this] { emit stepped(-1); });
}

QSize CSpinButtons::sizeHint() const {
    // As wide as a scroll bar is thick: the arrows scale with the style and the screen.
    const int width = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    return {width, 2 * width};
}

QSize CSpinButtons::minimumSizeHint() const {
    return sizeHint() / 2;
}
