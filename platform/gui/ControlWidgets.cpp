// The standard controls on Qt widgets: their window procedures and the notifications they send.
#include "ControlWidgets.h"

#include <QComboBox>
#include <QGroupBox>
#include <QIcon>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSlider>
#include <QStyleOption>
#include <QStylePainter>
#include <QTabBar>
#include <algorithm>
#include <charconv>
#include <cstring>
#include <string>
#include <vector>

#include "DC.h"
#include "DCPrivate.h"
#include "Icon.h"
#include "ImageList.h"
#include "SysColors.h"
#include "SystemMetrics.h"
#include "WindowManager.h"
#include "Wnd.h"

namespace {

constexpr const char* kStaticClass = "Static";
constexpr const char* kButtonClass = "Button";
constexpr const char* kEditClass = "Edit";
constexpr const char* kComboClass = "ComboBox";
constexpr const char* kSliderClass = "msctls_trackbar32";
constexpr const char* kSpinClass = "msctls_updown32";
constexpr const char* kTabClass = "SysTabControl32";

// Scroll codes the spin sends with WM_VSCROLL / WM_HSCROLL.
constexpr UINT SB_THUMBPOSITION = 4;
constexpr UINT SB_ENDSCROLL = 8;
// The spin's auto-repeat timer: first repeat after a pause, then steady steps.
constexpr UINT_PTR kSpinRepeatTimer = 0x7E51;
constexpr UINT kSpinFirstDelayMs = 400;
constexpr UINT kSpinRepeatMs = 100;

// The window a widget is, or null before it has a handle (not its parent's).
HWND OwnHandle(const QWidget* widget) {
    const HWND hwnd = CWnd::HandleOfWidget(widget);
    return hwnd != nullptr && CWnd::WidgetOfHandle(hwnd) == widget ? hwnd : nullptr;
}

DWORD StyleOf(HWND hwnd) {
    CWnd* wnd = CWnd::FromHandle(hwnd);
    return wnd != nullptr ? wnd->GetStyle() : 0;
}

int IdOf(HWND hwnd) {
    CWnd* wnd = CWnd::FromHandle(hwnd);
    return wnd != nullptr ? wnd->GetDlgCtrlID() : 0;
}

// Controls report to their parent window, as in Win32.
void SendCommand(const QWidget* widget, WORD code) {
    const HWND hwnd = OwnHandle(widget);
    const HWND parent = hwnd != nullptr ? ::GetParent(hwnd) : nullptr;
    if (parent != nullptr) {
        ::SendMessage(parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(IdOf(hwnd)), code),
                      reinterpret_cast<LPARAM>(hwnd));
    }
}

LRESULT SendNotify(const QWidget* widget, NMHDR& header, UINT code) {
    const HWND hwnd = OwnHandle(widget);
    const HWND parent = hwnd != nullptr ? ::GetParent(hwnd) : nullptr;
    if (parent == nullptr) {
        return 0;
    }
    header.hwndFrom = hwnd;
    header.idFrom = static_cast<UINT_PTR>(IdOf(hwnd));
    header.code = code;
    return ::SendMessage(parent, WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header));
}

void SendScroll(const QWidget* widget, UINT message, UINT code, int pos) {
    const HWND hwnd = OwnHandle(widget);
    const HWND parent = hwnd != nullptr ? ::GetParent(hwnd) : nullptr;
    if (parent != nullptr) {
        ::SendMessage(parent, message, MAKEWPARAM(static_cast<WORD>(code), static_cast<WORD>(pos)),
                      reinterpret_cast<LPARAM>(hwnd));
    }
}

std::string TextOf(const QString& text) {
    return text.toUtf8().toStdString();
}

int CopyText(const QString& text, char* buffer) {
    const std::string bytes = TextOf(text);
    if (buffer != nullptr) {
        std::memcpy(buffer, bytes.c_str(), bytes.size() + 1);
    }
    return static_cast<int>(bytes.size());
}

// A whole decimal number with optional sign and surrounding blanks.
bool ParseInt(const QString& text, int& value) {
    const std::string s = TextOf(text.trimmed());
    const char* first = s.c_str();
    const char* last = first + s.size();
    if (first != last && *first == '+') {
        ++first;
    }
    const auto [end, ec] = std::from_chars(first, last, value);
    return ec == std::errc() && end == last && first != last;
}

// Static text or icon.
class CStaticWidget : public QLabel {
public:
    CStaticWidget(QWidget* parent, DWORD style) : QLabel(parent), m_style(style) {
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
            default:
                setAlignment(Qt::AlignLeft | Qt::AlignTop);
                setWordWrap(true);
                break;
        }
    }
    ~CStaticWidget() override {
        if (m_icon != nullptr) {
            DestroyIcon(m_icon);
        }
    }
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
    const int saved = dc->SaveDC();
    CRect client(0, 0, label->width(), label->height());
    dc->SetTextColor(GetSysColor(COLOR_WINDOWTEXT));
    dc->SetBkColor(GetSysColor(COLOR_BTNFACE));
    const HWND parent = ::GetParent(hwnd);
    const auto brush = parent != nullptr
                           ? reinterpret_cast<HBRUSH>(::SendMessage(parent, WM_CTLCOLORSTATIC,
                                                                    reinterpret_cast<WPARAM>(hdc),
                                                                    reinterpret_cast<LPARAM>(hwnd)))
                           : nullptr;
    if (brush == nullptr) {
        const COLORREF bk = dc->GetBkColor();
        dc->FillSolidRect(&client, GetSysColor(COLOR_BTNFACE));
        dc->SetBkColor(bk);
    } else if (brush != static_cast<HBRUSH>(GetStockObject(NULL_BRUSH))) {
        dc->SelectObject(static_cast<HGDIOBJ>(brush));
        dc->PatBlt(client.left, client.top, client.Width(), client.Height(), PATCOPY);
    }
    if (label->IsIcon()) {
        if (label->Icon() != nullptr) {
            dc->DrawState(CPoint(0, 0), CSize(0, 0), label->Icon(), DST_ICON);
        }
    } else {
        const DWORD style = StyleOf(hwnd);
        if (auto font = reinterpret_cast<HFONT>(::SendMessage(hwnd, WM_GETFONT, 0, 0))) {
            dc->SelectObject(static_cast<HGDIOBJ>(font));
        }
        UINT format = DT_WORDBREAK;
        if ((style & SS_TYPEMASK) == SS_CENTER) {
            format |= DT_CENTER;
        } else if ((style & SS_TYPEMASK) == SS_RIGHT) {
            format |= DT_RIGHT;
        }
        if ((style & SS_NOPREFIX) != 0) {
            format |= DT_NOPREFIX;
        }
        dc->DrawText(TextOf(label->text()), &client, format);
    }
    dc->RestoreDC(saved);
}

