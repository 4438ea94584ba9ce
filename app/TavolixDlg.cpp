// CTavolixDlg: the window's layout, its tabs and pages, the tray menu and the window's commands.
#include "TavolixDlg.h"

#include <malloc.h>

#include <QCloseEvent>
#include <QGridLayout>
#include <QImage>
#include <QKeyEvent>
#include <QLocale>
#include <QPixmap>
#include <QShortcut>
#include <QVBoxLayout>
#include <filesystem>
#include <system_error>
#include <utility>

#include "AboutPage.h"
#include "Autostart.h"
#include "Clock.h"
#include "IntervalPage.h"
#include "MessagePresenter.h"
#include "ProgramFolder.h"
#include "ProgramIcon.h"
#include "ResourceImage.h"
#include "Settings.h"
#include "StartupOptions.h"
#include "UiContext.h"

namespace {

constexpr char kTrayTooltip[] = "Tavolix v1.0";
constexpr int kButtonIconSize = 16;
// The tab images: two 16 x 16 pictures side by side, light grey where they are transparent.
constexpr char kTabImages[] = ":/tavolix/bitmap/131.png";
const QColor kTabImageMask(192, 192, 192);

QIcon TabImage(const QImage& strip, int index) {
    QPixmap image = QPixmap::fromImage(
        strip.copy(index * kButtonIconSize, 0, kButtonIconSize, kButtonIconSize));
    image.setMask(image.createMaskFromColor(kTabImageMask, Qt::MaskInColor));
    return QIcon(image);
}

QIcon ButtonIcon(int id) {
    QIcon icon;
    icon.addPixmap(LoadResourcePixmap(QStringLiteral(":/tavolix/icon/%1-16.png").arg(id)));
    icon.addPixmap(LoadResourcePixmap(QStringLiteral(":/tavolix/icon/%1-32.png").arg(id)));
    return icon;
}

// The widgets of `page` that Tab stops at, in the order the focus chain gives them.
QList<QWidget*> TabStopsOf(QWidget* page) {
    QList<QWidget*> stops;
    for (QWidget* w = page->nextInFocusChain(); w != page; w = w->nextInFocusChain()) {
        if (page->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) != 0 &&
            w->focusProxy() == nullptr && !stops.contains(w)) {
            stops.append(w);
        }
    }
    return stops;
}

}  // namespace

