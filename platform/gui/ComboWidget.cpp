// The drop-down list control on a QComboBox.
#include <QComboBox>
#include <algorithm>

#include "ControlWidgetsPrivate.h"
#include "Wnd.h"

namespace {

// Drop-down list. CBN_SELCHANGE comes only from the user's choice.
class CComboWidget : public QComboBox {
public:
    CComboWidget(QWidget* parent, DWORD style) : QComboBox(parent), m_style(style) {
        // The low two bits are a number: 1 and 2 give an editable box, while 3 (CBS_DROPDOWNLIST)
        // and 0 give a plain list.
        setEditable((style & 3) != CBS_DROPDOWNLIST && (style & 3) != 0);
        // Qt emits activated for a choice by the user and not for setCurrentIndex, so CB_SETCURSEL
        // stays silent. Choosing the current item again is reported too.
        connect(this, &QComboBox::activated, this, [this] { SendCommand(this, CBN_SELCHANGE); });
    }

    // Uses the style given at creation; later changes to the window's style have no effect on
    // sorting.
    bool Sorted() const { return (m_style & CBS_SORT) != 0; }

    // Qt selects the first item put into an empty list; Win32 leaves it unselected.
    int Insert(int index, const QString& text) {
        const int before = currentIndex();
        insertItem(index, text);
        // The selection is cleared just when the insertion itself created it. An existing
        // selection is left to Qt, which keeps it on the same item when rows are inserted above
        // it.
        if (before < 0 && currentIndex() >= 0) {
            setCurrentIndex(-1);
        }
        return index;
    }

private:
    DWORD m_style;
};

}  // namespace

LRESULT ComboProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (auto* combo = dynamic_cast<CComboWidget*>(CWnd::WidgetOfHandle(hwnd))) {
        // Counted before the message changes the list, which is why CB_DELETESTRING asks the
        // widget again for its result.
        const int count = combo->count();
        const int index = static_cast<int>(static_cast<std::intptr_t>(wParam));
        // A lambda, because lParam is a string pointer for some messages only and must not be read
        // as one for the others. Null gives an empty text.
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
                    // Walks past entries that sort before or equal to the new one, ignoring case,
                    // so equal texts keep their order of arrival. With "a" and "c" in the list,
                    // "B" stops at "c" and goes to index 1.
                    at = 0;
                    while (at < count &&
                           QString::compare(combo->itemText(at), s, Qt::CaseInsensitive) <= 0) {
                        ++at;
                    }
                }
                return combo->Insert(at, text());
            }
            case CB_INSERTSTRING:
                // With 3 items, index 3 still appends and 4 is refused; a negative index appends.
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
                // Any index out of range clears the selection and answers CB_ERR, including the
                // intended -1.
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
                // No buffer size comes with the message: the caller must provide CB_GETLBTEXTLEN +
                // 1 bytes.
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

QWidget* MakeComboWidget(QWidget* parent, DWORD style, const QRect& rect) {
    auto* combo = new CComboWidget(parent, style);
    // `rect` includes the dropped list, so the closed box takes its natural height instead.
    const int box = combo->sizeHint().height();
    combo->setGeometry(rect.x(), rect.y(), rect.width(), box);
    const int row = std::max(1, combo->fontMetrics().height() + 2);
    // The rest of the height becomes visible rows. With a height of 120, a box of 24 and rows of
    // 16 it is (120 - 24) / 16 = 6; a rectangle no taller than the box still gets 1.
    combo->setMaxVisibleItems(std::max(1, (rect.height() - box) / row));
    return combo;
}
