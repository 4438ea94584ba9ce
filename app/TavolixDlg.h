// CTavolixDlg: the program's main window: tabs with the two pages, the package list, Start.
#pragma once

#include <string>
#include <vector>

#include "ColorLabel.h"
#include "ComboBox.h"
#include "Dialog.h"
#include "ExtButtonCtrl.h"
#include "ImageList.h"
#include "TabCtrl.h"
#include "TrayIcon.h"

class CIntervalPage;
class CAboutPage;

// Run modally for the life of the program. Closing it only hides it in the tray; the tray
// menu's Quit, routed to the application, is the one way out.
class CTavolixDlg : public CDialog {
public:
    // `strProgramFolder` is where packages are looked for; empty means the program's own
    // folder (tests pass a folder of their own).
    explicit CTavolixDlg(CWnd* pParent = nullptr, std::string strProgramFolder = {});
    ~CTavolixDlg() override;

    // Package discovery and selection.
    std::string GetProgramFolder() const;
    bool ScanPackages();
    void SelectPackage(int k);
    void ShowNoPackagesMessage();
    void ClearStatusMessage();

    bool m_bHidden = false;
    std::vector<std::string> m_packagePaths;
    CTabCtrl m_tabCtrl;
    CExtButtonCtrl m_btnRescan;
    CExtButtonCtrl m_btnStart;
    CColorLabel m_lblStatus;
    CComboBox m_cboPackages;
    HICON m_hIcon = nullptr;
    CIntervalPage* m_pIntervalPage = nullptr;
    CAboutPage* m_pAboutPage = nullptr;
    CImageList m_imageList;
    CTrayIcon m_trayIcon;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnCancel() override;
    // Return must not end the program: only Quit does.
    void OnOK() override;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnCmdMsg(UINT nID, int nCode) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    void OnSysCommand(UINT nID, LPARAM lParam) override;
    void OnPaint() override;

private:
    void OnHideShow();
    void OnReset();
    void OnStart();
    void OnSelChangePackages();
    CWnd* PageOfTab(int nTab) const;

    std::string m_strProgramFolder;
};
