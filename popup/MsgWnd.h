// CMsgWnd: the popup that slides out of the panel's edge with one entry and tells its owner.
#pragma once

#include <QWidget>

class CObjData;
struct CUiContext;

// Shows `m_pEntry` (set by the owner before each Show, not owned) in the tool-tip colours, on
// the work-area edge next to the panel of the screen with the tray. A top-level window that
// takes neither the focus nor a taskbar button; hidden until shown.
class CMsgWnd : public QWidget {
    Q_OBJECT

public:
    explicit CMsgWnd(const CUiContext& context);
    ~CMsgWnd() override;

    // Hides the popup, places it on the edge and, unless `nDelay` is 0, starts the slide-in
    // after `nDelay` ms.
    void Show(int nDelay);
    // Stops every timer and hides the window; signals nothing.
    void Hide();

    const CObjData* m_pEntry = nullptr;

signals:
    // Fully out: the slide-in has ended.
    void shown();
    // Clicked (pressed and released over the popup); the popup has already hidden itself.
    void clicked();
};
