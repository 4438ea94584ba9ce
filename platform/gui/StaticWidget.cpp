// The static control on a QLabel: text or icon, and the classic painting into a DC.
#include <QImage>
#include <QLabel>
#include <QPixmap>

#include "ControlWidgetsPrivate.h"
#include "DC.h"
#include "Icon.h"
#include "SysColors.h"
#include "SystemMetrics.h"
#include "Wnd.h"

namespace {

// Static text or icon.
class CStaticWidget : public QLabel {
public:
    CStaticWidget(QWidget* parent, DWORD style) : QLabel(parent), m_style(style) {
        // Without this QLabel would guess the format, and text that looks like markup would be
        // rendered instead of shown as written.
        setTextFormat(Qt::PlainText);
        switch (style & SS_TYPEMASK) {
            case SS_CENTER:
                setAlignment(Qt::AlignHCenter | Qt::AlignTop);
                setWordWrap(true);
                break;
            case SS_RIGHT:
                setAlignment(Qt::AlignRight | Qt::AlignTop);
                setWordWrap(true);
                break;
            case SS_ICON:
                setAlignment(Qt::AlignLeft | Qt::AlignTop);
                break;
            // Every type not named above, plain left-aligned text included, is laid out as wrapped
            // left text.
            default:
                setAlignment(Qt::AlignLeft | Qt::AlignTop);
                setWordWrap(true);
                break;
        }
    }
    ~CStaticWidget() override {
        // The label owns only the icon it holds at the end; icons replaced through SetIcon have
        // passed to the caller.
        if (m_icon != nullptr) {
            DestroyIcon(m_icon);
        }
    }
    // Two copies would both destroy the same icon.
    CStaticWidget(const CStaticWidget&) = delete;
    CStaticWidget& operator=(const CStaticWidget&) = delete;

    bool IsIcon() const { return (m_style & SS_TYPEMASK) == SS_ICON; }

    // Takes ownership of `icon` (the previous one is returned to the caller); an icon static
    // takes the icon's size unless told to centre it.
    HICON SetIcon(HICON icon) {
        const HICON previous = m_icon;
        m_icon = icon;
        // The pixel-grid size made for the screen's density, shown at the icon's size.
        const QImage image = IconToQtImageAt(icon, CSize(), devicePixelRatioF());
        // An empty image clears the pixmap and leaves the label's size as it was.
        setPixmap(image.isNull() ? QPixmap() : QPixmap::fromImage(image));
        if (!image.isNull() && (m_style & SS_CENTERIMAGE) == 0) {
            resize(GetIconSize(icon).cx, GetIconSize(icon).cy);
        }
        return previous;
    }
    HICON Icon() const { return m_icon; }

private:
    DWORD m_style;
    HICON m_icon = nullptr;
};

// The classic static painting into a DC (DefWindowProc(WM_PAINT, hdc) of a subclassed static):
// the parent chooses the colours and brush through WM_CTLCOLORSTATIC.
void PaintStaticInto(HWND hwnd, CStaticWidget* label, HDC hdc) {
    CDC* dc = CDC::FromHandle(hdc);
    if (dc == nullptr) {
        return;
    }
    // The colours, brush and font selected below belong to this painting only; RestoreDC gives the
    // caller's DC back as it came.
    const int saved = dc->SaveDC();
    CRect client(0, 0, label->width(), label->height());
    // These defaults must be set before the parent is asked, so that its handler can replace them
    // and they stand if it does not.
    dc->SetTextColor(GetSysColor(COLOR_WINDOWTEXT));
    dc->SetBkColor(GetSysColor(COLOR_BTNFACE));
    const HWND parent = ::GetParent(hwnd);
    const auto brush = parent != nullptr
                           ? reinterpret_cast<HBRUSH>(::SendMessage(parent, WM_CTLCOLORSTATIC,
                                                                    reinterpret_cast<WPARAM>(hdc),
                                                                    reinterpret_cast<LPARAM>(hwnd)))
                           : nullptr;
    // Without a brush the button face is used. FillSolidRect changes the DC's background colour,
    // so the one in force, perhaps the parent's choice, is put back for the text.
    if (brush == nullptr) {
        const COLORREF bk = dc->GetBkColor();
        dc->FillSolidRect(&client, GetSysColor(COLOR_BTNFACE));
        dc->SetBkColor(bk);
    } else if (brush != static_cast<HBRUSH>(GetStockObject(NULL_BRUSH))) {
        // PatBlt paints with the selected brush, so the selection comes first. The stock null
        // brush skips this branch, and what is already in the DC shows through.
        dc->SelectObject(static_cast<HGDIOBJ>(brush));
        dc->PatBlt(client.left, client.top, client.Width(), client.Height(), PATCOPY);
    }
    if (label->IsIcon()) {
        if (label->Icon() != nullptr) {
            dc->DrawState(CPoint(0, 0), CSize(0, 0), label->Icon(), DST_ICON);
        }
    } else {
        const DWORD style = StyleOf(hwnd);
        // With no font set on the window, the text is drawn in the font the DC already has.
        if (auto font = reinterpret_cast<HFONT>(::SendMessage(hwnd, WM_GETFONT, 0, 0))) {
            dc->SelectObject(static_cast<HGDIOBJ>(font));
        }
        // Wraps as the label does on screen; with neither flag added below, the text is
        // left-aligned.
        UINT format = DT_WORDBREAK;
        if ((style & SS_TYPEMASK) == SS_CENTER) {
            format |= DT_CENTER;
        } else if ((style & SS_TYPEMASK) == SS_RIGHT) {
            format |= DT_RIGHT;
        }
        // Without DT_NOPREFIX, DrawText takes an ampersand as the mark of an underlined letter
        // instead of drawing it.
        if ((style & SS_NOPREFIX) != 0) {
            format |= DT_NOPREFIX;
        }
        dc->DrawText(TextOf(label->text()), &client, format);
    }
    dc->RestoreDC(saved);
}

}  // namespace

