// tavolix-tray-demo: a main window hidden in the tray behind the program's icon and menu.
#include <QAction>
#include <QApplication>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QVBoxLayout>
#include <QWidget>
#include <cstdio>

#include "QtClock.h"
#include "Resource.h"
#include "TrayIcon.h"

namespace {

// The name of the demo's main window, for the desktop tests that look for it.
constexpr char kWindowName[] = "Tavolix tray demo";

void Print(const char* line) {
    std::printf("%s\n", line);
    std::fflush(stdout);
}

const char* ReasonName(QSystemTrayIcon::ActivationReason reason) {
    switch (reason) {
        case QSystemTrayIcon::Trigger:
            return "activated trigger";
        case QSystemTrayIcon::DoubleClick:
            return "activated double-click";
        case QSystemTrayIcon::MiddleClick:
            return "activated middle-click";
        case QSystemTrayIcon::Context:
            return "activated context";
        case QSystemTrayIcon::Unknown:
            break;
    }
    return "activated unknown";
}

// The program's icon in the sizes trays ask for; the large ones are left out, never shown there.
QIcon ProgramIcon() {
    QIcon icon;
    for (int size : {16, 22, 24, 32, 48, 64}) {
        icon.addFile(QStringLiteral(":/tavolix/icon/%1-%2.png").arg(IDI_MAIN).arg(size),
                     QSize(size, size));
    }
    return icon;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);  // the tray keeps it, as the program

    QWidget window;
    window.setWindowTitle(kWindowName);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(new QLabel(QStringLiteral("Hidden in the tray; Hide/Show brings it back.")));
    window.resize(320, 200);

    CQtClock clock;
    CTrayIcon tray(clock);
    Print(tray.HostKind() == TrayHostKind::StatusNotifier ? "host status-notifier" : "host xembed");

    // Every command is printed; Hide/Show toggles the window as the program's main window
    // does, Quit ends the demo (the loop itself: no window is asked to close).
    QMenu menu;
    bool hidden = true;
    const auto command = [&](const QString& text, unsigned id, auto&& run) {
        QAction* action = menu.addAction(text);
        QObject::connect(action, &QAction::triggered, [id, run] {
            std::printf("command %u\n", id);
            std::fflush(stdout);
            run();
        });
        return action;
    };
    QAction* hideShow = command(QStringLiteral("Hide/Show"), ID_HIDE_SHOW, [&] {
        hidden = !hidden;
        if (hidden) {
            tray.HideToTray(&window);
        } else {
            tray.ShowFromTray(&window);
        }
    });
    command(QStringLiteral("Reset"), ID_RESET, [] {});
    menu.addSeparator();
    command(QStringLiteral("Quit"), ID_APP_EXIT, [] { QCoreApplication::exit(0); });
    QObject::connect(&menu, &QMenu::aboutToHide, [] { Print("menu closed"); });
    QObject::connect(tray.systemTrayIcon(), &QSystemTrayIcon::activated,
                     [](QSystemTrayIcon::ActivationReason reason) { Print(ReasonName(reason)); });

    // Without a tray the icon comes once one appears.
    Print(tray.Create(QStringLiteral("Tavolix v1.0"), ProgramIcon(), &menu, hideShow)
              ? "tray added"
              : "tray missing");
    return QApplication::exec();
}
