// CTavolixApp: the single-instance check, the program's desktop, the main window's loop.
#include "TavolixApp.h"

#include <QApplication>
#include <QThreadPool>
#include <QDBusConnection>
#include <QDialog>
#include <QEvent>
#include <QEventLoop>
#include <QSocketNotifier>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "ControlService.h"
#include "InstanceChannel.h"
#include "MessagePresenter.h"
#include "ProgramIcon.h"
#include "RealDesktop.h"
#include "SingleInstance.h"
#include "TavolixDlg.h"

namespace {

bool IsSet(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

// Connections that have not yet sent their line; more than a few at once is not a later start.
constexpr std::size_t kMaxWaitingRequests = 8;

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

// A later start's connection, until its line is whole. The notifier, a child of the
// listener's, goes when the event loop is next idle, since it may be the one that signals now.
struct CTavolixApp::CRequest {
    CRequest(channel::CConnection c, QSocketNotifier* n) : connection(std::move(c)), notifier(n) {}
    ~CRequest() {
        notifier->setEnabled(false);
        notifier->deleteLater();
    }
    CRequest(const CRequest&) = delete;
    CRequest& operator=(const CRequest&) = delete;

    channel::CConnection connection;
    QSocketNotifier* notifier;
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
    // Qt splits large fills across its pool, a thread per core; for windows this small the
    // split gains nothing, and each thread it starts leaves a stack and a malloc arena resident
    // for the rest of the run.
    QThreadPool::globalInstance()->setMaxThreadCount(1);
}

bool CTavolixApp::InitInstance() {
    std::unique_ptr<CRealDesktop> desktop;
    if (m_pContext == nullptr) {
        desktop = std::make_unique<CRealDesktop>();
    }
    const CUiContext& context = desktop ? desktop->context : *m_pContext;

    m_pInstanceLock = m_strLockFolder.empty()
                          ? std::make_unique<CSingleInstanceLock>()
                          : std::make_unique<CSingleInstanceLock>(m_strLockFolder);
    switch (m_pInstanceLock->GetState()) {
        case CSingleInstanceLock::State::Refused:
            if (!SendRequest(m_pInstanceLock->GetFolder(),
                             m_bStartAtLaunch ? kRequestStart : kRequestShow)) {
                std::fprintf(stderr, "tavolix: a copy is running but did not answer\n");
            }
            return false;
        case CSingleInstanceLock::State::Failed: {
            const QString text = NoLockMessage(m_pInstanceLock->GetError());
            std::fprintf(stderr, "tavolix: %s\n", qPrintable(text));
            m_nExitCode = 1;
            context.messages.showMessage(nullptr, text, IMessagePresenter::Icon::Warning);
            return false;
        }
        case CSingleInstanceLock::State::Acquired:
            break;
    }
    // Before the window is made: a start meanwhile waits in the queue, not in vain.
    Listen(m_pInstanceLock->GetFolder());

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
        // Only the copy that holds the lock takes the name on the bus.
        std::unique_ptr<CControlService> service;
        if (m_pControlBus != nullptr || desktop) {
            service = std::make_unique<CControlService>(dlg, context.clock);
            QString why;
            if (!service->Register(
                    m_pControlBus != nullptr ? *m_pControlBus : QDBusConnection::sessionBus(),
                    why)) {
                std::fprintf(stderr,
                             "tavolix: not on the session D-Bus (%s): tavolix --status and the "
                             "other commands cannot reach this copy\n",
                             qPrintable(why));
                service.reset();
            }
        }
        if (!dlg.StartAtLaunch(m_bStartAtLaunch)) {
            dlg.show();
        }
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
    StopListening();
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
    const std::string path = strFolder + "/" + kSocketName;
    m_pListener = std::make_unique<channel::CListener>();
    if (const channel::Error error = m_pListener->Listen(path)) {
        std::fprintf(stderr, "tavolix: later starts cannot reach this one: %s\n",
                     error.message.c_str());
        m_pListener.reset();
        return;
    }
    m_pListenNotifier =
        std::make_unique<QSocketNotifier>(m_pListener->GetDescriptor(), QSocketNotifier::Read);
    QObject::connect(m_pListenNotifier.get(), &QSocketNotifier::activated, m_pListenNotifier.get(),
                     [this] { OnRequestConnection(); });
}

void CTavolixApp::StopListening() {
    m_requests.clear();
    m_pListenNotifier.reset();  // and with it the requests' notifiers
    m_pListener.reset();
}

void CTavolixApp::OnRequestConnection() {
    for (;;) {
        channel::CConnection connection = m_pListener->Accept();
        if (!connection.IsOpen()) {
            return;
        }
        // Clients that connect and say nothing are let go, the oldest first, rather than hold
        // descriptors for good.
        if (m_requests.size() >= kMaxWaitingRequests) {
            m_requests.pop_front();
        }
        const int fd = connection.GetDescriptor();
        auto request = m_requests.emplace(
            m_requests.end(), std::move(connection),
            new QSocketNotifier(fd, QSocketNotifier::Read, m_pListenNotifier.get()));
        QObject::connect(request->notifier, &QSocketNotifier::activated, request->notifier,
                         [this, request] { OnRequestReadable(request); });
        OnRequestReadable(request);  // the line may be there already
    }
}

void CTavolixApp::OnRequestReadable(std::list<CRequest>::iterator request) {
    std::string line;
    switch (request->connection.ReadLine(line)) {
        case channel::CConnection::ReadState::Pending:
            return;
        case channel::CConnection::ReadState::Line:
            break;
        case channel::CConnection::ReadState::Closed:
        case channel::CConnection::ReadState::TooLong:  // not a request: no answer
        case channel::CConnection::ReadState::Failed:
            m_requests.erase(request);
            return;
    }
    const QList<QByteArray> words = QByteArray::fromStdString(line).simplified().split(' ');
    const QByteArray& command = words.front();
    QByteArray answer = "ok\n";
    if (command == kRequestShow) {
        if (m_pMainWnd != nullptr) {
            m_pMainWnd->OnShowRequested();
        }
    } else if (command == kRequestStart) {
        if (m_pMainWnd != nullptr) {
            m_pMainWnd->OnStartRequested();
        }
    } else {
        answer = "unknown command: " + command.left(64) + "\n";
    }
    // The client waits for the answer and then closes; one that went has no answer coming.
    request->connection.Write(answer.toStdString());
    m_requests.erase(request);
}

bool CTavolixApp::SendRequest(const std::string& strFolder, const char* command) const {
    std::string answer;
    if (const channel::Error error =
            channel::Request(strFolder + "/" + kSocketName, command, m_nRequestTimeout, answer)) {
        std::fprintf(stderr, "tavolix: %s\n", error.message.c_str());
        return false;
    }
    if (QByteArray::fromStdString(answer).trimmed() != "ok") {
        std::fprintf(stderr, "tavolix: the running copy says: %s\n", answer.c_str());
    }
    return true;
}
