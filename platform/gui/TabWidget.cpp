// The tab control: a QTabBar strip over a frame, with images and per-tab data.
#include <QIcon>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPixmap>
#include <QPointer>
#include <QStyleOption>
#include <QStylePainter>
#include <QTabBar>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "ControlWidgetsPrivate.h"
#include "ImageList.h"
#include "Wnd.h"

namespace {

// The tab strip: asks the parent before a user's change (TCN_SELCHANGING may refuse it) and
// tells it after (TCN_SELCHANGE).
class CTabBarWidget : public QTabBar {
public:
    // The base line is off because CTabWidget paints the frame under the strip. Tabs keep their
    // natural width, and scroll buttons reach those that do not fit when LayOut limits the strip
    // to the control's width.
    explicit CTabBarWidget(QWidget* parent) : QTabBar(parent) {
        setDrawBase(false);
        setExpanding(false);
        setUsesScrollButtons(true);
    }

    // A change the user (or TCM_SETCURFOCUS) asks for; false if refused or not possible.
    bool Select(int index) {
        // Asking for the current tab ends here, so the parent hears nothing. The range test also
        // serves the arrow keys: with three tabs, Left on tab 0 asks for -1 and Right on tab 2
        // asks for 3.
        if (index < 0 || index >= count() || index == currentIndex()) {
            return false;
        }
        // The parent's handler may destroy this control during TCN_SELCHANGING. The QPointer then
        // turns null, and the function returns before it touches a member.
        QPointer<CTabBarWidget> self(this);
        NMHDR header;
        if (SendNotify(parentWidget(), header, TCN_SELCHANGING) != 0 || self == nullptr) {
            return false;
        }
        // The index changes between the two notifications, so a handler that asks for the
        // selection gets the old tab in TCN_SELCHANGING and the new one in TCN_SELCHANGE.
        setCurrentIndex(index);
        SendNotify(parentWidget(), header, TCN_SELCHANGE);
        return true;
    }

protected:
    void mousePressEvent(QMouseEvent* event) override {
        const int index = tabAt(event->position().toPoint());
        // A left press on another tab must not reach QTabBar, which would select the tab without
        // asking the parent. Other presses go on to Qt.
        if (event->button() == Qt::LeftButton && index >= 0 && index != currentIndex()) {
            Select(index);
            return;
        }
        QTabBar::mousePressEvent(event);
    }
    void keyPressEvent(QKeyEvent* event) override {
        // QTabBar's own arrow handling would also skip the question to the parent. The key is
        // consumed even when Select refuses the move.
        if (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right) {
            Select(currentIndex() + (event->key() == Qt::Key_Left ? -1 : 1));
            return;
        }
        QTabBar::keyPressEvent(event);
    }
    // QTabBar would change tabs on a wheel turn without notifications; ignoring the event lets it
    // pass to the parent widget.
    void wheelEvent(QWheelEvent* event) override { event->ignore(); }
};

// Tab control: the strip on top of a frame; the pages are the control's children.
class CTabWidget : public QWidget {
public:
    // The strip is a Qt child and is deleted with this widget. As focus proxy it receives the
    // focus given to the control, which is how the arrow keys reach it.
    CTabWidget(QWidget* parent, DWORD style) : QWidget(parent), m_bar(new CTabBarWidget(this)) {
        if ((style & TCS_HOTTRACK) != 0) {
            m_bar->setAttribute(Qt::WA_Hover);
        }
        setFocusProxy(m_bar);
    }

    CTabBarWidget* Bar() const { return m_bar; }
    HIMAGELIST ImageList() const { return m_imageList; }
    // Tabs show pixmaps made from the old list, so each icon is rebuilt at once. The list is not
    // deleted here, and the handle replaced goes back to the caller.
    HIMAGELIST SetImageList(HIMAGELIST list) {
        const HIMAGELIST previous = m_imageList;
        m_imageList = list;
        for (int i = 0; i < m_bar->count(); ++i) {
            ApplyImage(i);
        }
        return previous;
    }