LRESULT StaticProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* label = dynamic_cast<CStaticWidget*>(CWnd::WidgetOfHandle(hwnd));
    if (label != nullptr) {
        switch (message) {
            case STM_SETICON:
                return reinterpret_cast<LRESULT>(label->SetIcon(reinterpret_cast<HICON>(wParam)));
            case STM_GETICON:
                return reinterpret_cast<LRESULT>(label->Icon());
            case WM_PAINT:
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

// A DC on a widget inside its own paint event, for owner drawing.
class CWidgetPaintDC : public CDC {
public:
    CWidgetPaintDC(QWidget* widget, const QRect& paintRect) {
        auto dc = std::make_unique<DeviceContext>(DeviceContext::Kind::Window);
        dc->widget = widget;
        dc->paintRect = paintRect;
        Attach(RegisterDc(std::move(dc)));
    }
    ~CWidgetPaintDC() override { DeleteDC(); }
    CWidgetPaintDC(const CWidgetPaintDC&) = delete;
    CWidgetPaintDC& operator=(const CWidgetPaintDC&) = delete;
};

// Push button; with BS_OWNERDRAW its parent paints it (WM_DRAWITEM).
class CButtonWidget : public QPushButton {
public:
    explicit CButtonWidget(QWidget* parent) : QPushButton(parent) {
        setAutoDefault(false);
        connect(this, &QPushButton::clicked, this, [this] { SendCommand(this, BN_CLICKED); });
    }

    bool IsOwnerDrawn() const {
        const HWND hwnd = OwnHandle(this);
        return hwnd != nullptr && (StyleOf(hwnd) & BS_TYPEMASK) == BS_OWNERDRAW;
    }

    // Sends the owner-draw request for one paint into `hdc`.
    void DrawInto(HDC hdc) {
        const HWND hwnd = OwnHandle(this);
        const HWND parent = hwnd != nullptr ? ::GetParent(hwnd) : nullptr;
        if (parent == nullptr) {
            return;
        }
        DRAWITEMSTRUCT dis;
        dis.CtlType = ODT_BUTTON;
        dis.CtlID = static_cast<UINT>(IdOf(hwnd));
        dis.itemAction = ODA_DRAWENTIRE;
        dis.itemState = (isDown() ? ODS_SELECTED : 0U) | (isEnabled() ? 0U : ODS_DISABLED) |
                        (hasFocus() ? ODS_FOCUS : 0U);
        dis.hwndItem = hwnd;
        dis.hDC = hdc;
        dis.rcItem = {0, 0, width(), height()};
        ::SendMessage(parent, WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        if (!IsOwnerDrawn()) {
            QPushButton::paintEvent(event);
            return;
        }
        CWidgetPaintDC dc(this, event->rect());
        DrawInto(dc);
    }
};

LRESULT ButtonProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    QWidget* widget = CWnd::WidgetOfHandle(hwnd);
    if (auto* button = dynamic_cast<CButtonWidget*>(widget)) {
        switch (message) {
            case WM_PAINT:
                if (wParam != 0) {
                    const auto hdc = reinterpret_cast<HDC>(wParam);
                    if (button->IsOwnerDrawn()) {
                        button->DrawInto(hdc);
                    } else if (CDC* dc = CDC::FromHandle(hdc); dc != nullptr) {
                        CWnd* wnd = CWnd::FromHandle(hwnd);
                        dc->PaintWithQt([wnd](QPainter& painter) { wnd->PaintNative(painter); });
                    }
                    return 0;
                }
                break;
            case WM_STYLECHANGED:
                button->update();
                break;
            case BM_CLICK:
                button->click();
                return 0;
            case BM_GETSTATE:
                return (button->isDown() ? BST_PUSHED : 0U) | (button->hasFocus() ? BST_FOCUS : 0U);
            case BM_SETSTYLE: {
                CWnd* wnd = CWnd::FromHandle(hwnd);
                wnd->ModifyStyle(0xFFFF, static_cast<DWORD>(wParam) & 0xFFFF);
                if (LOWORD(static_cast<std::uintptr_t>(lParam)) != 0) {
                    button->update();
                }
                return 0;
            }
            default:
                break;
        }
    }
    return ::DefWindowProc(hwnd, message, wParam, lParam);
}

// One-line edit box: EN_UPDATE and then EN_CHANGE for every change, the program's too.
class CEditWidget : public QLineEdit {
public:
    CEditWidget(QWidget* parent, DWORD style) : QLineEdit(parent) {
        setFrame((style & WS_BORDER) != 0);
        setReadOnly((style & ES_READONLY) != 0);
        if ((style & ES_NUMBER) != 0) {
            setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), this));
        }
        switch (style & 3) {
            case ES_CENTER:
                setAlignment(Qt::AlignCenter);
                break;
            case ES_RIGHT:
                setAlignment(Qt::AlignRight | Qt::AlignVCenter);
                break;
            default:
                break;
        }
        // textChanged comes before the widget repaints, which is when EN_UPDATE is due.
        connect(this, &QLineEdit::textChanged, this, [this] {
            QPointer<CEditWidget> self(this);
            SendCommand(this, EN_UPDATE);
            if (self != nullptr) {
                SendCommand(this, EN_CHANGE);
            }
        });
    }
};

