// CDialog: template to window, the modal loop, the dialog's keys, data exchange.
#include "Dialog.h"

#include <QApplication>
#include <QEventLoop>
#include <QFontMetrics>
#include <QPushButton>
#include <QScreen>
#include <QWidget>
#include <vector>

#include "ControlWidgets.h"
#include "DataExchange.h"
#include "DialogTemplate.h"
#include "Font.h"
#include "SystemFonts.h"

namespace {

// a * b / c rounded half away from zero, as Win32's MulDiv.
int MulDiv(int a, int b, int c) {
    // The product is taken in 64 bits, so two large int factors do not overflow before the
    // division.
    const long long product = static_cast<long long>(a) * b;
    const long long half = c / 2;
    // Integer division truncates toward zero, so half the divisor is added with the product's own
    // sign: 7 * 6 / 4 gives (42 + 2) / 4 = 11, and -7 * 6 / 4 gives (-42 - 2) / 4 = -11.
    return static_cast<int>(product >= 0 ? (product + half) / c : (product - half) / c);
}

// The innermost dialog a window lies in (the window itself if it is one).
CDialog* DialogOf(HWND hwnd) {
    // Climbs from the window itself through its parents and stops at the first CDialog, so a
    // control on a tab page yields the page, not the dialog around it. The result is null when no
    // dialog is on the way.
    for (HWND h = hwnd; h != nullptr; h = ::GetParent(h)) {
        if (auto* dialog = dynamic_cast<CDialog*>(CWnd::FromHandlePermanent(h))) {
            return dialog;
        }
    }
    return nullptr;
}

Qt::WindowFlags TopLevelFlags(DWORD style) {
    // CustomizeWindowHint switches off Qt's default decorations, so the window gets just the hints
    // added below.
    Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint;
    // WS_CAPTION is two bits, WS_BORDER among them. Both must be set, or a window with only a
    // border would get a title bar.
    if ((style & WS_CAPTION) == WS_CAPTION) {
        flags |= Qt::WindowTitleHint;
    } else {
        flags |= Qt::FramelessWindowHint;
    }
    if ((style & WS_SYSMENU) != 0) {
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    }
    if ((style & WS_MINIMIZEBOX) != 0) {
        flags |= Qt::WindowMinimizeButtonHint;
    }
    if ((style & WS_MAXIMIZEBOX) != 0) {
        flags |= Qt::WindowMaximizeButtonHint;
    }
    return flags;
}

}  // namespace

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd)
    : m_nIDTemplate(nIDTemplate), m_pParentWnd(pParentWnd) {}

CDialog::~CDialog() {
    // If DoModal is still waiting in its loop, the loop is told to return, since nothing could end
    // it once the object is gone.
    if (m_loop != nullptr) {
        m_loop->exit();
    }
    DestroyWindow();
}

BOOL CDialog::Create(UINT nIDTemplate, CWnd* pParentWnd) {
    // A zero id or a null parent keeps the value the constructor was given.
    if (nIDTemplate != 0) {
        m_nIDTemplate = nIDTemplate;
    }
    if (pParentWnd != nullptr) {
        m_pParentWnd = pParentWnd;
    }
    const DialogTemplate* dialog = FindDialogTemplate(m_nIDTemplate);
    // A dialog that still has its window refuses a second one. This includes a modeless dialog
    // that EndDialog has merely hidden.
    if (dialog == nullptr || GetSafeHwnd() != nullptr) {
        return FALSE;
    }
    m_modal = false;
    m_ended = false;
    return CreateFromTemplate(*dialog, m_pParentWnd, false);
}

int CDialog::DoModal() {
    const DialogTemplate* dialog = FindDialogTemplate(m_nIDTemplate);
    if (dialog == nullptr || GetSafeHwnd() != nullptr) {
        return -1;
    }
    m_modal = true;
    m_ended = false;
    // Reset for each run, so a window destroyed without EndDialog yields -1 and not the result of
    // an earlier run.
    m_nModalResult = -1;
    // OnInitDialog runs inside CreateFromTemplate and may already have called EndDialog or
    // destroyed the window. No loop existed then to be stopped, so entering one now would wait for
    // an end that has already happened.
    if (CreateFromTemplate(*dialog, m_pParentWnd, true) && !m_ended && GetSafeHwnd() != nullptr) {
        QEventLoop loop;
        // The loop lives on this stack frame. The pointer lets EndDialog, WM_DESTROY and the
        // destructor stop it, and must be cleared before the frame goes.
        m_loop = &loop;
        loop.exec();
        m_loop = nullptr;
    }
    // EndDialog only stops the loop, so the window normally still exists here, and its controls
    // could be read up to this point.
    if (GetSafeHwnd() != nullptr) {
        ShowWindow(SW_HIDE);
        DestroyWindow();
    }
    m_modal = false;
    return m_nModalResult;
}

