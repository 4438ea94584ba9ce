// Message boxes: one seam that shows them (a modal Qt box) or records them (tests).
#include "MessageBox.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QWidget>

#include "Wnd.h"

namespace {

// Turns Win32-style message box calls into modal Qt boxes and Qt's answers back into IDOK,
// IDCANCEL and the like. AfxMessageBox goes through AfxPresentMessageBox, which fills in missing
// text and caption and drops an owner that is not a window. Presenter then picks the presenter
// that was set, or this class if there is none.
class CQtMessageBoxPresenter : public IMessageBoxPresenter {
public:
    int Present(HWND owner, const std::string& text, const std::string& caption,
                UINT type) override {
        QWidget* parent = nullptr;
        if (QWidget* widget = CWnd::WidgetOfHandle(owner); widget != nullptr) {
            // The handle may belong to a child control, so its top-level window becomes the
            // parent.
            parent = widget->window();
        }
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        // The icon and the button set are separate fields of `type`, masked apart: MB_YESNO |
        // MB_ICONQUESTION selects Question here and Yes and No below.
        switch (type & MB_ICONMASK) {
            case MB_ICONHAND:
                icon = QMessageBox::Critical;
                break;
            case MB_ICONQUESTION:
                icon = QMessageBox::Question;
                break;
            case MB_ICONEXCLAMATION:
                icon = QMessageBox::Warning;
                break;
            case MB_ICONASTERISK:
                icon = QMessageBox::Information;
                break;
            default:
                break;
        }
        // Stays in force for MB_OK and for a button set not listed below.
        QMessageBox::StandardButtons buttons = QMessageBox::Ok;
        // The button that Escape or closing the box counts as. It must be one of the buttons
        // shown, so it is chosen together with them: Abort, for example, where there is no Cancel.
        QMessageBox::StandardButton escape = QMessageBox::Ok;
        switch (type & MB_TYPEMASK) {
            case MB_OKCANCEL:
                buttons = QMessageBox::Ok | QMessageBox::Cancel;
                escape = QMessageBox::Cancel;
                break;
            case MB_ABORTRETRYIGNORE:
                buttons = QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore;
                escape = QMessageBox::Abort;
                break;
            case MB_YESNOCANCEL:
                buttons = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
                escape = QMessageBox::Cancel;
                break;
            case MB_YESNO:
                buttons = QMessageBox::Yes | QMessageBox::No;
                escape = QMessageBox::No;
                break;
            case MB_RETRYCANCEL:
                buttons = QMessageBox::Retry | QMessageBox::Cancel;
                escape = QMessageBox::Cancel;
                break;
            default:
                break;
        }
        // The box belongs to the owner's window, which may go while the box is open.
        QPointer<QMessageBox> box =
            new QMessageBox(icon, QString::fromUtf8(caption.c_str()),
                            QString::fromUtf8(text.c_str()), buttons, parent);
        box->setEscapeButton(escape);
        const int chosen = box->exec();
        // If the parent was destroyed during exec, it took the box with it and the QPointer is
        // null; deleting null does nothing.
        delete box.data();
        switch (chosen) {
            case QMessageBox::Ok:
                return IDOK;
            case QMessageBox::Cancel:
                return IDCANCEL;
            case QMessageBox::Abort:
                return IDABORT;
            case QMessageBox::Retry:
                return IDRETRY;
            case QMessageBox::Ignore:
                return IDIGNORE;
            case QMessageBox::Yes:
                return IDYES;
            case QMessageBox::No:
                return IDNO;
            default:
                // Reached when exec gives none of the buttons above. Anything but an MB_OK box
                // then counts as cancelled, even MB_YESNO, which shows no Cancel button.
                return (type & MB_TYPEMASK) == MB_OK ? IDOK : IDCANCEL;
        }
    }
};

// Not owned: whoever sets a presenter must keep it alive until another one, or null, replaces it.
IMessageBoxPresenter* g_presenter = nullptr;

IMessageBoxPresenter& Presenter() {
    static CQtMessageBoxPresenter program;
    return g_presenter != nullptr ? *g_presenter : program;
}

}  // namespace

IMessageBoxPresenter* SetMessageBoxPresenter(IMessageBoxPresenter* presenter) {
    // Handing back the earlier presenter lets nested scopes restore it, provided they end in
    // reverse order.
    IMessageBoxPresenter* previous = g_presenter;
    g_presenter = presenter;
    return previous;
}

std::string AfxGetAppName() {
    // Without an application object the caption is simply empty.
    if (QCoreApplication::instance() == nullptr) {
        return {};
    }
    return QGuiApplication::applicationDisplayName().toUtf8().toStdString();
}

int AfxPresentMessageBox(HWND owner, LPCSTR lpszText, LPCSTR lpszCaption, UINT nType) {
    // Only a null caption is replaced; an empty string stays an empty caption.
    const std::string caption = lpszCaption != nullptr ? lpszCaption : AfxGetAppName();
    return Presenter().Present(IsWindow(owner) ? owner : nullptr,
                               lpszText != nullptr ? lpszText : "", caption, nType);
}

int AfxMessageBox(LPCSTR lpszText, UINT nType, UINT) {
    return AfxPresentMessageBox(nullptr, lpszText, nullptr, nType);
}