LRESULT EditProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (auto* edit = dynamic_cast<CEditWidget*>(CWnd::WidgetOfHandle(hwnd))) {
        switch (message) {
            case EM_SETSEL: {
                const int length = static_cast<int>(edit->text().size());
                const int start = static_cast<int>(static_cast<std::intptr_t>(wParam));
                int end = static_cast<int>(lParam);
                if (start < 0) {
                    edit->deselect();
                    return 0;
                }
                if (end < 0 || end > length) {
                    end = length;
                }
                const int from = std::min(start, length);
                edit->setSelection(from, end - from);
                return 0;
            }
            case EM_GETSEL: {
                int start =
                    edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
                int end = edit->hasSelectedText() ? edit->selectionEnd() : start;
                if (wParam != 0) {
                    *reinterpret_cast<DWORD*>(wParam) = static_cast<DWORD>(start);
                }
                if (lParam != 0) {
                    *reinterpret_cast<DWORD*>(lParam) = static_cast<DWORD>(end);
                }
                return MAKELPARAM(static_cast<WORD>(start), static_cast<WORD>(end));
            }
            case EM_LIMITTEXT:
                edit->setMaxLength(wParam == 0 ? 32767 : static_cast<int>(wParam));
                return 0;
            default:
                break;
        }
    }
    return ::DefWindowProc(hwnd, message, wParam, lParam);
}

// Drop-down list. CBN_SELCHANGE comes only from the user's choice.
class CComboWidget : public QComboBox {
public:
    CComboWidget(QWidget* parent, DWORD style) : QComboBox(parent), m_style(style) {
        setEditable((style & 3) != CBS_DROPDOWNLIST && (style & 3) != 0);
        connect(this, &QComboBox::activated, this, [this] { SendCommand(this, CBN_SELCHANGE); });
    }

    bool Sorted() const { return (m_style & CBS_SORT) != 0; }

    // Qt selects the first item put into an empty list; Win32 leaves it unselected.
    int Insert(int index, const QString& text) {
        const int before = currentIndex();
        insertItem(index, text);
        if (before < 0 && currentIndex() >= 0) {
            setCurrentIndex(-1);
        }
        return index;
    }

private:
    DWORD m_style;
};

LRESULT ComboProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (auto* combo = dynamic_cast<CComboWidget*>(CWnd::WidgetOfHandle(hwnd))) {
        const int count = combo->count();
        const int index = static_cast<int>(static_cast<std::intptr_t>(wParam));
        const auto text = [lParam] {
            return QString::fromUtf8(lParam != 0 ? reinterpret_cast<const char*>(lParam) : "");
        };
        switch (message) {
            case CB_RESETCONTENT:
                combo->clear();
                return 0;
            case CB_ADDSTRING: {
                int at = count;
                if (combo->Sorted()) {
                    const QString s = text();
                    at = 0;
                    while (at < count &&
                           QString::compare(combo->itemText(at), s, Qt::CaseInsensitive) <= 0) {
                        ++at;
                    }
                }
                return combo->Insert(at, text());
            }
            case CB_INSERTSTRING:
                if (index > count) {
                    return CB_ERR;
                }
                return combo->Insert(index < 0 ? count : index, text());
            case CB_DELETESTRING:
                if (index < 0 || index >= count) {
                    return CB_ERR;
                }
                combo->removeItem(index);
                return combo->count();
            case CB_GETCOUNT:
                return count;
            case CB_GETCURSEL:
                return combo->currentIndex() < 0 ? CB_ERR : combo->currentIndex();
            case CB_SETCURSEL:
                if (index < 0 || index >= count) {
                    combo->setCurrentIndex(-1);
                    return CB_ERR;
                }
                combo->setCurrentIndex(index);
                return index;
            case CB_GETLBTEXT:
                if (index < 0 || index >= count) {
                    return CB_ERR;
                }
                return CopyText(combo->itemText(index), reinterpret_cast<char*>(lParam));
            case CB_GETLBTEXTLEN:
                if (index < 0 || index >= count) {
                    return CB_ERR;
                }
                return CopyText(combo->itemText(index), nullptr);
            default:
                break;
        }
    }
    return ::DefWindowProc(hwnd, message, wParam, lParam);
}

// Trackbar. Win32's keys and codes: left/up and Page Up go towards the minimum.
class CSliderWidget : public QSlider {
public:
    CSliderWidget(QWidget* parent, DWORD style)
        : QSlider((style & TBS_VERT) != 0 ? Qt::Vertical : Qt::Horizontal, parent) {
        setRange(0, 100);
        setPageStep(20);
        setSingleStep(1);
        setTickPosition((style & TBS_AUTOTICKS) != 0
                            ? ((style & TBS_BOTH) != 0 ? TicksBothSides : TicksBelow)
                            : NoTicks);
        m_message = (style & TBS_VERT) != 0 ? WM_VSCROLL : WM_HSCROLL;
        // Win32's vertical trackbar has its minimum at the top; Qt's at the bottom.
        setInvertedAppearance((style & TBS_VERT) != 0);
        connect(this, &QSlider::sliderMoved, this,
                [this](int pos) { SendScroll(this, m_message, TB_THUMBTRACK, pos); });
        connect(this, &QSlider::actionTriggered, this, [this](int action) { OnAction(action); });
    }