void CDialog::EndDialog(int nResult) {
    m_nModalResult = nResult;
    // Set even when no loop is running: this is how an EndDialog called from OnInitDialog reaches
    // CreateFromTemplate and DoModal.
    m_ended = true;
    if (m_modal) {
        if (m_loop != nullptr) {
            m_loop->exit();
        }
    } else if (GetSafeHwnd() != nullptr) {
        ShowWindow(SW_HIDE);
    }
}

BOOL CDialog::CreateFromTemplate(const DialogTemplate& dialog, CWnd* pParentWnd, bool modal) {
    // Only a modeless dialog can be a child. A WS_CHILD template run by DoModal becomes a
    // top-level window, and the style bit is removed below.
    const bool child = !modal && (dialog.style & WS_CHILD) != 0;
    QWidget* parentWidget = pParentWnd != nullptr ? pParentWnd->GetQWidget() : nullptr;
    if (child && parentWidget == nullptr) {
        return FALSE;
    }

    // The dialog font and its base units.
    LOGFONT lf = GetDefaultGuiLogFont();
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int dpi = screen != nullptr ? static_cast<int>(screen->logicalDotsPerInchY()) : 96;
    // A negative height asks for the character height, not the cell height. 8 points at 96 dpi
    // give (768 + 36) / 72 = 11, so lfHeight is -11.
    lf.lfHeight = -MulDiv(dialog.pointSize > 0 ? dialog.pointSize : 8, dpi, 72);
    m_font = std::make_unique<CFont>();
    m_font->CreateFontIndirect(&lf);
    const QFontMetrics metrics(m_font->GetQFont());
    const int alphabet = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // The 52 letters' width divided by 26 is twice the average, and adding 1 before halving rounds
    // it: 338 pixels give 13, then 14 / 2 = 7. This must be set before the first MapDialogRect
    // below, which scales by it.
    m_baseUnits = CSize((alphabet / 26 + 1) / 2, metrics.height());

    CRect frame(dialog.x, dialog.y, dialog.x + dialog.cx, dialog.y + dialog.cy);
    MapDialogRect(&frame);
    QWidget* widget = nullptr;
    if (child) {
        widget = new QWidget(parentWidget);
        widget->setAutoFillBackground(true);
        widget->setGeometry(frame.left, frame.top, frame.Width(), frame.Height());
    } else {
        QWidget* owner = parentWidget != nullptr ? parentWidget->window() : nullptr;
        widget = new QWidget(owner, TopLevelFlags(dialog.style));
        // Closing this window does not count toward Qt's quitting when the last window is closed.
        widget->setAttribute(Qt::WA_QuitOnClose, false);
        // Without a sizing border the size is fixed, otherwise it is only the initial one.
        if ((dialog.style & WS_THICKFRAME) == 0) {
            widget->setFixedSize(frame.Width(), frame.Height());
        } else {
            widget->resize(frame.Width(), frame.Height());
        }
        // Without a position of its own the window manager places the dialog.
        if (dialog.x != 0 || dialog.y != 0) {
            widget->move(frame.left, frame.top);
        }
        // As on the original platform, a modal dialog disables its owner and nothing else:
        // the main window has none, and the tray icon and the popup must take clicks.
        if (modal && owner != nullptr) {
            widget->setWindowModality(Qt::WindowModal);
        }
    }
    widget->setWindowTitle(QString::fromUtf8(dialog.caption != nullptr ? dialog.caption : ""));
    // Stays hidden until WM_INITDIALOG has been handled, so the user does not see half-filled
    // controls.
    widget->hide();

    CREATESTRUCT cs;
    cs.hwndParent = pParentWnd != nullptr ? pParentWnd->GetSafeHwnd() : nullptr;
    cs.x = frame.left;
    cs.y = frame.top;
    cs.cx = frame.Width();
    cs.cy = frame.Height();
    // WS_VISIBLE is left out because the window is still hidden; ShowWindow comes at the end.
    cs.style = (dialog.style & ~WS_VISIBLE) | (child ? WS_CHILD : 0U);
    if (!child) {
        cs.style &= ~WS_CHILD;
    }
    cs.dwExStyle = dialog.exStyle;
    cs.lpszName = dialog.caption;
    if (!CreateFromWidget(widget, cs)) {
        return FALSE;
    }
    // Handlers called below may destroy the window. The handle is kept so that IsWindow can tell
    // without relying on the object's members.
    const HWND self = GetSafeHwnd();
    SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(static_cast<HFONT>(*m_font)), FALSE);

    // The items, in template order: that is the tab order and, first on top, the stacking.
    std::vector<HWND> items;
    items.reserve(dialog.items.size());
    for (const DialogItemTemplate& item : dialog.items) {
        CRect r(item.x, item.y, item.x + item.cx, item.y + item.cy);
        MapDialogRect(&r);
        QWidget* control =
            MakeControlWidget(item.kind, item.text, item.style, item.exStyle,
                              QRect(r.left, r.top, r.Width(), r.Height()), item.imageId, widget);
        // A visible control still does not appear until the dialog itself is shown.
        control->setVisible((item.style & WS_VISIBLE) != 0);
        control->setEnabled((item.style & WS_DISABLED) == 0);
        const HWND hwnd =
            CWnd::RegisterWidget(control, ControlClassName(item.kind), item.style | WS_CHILD,
                                 item.exStyle, static_cast<UINT>(item.id));
        FinishControlWindow(hwnd, *m_font, item.accessibleName);
        items.push_back(hwnd);
    }
    // An auto-buddy spin attaches to the item just before it in the template: with an edit at 0
    // and a spin at 1, the spin gets the edit. A spin that comes first has no buddy.
    for (std::size_t i = 0; i < items.size(); ++i) {
        const DialogItemTemplate& item = dialog.items[i];
        if (item.kind == ControlKind::Spin && (item.style & UDS_AUTOBUDDY) != 0 && i > 0) {
            SetSpinBuddy(items[i], items[i - 1]);
        }
    }
    // Each raise puts a control on top of the others, so going backwards leaves the first item
    // uppermost: for A, B, C the order is C, B, A.
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        if (QWidget* control = CWnd::WidgetOfHandle(*it)) {
            control->raise();
        }
    }

    // Sent once all controls exist, since OnInitDialog fills them through UpdateData.
    const BOOL focusFirst = static_cast<BOOL>(SendMessage(WM_INITDIALOG, 0, 0));
    // The handle is tested first, so m_ended is not read after the window is gone. A modal dialog
    // ended in OnInitDialog is never shown; it returns TRUE and DoModal destroys it.
    if (!::IsWindow(self) || (modal && m_ended)) {
        return ::IsWindow(self) ? TRUE : FALSE;
    }
    if (modal || (dialog.style & WS_VISIBLE) != 0) {
        ShowWindow(SW_SHOW);
    }
    // A child page leaves the focus where it is. Otherwise the first item that is a tab stop,
    // visible and enabled gets it, unless OnInitDialog returned FALSE because it set the focus
    // itself.
    if (focusFirst && !child && ::IsWindow(self)) {
        for (const HWND hwnd : items) {
            CWnd* control = CWnd::FromHandle(hwnd);
            if (control != nullptr && (control->GetStyle() & WS_TABSTOP) != 0 &&
                control->IsWindowVisible() && control->IsWindowEnabled()) {
                control->SetFocus();
                break;
            }
        }
    }
    return ::IsWindow(self) ? TRUE : FALSE;
}

