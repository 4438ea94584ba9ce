// CMsgWnd: placement, slide, mouse and drawing of the entry popup.
#include "MsgWnd.h"

#include <time.h>

#include <QAccessibleWidget>
#include <QApplication>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QStringList>
#include <algorithm>
#include <cstdlib>

#include "Clock.h"
#include "FontSet.h"
#include "ObjData.h"
#include "ScreenGeometry.h"
#include "Text.h"
#include "UiContext.h"

namespace {

constexpr int kSlideStep = 10;  // ms per pixel
constexpr int kEdgeGap = 10;    // from the work area's right or bottom edge
constexpr int kBorder = 1;
constexpr int kTextRight = 342;  // client coordinates, as every position of the drawing
constexpr int kLinesTop = 32;
constexpr int kExtraHeight = 45;  // caption, borders and the space below the last line
// Hostile entries may claim tens of thousands of lines: the drawing, and the memory it
// takes, stop at this height; what lies below is background.
constexpr int kMaxDrawnHeight = 4096;

const QPoint kHandHotSpot(6, 1);  // the tip of the index finger in the cursor artwork

QString Shown(const std::string& bytes) {
    return QString::fromStdString(DisplayText(bytes));
}

// What a reader gets for a text drawn with mnemonics: "&&" is one ampersand, a single one
// only underlines the next character.
QString WithoutMnemonics(const QString& text) {
    QString plain;
    plain.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'&') {
            if (i + 1 >= text.size()) {
                break;
            }
            ++i;
        }
        plain += text[i];
    }
    return plain;
}

std::int64_t Nanoseconds(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

// Screen readers announce a notification; a plain widget would be a silent "filler".
QAccessibleInterface* MsgWndAccessibleFactory(const QString& className, QObject* object) {
    if (className == QLatin1String("CMsgWnd") && object != nullptr && object->isWidgetType()) {
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Notification);
    }
    return nullptr;
}

}  // namespace

CMsgWnd::CMsgWnd(const CUiContext& context)
    : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint),
      m_bitmap(QStringLiteral(":/tavolix/bitmap/130.png")),
      m_hCursor(QPixmap(QStringLiteral(":/tavolix/cursor/131.png")), kHandHotSpot.x(),
                kHandHotSpot.y()),
      m_fontText(QApplication::font("QStatusBar")),
      m_slideIn(context.clock.createTimer([this] { OnSlideIn(); })),
      m_hold(context.clock.createTimer([this] { OnHold(); })),
      m_slideOut(context.clock.createTimer([this] { OnSlideOut(); })),
      m_screens(context.screens) {
    QAccessible::installFactory(MsgWndAccessibleFactory);  // Qt keeps one entry per factory
    // X11: an override-redirect window gets no taskbar button and no focus, and the window
    // manager never moves it off the rectangle each tick asks for.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_OpaquePaintEvent);  // the paint covers every pixel
    setFocusPolicy(Qt::NoFocus);
    setWindowTitle(QString::fromLatin1(kWindowName));
    setCursor(m_hCursor);

    // Opt-in trace of the slide-in for bench/slide: TAVOLIX_TRACE_SLIDE=path appends
    // "tick MONO_NS THREAD_CPU_NS EXTENT" for every slide-in tick and "shown ..." once the
    // popup is fully out (then flushed).
    const char* trace = std::getenv("TAVOLIX_TRACE_SLIDE");
    if (trace != nullptr && *trace != '\0') {
        m_trace = std::fopen(trace, "a");
    }
}

CMsgWnd::~CMsgWnd() {
    if (m_trace != nullptr) {
        std::fclose(m_trace);
    }
}

void CMsgWnd::Show(int nDelay) {
    Hide();
    UpdateAccessibleTexts();
    Place();
    if (nDelay != 0) {
        m_slideIn->start(nDelay);
    }
}

void CMsgWnd::Hide() {
    m_slideIn->stop();
    m_hold->stop();
    m_slideOut->stop();
    hide();
    m_drawn = QPixmap();
    m_drawnFrom = {};
}

// The start rectangle: empty, on the work-area edge next to the panel. The screen need not
// be at the desktop's origin, so the work area is compared with its own screen.
void CMsgWnd::Place() {
    const ScreenArea screen = m_screens.trayScreen();
    const QRect& work = screen.available;
    // Exclusive right and bottom edges, so that the slide's arithmetic is in whole pixels.
    const int workRight = work.x() + work.width();
    const int workBottom = work.y() + work.height();
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    if (work.height() == screen.geometry.height()) {
        // Panel at the left or right, or taking no room.
        bottom = workBottom - kEdgeGap;
        top = bottom - m_nHeight;
        if (work.left() != screen.geometry.left()) {
            m_chDirection = 'R';
            left = right = work.left();
        } else {
            m_chDirection = 'L';
            left = right = workRight;
        }
    } else {
        right = workRight - kEdgeGap;
        left = right - m_nWidth;
        if (work.top() != screen.geometry.top()) {
            m_chDirection = 'D';
            top = bottom = work.top();
        } else {
            m_chDirection = 'U';
            top = bottom = workBottom;
        }
    }
    m_rect = QRect(left, top, right - left, bottom - top);
}