    // The keys the control handles itself; TRUE if `vk` was one.
    bool KeyDown(int vk) {
        switch (vk) {
            case VK_LEFT:
            case VK_UP:
                return Step(SliderSingleStepSub);
            case VK_RIGHT:
            case VK_DOWN:
                return Step(SliderSingleStepAdd);
            case VK_PRIOR:
                return Step(SliderPageStepSub);
            case VK_NEXT:
                return Step(SliderPageStepAdd);
            case VK_HOME:
                return Step(SliderToMinimum);
            case VK_END:
                return Step(SliderToMaximum);
            default:
                return false;
        }
    }
    bool KeyUp(int vk) {
        if (vk == VK_LEFT || vk == VK_UP || vk == VK_RIGHT || vk == VK_DOWN || vk == VK_PRIOR ||
            vk == VK_NEXT || vk == VK_HOME || vk == VK_END) {
            SendScroll(this, m_message, TB_ENDTRACK, 0);
            return true;
        }
        return false;
    }

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (!KeyDown(VirtualKey(event->key()))) {
            QSlider::keyPressEvent(event);
        }
    }
    void keyReleaseEvent(QKeyEvent* event) override {
        if (!event->isAutoRepeat() && !KeyUp(VirtualKey(event->key()))) {
            QSlider::keyReleaseEvent(event);
        }
    }
    void mousePressEvent(QMouseEvent* event) override {
        m_pressed = m_pressed || event->button() == Qt::LeftButton;
        QSlider::mousePressEvent(event);
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        const bool dragging = isSliderDown();
        QSlider::mouseReleaseEvent(event);
        if (!m_pressed || event->button() != Qt::LeftButton) {
            return;
        }
        m_pressed = false;
        QPointer<CSliderWidget> self(this);
        if (dragging) {
            SendScroll(this, m_message, TB_THUMBPOSITION, sliderPosition());
        }
        if (self != nullptr) {
            SendScroll(this, m_message, TB_ENDTRACK, 0);
        }
        if (self != nullptr) {
            NMHDR header;
            SendNotify(this, header, NM_RELEASEDCAPTURE);
        }
    }

private:
    bool Step(SliderAction action) {
        triggerAction(action);
        return true;
    }

    void OnAction(int action) {
        UINT code = 0;
        switch (action) {
            case SliderSingleStepAdd:
                code = TB_LINEDOWN;
                break;
            case SliderSingleStepSub:
                code = TB_LINEUP;
                break;
            case SliderPageStepAdd:
                code = TB_PAGEDOWN;
                break;
            case SliderPageStepSub:
                code = TB_PAGEUP;
                break;
            case SliderToMinimum:
                code = TB_TOP;
                break;
            case SliderToMaximum:
                code = TB_BOTTOM;
                break;
            default:
                return;  // dragging reports through sliderMoved
        }
        // The position is set before the parent hears of it, as in Win32.
        setValue(sliderPosition());
        SendScroll(this, m_message, code, sliderPosition());
    }

    UINT m_message = WM_HSCROLL;
    bool m_pressed = false;
};

LRESULT SliderProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (auto* slider = dynamic_cast<CSliderWidget*>(CWnd::WidgetOfHandle(hwnd))) {
        const int value = static_cast<int>(lParam);
        switch (message) {
            case TBM_GETPOS:
                return slider->sliderPosition();
            case TBM_SETPOS:
                slider->setValue(value);
                slider->setSliderPosition(slider->value());
                return 0;
            case TBM_GETRANGEMIN:
                return slider->minimum();
            case TBM_GETRANGEMAX:
                return slider->maximum();
            case TBM_SETRANGE:
                slider->setRange(static_cast<SHORT>(LOWORD(static_cast<std::uintptr_t>(lParam))),
                                 static_cast<SHORT>(HIWORD(static_cast<std::uintptr_t>(lParam))));
                return 0;
            case TBM_SETRANGEMIN:
                slider->setMinimum(value);
                return 0;
            case TBM_SETRANGEMAX:
                slider->setMaximum(value);
                return 0;
            case TBM_SETPAGESIZE: {
                const int previous = slider->pageStep();
                slider->setPageStep(value);
                return previous;
            }
            case TBM_GETPAGESIZE:
                return slider->pageStep();
            case TBM_SETLINESIZE: {
                const int previous = slider->singleStep();
                slider->setSingleStep(value);
                return previous;
            }
            case TBM_GETLINESIZE:
                return slider->singleStep();
            case WM_KEYDOWN:
                if (slider->KeyDown(static_cast<int>(wParam))) {
                    return 0;
                }
                break;
            case WM_KEYUP:
                if (slider->KeyUp(static_cast<int>(wParam))) {
                    return 0;
                }
                break;
            default:
                break;
        }
    }
    return ::DefWindowProc(hwnd, message, wParam, lParam);
}

// Up-down control: two arrow buttons that step a position, optionally kept in a buddy.
class CSpinWidget : public QWidget {
public:
    CSpinWidget(QWidget* parent, DWORD style) : QWidget(parent), m_style(style) {
        setFocusPolicy(Qt::NoFocus);
    }

    int Lower() const { return m_lower; }
    int Upper() const { return m_upper; }
    void SetRange(int lower, int upper) {
        m_lower = lower;
        m_upper = upper;
    }
    HWND Buddy() const { return m_buddy; }

    HWND SetBuddy(HWND buddy) {
        const HWND previous = m_buddy;
        if (QWidget* old = CWnd::WidgetOfHandle(previous); old != nullptr) {
            old->removeEventFilter(this);
        }
        m_buddy = buddy;
        QWidget* widget = CWnd::WidgetOfHandle(buddy);
        if (widget == nullptr) {
            m_buddy = nullptr;
            return previous;
        }
        if ((m_style & (UDS_ALIGNRIGHT | UDS_ALIGNLEFT)) != 0) {
            // The spin takes the buddy's height and the end of its width.
            QRect b = widget->geometry();
            const int w = width();
            if ((m_style & UDS_ALIGNRIGHT) != 0) {
                setGeometry(b.right() + 1 - w, b.top(), w, b.height());
                widget->setGeometry(b.left(), b.top(), std::max(0, b.width() - w), b.height());
            } else {
                setGeometry(b.left(), b.top(), w, b.height());
                widget->setGeometry(b.left() + w, b.top(), std::max(0, b.width() - w), b.height());
            }
        }
        if ((m_style & UDS_ARROWKEYS) != 0) {
            widget->installEventFilter(this);
        }
        return previous;
    }

