// CHyperLink: the text's active zone, colours, hover, tool tip, keys, and its accessible side.
#include "HyperLink.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QToolTip>
#include <QUrl>

#include "ReadableColor.h"
#include "UrlOpener.h"

namespace {

// What a screen reader gets: a link, named by its text, described by its tip (or its target),
// with a press action that opens it.
class CHyperLinkAccessible : public QAccessibleWidget {
public:
    explicit CHyperLinkAccessible(CHyperLink* link) : QAccessibleWidget(link, QAccessible::Link) {}

    QString text(QAccessible::Text t) const override {
        const CHyperLink* link = Link();
        // An explicit accessible name or description set on the widget comes first; the link's own
        // text, tip and target are only fallbacks.
        switch (t) {
            case QAccessible::Name:
                return link->accessibleName().isEmpty() ? link->text() : link->accessibleName();
            case QAccessible::Description:
                if (!link->accessibleDescription().isEmpty()) {
                    return link->accessibleDescription();
                }
                return link->m_strTipText.isEmpty() ? link->GetUrl() : link->m_strTipText;
            case QAccessible::Value:
                return link->GetUrl();
            default:
                return QAccessibleWidget::text(t);
        }
    }

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.linked = true;
        // Read anew on each query, so a link counts as traversed as soon as Activate or SetVisited
        // has set the flag.
        s.traversed = Link()->IsVisited();
        return s;
    }

    QStringList actionNames() const override {
        // The press action goes in front of whatever the base class offers, and doAction and
        // keyBindingsForAction test for the same name.
        return QStringList(pressAction()) + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& actionName) override {
        if (actionName == pressAction()) {
            Link()->Activate();
        } else {
            QAccessibleWidget::doAction(actionName);
        }
    }

    QStringList keyBindingsForAction(const QString& actionName) const override {
        if (actionName == pressAction()) {
            // These must stay in step with the keys that keyPressEvent accepts.
            return {QStringLiteral("Return"), QStringLiteral("Space")};
        }
        return QAccessibleWidget::keyBindingsForAction(actionName);
    }

private:
    CHyperLink* Link() const { return static_cast<CHyperLink*>(widget()); }
};

// Qt offers each installed factory a class name and an object; a null result means "not mine" and
// lets Qt ask elsewhere. The name check is what makes the static_cast here, and the one in Link(),
// valid.
QAccessibleInterface* HyperLinkFactory(const QString& className, QObject* object) {
    if (className == QLatin1String("CHyperLink") && object != nullptr && object->isWidgetType()) {
        return new CHyperLinkAccessible(static_cast<CHyperLink*>(object));
    }
    return nullptr;
}

}  // namespace

// The opener is held by reference, so it has to outlive the link.
CHyperLink::CHyperLink(const QString& text, IUrlOpener& opener, QWidget* parent)
    : QLabel(text, parent), m_opener(opener) {
    QAccessible::installFactory(HyperLinkFactory);  // Qt keeps one entry per factory
    setTextFormat(Qt::PlainText);
    setMouseTracking(true);  // the cursor and hover change inside the label, at the text's edge
    setFocusPolicy(Qt::StrongFocus);
    setContentsMargins(2, 1, 2, 1);  // room for the focus indicator around the text
}

CHyperLink::~CHyperLink() = default;

// Properties.

void CHyperLink::SetUrl(const QString& strUrl) {
    m_strUrl = strUrl;
}

QString CHyperLink::GetUrl() const {
    // A picture link without a URL yields an empty string, because its text is not shown and so
    // cannot stand in as the target.
    return m_strUrl.isEmpty() && IsTextStyle() ? text() : m_strUrl;
}

void CHyperLink::SetUnderlined(bool bUnderlined) {
    m_bUnderlined = bUnderlined;
    update();
}

bool CHyperLink::IsUnderlined() const {
    return m_bUnderlined;
}

void CHyperLink::SetVisited(bool bVisited) {
    m_bVisited = bVisited;
    update();
}