void CMsgWnd::OnSlideIn() {
    switch (m_chDirection) {
        case 'U':
            m_rect.adjust(0, -1, 0, 0);
            break;
        case 'D':
            m_rect.adjust(0, 0, 0, 1);
            break;
        case 'L':
            m_rect.adjust(-1, 0, 0, 0);
            break;
        default:
            m_rect.adjust(0, 0, 1, 0);
            break;
    }
    const bool vertical = m_chDirection == 'U' || m_chDirection == 'D';
    const int extent = vertical ? m_rect.height() : m_rect.width();
    const int full = vertical ? m_nHeight : m_nWidth;
    Trace("tick", extent, false);
    if (m_rect.width() == 1 || m_rect.height() == 1) {
        m_slideIn->start(kSlideStep);
        setGeometry(m_rect);
        show();
        raise();
    } else if (extent >= full) {
        // A paint during the slide may have lowered the full height below the extent already
        // reached (Qt paints when the window is exposed, not before the next tick): stop there
        // rather than grow forever.
        switch (m_chDirection) {
            case 'U':
                m_rect.setTop(m_rect.bottom() + 1 - full);
                break;
            case 'D':
                m_rect.setHeight(full);
                break;
            case 'L':
                m_rect.setLeft(m_rect.right() + 1 - full);
                break;
            default:
                m_rect.setWidth(full);
                break;
        }
        m_slideIn->stop();
        setGeometry(m_rect);
        m_hold->start(static_cast<int>(m_nHoldTime));
        Trace("shown", full, true);
        emit shown();
    } else {
        setGeometry(m_rect);
    }
}

void CMsgWnd::OnHold() {
    m_hold->stop();
    m_slideOut->start(kSlideStep);
}

void CMsgWnd::OnSlideOut() {
    switch (m_chDirection) {
        case 'U':
            m_rect.adjust(0, 1, 0, 0);
            break;
        case 'D':
            m_rect.adjust(0, 0, 0, -1);
            break;
        case 'L':
            m_rect.adjust(1, 0, 0, 0);
            break;
        default:
            m_rect.adjust(0, 0, -1, 0);
            break;
    }
    if (m_rect.width() == 0 || m_rect.height() == 0) {
        Hide();
    } else {
        setGeometry(m_rect);
    }
}

void CMsgWnd::enterEvent(QEnterEvent* event) {
    m_bHover = true;
    QWidget::enterEvent(event);
}

void CMsgWnd::leaveEvent(QEvent* event) {
    m_bHover = false;
    QWidget::leaveEvent(event);
}

// Only while a button is down (the press grabs the pointer): leaving then sends no leave
// event until the release, so the position says whether the pointer is still over it.
void CMsgWnd::mouseMoveEvent(QMouseEvent* event) {
    m_bHover = rect().contains(event->position().toPoint());
    QWidget::mouseMoveEvent(event);
}

void CMsgWnd::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && m_bHover) {
        m_bPressed = true;
    } else {
        QWidget::mousePressEvent(event);
    }
}

void CMsgWnd::mouseReleaseEvent(QMouseEvent* event) {
    const bool click = event->button() == Qt::LeftButton && m_bHover && m_bPressed &&
                       rect().contains(event->position().toPoint());
    m_bPressed = false;
    if (click) {
        Hide();
        emit clicked();
    } else {
        QWidget::mouseReleaseEvent(event);
    }
}

void CMsgWnd::hideEvent(QHideEvent* event) {
    // Hidden, the pointer is over it no more; a press started over it cannot end over it.
    m_bHover = false;
    m_bPressed = false;
    QWidget::hideEvent(event);
}

void CMsgWnd::UpdateAccessibleTexts() {
    if (m_pEntry == nullptr) {
        setAccessibleName(QString());
        setAccessibleDescription(QString());
        return;
    }
    setAccessibleName(WithoutMnemonics(Shown(m_pEntry->m_strCaption)));
    QStringList lines;
    for (const std::string& line : m_pEntry->m_lines) {
        lines << WithoutMnemonics(Shown(line));
    }
    setAccessibleDescription(lines.join(u'\n'));
}

