// CMsgWnd: the popup that slides out of the panel's edge with one entry and tells its owner.
#pragma once

#include <QColor>
#include <QCursor>
#include <QFont>
#include <QPixmap>
#include <QRect>
#include <QWidget>
#include <cstdint>
#include <cstdio>
#include <memory>

#include "EntryLayout.h"

class CObjData;
class IScreenGeometry;
class ITimer;
struct CUiContext;
struct ScreenArea;

// Shows `m_pEntry` (set by the owner before each Show, not owned) in the tool-tip colours, on
// the work-area edge next to the panel of the screen with the tray. A top-level window that
// takes neither the focus nor a taskbar button; hidden until shown. Its lines wrap, and it is
// never taller than the work area: what does not fit ends with "…".
class CMsgWnd : public QWidget {
    Q_OBJECT

public:
    explicit CMsgWnd(const CUiContext& context);
    ~CMsgWnd() override;

    // Hides the popup, lays out `m_pEntry` for the tray screen's work area, places it on the
    // edge and, unless `nDelay` is 0, starts the slide-in after `nDelay` ms.
    void Show(int nDelay);
    // Stops every timer and hides the window; signals nothing.
    void Hide();

    const CObjData* m_pEntry = nullptr;

    QPixmap m_bitmap;   // the picture at the top left
    QCursor m_hCursor;  // the hand shown while the pointer is over the popup
    QFont m_fontText;   // the lines: the status-bar font
    bool m_bPressed = false;
    bool m_bHover = false;
    std::uint32_t m_nHoldTime = 1000000;  // ms fully out before sliding back
    QRect m_rect;                         // on the desktop, while placed and sliding
    int m_nWidth = 350;
    int m_nHeight = 150;       // set by every Show to fit the entry, at most the work area
    char m_chDirection = 'U';  // 'U', 'D', 'L' or 'R': set by every placement

    // The name of the window, for the desktop tests that look for it.
    static constexpr char kWindowName[] = "Tavolix popup";

    // The entry as the last Show laid it out.
    const CEntryLayout& Layout() const { return m_layout; }
    // The picture of the entry the ticks copy (device pixels); empty until painted.
    QSize DrawnSize() const { return m_drawn.size(); }

signals:
    // Fully out: the slide-in has ended.
    void shown();
    // Clicked (pressed and released over the popup); the popup has already hidden itself.
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void OnSlideIn();
    void OnHold();
    void OnSlideOut();
    void Place(const ScreenArea& screen);
    void UpdateAccessibleTexts();
    // The entry at full size into m_drawn, unless it already holds this layout as it is now.
    void DrawEntryIfStale();
    void Trace(const char* what, int extent, bool flush) const;

    std::unique_ptr<ITimer> m_slideIn;
    std::unique_ptr<ITimer> m_hold;
    std::unique_ptr<ITimer> m_slideOut;
    IScreenGeometry& m_screens;

    CEntryLayout m_layout;
    unsigned m_nLayouts = 0;  // counts the layouts, so that a drawing knows which it shows

    // The entry as last drawn, full size, and what it was drawn from: each slide tick resizes
    // the window and Qt repaints all of it, so the ticks copy pixels instead of laying out the
    // text again. Dropped by Hide.
    struct Drawn {
        unsigned layout = 0;
        QColor base;
        QColor text;
        int width = 0;
        int height = 0;
        qreal ratio = 0;
    };
    QPixmap m_drawn;
    Drawn m_drawnFrom;

    std::FILE* m_trace = nullptr;  // TAVOLIX_TRACE_SLIDE, opt-in
};
