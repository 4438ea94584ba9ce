// The standard controls' window classes, the notifications they send and how they are made.
#include "ControlWidgets.h"

#include <QGroupBox>
#include <charconv>
#include <cstring>
#include <string>
#include <utility>

#include "ControlWidgetsPrivate.h"
#include "Cursor.h"
#include "Wnd.h"

// The window a widget is, or null before it has a handle (not its parent's).
HWND OwnHandle(const QWidget* widget) {
    // The lookup may answer with the handle of an enclosing window, so the handle is mapped back
    // and must lead to this very widget.
    const HWND hwnd = CWnd::HandleOfWidget(widget);
    return hwnd != nullptr && CWnd::WidgetOfHandle(hwnd) == widget ? hwnd : nullptr;
}

DWORD StyleOf(HWND hwnd) {
    CWnd* wnd = CWnd::FromHandle(hwnd);
    // A handle without a window object reads as style 0, so callers need no null check of their
    // own.
    return wnd != nullptr ? wnd->GetStyle() : 0;
}

int IdOf(HWND hwnd) {
    CWnd* wnd = CWnd::FromHandle(hwnd);
    return wnd != nullptr ? wnd->GetDlgCtrlID() : 0;
}

// Controls report to their parent window, as in Win32.
void SendCommand(const QWidget* widget, WORD code) {
    // Without an own handle or a parent nothing is sent, so signals raised while a control is
    // still being built do not reach the parent.
    const HWND hwnd = OwnHandle(widget);
    const HWND parent = hwnd != nullptr ? ::GetParent(hwnd) : nullptr;
    if (parent != nullptr) {
        ::SendMessage(parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(IdOf(hwnd)), code),
                      reinterpret_cast<LPARAM>(hwnd));
    }
}

// `header` is usually the first member of a larger record, which the parent reaches through the
// same address. The call is synchronous, so the record may live on the sender's stack, and changes
// made by the parent are visible on return. Without a parent the result is 0.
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

// The position shares wParam with the code and keeps 16 bits: 70000 arrives as 4464 and -1 as
// 65535. A receiver that needs the full value has to ask the control.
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