void CMsgWnd::paintEvent(QPaintEvent* /*event*/) {
    const int nLineHeight = QFontMetrics(m_fontText, this).height();
    const std::size_t lines = m_pEntry != nullptr ? m_pEntry->m_lines.size() : 0;
    m_nHeight = static_cast<int>(lines) * nLineHeight + kExtraHeight;
    DrawEntryIfStale(nLineHeight);

    // The drawing's top left at the client's; a window larger than the drawing (placed with
    // an older height) shows background below it.
    QPainter painter(this);
    const QRect client = rect().adjusted(kBorder, kBorder, -kBorder, -kBorder);
    painter.setClipRect(client);
    painter.drawPixmap(client.topLeft(), m_drawn);
    if (client.height() > m_drawnFrom.height) {
        painter.fillRect(client.adjusted(0, m_drawnFrom.height, 0, 0),
                         palette().color(QPalette::ToolTipBase));
    }
    painter.setClipping(false);

    const QColor frame = palette().color(QPalette::ToolTipText);
    const QRect all = rect();
    painter.fillRect(QRect(all.left(), all.top(), all.width(), kBorder), frame);
    painter.fillRect(QRect(all.left(), all.bottom() + 1 - kBorder, all.width(), kBorder), frame);
    painter.fillRect(QRect(all.left(), all.top(), kBorder, all.height()), frame);
    painter.fillRect(QRect(all.right() + 1 - kBorder, all.top(), kBorder, all.height()), frame);
}

void CMsgWnd::DrawEntryIfStale(int nLineHeight) {
    const QColor base = palette().color(QPalette::ToolTipBase);
    const QColor text = palette().color(QPalette::ToolTipText);
    const qreal ratio = devicePixelRatioF();
    const int width = m_nWidth - 2 * kBorder;
    const int height = std::min(m_nHeight, kMaxDrawnHeight) - 2 * kBorder;
    static const std::string kNone;
    const std::string& caption = m_pEntry != nullptr ? m_pEntry->m_strCaption : kNone;
    static const std::vector<std::string> kNoLines;
    const std::vector<std::string>& lines = m_pEntry != nullptr ? m_pEntry->m_lines : kNoLines;
    const Drawn& from = m_drawnFrom;
    if (!m_drawn.isNull() && from.width == width && from.height == height && from.ratio == ratio &&
        from.base == base && from.text == text && from.caption == caption && from.lines == lines) {
        return;
    }
    m_drawn = QPixmap(QSize(width, height) * ratio);
    m_drawn.setDevicePixelRatio(ratio);
    QPainter painter(&m_drawn);
    painter.fillRect(QRect(0, 0, width, height), base);
    painter.setPen(text);
    DrawEntry(painter, nLineHeight);
    m_drawnFrom = {caption, lines, base, text, width, height, ratio};
}

// Client coordinates. Each text is clipped to its rectangle: a caption too wide is cut at
// the right, a line too wide breaks after its last whole word and the rest is not seen.
// Ampersands mark mnemonics, so "&&" shows one.
void CMsgWnd::DrawEntry(QPainter& painter, int nLineHeight) const {
    painter.drawPixmap(QRect(5, 5, 16, 16), m_bitmap);
    if (m_pEntry == nullptr) {
        return;
    }
    const QFont& captionFont = GetFontSet().m_fontBoldUnderline;
    const int captionHeight = QFontMetrics(captionFont, this).height();
    painter.setFont(captionFont);
    painter.drawText(QRect(35, 7, kTextRight - 35, captionHeight + 9 - 7),
                     Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextShowMnemonic,
                     Shown(m_pEntry->m_strCaption));

    painter.setFont(m_fontText);
    const int bottom =
        static_cast<int>(painter.device()->height() / painter.device()->devicePixelRatioF());
    int y = kLinesTop;
    for (const std::string& line : m_pEntry->m_lines) {
        if (y >= bottom) {
            break;
        }
        painter.drawText(QRect(8, y, kTextRight - 8, nLineHeight),
                         Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap | Qt::TextShowMnemonic,
                         Shown(line));
        y += nLineHeight;
    }
}

void CMsgWnd::Trace(const char* what, int extent, bool flush) const {
    if (m_trace == nullptr) {
        return;
    }
    std::fprintf(m_trace, "%s %lld %lld %d\n", what,
                 static_cast<long long>(Nanoseconds(CLOCK_MONOTONIC)),
                 static_cast<long long>(Nanoseconds(CLOCK_THREAD_CPUTIME_ID)), extent);
    if (flush) {
        std::fflush(m_trace);
    }
}
