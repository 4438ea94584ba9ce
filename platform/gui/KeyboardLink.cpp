// Keyboard and screen-reader access for a link: the focus policy and accessible texts in Qt.
#include "KeyboardLink.h"

#include <QString>
#include <QWidget>

void MakeKeyboardLink(CWnd& wnd, const std::string& name, const std::string& description) {
    QWidget* widget = wnd.GetQWidget();
    if (widget == nullptr) {
        return;
    }
    widget->setFocusPolicy(Qt::StrongFocus);
    widget->setAccessibleName(QString::fromStdString(name));
    widget->setAccessibleDescription(QString::fromStdString(description));
}
