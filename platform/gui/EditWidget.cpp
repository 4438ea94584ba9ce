// The one-line edit control on a QLineEdit.
#include <QLineEdit>
#include <QPointer>
#include <QValidator>
#include <algorithm>
#include <cstdint>

#include "ControlWidgetsPrivate.h"
#include "Wnd.h"

namespace {

// ES_NUMBER: digits only. A plain check rather than a regular expression, which would bring in
// the regular-expression engine's pages for one character class.
class CDigitsValidator : public QValidator {
public:
    using QValidator::QValidator;

    State validate(QString& input, int&) const override {
        // Empty input is acceptable, so the box can be cleared. Anything else is Invalid and not
        // Intermediate, so a keystroke that would give "12a" is refused at once. Only 0 to 9 pass,
        // not the digits of other scripts.
        return std::all_of(input.cbegin(), input.cend(),
                           [](QChar c) { return c >= u'0' && c <= u'9'; })
                   ? Acceptable
                   : Invalid;
    }
};

// One-line edit box: EN_UPDATE and then EN_CHANGE for every change, the program's too.
class CEditWidget : public QLineEdit {
public:
    CEditWidget(QWidget* parent, DWORD style) : QLineEdit(parent) {
        setFrame((style & WS_BORDER) != 0);
        setReadOnly((style & ES_READONLY) != 0);
        if ((style & ES_NUMBER) != 0) {
            setValidator(new CDigitsValidator(this));
        }
        // The low two bits hold the alignment as one value, so they are compared as a number and
        // not tested as separate flags. Left is the widget's default.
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
            // The program's EN_UPDATE handler may destroy this control. The QPointer then turns
            // null and EN_CHANGE is not sent from a dead widget.
            QPointer<CEditWidget> self(this);
            SendCommand(this, EN_UPDATE);
            if (self != nullptr) {
                SendCommand(this, EN_CHANGE);
            }
        });
    }
};

}  // namespace

LRESULT EditProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (auto* edit = dynamic_cast<CEditWidget*>(CWnd::WidgetOfHandle(hwnd))) {
        switch (message) {
            case EM_SETSEL: {
                const int length = static_cast<int>(edit->text().size());
                // WPARAM is unsigned, so a start of -1 has to pass through a signed type to be
                // recognized as negative.
                const int start = static_cast<int>(static_cast<std::intptr_t>(wParam));
                int end = static_cast<int>(lParam);
                if (start < 0) {
                    edit->deselect();
                    return 0;
                }
                // With 5 characters, 0 to -1 selects all 5, and 2 to 100 ends at 5 and selects 3.
                if (end < 0 || end > length) {
                    end = length;
                }
                const int from = std::min(start, length);
                // Qt takes a start and a length. An end before the start gives a negative length,
                // which selects backwards: 4 to 1 becomes start 4, length -3.
                edit->setSelection(from, end - from);
                return 0;
            }
            case EM_GETSEL: {
                // Without a selection both ends are the cursor position.
                int start =
                    edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
                int end = edit->hasSelectedText() ? edit->selectionEnd() : start;
                if (wParam != 0) {
                    *reinterpret_cast<DWORD*>(wParam) = static_cast<DWORD>(start);
                }
                if (lParam != 0) {
                    *reinterpret_cast<DWORD*>(lParam) = static_cast<DWORD>(end);
                }
                // The packed result has 16 bits for each end; larger positions come back whole
                // only through the pointers.
                return MAKELPARAM(static_cast<WORD>(start), static_cast<WORD>(end));
            }
            case EM_LIMITTEXT:
                // Zero restores the widget's usual maximum. Text already longer than the new limit
                // is cut by Qt.
                edit->setMaxLength(wParam == 0 ? 32767 : static_cast<int>(wParam));
                return 0;
            default:
                break;
        }
    }
    // Messages not handled above, and handles whose widget is not this edit control, get the
    // default handling.
    return ::DefWindowProc(hwnd, message, wParam, lParam);
}

QWidget* MakeEditWidget(QWidget* parent, DWORD style, const QString& label) {
    auto* edit = new CEditWidget(parent, style);
    // The constructor has already connected textChanged, so a non-empty label runs the change
    // notification here, before the caller has the widget.
    edit->setText(label);
    return edit;
}