    // The position: the buddy's number with UDS_SETBUDDYINT (when it holds one), else our own.
    int Position(bool* error = nullptr) const {
        int pos = m_pos;
        bool bad = false;
        if ((m_style & UDS_SETBUDDYINT) != 0 && m_buddy != nullptr) {
            int value = 0;
            CWnd* buddy = CWnd::FromHandle(m_buddy);
            if (buddy != nullptr &&
                ParseInt(QString::fromStdString(buddy->GetWindowText()), value)) {
                pos = value;
            } else {
                bad = true;
            }
        }
        const int lo = std::min(m_lower, m_upper);
        const int hi = std::max(m_lower, m_upper);
        if (pos < lo || pos > hi) {
            bad = true;
            pos = std::clamp(pos, lo, hi);
        }
        if (error != nullptr) {
            *error = bad;
        }
        return pos;
    }

    int SetPosition(int pos) {
        const int previous = Position();
        const int lo = std::min(m_lower, m_upper);
        const int hi = std::max(m_lower, m_upper);
        m_pos = std::clamp(pos, lo, hi);
        WriteBuddy();
        return previous;
    }

    // One step towards the upper end (`up`) or the lower end, `accel` at a time. The parent
    // hears of it first (UDN_DELTAPOS) and may refuse; the position is then taken from the
    // buddy again, since the parent may have rewritten it.
    void Step(bool up, int accel) {
        int delta = (m_upper >= m_lower) == up ? accel : -accel;
        NMUPDOWN change;
        change.iPos = Position();
        change.iDelta = delta;
        QPointer<CSpinWidget> self(this);
        if (SendNotify(this, change.hdr, UDN_DELTAPOS) != 0 || self == nullptr) {
            return;
        }
        const int lo = std::min(m_lower, m_upper);
        const int hi = std::max(m_lower, m_upper);
        int next = Position() + change.iDelta;
        if (next > hi) {
            next = (m_style & UDS_WRAP) != 0 ? lo : hi;
        } else if (next < lo) {
            next = (m_style & UDS_WRAP) != 0 ? hi : lo;
        }
        m_pos = next;
        WriteBuddy();
        if (self != nullptr) {
            SendScroll(this, (m_style & UDS_HORZ) != 0 ? WM_HSCROLL : WM_VSCROLL, SB_THUMBPOSITION,
                       m_pos);
        }
    }

    void RepeatTick() {
        if (m_held == 0) {
            KillRepeat();
            return;
        }
        ++m_ticks;
        // Win32's default acceleration: 1 at first, 5 after two seconds, 20 after five.
        const int elapsed = static_cast<int>(kSpinFirstDelayMs + (m_ticks - 1) * kSpinRepeatMs);
        const int accel = elapsed >= 5000 ? 20 : elapsed >= 2000 ? 5 : 1;
        if (const HWND hwnd = OwnHandle(this); hwnd != nullptr && m_ticks == 1) {
            CWnd::FromHandle(hwnd)->SetTimer(kSpinRepeatTimer, kSpinRepeatMs);
        }
        Step(m_held > 0, accel);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QStylePainter painter(this);
        const bool horizontal = (m_style & UDS_HORZ) != 0;
        for (int half = 0; half < 2; ++half) {
            QStyleOptionButton button;
            button.initFrom(this);
            button.rect = HalfRect(half == 0);
            const bool pressed = m_held == (half == 0 ? 1 : -1);
            button.state |= pressed ? QStyle::State_Sunken : QStyle::State_Raised;
            painter.drawPrimitive(QStyle::PE_PanelButtonBevel, button);
            QStyleOption arrow;
            arrow.initFrom(this);
            arrow.rect = button.rect.adjusted(2, 2, -2, -2);
            QStyle::PrimitiveElement element =
                horizontal
                    ? (half == 0 ? QStyle::PE_IndicatorArrowRight : QStyle::PE_IndicatorArrowLeft)
                    : (half == 0 ? QStyle::PE_IndicatorArrowUp : QStyle::PE_IndicatorArrowDown);
            painter.drawPrimitive(element, arrow);
        }
    }
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton || !isEnabled()) {
            return;
        }
        const bool up = HalfRect(true).contains(event->position().toPoint());
        m_held = up ? 1 : -1;
        m_ticks = 0;
        update();
        if (const HWND hwnd = OwnHandle(this); hwnd != nullptr) {
            CWnd::FromHandle(hwnd)->SetTimer(kSpinRepeatTimer, kSpinFirstDelayMs);
        }
        QPointer<CSpinWidget> self(this);
        Step(up, 1);
        if (self == nullptr) {
            return;
        }
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton || m_held == 0) {
            return;
        }
        KillRepeat();
        SendScroll(this, (m_style & UDS_HORZ) != 0 ? WM_HSCROLL : WM_VSCROLL, SB_ENDSCROLL, m_pos);
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress && watched == CWnd::WidgetOfHandle(m_buddy)) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Up || key == Qt::Key_Down) {
                Step(key == Qt::Key_Up, 1);
                return true;
            }
        }
        return false;
    }

