// CMsgWnd: placement, slide, mouse and drawing of the entry popup.
#include "MsgWnd.h"

#include <time.h>

#include <QAccessibleWidget>
#include <QApplication>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <cstdlib>

#include "Clock.h"
#include "FontSet.h"
#include "ObjData.h"
#include "ResourceImage.h"
#include "ScreenGeometry.h"
#include "UiContext.h"

namespace {

constexpr int kSlideStep = 10;  // ms per pixel
constexpr int kEdgeGap = 10;    // from the work area's right or bottom edge
constexpr int kBorder = 1;

const QPoint kHandHotSpot(6, 1);  // the tip of the index finger in the cursor artwork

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
      m_bitmap(LoadResourcePixmap(QStringLiteral(":/tavolix/bitmap/130.png"))),
      m_hCursor(LoadResourcePixmap(QStringLiteral(":/tavolix/cursor/131.png")), kHandHotSpot.x(),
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
    // The height comes from the entry and the work area before the placement needs it, on
    // every edge; never taller than the work area, with a gap at either end.
    const ScreenArea screen = m_screens.trayScreen();
    m_layout.Lay(m_pEntry, GetFontSet().m_fontBoldUnderline, m_fontText, this,
                 screen.available.height() - 2 * kEdgeGap);
    ++m_nLayouts;
    m_nHeight = m_layout.Height();
    UpdateAccessibleTexts();
    Place(screen);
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
void CMsgWnd::Place(const ScreenArea& screen) {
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
        // Fully out, also where the full size was reached before this tick (a popup of one
        // pixel): never grow past it.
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

// What is shown is what a reader gets: the caption as elided, the rows that fit.
void CMsgWnd::UpdateAccessibleTexts() {
    setAccessibleName(m_layout.ShownCaption());
    setAccessibleDescription(m_layout.ShownText());
}

void CMsgWnd::paintEvent(QPaintEvent* /*event*/) {
    DrawEntryIfStale();

    // The drawing's top left at the client's; while sliding, the window shows a part of it.
    QPainter painter(this);
    const QRect client = rect().adjusted(kBorder, kBorder, -kBorder, -kBorder);
    painter.setClipRect(client);
    painter.drawPixmap(client.topLeft(), m_drawn);
    painter.setClipping(false);

    const QColor frame = palette().color(QPalette::ToolTipText);
    const QRect all = rect();
    painter.fillRect(QRect(all.left(), all.top(), all.width(), kBorder), frame);
    painter.fillRect(QRect(all.left(), all.bottom() + 1 - kBorder, all.width(), kBorder), frame);
    painter.fillRect(QRect(all.left(), all.top(), kBorder, all.height()), frame);
    painter.fillRect(QRect(all.right() + 1 - kBorder, all.top(), kBorder, all.height()), frame);
}

void CMsgWnd::DrawEntryIfStale() {
    const QColor base = palette().color(QPalette::ToolTipBase);
    const QColor text = palette().color(QPalette::ToolTipText);
    const qreal ratio = devicePixelRatioF();
    const int width = m_nWidth - 2 * kBorder;
    const int height = std::max(m_nHeight - 2 * kBorder, 1);
    const Drawn& from = m_drawnFrom;
    if (!m_drawn.isNull() && from.layout == m_nLayouts && from.width == width &&
        from.height == height && from.ratio == ratio && from.base == base && from.text == text) {
        return;
    }
    m_drawn = QPixmap(QSize(width, height) * ratio);
    m_drawn.setDevicePixelRatio(ratio);
    QPainter painter(&m_drawn);
    painter.fillRect(QRect(0, 0, width, height), base);
    painter.setPen(text);
    // Client coordinates: the drawing's origin is one pixel in from the border.
    painter.drawPixmap(QRect(5, 5, 16, 16), m_bitmap);
    m_layout.Draw(painter);
    m_drawnFrom = {m_nLayouts, base, text, width, height, ratio};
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
