// CTavolixApp: the single-instance check, the program's desktop, the main window's loop.
#include "TavolixApp.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QEvent>
#include <QEventLoop>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "Clock.h"
#include "MessagePresenter.h"
#include "ProfileStore.h"
#include "ProgramIcon.h"
#include "ScreenGeometry.h"
#include "SingleInstance.h"
#include "TavolixDlg.h"
#include "UiContext.h"
#include "UrlOpener.h"

namespace {

bool IsSet(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

// A request line is a command word and a few arguments; anything longer is not one.
constexpr qint64 kMaxRequestLine = 1024;

void EndNestedLoop(QWidget* window) {
    if (auto* dialog = qobject_cast<QDialog*>(window)) {
        dialog->done(QDialog::Rejected);  // also a box without a Cancel button, which close() keeps
    } else {
        window->close();
    }
}

QString NoLockMessage(const std::string& why) {
    return QObject::tr(
               "Tavolix cannot make sure that only one copy of it runs, so it ends "
               "rather than let two copies overwrite each other's positions.\n\n"
               "No folder could hold its lock:\n%1")
        .arg(QString::fromStdString(why));
}

}  // namespace

// Once the end is asked for, a modal box or menu that comes up is ended as soon as it shows.
class CTavolixApp::CEndFilter : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(watched);
            if (widget->isWindow() && (widget->isModal() || widget->windowType() == Qt::Popup)) {
                QMetaObject::invokeMethod(
                    widget, [widget] { EndNestedLoop(widget); }, Qt::QueuedConnection);
            }
        }
        return false;
    }
};

// What the program's windows are given: the real desktop.
struct CTavolixApp::CDesktop {
    CQtClock clock;
    CMessageBoxPresenter messages;
    CDesktopScreens screens;
    CDesktopUrlOpener urls;
    CProfileStore settings;
    CUiContext context{clock, messages, screens, urls, settings};
};

CTavolixApp::CTavolixApp(std::string strLockFolder, std::string strProgramFolder,
                         const CUiContext* pContext)
    : m_strLockFolder(std::move(strLockFolder)),
      m_strProgramFolder(std::move(strProgramFolder)),
      m_pContext(pContext) {}

CTavolixApp::~CTavolixApp() = default;

void CTavolixApp::SelectDisplayPlatform() {
    if (!IsSet("QT_QPA_PLATFORM") && IsSet("WAYLAND_DISPLAY") && IsSet("DISPLAY")) {
        setenv("QT_QPA_PLATFORM", "xcb", 1);
    }
}

void CTavolixApp::InitApplication() {
    QApplication::setApplicationName(QStringLiteral("Tavolix"));
    QApplication::setApplicationDisplayName(QStringLiteral("Tavolix"));
    QApplication::setDesktopFileName(QStringLiteral("tavolix"));
    QApplication::setWindowIcon(ProgramIcon());
    // The window hides into the tray; only Quit ends the program.
    QApplication::setQuitOnLastWindowClosed(false);
}

bool CTavolixApp::InitInstance() {
    m_pInstanceLock = m_strLockFolder.empty()
                          ? std::make_unique<CSingleInstanceLock>()
                          : std::make_unique<CSingleInstanceLock>(m_strLockFolder);
    switch (m_pInstanceLock->GetState()) {
        case CSingleInstanceLock::State::Refused:
            if (!SendRequest(m_pInstanceLock->GetFolder(), kRequestShow)) {
                std::fprintf(stderr, "tavolix: a copy is running but did not answer\n");
            }
            return false;
        case CSingleInstanceLock::State::Failed: {
            const QString text = NoLockMessage(m_pInstanceLock->GetError());
            std::fprintf(stderr, "tavolix: %s\n", qPrintable(text));
            m_nExitCode = 1;
            if (m_pContext != nullptr) {
                m_pContext->messages.showMessage(nullptr, text, IMessagePresenter::Icon::Warning);
            } else {
                CMessageBoxPresenter().showMessage(nullptr, text, IMessagePresenter::Icon::Warning);
            }
            return false;
        }
        case CSingleInstanceLock::State::Acquired:
            break;
    }
    // Before the window is made: a start meanwhile waits in the queue, not in vain.
    Listen(m_pInstanceLock->GetFolder());

    std::unique_ptr<CDesktop> desktop;
    if (m_pContext == nullptr) {
        desktop = std::make_unique<CDesktop>();
    }
    const CUiContext& context = desktop ? desktop->context : *m_pContext;

    QEventLoop loop;
    {
        CTavolixDlg dlg(context, m_strProgramFolder);
        if (desktop) {
            desktop->screens.setTrayIconGeometry([&dlg] { return dlg.m_trayIcon.IconGeometry(); });
        }
        QObject::connect(&dlg, &CTavolixDlg::exitRequested, &loop, [&loop] {
            EndNestedLoops();
            loop.exit(0);
        });
        m_pMainWnd = &dlg;
        m_pLoop = &loop;
        dlg.show();
        if (!m_bExitRequested) {  // an end signal taken by a box while the window was made
            loop.exec();
        }
        m_pLoop = nullptr;
        m_pMainWnd = nullptr;
        if (desktop) {
            desktop->screens.setTrayIconGeometry({});
        }
        // The window goes here, and its interval page saves the position as it goes.
    }
    m_pServer.reset();
    return false;
}

