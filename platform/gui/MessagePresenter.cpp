// The program's message boxes.
#include "MessagePresenter.h"

#include <QApplication>
#include <QMessageBox>

// Shows a modal message box and blocks in its own event loop until the user closes it; a value
// other than Information or Warning gives no icon.
void CMessageBoxPresenter::showMessage(QWidget* parent, const QString& text, Icon icon) {
    QMessageBox box(icon == Icon::Information ? QMessageBox::Information
                    : icon == Icon::Warning   ? QMessageBox::Warning
                                              : QMessageBox::NoIcon,
                    QApplication::applicationDisplayName(), text, QMessageBox::Ok, parent);
    box.exec();
}
