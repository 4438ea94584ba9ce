// The least a Qt 6 tray program costs: one tray icon, nothing else; the reference for bench/cost.
#include <QApplication>
#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QSystemTrayIcon>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // No window to close: the tray icon alone keeps the program running.
    QApplication::setQuitOnLastWindowClosed(false);
    QPixmap pixmap(16, 16);
    pixmap.fill(QColor(0x30, 0x70, 0xc0));
    QSystemTrayIcon icon{QIcon(pixmap)};
    icon.setToolTip("minimal tray");
    icon.show();
    return QApplication::exec();
}