// Returns the length in UTF-8 bytes without the terminator, so a buffer needs one byte more. A
// null buffer just measures, which is how CB_GETLBTEXTLEN uses it.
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
    // std::from_chars accepts a minus sign but not a plus, so "+5" is parsed from the 5.
    if (first != last && *first == '+') {
        ++first;
    }
    const auto [end, ec] = std::from_chars(first, last, value);
    // The whole text must be consumed and fit an int: "12a", an empty text and "99999999999" are
    // all refused. Use `value` only on true, because "12a" has already stored 12 there.
    return ec == std::errc() && end == last && first != last;
}
namespace {

constexpr const char* kStaticClass = "Static";
constexpr const char* kButtonClass = "Button";
constexpr const char* kEditClass = "Edit";
constexpr const char* kComboClass = "ComboBox";
constexpr const char* kSliderClass = "msctls_trackbar32";
constexpr const char* kSpinClass = "msctls_updown32";
constexpr const char* kTabClass = "SysTabControl32";
void RegisterControlClasses() {
    // The initialiser of a static local runs once, so the classes are registered when the first
    // control is made and later calls do nothing.
    static const bool registered = [] {
        const std::pair<const char*, WNDPROC> classes[] = {
            {kStaticClass, StaticProc}, {kButtonClass, ButtonProc}, {kEditClass, EditProc},
            {kComboClass, ComboProc},   {kSliderClass, SliderProc}, {kSpinClass, SpinProc},
            {kTabClass, TabProc},
        };
        for (const auto& [name, proc] : classes) {
            WNDCLASS wc;
            // Windows of a class without this style get no double-click messages in Win32.
            wc.style = CS_DBLCLKS;
            wc.lpfnWndProc = proc;
            // This compares pointers, not text. It works because the table above holds the very
            // pointer kEditClass; a separate "Edit" literal might not match.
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
        // An ampersand is dropped and the character after it kept unread, so "&Save" gives "Save"
        // and "A && B" gives "A & B". One at the very end has nothing to mark and stays.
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
    // Reached only by a value outside the enumeration.
    return kStaticClass;
}

// The unnamed DWORD is accepted but ignored. The new widget belongs to `parent` and has no window
// handle yet; the caller attaches one and then calls FinishControlWindow.
QWidget* MakeControlWidget(ControlKind kind, const char* text, DWORD style, DWORD,
                           const QRect& rect, UINT imageId, QWidget* parent) {
    // The classes have to exist before a caller attaches a window under one of the names from
    // ControlClassName.
    RegisterControlClasses();
    const QString label = QString::fromUtf8(text != nullptr ? text : "");
    QWidget* widget = nullptr;
    switch (kind) {
        case ControlKind::Static:
            // Static and combo controls return early because their makers receive the rectangle
            // themselves; the setGeometry at the end would stretch a combo's closed box over the
            // height of its list.
            return MakeStaticWidget(parent, style, label, rect, imageId);
        case ControlKind::Button:
            // In Win32 a group box is a button style, so it shares the kind and class but gets a
            // different Qt widget.
            if ((style & BS_TYPEMASK) == BS_GROUPBOX) {
                auto* group = new QGroupBox(label, parent);
                // Group boxes frame their neighbours; clicks go through to them.
                group->setAttribute(Qt::WA_TransparentForMouseEvents);
                widget = group;
            } else {
                widget = MakeButtonWidget(parent, label);
            }
            break;
        case ControlKind::Edit:
            widget = MakeEditWidget(parent, style, label);
            break;
        case ControlKind::ComboBox:
            return MakeComboWidget(parent, style, rect);
        case ControlKind::Slider:
            widget = MakeSliderWidget(parent, style);
            break;
        case ControlKind::Spin:
            widget = MakeSpinWidget(parent, style);
            break;
        case ControlKind::Tab:
            widget = MakeTabWidget(parent, style);
            break;
    }
    widget->setGeometry(rect);
    return widget;
}

// Runs after the handle is attached, since it works through the window's messages, style and text.
// It does nothing for a handle without a widget or window object.
void FinishControlWindow(HWND hwnd, HFONT font, const char* accessibleName) {
    QWidget* widget = CWnd::WidgetOfHandle(hwnd);
    CWnd* wnd = CWnd::FromHandle(hwnd);
    if (widget == nullptr || wnd == nullptr) {
        return;
    }
    // Where there is a strip, it is a second widget that takes the focus in place of the outer
    // one, so font, focus policy and accessible name have to reach it too.
    QWidget* strip = TabStripOf(widget);
    if (font != nullptr) {
        ::SendMessage(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        if (strip != nullptr) {
            // Copied after WM_SETFONT, when the widget already has its new font.
            strip->setFont(widget->font());
        }
    }
    const DWORD style = wnd->GetStyle();
    const bool tabStop = (style & WS_TABSTOP) != 0;
    QWidget* focusTarget = strip != nullptr ? strip : widget;
    // These kinds take no focus, even with WS_TABSTOP set.
    if (IsStaticWidget(widget) || dynamic_cast<QGroupBox*>(widget) != nullptr ||
        IsSpinWidget(widget)) {
        focusTarget->setFocusPolicy(Qt::NoFocus);
    } else {
        // StrongFocus accepts Tab and clicks. Without WS_TABSTOP the control is skipped by Tab but
        // can still be clicked into.
        focusTarget->setFocusPolicy(tabStop ? Qt::StrongFocus : Qt::ClickFocus);
    }
    // An explicit, non-empty name wins; otherwise the caption is used without its mnemonic marks,
    // so that "&Save" is announced as "Save".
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
    // The right and bottom edges of a RECT lie outside it, so the plain difference is the size: 10
    // to 110 is 100 wide.
    const QRect r(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    QWidget* widget = MakeControlWidget(kind, lpszText, dwStyle, 0, r, 0, parent);
    widget->setVisible((dwStyle & WS_VISIBLE) != 0);
    CREATESTRUCT cs;
    cs.hwndParent = pParentWnd->GetSafeHwnd();
    cs.hMenu = nID;
    // Read back from the widget rather than from `rect`, because a combo box is made lower than
    // the rectangle asked for.
    cs.x = widget->x();
    cs.y = widget->y();
    cs.cx = widget->width();
    cs.cy = widget->height();
    cs.style = dwStyle | WS_CHILD;
    cs.lpszName = lpszText;
    cs.lpszClass = ControlClassName(kind);
    // The handle exists only once `attach` has bound the window object, so the lookup and the
    // finishing steps must come after it.
    if (!attach(widget, cs)) {
        return FALSE;
    }
    const HWND hwnd = CWnd::HandleOfWidget(widget);
    // The control takes over its parent's font; if the parent reports none, the widget's font is
    // left alone. The null name makes the caption the accessible name.
    FinishControlWindow(hwnd, reinterpret_cast<HFONT>(pParentWnd->SendMessage(WM_GETFONT, 0, 0)),
                        nullptr);
    return TRUE;
}
