// CTavolixDlg: the program's main window: tabs with the two pages, the package list, Start.
#pragma once

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QTabWidget>
#include <string>
#include <vector>

#include "ColorLabel.h"
#include "ExtButtonCtrl.h"
#include "PackageFolders.h"
#include "TrayHost.h"
#include "TrayIcon.h"

class CIntervalPage;
class CAboutPage;
class CStartupOptions;
struct CUiContext;

// The one top-level window, shown for the life of the program. Closing it only hides it in
// the tray; Escape and Return do nothing. The tray menu's Quit (and the end signals, through
// the application) is the one way out: it asks the application to end its loop, and the
// position is saved when the window goes.
class CTavolixDlg : public QDialog {
    Q_OBJECT

public:
    // `strProgramFolder` is where packages are looked for; empty means the program's own
    // folder. `pTrayHost` is the tray the icon goes to; null: the desktop's. (Tests pass
    // their own of both.)
    explicit CTavolixDlg(const CUiContext& context, std::string strProgramFolder = {},
                         ITrayHost* pTrayHost = nullptr, QWidget* parent = nullptr);
    ~CTavolixDlg() override;

    // Package discovery and selection.
    std::string GetProgramFolder() const;
    // $XDG_DATA_HOME/tavolix/packages as it was when the window was made.
    const std::string& GetUserFolder() const { return m_strUserFolder; }
    bool ScanPackages();
    void SelectPackage(int k);
    void ShowNoPackagesMessage();
    void ClearStatusMessage();
    // Writes File<n> = `path`; where it cannot, removes File<n>. Whether it was written.
    bool StorePackagePath(int n, const std::string& path);
    // File<n> and Position<n> as the settings hold them (index n - 1); an empty path where
    // no File<n> is.
    struct StoredPackage {
        std::string path;
        int position = 0;
    };
    std::vector<StoredPackage> StoredPackages(std::size_t nFound);

    // At launch, before the window is shown: when asked (`bRequested`: --start) or set to
    // (the setting StartShowing, the second start-up check box), starts the
    // schedule as Start does, the window going straight to the tray; true then. False: the
    // launch goes on as usual and the caller shows the window.
    bool StartAtLaunch(bool bRequested);

    // True only while the window is hidden in the tray; without a tray it is minimised instead.
    bool m_bHidden = false;
    // The user has been told that there is no tray to hide in (once a run).
    bool m_bToldNoTray = false;
    std::vector<std::string> m_packagePaths;
    // Holders come before what they hold, so that the held go first.
    QTabWidget m_tabCtrl;
    QGroupBox m_grpPackage;
    CExtButtonCtrl m_btnRescan;
    CExtButtonCtrl m_btnStart;
    CColorLabel m_lblStatus;
    QComboBox m_cboPackages;
    QLabel m_lblSelectedFile;
    QLabel m_lblRescan;
    QIcon m_hIcon;
    CIntervalPage* m_pIntervalPage = nullptr;
    CAboutPage* m_pAboutPage = nullptr;
    CStartupOptions* m_pStartupOptions = nullptr;  // on the interval page, which owns it
    QMenu m_trayMenu;
    QAction* m_actHideShow = nullptr;
    QAction* m_actReset = nullptr;
    QAction* m_actPauseHour = nullptr;
    QAction* m_actPauseTomorrow = nullptr;
    QAction* m_actResume = nullptr;
    QAction* m_actQuit = nullptr;
    CDesktopTrayHost m_desktopTrayHost;  // before the icon, which may be given it
    CTrayIcon m_trayIcon;
    // Both package folders; a change in either rescans.
    CPackageWatch m_packageWatch;

public slots:
    // The tray menu's commands and the Start button.
    void OnHideShow();
    void OnReset();
    void OnStart();
    // Pause for an hour, until the next local midnight; Resume.
    void OnPauseHour();
    void OnPauseTomorrow();
    void OnResume();
    // Quit: asks whoever runs the loop to end it (exitRequested); nothing else happens here.
    void OnAppExit();
    // A later start of the program asks for the window: shown, raised and active, from the
    // tray or minimised alike.
    void OnShowRequested();
    // A later start with --start: Start, unless the schedule already runs.
    void OnStartRequested();
    void OnSelChangePackages();

    // Neither Escape nor Return ends this dialog.
    void reject() override;
    void accept() override;

signals:
    void exitRequested();

protected:
    // The window manager's close (button, Alt+F4, its menu) hides the window in the tray.
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void HideToTray();
    QString PauseEndText() const;
    void ReleaseWhileHidden();
    // The pause items and the tooltip as the schedule's state has it.
    void OnScheduleStateChanged();
    void SetTabOrder();
    // A rescan for the watch, unless a box or menu is open: it would change the list under
    // the user's eyes, or the box of a scan would open inside it. False: try again later.
    bool RescanForWatch();

    const CUiContext& m_context;
    std::string m_strProgramFolder;
    std::string m_strUserFolder;
};