LRESULT StaticProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* label = dynamic_cast<CStaticWidget*>(CWnd::WidgetOfHandle(hwnd));
    if (label != nullptr) {
        switch (message) {
            case STM_SETICON:
                return reinterpret_cast<LRESULT>(label->SetIcon(reinterpret_cast<HICON>(wParam)));
            case STM_GETICON:
                return reinterpret_cast<LRESULT>(label->Icon());
            case WM_PAINT:
                // Only a WM_PAINT that carries a DC is painted here; an ordinary one has wParam 0
                // and goes on to DefWindowProc.
                if (wParam != 0) {
                    PaintStaticInto(hwnd, label, reinterpret_cast<HDC>(wParam));
                    return 0;
                }
                break;
            default:
                break;
        }
    }
    return ::DefWindowProc(hwnd, message, wParam, lParam);
}

// An icon static ignores `label`, and a text static ignores `imageId`.
QWidget* MakeStaticWidget(QWidget* parent, DWORD style, const QString& label, const QRect& rect,
                          UINT imageId) {
    auto* s = new CStaticWidget(parent, style);
    if ((style & SS_TYPEMASK) == SS_ICON) {
        // Without SS_REALSIZEIMAGE an icon static shows the icon at the standard size.
        const bool real = (style & SS_REALSIZEIMAGE) != 0;
        // An image id of 0 makes an icon static with no icon yet; STM_SETICON can supply one
        // later.
        const HICON icon = imageId != 0
                               ? LoadIconImage(imageId, real ? 0 : GetSystemMetrics(SM_CXICON),
                                               real ? 0 : GetSystemMetrics(SM_CYICON))
                               : nullptr;
        s->setGeometry(rect);
        // Must follow setGeometry: SetIcon may resize the label to the icon, and setting the
        // rectangle afterwards would undo that.
        s->SetIcon(icon);
        return s;
    }
    s->setText(label);
    s->setGeometry(rect);
    return s;
}

bool IsStaticWidget(const QWidget* widget) {
    return dynamic_cast<const CStaticWidget*>(widget) != nullptr;
}