void CTavolixApp::ExitInstance() {
    m_bExitRequested = true;
    if (!m_pEndFilter) {
        m_pEndFilter = std::make_unique<CEndFilter>();
        qApp->installEventFilter(m_pEndFilter.get());
    }
    if (m_pMainWnd != nullptr) {
        m_pMainWnd->OnAppExit();
    } else {
        EndNestedLoops();
    }
}

void CTavolixApp::EndNestedLoops() {
    // Innermost first; a bound, should one refuse to go.
    for (int i = 0; i < 8; ++i) {
        QWidget* window = QApplication::activePopupWidget();
        if (window == nullptr) {
            window = QApplication::activeModalWidget();
        }
        if (window == nullptr) {
            return;
        }
        EndNestedLoop(window);
    }
}

void CTavolixApp::Listen(const std::string& strFolder) {
    const QString path = QString::fromStdString(strFolder + "/" + kSocketName);
    // We hold the lock, so a socket there is a crashed copy's.
    QLocalServer::removeServer(path);
    m_pServer = std::make_unique<QLocalServer>();
    m_pServer->setSocketOptions(QLocalServer::UserAccessOption);
    QObject::connect(m_pServer.get(), &QLocalServer::newConnection, m_pServer.get(),
                     [this] { OnRequestConnection(); });
    if (!m_pServer->listen(path)) {
        std::fprintf(stderr, "tavolix: later starts cannot reach this one: %s: %s\n",
                     qPrintable(path), qPrintable(m_pServer->errorString()));
    }
}

void CTavolixApp::OnRequestConnection() {
    while (QLocalSocket* socket = m_pServer->nextPendingConnection()) {
        QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        QObject::connect(socket, &QLocalSocket::readyRead, socket,
                         [this, socket] { OnRequestLine(socket); });
        OnRequestLine(socket);
    }
}

void CTavolixApp::OnRequestLine(QLocalSocket* socket) {
    if (!socket->canReadLine()) {
        if (socket->bytesAvailable() > kMaxRequestLine) {
            socket->abort();
        }
        return;
    }
    const QList<QByteArray> words = socket->readLine(kMaxRequestLine).simplified().split(' ');
    const QByteArray& command = words.front();
    QByteArray answer = "ok\n";
    if (command == kRequestShow) {
        if (m_pMainWnd != nullptr) {
            m_pMainWnd->OnShowRequested();
        }
    } else {
        answer = "unknown command: " + command.left(64) + "\n";
    }
    socket->write(answer);
    socket->disconnectFromServer();  // once the answer is out
}

bool CTavolixApp::SendRequest(const std::string& strFolder, const char* command) const {
    const QString path = QString::fromStdString(strFolder + "/" + kSocketName);
    const QDeadlineTimer deadline(m_nRequestTimeout);
    QLocalSocket socket;
    // The running copy may have the lock and not yet listen, or not yet have removed the
    // socket of one before it that crashed.
    for (;;) {
        socket.connectToServer(path);
        if (socket.waitForConnected(static_cast<int>(deadline.remainingTime()))) {
            break;
        }
        if (deadline.hasExpired()) {
            return false;
        }
        QThread::msleep(20);
    }
    socket.write(QByteArray(command) + "\n");
    while (!socket.canReadLine()) {
        if (deadline.hasExpired() ||
            !socket.waitForReadyRead(static_cast<int>(deadline.remainingTime()))) {
            return false;
        }
    }
    const QByteArray answer = socket.readLine(kMaxRequestLine).trimmed();
    if (answer != "ok") {
        std::fprintf(stderr, "tavolix: the running copy says: %s\n", answer.constData());
    }
    return true;
}