private:
    QRect HalfRect(bool upper) const {
        if ((m_style & UDS_HORZ) != 0) {
            const int half = width() / 2;
            return upper ? QRect(half, 0, width() - half, height()) : QRect(0, 0, half, height());
        }
        const int half = height() / 2;
        return upper ? QRect(0, 0, width(), half) : QRect(0, half, width(), height() - half);
    }

    void KillRepeat() {
        m_held = 0;
        m_ticks = 0;
        update();
        if (const HWND hwnd = OwnHandle(this); hwnd != nullptr) {
            CWnd::FromHandle(hwnd)->KillTimer(kSpinRepeatTimer);
        }
    }

    void WriteBuddy() {
        if ((m_style & UDS_SETBUDDYINT) == 0 || m_buddy == nullptr) {
            return;
        }
        CWnd* buddy = CWnd::FromHandle(m_buddy);
        const std::string text = std::to_string(m_pos);
        if (buddy != nullptr && buddy->GetWindowText() != text) {
            buddy->SetWindowText(text.c_str());
        }
    }

    DWORD m_style;
    int m_lower = 100;  // Win32's default range runs from 100 down to 0
    int m_upper = 0;
    int m_pos = 0;
    HWND m_buddy = nullptr;
    int m_held = 0;  // 1: upper arrow held, -1: lower arrow held
    int m_ticks = 0;
};

LRESULT SpinProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (auto* spin = dynamic_cast<CSpinWidget*>(CWnd::WidgetOfHandle(hwnd))) {
        const auto lp = static_cast<std::uintptr_t>(lParam);
        switch (message) {
            case UDM_SETRANGE:
                spin->SetRange(static_cast<SHORT>(HIWORD(lp)), static_cast<SHORT>(LOWORD(lp)));
                return 0;
            case UDM_GETRANGE:
                return MAKELPARAM(static_cast<WORD>(spin->Upper()),
                                  static_cast<WORD>(spin->Lower()));
            case UDM_SETRANGE32:
                spin->SetRange(static_cast<int>(static_cast<std::intptr_t>(wParam)),
                               static_cast<int>(lParam));
                return 0;
            case UDM_GETRANGE32:
                if (wParam != 0) {
                    *reinterpret_cast<int*>(wParam) = spin->Lower();
                }
                if (lParam != 0) {
                    *reinterpret_cast<int*>(lParam) = spin->Upper();
                }
                return 0;
            case UDM_SETPOS:
                return spin->SetPosition(static_cast<SHORT>(LOWORD(lp)));
            case UDM_SETPOS32:
                return spin->SetPosition(static_cast<int>(lParam));
            case UDM_GETPOS: {
                bool error = false;
                const int pos = spin->Position(&error);
                return MAKELPARAM(static_cast<WORD>(pos), error ? 1 : 0);
            }
            case UDM_GETPOS32: {
                bool error = false;
                const int pos = spin->Position(&error);
                if (lParam != 0) {
                    *reinterpret_cast<BOOL*>(lParam) = error ? TRUE : FALSE;
                }
                return pos;
            }
            case UDM_SETBUDDY:
                return reinterpret_cast<LRESULT>(spin->SetBuddy(reinterpret_cast<HWND>(wParam)));
            case UDM_GETBUDDY:
                return reinterpret_cast<LRESULT>(spin->Buddy());
            case WM_TIMER:
                if (wParam == kSpinRepeatTimer) {
                    spin->RepeatTick();
                    return 0;
                }
                break;
            default:
                break;
        }
    }
    return ::DefWindowProc(hwnd, message, wParam, lParam);
}

// The tab strip: asks the parent before a user's change (TCN_SELCHANGING may refuse it) and
// tells it after (TCN_SELCHANGE).
class CTabBarWidget : public QTabBar {
public:
    explicit CTabBarWidget(QWidget* parent) : QTabBar(parent) {
        setDrawBase(false);
        setExpanding(false);
        setUsesScrollButtons(true);
    }

    // A change the user (or TCM_SETCURFOCUS) asks for; false if refused or not possible.
    bool Select(int index) {
        if (index < 0 || index >= count() || index == currentIndex()) {
            return false;
        }
        QPointer<CTabBarWidget> self(this);
        NMHDR header;
        if (SendNotify(parentWidget(), header, TCN_SELCHANGING) != 0 || self == nullptr) {
            return false;
        }
        setCurrentIndex(index);
        SendNotify(parentWidget(), header, TCN_SELCHANGE);
        return true;
    }

protected:
    void mousePressEvent(QMouseEvent* event) override {
        const int index = tabAt(event->position().toPoint());
        if (event->button() == Qt::LeftButton && index >= 0 && index != currentIndex()) {
            Select(index);
            return;
        }
        QTabBar::mousePressEvent(event);
    }
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right) {
            Select(currentIndex() + (event->key() == Qt::Key_Left ? -1 : 1));
            return;
        }
        QTabBar::keyPressEvent(event);
    }
    void wheelEvent(QWheelEvent* event) override { event->ignore(); }
};

// Tab control: the strip on top of a frame; the pages are the control's children.
class CTabWidget : public QWidget {
public:
    CTabWidget(QWidget* parent, DWORD style) : QWidget(parent), m_bar(new CTabBarWidget(this)) {
        if ((style & TCS_HOTTRACK) != 0) {
            m_bar->setAttribute(Qt::WA_Hover);
        }
        setFocusProxy(m_bar);
    }

    CTabBarWidget* Bar() const { return m_bar; }
    HIMAGELIST ImageList() const { return m_imageList; }
    HIMAGELIST SetImageList(HIMAGELIST list) {
        const HIMAGELIST previous = m_imageList;
        m_imageList = list;
        for (int i = 0; i < m_bar->count(); ++i) {
            ApplyImage(i);
        }
        return previous;
    }