void CDialog::MapDialogRect(RECT* lpRect) const {
    if (lpRect == nullptr) {
        return;
    }
    // With base units of 7 by 13, x = 7 becomes (49 + 2) / 4 = 12 and y = 14 becomes (182 + 4) / 8
    // = 23. Edges are scaled, not sizes, so items that share an edge in the template still share
    // it in pixels.
    lpRect->left = MulDiv(lpRect->left, m_baseUnits.cx, 4);
    lpRect->right = MulDiv(lpRect->right, m_baseUnits.cx, 4);
    lpRect->top = MulDiv(lpRect->top, m_baseUnits.cy, 8);
    lpRect->bottom = MulDiv(lpRect->bottom, m_baseUnits.cy, 8);
}

BOOL CDialog::UpdateData(BOOL bSaveAndValidate) {
    CDataExchange dx(this, bSaveAndValidate);
    try {
        // DoDataExchange stops a failed exchange by throwing CUserException, which becomes FALSE
        // here. Other exceptions pass through to the caller.
        DoDataExchange(&dx);
    } catch (const CUserException&) {
        return FALSE;
    }
    return TRUE;
}

void CDialog::DoDataExchange(CDataExchange*) {}

BOOL CDialog::OnInitDialog() {
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK() {
    // A failed validation leaves the dialog open.
    if (UpdateData(TRUE)) {
        EndDialog(IDOK);
    }
}

void CDialog::OnCancel() {
    EndDialog(IDCANCEL);
}

BOOL CDialog::PreTranslateMessage(MSG* pMsg) {
    // The outer dialog sees a page's keys too, after the page has declined them. DialogOf then
    // names the page, so the outer one leaves them alone and Return in a page does not confirm the
    // whole dialog.
    if (pMsg == nullptr || pMsg->message != WM_KEYDOWN ||
        QApplication::activePopupWidget() != nullptr || DialogOf(pMsg->hwnd) != this) {
        return FALSE;  // an open drop-down list keeps its keys
    }
    if (pMsg->wParam == static_cast<WPARAM>(VK_ESCAPE)) {
        // Sent as a command instead of calling OnCancel, so Escape takes the same path as a click
        // on the Cancel button.
        SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(IDCANCEL), BN_CLICKED), 0);
        return TRUE;
    }
    // Return means OK only for a top-level dialog; a page has nothing to confirm.
    if (pMsg->wParam == static_cast<WPARAM>(VK_RETURN) && (GetStyle() & WS_CHILD) == 0) {
        // A focused push button takes Return for itself, so Return on Cancel cancels instead of
        // confirming.
        if (dynamic_cast<QPushButton*>(QApplication::focusWidget()) != nullptr) {
            ::SendMessage(::GetFocus(), BM_CLICK, 0, 0);
        } else {
            SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(IDOK), BN_CLICKED), 0);
        }
        return TRUE;
    }
    return FALSE;
}