CTavolixDlg::CTavolixDlg(const CUiContext& context, std::string strProgramFolder,
                         ITrayHost* pTrayHost, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      m_trayIcon(context.clock, pTrayHost != nullptr ? *pTrayHost : m_desktopTrayHost),
      m_packageWatch(context.clock, [this] { return RescanForWatch(); }),
      m_context(context),
      m_strProgramFolder(std::move(strProgramFolder)),
      m_strUserFolder(UserPackagesFolder()) {
    setWindowTitle(QStringLiteral("Tavolix"));
    m_hIcon = ProgramIcon();
    setWindowIcon(m_hIcon);

    m_pIntervalPage = new CIntervalPage(context);
    m_pStartupOptions = new CStartupOptions(context, autostart::ProgramPath(ProgramFile()));
    m_pIntervalPage->AddOptions(m_pStartupOptions);
    m_pAboutPage = new CAboutPage(context);

    // Tabs and pages.
    const QImage strip = LoadResourceImage(QString::fromLatin1(kTabImages));
    m_tabCtrl.addTab(m_pIntervalPage, TabImage(strip, 0), tr("Settings"));
    m_tabCtrl.addTab(m_pAboutPage, TabImage(strip, 1), tr("About..."));
    m_tabCtrl.setIconSize(QSize(kButtonIconSize, kButtonIconSize));
    m_tabCtrl.setCurrentIndex(0);

    // Start stands on the Settings page, so it shows only with that tab.
    m_btnStart.setText(tr("Start"));
    m_btnStart.SetIcons(kButtonIconSize, kButtonIconSize, ButtonIcon(136));
    m_pIntervalPage->SetStartButton(&m_btnStart);
    connect(&m_btnStart, &QAbstractButton::clicked, this, &CTavolixDlg::OnStart);

    // The package group.
    m_grpPackage.setTitle(tr("Package"));
    m_lblSelectedFile.setText(tr("Selected file :"));
    m_lblSelectedFile.setBuddy(&m_cboPackages);
    m_cboPackages.setAccessibleName(tr("Selected file"));
    m_cboPackages.setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_cboPackages.setMinimumContentsLength(12);
    m_btnRescan.SetIcons(kButtonIconSize, kButtonIconSize, ButtonIcon(134));
    m_btnRescan.setAccessibleName(tr("Rescan"));
    m_btnRescan.setToolTip(tr("Rescan"));
    m_lblRescan.setText(tr("Rescan"));
    m_lblRescan.setBuddy(&m_btnRescan);
    QSizePolicy statusPolicy = m_lblStatus.sizePolicy();
    statusPolicy.setRetainSizeWhenHidden(true);
    m_lblStatus.setSizePolicy(statusPolicy);
    connect(&m_btnRescan, &QAbstractButton::clicked, this, [this] { ScanPackages(); });
    connect(&m_cboPackages, &QComboBox::activated, this, &CTavolixDlg::OnSelChangePackages);

    auto* packages = new QGridLayout(&m_grpPackage);
    packages->addWidget(&m_lblSelectedFile, 0, 0);
    packages->addWidget(&m_cboPackages, 0, 1);
    packages->addWidget(&m_btnRescan, 0, 2);
    packages->addWidget(&m_lblRescan, 0, 3);
    packages->addWidget(&m_lblStatus, 1, 1, 1, 3);
    packages->setColumnStretch(1, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(&m_tabCtrl, 1);
    layout->addWidget(&m_grpPackage);
    // Never smaller than the texts need, whatever the font or the scale.
    layout->setSizeConstraint(QLayout::SetMinimumSize);

    SetTabOrder();
    m_tabCtrl.setFocus();
    // From anywhere in the window, also from a control that takes Page Up/Down itself.
    const auto addShortcut = [this](const QKeySequence& keys, int step) {
        auto* shortcut = new QShortcut(keys, this);
        connect(shortcut, &QShortcut::activated, this, [this, step] {
            const int count = m_tabCtrl.count();
            m_tabCtrl.setCurrentIndex((m_tabCtrl.currentIndex() + step + count) % count);
        });
    };
    addShortcut(QKeySequence(Qt::CTRL | Qt::Key_PageDown), 1);
    addShortcut(QKeySequence(Qt::CTRL | Qt::Key_PageUp), -1);
    addShortcut(QKeySequence(Qt::CTRL | Qt::Key_Tab), 1);
    addShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), -1);

    // Made on the first start, so the user finds where packages go.
    std::error_code ignored;
    std::filesystem::create_directories(m_strUserFolder, ignored);
    ScanPackages();

    // The tray menu; Hide/Show is also what activating the icon does.
    m_actHideShow = m_trayMenu.addAction(tr("Hide/Show"), this, &CTavolixDlg::OnHideShow);
    m_actReset = m_trayMenu.addAction(tr("Reset"), this, &CTavolixDlg::OnReset);
    m_trayMenu.addSeparator();
    m_actPauseHour = m_trayMenu.addAction(tr("Pause for 1 hour"), this, &CTavolixDlg::OnPauseHour);
    m_actPauseTomorrow =
        m_trayMenu.addAction(tr("Pause until tomorrow"), this, &CTavolixDlg::OnPauseTomorrow);
    m_actResume = m_trayMenu.addAction(tr("Resume"), this, &CTavolixDlg::OnResume);
    m_trayMenu.addSeparator();
    m_actQuit = m_trayMenu.addAction(tr("Quit"), this, &CTavolixDlg::OnAppExit);
    m_trayMenu.setDefaultAction(m_actHideShow);
    m_trayIcon.Create(QString::fromLatin1(kTrayTooltip), m_hIcon, &m_trayMenu, m_actHideShow);
    connect(m_pIntervalPage, &CIntervalPage::scheduleStateChanged, this,
            &CTavolixDlg::OnScheduleStateChanged);
    OnScheduleStateChanged();
    // One size from the start: left to show(), the first show and a native window made again
    // later (back from the tray, minimised without one) come out a few pixels apart, and a
    // minimised window that is resized comes back.
    ensurePolished();
    resize(sizeHint());
}

CTavolixDlg::~CTavolixDlg() {
    // The page holds our Start button: take it back so that it goes with us, not the page.
    m_btnStart.setParent(this);
    // The interval page saves the position as it goes, while the settings are still there.
    delete m_pIntervalPage;
    m_pIntervalPage = nullptr;
    delete m_pAboutPage;
    m_pAboutPage = nullptr;
}