    int Insert(int index, const TCITEM& item) {
        if (index < 0) {
            return -1;
        }
        index = std::min(index, m_bar->count());
        const QString text = (item.mask & TCIF_TEXT) != 0 && item.pszText != nullptr
                                 ? QString::fromUtf8(item.pszText)
                                 : QString();
        m_bar->insertTab(index, text);
        m_images.insert(m_images.begin() + index, -1);
        m_params.insert(m_params.begin() + index, 0);
        Update(index, item);
        m_bar->adjustSize();
        LayOut();
        return index;
    }
    bool Update(int index, const TCITEM& item) {
        if (index < 0 || index >= m_bar->count()) {
            return false;
        }
        const auto at = static_cast<std::size_t>(index);
        if ((item.mask & TCIF_TEXT) != 0 && item.pszText != nullptr) {
            m_bar->setTabText(index, QString::fromUtf8(item.pszText));
        }
        if ((item.mask & TCIF_IMAGE) != 0) {
            m_images[at] = item.iImage;
            ApplyImage(index);
        }
        if ((item.mask & TCIF_PARAM) != 0) {
            m_params[at] = item.lParam;
        }
        return true;
    }
    bool Read(int index, TCITEM& item) const {
        if (index < 0 || index >= m_bar->count()) {
            return false;
        }
        const auto at = static_cast<std::size_t>(index);
        if ((item.mask & TCIF_TEXT) != 0 && item.pszText != nullptr && item.cchTextMax > 0) {
            const std::string text = TextOf(m_bar->tabText(index));
            const std::size_t n =
                std::min(text.size(), static_cast<std::size_t>(item.cchTextMax - 1));
            std::memcpy(item.pszText, text.data(), n);
            item.pszText[n] = '\0';
        }
        if ((item.mask & TCIF_IMAGE) != 0) {
            item.iImage = m_images[at];
        }
        if ((item.mask & TCIF_PARAM) != 0) {
            item.lParam = m_params[at];
        }
        return true;
    }
    bool Remove(int index) {
        if (index < 0 || index >= m_bar->count()) {
            return false;
        }
        m_bar->removeTab(index);
        m_images.erase(m_images.begin() + index);
        m_params.erase(m_params.begin() + index);
        return true;
    }

protected:
    void resizeEvent(QResizeEvent*) override { LayOut(); }
    void paintEvent(QPaintEvent*) override {
        QStylePainter painter(this);
        QStyleOptionTabWidgetFrame frame;
        frame.initFrom(this);
        const int top = m_bar->height();
        frame.rect = QRect(0, top, width(), std::max(0, height() - top));
        frame.shape = QTabBar::RoundedNorth;
        frame.tabBarSize = m_bar->size();
        frame.tabBarRect = m_bar->geometry();
        painter.drawPrimitive(QStyle::PE_FrameTabWidget, frame);
    }

private:
    void LayOut() {
        m_bar->setGeometry(0, 0, std::min(width(), m_bar->sizeHint().width()),
                           m_bar->sizeHint().height());
    }
    void ApplyImage(int index) {
        const QImage image = ImageListToQt(m_imageList, m_images[static_cast<std::size_t>(index)]);
        m_bar->setTabIcon(index, image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image)));
        if (!image.isNull()) {
            m_bar->setIconSize(image.size());
        }
    }

    CTabBarWidget* m_bar;
    HIMAGELIST m_imageList = nullptr;
    std::vector<int> m_images;
    std::vector<LPARAM> m_params;
};

LRESULT TabProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (auto* tab = dynamic_cast<CTabWidget*>(CWnd::WidgetOfHandle(hwnd))) {
        const int index = static_cast<int>(static_cast<std::intptr_t>(wParam));
        auto* item = reinterpret_cast<TCITEM*>(lParam);
        CTabBarWidget* bar = tab->Bar();
        switch (message) {
            case TCM_GETIMAGELIST:
                return reinterpret_cast<LRESULT>(tab->ImageList());
            case TCM_SETIMAGELIST:
                return reinterpret_cast<LRESULT>(
                    tab->SetImageList(reinterpret_cast<HIMAGELIST>(lParam)));
            case TCM_GETITEMCOUNT:
                return bar->count();
            case TCM_INSERTITEMA:
                return item != nullptr ? tab->Insert(index, *item) : -1;
            case TCM_SETITEMA:
                return item != nullptr && tab->Update(index, *item) ? TRUE : FALSE;
            case TCM_GETITEMA:
                return item != nullptr && tab->Read(index, *item) ? TRUE : FALSE;
            case TCM_DELETEITEM:
                return tab->Remove(index) ? TRUE : FALSE;
            case TCM_DELETEALLITEMS:
                while (bar->count() > 0) {
                    tab->Remove(bar->count() - 1);
                }
                return TRUE;
            case TCM_GETCURSEL:
            case TCM_GETCURFOCUS:
                return bar->currentIndex();
            case TCM_SETCURSEL: {
                const int previous = bar->currentIndex();
                if (index < 0 || index >= bar->count()) {
                    return -1;
                }
                bar->setCurrentIndex(index);
                return previous;
            }
            case TCM_SETCURFOCUS:
                bar->Select(index);
                return 0;
            default:
                break;
        }
    }
    return ::DefWindowProc(hwnd, message, wParam, lParam);
}

void RegisterControlClasses() {
    static const bool registered = [] {
        const std::pair<const char*, WNDPROC> classes[] = {
            {kStaticClass, StaticProc}, {kButtonClass, ButtonProc}, {kEditClass, EditProc},
            {kComboClass, ComboProc},   {kSliderClass, SliderProc}, {kSpinClass, SpinProc},
            {kTabClass, TabProc},
        };
        for (const auto& [name, proc] : classes) {
            WNDCLASS wc;
            wc.style = CS_DBLCLKS;
            wc.lpfnWndProc = proc;
            wc.hCursor = LoadStandardCursor(name == kEditClass ? IDC_IBEAM : IDC_ARROW);
            wc.lpszClassName = name;
            AfxRegisterClass(&wc);
        }
        return true;
    }();
    (void)registered;
}

QString WithoutMnemonics(const char* text) {
    QString s = QString::fromUtf8(text != nullptr ? text : "");
    QString out;
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i] == '&' && i + 1 < s.size()) {
            ++i;
        }
        out += s[i];
    }
    return out;
}

}  // namespace