bool CHyperLink::IsVisited() const {
    return m_bVisited;
}

void CHyperLink::SetLinkColors(const QColor& crLink, const QColor& crVisited,
                               const QColor& crHover) {
    m_crLink = crLink;
    m_crVisited = crVisited;
    m_crHover = crHover;
    update();
}

QColor CHyperLink::GetLinkColor() const {
    // A colour set by the owner is used as given, without a contrast check. The palette's colour
    // is adjusted on every call, so it follows changes of palette and background.
    return m_crLink.isValid() ? m_crLink
                              : ReadableOn(palette().color(QPalette::Link), Background());
}

QColor CHyperLink::GetVisitedColor() const {
    return m_crVisited.isValid() ? m_crVisited
                                 : ReadableOn(palette().color(QPalette::LinkVisited), Background());
}

// Further from the background than the link colour, so that hovering never fades the text.
QColor CHyperLink::GetHoverColor() const {
    if (m_crHover.isValid()) {
        return m_crHover;
    }
    const QColor link = GetLinkColor();
    const bool bDarkBack = Background().lightness() < 128;
    QColor hover = bDarkBack ? link.lighter(150) : link.darker(150);
    // White on a dark background cannot get any lighter, so the shade turns the other way:
    // darker(150) makes it a grey of 170, and hovering still shows.
    if (hover == link) {
        hover = bDarkBack ? link.darker(150) : link.lighter(150);
    }
    return ReadableOn(hover, Background());
}

void CHyperLink::SetBackColor(const QColor& crBack) {
    m_crBack = crBack;
    update();
}

QColor CHyperLink::GetBackColor() const {
    return Background();
}

QColor CHyperLink::Background() const {
    return m_crBack.isValid() ? m_crBack : palette().color(backgroundRole());
}

void CHyperLink::SetHandCursor(const QCursor& cursor) {
    m_hHandCursor = cursor;
}

QCursor CHyperLink::GetHandCursor() const {
    return m_hHandCursor;
}

QColor CHyperLink::TextColor() const {
    // Hover wins over visited, so a visited link also reacts to the pointer.
    if (m_bHover) {
        return GetHoverColor();
    }
    return m_bVisited ? GetVisitedColor() : GetLinkColor();
}

// Opening.

bool CHyperLink::OpenUrl(const QString& strUrl) {
    return m_opener.openUrl(QUrl(strUrl.isEmpty() ? GetUrl() : strUrl));
}

// Visited even when the opener refuses the target: the user did follow the link.
void CHyperLink::Activate() {
    // The flag is set before OpenUrl, so anything that runs during opening already sees the link
    // as visited.
    m_bVisited = true;
    update();
    OpenUrl();
}

// Hit test.

bool CHyperLink::IsTextStyle() const {
    return pixmap().isNull();
}

// Has to match what paintEvent draws: one line, in the label's font, placed by the same alignment.
// The hit test and the focus indicator both rely on it.
QRect CHyperLink::TextRect() const {
    const QRect contents = contentsRect();
    const int cxText = fontMetrics().horizontalAdvance(text());
    int x = contents.x();
    // In a right-to-left layout a leading alignment becomes a right one. For 100 pixels of text in
    // contents that start at 2 and are 196 wide, x is 2 at the left, 50 centred and 98 at the
    // right.
    const Qt::Alignment align = QStyle::visualAlignment(layoutDirection(), alignment());
    if ((align & Qt::AlignHCenter) != 0) {
        x += (contents.width() - cxText) / 2;
    } else if ((align & Qt::AlignRight) != 0) {
        x = contents.x() + contents.width() - cxText;
    }
    return {x, 0, cxText, height()};
}

bool CHyperLink::IsPointerOverText(const QPoint& pos) const {
    if (!IsTextStyle()) {
        return rect().contains(pos);
    }
    return TextRect().contains(pos);
}

// Painting.