LRESULT CDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            return OnInitDialog();
        case WM_DRAWITEM:
        case WM_CTLCOLORSTATIC: {
            // Reflected to the control, so an owner-drawn button or a label paints itself.
            const HWND control = message == WM_DRAWITEM
                                     ? reinterpret_cast<const DRAWITEMSTRUCT*>(lParam)->hwndItem
                                     : reinterpret_cast<HWND>(lParam);
            CWnd* target = FromHandlePermanent(control);
            LRESULT result = 0;
            // OnChildNotify is protected in CWnd: reach it through a member pointer named here.
            const auto notify = &CDialog::OnChildNotify;
            if (target != nullptr && target != this &&
                (target->*notify)(message, wParam, lParam, &result)) {
                return result;
            }
            return message == WM_DRAWITEM ? TRUE : 0;
        }
        // If the window is destroyed by something other than EndDialog, the modal loop must still
        // end, or DoModal would never return. The message then goes on to the base class.
        case WM_DESTROY:
            if (m_loop != nullptr) {
                m_loop->exit();
            }
            break;
        default:
            break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

BOOL CDialog::OnCmdMsg(UINT nID, int nCode) {
    // OK and Cancel are taken before the base class sees the command, so a derived dialog changes
    // them by overriding OnOK or OnCancel.
    if (nCode == BN_CLICKED && nID == static_cast<UINT>(IDOK)) {
        OnOK();
        return TRUE;
    }
    if (nCode == BN_CLICKED && nID == static_cast<UINT>(IDCANCEL)) {
        OnCancel();
        return TRUE;
    }
    return CWnd::OnCmdMsg(nID, nCode);
}

void CDialog::OnClose() {
    // Closing is only a request: the window stays unless OnCancel ends the dialog, so an override
    // of OnCancel can refuse the close.
    SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(IDCANCEL), BN_CLICKED), 0);
}

void CDialog::SetDlgItemText(int nID, LPCSTR lpszString) {
    if (CWnd* item = GetDlgItem(nID)) {
        item->SetWindowText(lpszString);
    }
}

int CDialog::GetDlgItemText(int nID, LPSTR lpStr, int nMaxCount) const {
    CWnd* item = GetDlgItem(nID);
    if (item == nullptr) {
        // For an unknown id the buffer becomes an empty string, provided it has room for the
        // terminator.
        if (lpStr != nullptr && nMaxCount > 0) {
            lpStr[0] = '\0';
        }
        return 0;
    }
    return item->GetWindowText(lpStr, nMaxCount);
}

int CDialog::GetDlgItemText(int nID, std::string& rString) const {
    CWnd* item = GetDlgItem(nID);
    // An unknown id clears the string, so no old text survives. The length returned counts bytes,
    // not characters.
    rString = item != nullptr ? item->GetWindowText() : std::string();
    return static_cast<int>(rString.size());
}

void CDialog::GotoDlgCtrl(CWnd* pWndCtrl) {
    if (pWndCtrl == nullptr) {
        return;
    }
    pWndCtrl->SetFocus();
    // In an edit box, 0 to -1 selects the whole text, so typing replaces it.
    pWndCtrl->SendMessage(EM_SETSEL, 0, -1);
}