const char* ControlClassName(ControlKind kind) {
    switch (kind) {
        case ControlKind::Static:
            return kStaticClass;
        case ControlKind::Button:
            return kButtonClass;
        case ControlKind::Edit:
            return kEditClass;
        case ControlKind::ComboBox:
            return kComboClass;
        case ControlKind::Slider:
            return kSliderClass;
        case ControlKind::Spin:
            return kSpinClass;
        case ControlKind::Tab:
            return kTabClass;
    }
    return kStaticClass;
}

QWidget* MakeControlWidget(ControlKind kind, const char* text, DWORD style, DWORD,
                           const QRect& rect, UINT imageId, QWidget* parent) {
    RegisterControlClasses();
    const QString label = QString::fromUtf8(text != nullptr ? text : "");
    QWidget* widget = nullptr;
    switch (kind) {
        case ControlKind::Static: {
            auto* s = new CStaticWidget(parent, style);
            if ((style & SS_TYPEMASK) == SS_ICON) {
                // Without SS_REALSIZEIMAGE an icon static shows the icon at the standard size.
                const bool real = (style & SS_REALSIZEIMAGE) != 0;
                const HICON icon =
                    imageId != 0 ? LoadIconImage(imageId, real ? 0 : GetSystemMetrics(SM_CXICON),
                                                 real ? 0 : GetSystemMetrics(SM_CYICON))
                                 : nullptr;
                s->setGeometry(rect);
                s->SetIcon(icon);
                return s;
            }
            s->setText(label);
            widget = s;
            break;
        }
        case ControlKind::Button:
            if ((style & BS_TYPEMASK) == BS_GROUPBOX) {
                auto* group = new QGroupBox(label, parent);
                // Group boxes frame their neighbours; clicks go through to them.
                group->setAttribute(Qt::WA_TransparentForMouseEvents);
                widget = group;
            } else {
                auto* button = new CButtonWidget(parent);
                button->setText(label);
                widget = button;
            }
            break;
        case ControlKind::Edit: {
            auto* edit = new CEditWidget(parent, style);
            edit->setText(label);
            widget = edit;
            break;
        }
        case ControlKind::ComboBox: {
            auto* combo = new CComboWidget(parent, style);
            const int box = combo->sizeHint().height();
            combo->setGeometry(rect.x(), rect.y(), rect.width(), box);
            const int row = std::max(1, combo->fontMetrics().height() + 2);
            combo->setMaxVisibleItems(std::max(1, (rect.height() - box) / row));
            return combo;
        }
        case ControlKind::Slider:
            widget = new CSliderWidget(parent, style);
            break;
        case ControlKind::Spin:
            widget = new CSpinWidget(parent, style);
            break;
        case ControlKind::Tab:
            widget = new CTabWidget(parent, style);
            break;
    }
    widget->setGeometry(rect);
    return widget;
}

void FinishControlWindow(HWND hwnd, HFONT font, const char* accessibleName) {
    QWidget* widget = CWnd::WidgetOfHandle(hwnd);
    CWnd* wnd = CWnd::FromHandle(hwnd);
    if (widget == nullptr || wnd == nullptr) {
        return;
    }
    if (font != nullptr) {
        ::SendMessage(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        if (auto* tab = dynamic_cast<CTabWidget*>(widget)) {
            tab->Bar()->setFont(widget->font());
        }
    }
    const DWORD style = wnd->GetStyle();
    const bool tabStop = (style & WS_TABSTOP) != 0;
    QWidget* focusTarget = widget;
    if (auto* tab = dynamic_cast<CTabWidget*>(widget)) {
        focusTarget = tab->Bar();
    }
    if (dynamic_cast<CStaticWidget*>(widget) != nullptr ||
        dynamic_cast<QGroupBox*>(widget) != nullptr ||
        dynamic_cast<CSpinWidget*>(widget) != nullptr) {
        focusTarget->setFocusPolicy(Qt::NoFocus);
    } else {
        focusTarget->setFocusPolicy(tabStop ? Qt::StrongFocus : Qt::ClickFocus);
    }
    const QString name = accessibleName != nullptr && *accessibleName != '\0'
                             ? QString::fromUtf8(accessibleName)
                             : WithoutMnemonics(wnd->GetWindowText().c_str());
    widget->setAccessibleName(name);
    if (focusTarget != widget) {
        focusTarget->setAccessibleName(name);
    }
}

HWND SetSpinBuddy(HWND spin, HWND buddy) {
    return reinterpret_cast<HWND>(
        ::SendMessage(spin, UDM_SETBUDDY, reinterpret_cast<WPARAM>(buddy), 0));
}

BOOL CreateControl(ControlKind kind, LPCSTR lpszText, DWORD dwStyle, const RECT& rect,
                   CWnd* pParentWnd, UINT nID,
                   const std::function<BOOL(QWidget*, const CREATESTRUCT&)>& attach) {
    QWidget* parent = pParentWnd != nullptr ? pParentWnd->GetQWidget() : nullptr;
    if (parent == nullptr) {
        return FALSE;
    }
    const QRect r(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    QWidget* widget = MakeControlWidget(kind, lpszText, dwStyle, 0, r, 0, parent);
    widget->setVisible((dwStyle & WS_VISIBLE) != 0);
    CREATESTRUCT cs;
    cs.hwndParent = pParentWnd->GetSafeHwnd();
    cs.hMenu = nID;
    cs.x = widget->x();
    cs.y = widget->y();
    cs.cx = widget->width();
    cs.cy = widget->height();
    cs.style = dwStyle | WS_CHILD;
    cs.lpszName = lpszText;
    cs.lpszClass = ControlClassName(kind);
    if (!attach(widget, cs)) {
        return FALSE;
    }
    const HWND hwnd = CWnd::HandleOfWidget(widget);
    FinishControlWindow(hwnd, reinterpret_cast<HFONT>(pParentWnd->SendMessage(WM_GETFONT, 0, 0)),
                        nullptr);
    return TRUE;
}