// Tab goes from the tabs to Start, through the pages' controls, then to the package group.
void CTavolixDlg::SetTabOrder() {
    QList<QWidget*> chain{&m_tabCtrl, &m_btnStart};
    for (QWidget* page :
         {static_cast<QWidget*>(m_pIntervalPage), static_cast<QWidget*>(m_pAboutPage)}) {
        for (QWidget* stop : TabStopsOf(page)) {
            if (stop != &m_btnStart) {
                chain.append(stop);
            }
        }
    }
    chain.append(&m_cboPackages);
    chain.append(&m_btnRescan);
    for (qsizetype i = 1; i < chain.size(); ++i) {
        QWidget::setTabOrder(chain[i - 1], chain[i]);
    }
}

void CTavolixDlg::closeEvent(QCloseEvent* event) {
    event->ignore();
    HideToTray();
}

void CTavolixDlg::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Escape:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // A dialog would close on these; this window stays until Quit.
            event->accept();
            return;
        default:
            QDialog::keyPressEvent(event);
    }
}

void CTavolixDlg::reject() {}

void CTavolixDlg::accept() {}

void CTavolixDlg::OnHideShow() {
    if (!m_bHidden) {
        HideToTray();
    } else {
        OnShowRequested();
    }
}

void CTavolixDlg::OnShowRequested() {
    m_bHidden = false;
    m_trayIcon.ShowFromTray(this);
}

void CTavolixDlg::OnReset() {
    m_pIntervalPage->m_nPosition = -1;
    m_pIntervalPage->Start();
}

void CTavolixDlg::OnStart() {
    HideToTray();
    m_pIntervalPage->Start();
}

void CTavolixDlg::OnPauseHour() {
    m_pIntervalPage->Pause(m_context.clock.currentDateTime().addSecs(3600));
}

void CTavolixDlg::OnPauseTomorrow() {
    // The day's first moment: where the clocks skip midnight, 00:00 is no time at all.
    const QDate today = m_context.clock.currentDateTime().date();
    m_pIntervalPage->Pause(today.addDays(1).startOfDay());
}

void CTavolixDlg::OnResume() {
    m_pIntervalPage->Resume();
}

void CTavolixDlg::OnScheduleStateChanged() {
    const bool bPaused = m_pIntervalPage->IsPaused();
    m_actPauseHour->setVisible(!bPaused);
    m_actPauseTomorrow->setVisible(!bPaused);
    m_actResume->setVisible(bPaused);
    m_trayIcon.SetTooltip(bPaused ? tr("Paused until %1").arg(PauseEndText())
                                  : QString::fromLatin1(kTrayTooltip));
}

QString CTavolixDlg::PauseEndText() const {
    // The time alone within a day; a longer pause (from the command line) names its day too.
    const QDateTime until = m_pIntervalPage->PausedUntil();
    const QString time = until.toString(u"HH:mm");
    if (until <= m_context.clock.currentDateTime().addDays(1)) {
        return time;
    }
    return QLocale().toString(until.date(), QLocale::ShortFormat) + QLatin1Char(' ') + time;
}

bool CTavolixDlg::StartAtLaunch(bool bRequested) {
    if (!bRequested && !settings::StartShowing(m_context.settings)) {
        return false;
    }
    OnStart();
    return true;
}

void CTavolixDlg::OnStartRequested() {
    if (!m_pIntervalPage->IsStarted()) {
        OnStart();
    }
}

void CTavolixDlg::OnAppExit() {
    emit exitRequested();
}

void CTavolixDlg::HideToTray() {
    // Without a tray icon a hidden window could not be had back: the icon's tray hides it only
    // when there is one, and minimises it otherwise.
    m_bHidden = m_trayIcon.IsAvailable();
    if (!m_bHidden && !m_bToldNoTray) {
        m_bToldNoTray = true;
        m_context.messages.showMessage(
            this,
            tr("There is no system tray to hide Tavolix in, so its window is minimized "
               "instead. Its icon appears as soon as a tray does."),
            IMessagePresenter::Icon::Information);
    }
    m_trayIcon.HideToTray(this);
    ReleaseWhileHidden();
}

void CTavolixDlg::ReleaseWhileHidden() {
    // Once the hiding has been handled. In the tray the window needs neither its native window
    // nor its backing store (an image of the whole window, shared with the X server): show()
    // makes both again. glibc keeps freed pages below its heap top; a program waiting in the
    // tray has no use for them.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (isHidden()) {
                // The new native window goes where the window manager had put the old one.
                const QPoint place = pos();
                destroy();
                move(place);
            }
            malloc_trim(0);
        },
        Qt::QueuedConnection);
}