    // An index past the end appends: 10 with three tabs becomes 3. A negative one is refused with
    // -1.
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
        // Must follow the inserts above, because Update checks the index against the strip and
        // writes into both vectors.
        Update(index, item);
        m_bar->adjustSize();
        LayOut();
        return index;
    }
    // Changes just the fields named in the mask; a null pszText leaves the label as it was.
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
            // cchTextMax includes the terminator: with 4, "Pages" is returned as "Pag" and a zero.
            // Sizes of 0 or less are excluded above, since -1 turned into size_t would lift the
            // limit.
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
    // Erases the same position in the strip and both vectors, so the tabs after it keep their own
    // image and data as they move down by one.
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
        // The frame starts under the strip. A control of height 20 with a strip of 24 gets height
        // 0 instead of -4.
        frame.rect = QRect(0, top, width(), std::max(0, height() - top));
        frame.shape = QTabBar::RoundedNorth;
        frame.tabBarSize = m_bar->size();
        frame.tabBarRect = m_bar->geometry();
        painter.drawPrimitive(QStyle::PE_FrameTabWidget, frame);
    }

private:
    // The strip takes the width its tabs want, up to the control's: a wish of 300 in a control 200
    // wide gives 200.
    void LayOut() {
        m_bar->setGeometry(0, 0, std::min(width(), m_bar->sizeHint().width()),
                           m_bar->sizeHint().height());
    }
    // A null image clears any icon the tab had. The icon size belongs to the whole strip, so the
    // last image applied sets it for all tabs.
    void ApplyImage(int index) {
        const QImage image = ImageListToQt(m_imageList, m_images[static_cast<std::size_t>(index)]);
        m_bar->setTabIcon(index, image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image)));
        if (!image.isNull()) {
            m_bar->setIconSize(image.size());
        }
    }

    CTabBarWidget* m_bar;
    HIMAGELIST m_imageList = nullptr;
    // Parallel to the tabs, as is m_params: entry i belongs to tab i, so a tab must be added or
    // removed together with both entries. -1 stands for no image.
    std::vector<int> m_images;
    std::vector<LPARAM> m_params;
};

}  // namespace

// A handle that is not a CTabWidget and messages not listed here go to DefWindowProc. The index
// and item are decoded for every message, but item may be dereferenced only where lParam carries a
// TCITEM.
LRESULT TabProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (auto* tab = dynamic_cast<CTabWidget*>(CWnd::WidgetOfHandle(hwnd))) {
        // The signed step brings an index of -1 back as -1, so the range checks can refuse it.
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
                // Going from the end means no later entries have to shift.
                while (bar->count() > 0) {
                    tab->Remove(bar->count() - 1);
                }
                return TRUE;
            // The selected tab and the focused tab are the same here.
            case TCM_GETCURSEL:
            case TCM_GETCURFOCUS:
                return bar->currentIndex();
            case TCM_SETCURSEL: {
                const int previous = bar->currentIndex();
                if (index < 0 || index >= bar->count()) {
                    return -1;
                }
                // Goes around Select, so the parent is neither asked nor told.
                bar->setCurrentIndex(index);
                return previous;
            }
            case TCM_SETCURFOCUS:
                // The reply is 0 even if the parent refuses; a caller has to read the selection to
                // find out.
                bar->Select(index);
                return 0;
            default:
                break;
        }
    }
    return ::DefWindowProc(hwnd, message, wParam, lParam);
}

QWidget* MakeTabWidget(QWidget* parent, DWORD style) {
    return new CTabWidget(parent, style);
}

QWidget* TabStripOf(QWidget* widget) {
    auto* tab = dynamic_cast<CTabWidget*>(widget);
    return tab != nullptr ? tab->Bar() : nullptr;
}