void CHyperLink::paintEvent(QPaintEvent* event) {
    // QLabel paints pictures itself; a text link is drawn entirely below.
    if (!IsTextStyle()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    if (m_crBack.isValid()) {
        painter.fillRect(rect(), m_crBack);
    }
    QFont font = this->font();
    font.setUnderline(m_bUnderlined);
    painter.setFont(font);
    painter.setPen(TextColor());
    painter.drawText(contentsRect(), static_cast<int>(alignment()) | Qt::TextSingleLine, text());

    if (hasFocus()) {
        const QRect text = TextRect();
        QStyleOptionFocusRect option;
        option.initFrom(this);
        option.state |= QStyle::State_KeyboardFocusChange;  // not only after a Tab
        // Two pixels wider than the text on each side, which fits the side margins set in the
        // constructor; the intersection keeps the frame inside the label when the text is too
        // wide.
        option.rect = QRect(text.x() - 2, 0, text.width() + 4, height()) & rect();
        option.backgroundColor = Background();
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    }
}

// The pointer.

void CHyperLink::UpdateHover(const QPoint& pos) {
    const bool bOver = IsPointerOverText(pos);
    if (bOver) {
        setCursor(m_hHandCursor);
    } else {
        unsetCursor();
    }
    // A picture gets the hand cursor but no hover state, since hover only changes the text colour.
    const bool bHover = bOver && IsTextStyle();
    // Mouse tracking reports every move, so a repaint is requested only when the state flips.
    if (bHover != m_bHover) {
        m_bHover = bHover;
        update();
    }
}

void CHyperLink::enterEvent(QEnterEvent* event) {
    UpdateHover(event->position().toPoint());
    QLabel::enterEvent(event);
}

void CHyperLink::leaveEvent(QEvent* event) {
    unsetCursor();
    if (m_bHover) {
        m_bHover = false;
        update();
    }
    QLabel::leaveEvent(event);
}

void CHyperLink::hideEvent(QHideEvent* event) {
    // A press or hover left over from before hiding must not count once the label is shown again.
    m_bHover = false;
    m_bPressedOnText = false;
    QLabel::hideEvent(event);
}

void CHyperLink::mouseMoveEvent(QMouseEvent* event) {
    UpdateHover(event->position().toPoint());
    QLabel::mouseMoveEvent(event);
}

// A click is a press and a release on the text; beside it the label is not a link.
void CHyperLink::mousePressEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    if (event->button() != Qt::LeftButton || !IsPointerOverText(pos)) {
        // Ignored presses travel on to the parent, as if the label were not there.
        event->ignore();
        return;
    }
    m_bPressedOnText = true;
    event->accept();
}

void CHyperLink::mouseReleaseEvent(QMouseEvent* event) {
    // Worked out before the flag is cleared below. Dragging off the text and releasing there
    // cancels the click, and releasing another button leaves a pending left press alone.
    const bool bClick = m_bPressedOnText && event->button() == Qt::LeftButton &&
                        IsPointerOverText(event->position().toPoint());
    if (event->button() == Qt::LeftButton) {
        m_bPressedOnText = false;
    }
    if (!bClick) {
        event->ignore();
        return;
    }
    event->accept();
    // Comes last, when the press state is already settled, because opening runs code outside this
    // class.
    Activate();
}

// Return belongs to the link, not to the dialog's default button.
void CHyperLink::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) &&
        (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        event->accept();
        // Repeats are accepted but do nothing: holding Return opens the target once, and the
        // repeats do not reach the dialog either.
        if (!event->isAutoRepeat()) {
            Activate();
        }
        return;
    }
    QLabel::keyPressEvent(event);
}

bool CHyperLink::event(QEvent* event) {
    // Without a tip of its own the link falls back to QLabel's normal tool tip handling.
    if (event->type() == QEvent::ToolTip && !m_strTipText.isEmpty()) {
        QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), m_strTipText, this);
        return true;
    }
    return QLabel::event(event);
}
