// CTavolixDlg: construction, set-up of tabs, pages and buttons, the window's commands.
#include "TavolixDlg.h"

#include <utility>

#include "AboutPage.h"
#include "Bitmap.h"
#include "DataExchange.h"
#include "Icon.h"
#include "IntervalPage.h"
#include "Menu.h"
#include "PaintDC.h"
#include "Resource.h"
#include "SystemMenu.h"
#include "SystemMetrics.h"
#include "WinApp.h"

namespace {

constexpr const char kTrayTooltip[] = "Tavolix v1.0";
constexpr COLORREF kTabImageMask = RGB(192, 192, 192);
constexpr int kButtonIconSize = 16;

}  // namespace

CTavolixDlg::CTavolixDlg(CWnd* pParent, std::string strProgramFolder)
    : CDialog(IDD_MAIN_DIALOG, pParent), m_strProgramFolder(std::move(strProgramFolder)) {
    m_hIcon = LoadIconImage(IDI_MAIN, 0, 0);
    m_pIntervalPage = new CIntervalPage(nullptr);
    m_pAboutPage = new CAboutPage(nullptr);
    m_bHidden = false;
}

CTavolixDlg::~CTavolixDlg() {
    // The pages first: their windows are children of ours and go before the tray icon.
    delete m_pIntervalPage;
    m_pIntervalPage = nullptr;
    delete m_pAboutPage;
    m_pAboutPage = nullptr;
    DestroyWindow();
    if (m_hIcon != nullptr) {
        DestroyIcon(m_hIcon);
    }
}

void CTavolixDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_TAB, m_tabCtrl);
    DDX_Control(pDX, IDC_RESCAN, m_btnRescan);
    DDX_Control(pDX, IDC_START, m_btnStart);
    DDX_Control(pDX, IDC_STATUS_LABEL, m_lblStatus);
    DDX_Control(pDX, IDC_PACKAGE_LIST, m_cboPackages);
}

BOOL CTavolixDlg::OnInitDialog() {
    CDialog::OnInitDialog();

    // The close command, at position 1, is what hides the window: say so.
    if (CMenu* pSysMenu = CMenu::FromHandle(::GetSystemMenu(GetSafeHwnd(), FALSE))) {
        const UINT nCloseID = pSysMenu->GetMenuItemID(1);
        pSysMenu->ModifyMenu(1, MF_BYPOSITION | MF_STRING, nCloseID, "Minimize to Tray");
    }

    SendMessage(WM_SETICON, 1, reinterpret_cast<LPARAM>(m_hIcon));
    SendMessage(WM_SETICON, 0, reinterpret_cast<LPARAM>(m_hIcon));

    CBitmap bmpTabs;
    m_imageList.Create(16, 16, ILC_COLOR24 | ILC_MASK, 0, 1);
    if (bmpTabs.LoadBitmap(IDB_TAB_IMAGES)) {
        ImageList_AddMasked(m_imageList, bmpTabs, kTabImageMask);
    }
    m_tabCtrl.SendMessage(TCM_SETIMAGELIST, 0,
                          reinterpret_cast<LPARAM>(m_imageList.GetSafeHandle()));

    CRect rcTab;
    m_tabCtrl.GetWindowRect(&rcTab);
    ScreenToClient(&rcTab);
    // The same numbers serve in the tab control's own coordinates.
    const int x = rcTab.left;
    const int y = rcTab.top + 15;
    const int cx = rcTab.right - rcTab.left - 20;
    const int cy = rcTab.bottom - rcTab.top - 30;

    TCITEM item;
    m_tabCtrl.InsertItem(0, "Settings", 0);
    item.mask = TCIF_PARAM;
    item.lParam = reinterpret_cast<LPARAM>(static_cast<CWnd*>(m_pIntervalPage));
    m_tabCtrl.SetItem(0, &item);
    m_pIntervalPage->Create(IDD_INTERVAL_PAGE, &m_tabCtrl);
    m_pIntervalPage->MoveWindow(x, y, cx, cy, TRUE);
    m_pIntervalPage->ShowWindow(SW_SHOW);

    m_tabCtrl.InsertItem(1, "About...", 1);
    item.lParam = reinterpret_cast<LPARAM>(static_cast<CWnd*>(m_pAboutPage));
    m_tabCtrl.SetItem(1, &item);
    m_pAboutPage->Create(IDD_ABOUT_PAGE, &m_tabCtrl);
    m_pAboutPage->MoveWindow(x, y, cx, cy, TRUE);
    m_pAboutPage->ShowWindow(SW_HIDE);

    m_tabCtrl.SetCurFocus(0);

    // Our Start button takes the place of the page's hidden one, on top of the page.
    if (CWnd* pPageStart = m_pIntervalPage->GetDlgItem(IDC_START)) {
        CRect rcStart;
        pPageStart->GetWindowRect(&rcStart);
        ScreenToClient(&rcStart);
        m_btnStart.MoveWindow(&rcStart, TRUE);
        m_btnStart.SetWindowPos(&wndTop, rcStart.left, rcStart.top, rcStart.Width(),
                                rcStart.Height(), SWP_SHOWWINDOW);
    }

    m_btnRescan.SetIcons(
        kButtonIconSize, kButtonIconSize,
        LoadIconImage(IDI_RESCAN, kButtonIconSize, kButtonIconSize, LR_DEFAULTCOLOR), nullptr,
        TRUE);
    m_btnStart.SetIcons(kButtonIconSize, kButtonIconSize,
                        LoadIconImage(IDI_START, kButtonIconSize, kButtonIconSize, LR_DEFAULTCOLOR),
                        nullptr, TRUE);

    ScanPackages();

    m_trayIcon.Create(kTrayTooltip, this, IDI_MAIN, IDR_TRAY_MENU, ID_HIDE_SHOW, false);
    return TRUE;
}

void CTavolixDlg::OnCancel() {
    // Escape held down: the dialog's key handling turned it into a cancel; keep running.
    if (GetKeyState(VK_ESCAPE) < 0) {
        return;
    }
    CDialog::OnCancel();
}

void CTavolixDlg::OnOK() {}

LRESULT CTavolixDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_QUERYDRAGICON) {
        return reinterpret_cast<LRESULT>(m_hIcon);
    }
    return CDialog::WindowProc(message, wParam, lParam);
}

BOOL CTavolixDlg::OnCmdMsg(UINT nID, int nCode) {
    if (nCode == BN_CLICKED) {
        switch (nID) {
            case ID_HIDE_SHOW:
                OnHideShow();
                return TRUE;
            case ID_RESET:
                OnReset();
                return TRUE;
            case IDC_START:
                OnStart();
                return TRUE;
            case IDC_RESCAN:
                ScanPackages();
                return TRUE;
            default:
                break;
        }
    } else if (nCode == CBN_SELCHANGE && nID == static_cast<UINT>(IDC_PACKAGE_LIST)) {
        OnSelChangePackages();
        return TRUE;
    }
    if (CDialog::OnCmdMsg(nID, nCode)) {
        return TRUE;
    }
    // What no window handles goes to the application (Quit).
    CWinApp* pApp = AfxGetApp();
    return pApp != nullptr && pApp->OnCmdMsg(nID, nCode);
}

BOOL CTavolixDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    const auto* pHeader = reinterpret_cast<const NMHDR*>(lParam);
    if (pHeader != nullptr && pHeader->hwndFrom == m_tabCtrl.GetSafeHwnd()) {
        if (pHeader->code == TCN_SELCHANGING) {
            if (CWnd* pPage = PageOfTab(m_tabCtrl.GetCurSel())) {
                pPage->ShowWindow(SW_HIDE);
            }
            *pResult = 0;
            return TRUE;
        }
        if (pHeader->code == TCN_SELCHANGE) {
            const int nTab = m_tabCtrl.GetCurSel();
            if (CWnd* pPage = PageOfTab(nTab)) {
                pPage->ShowWindow(SW_SHOW);
            }
            if (nTab == 0) {
                m_btnStart.ShowWindow(SW_SHOW);
            } else if (nTab == 1) {
                m_btnStart.ShowWindow(SW_HIDE);
            }
            *pResult = 0;
            return TRUE;
        }
    }
    return CDialog::OnNotify(wParam, lParam, pResult);
}

void CTavolixDlg::OnSysCommand(UINT nID, LPARAM lParam) {
    if ((nID & 0xFFF0) == SC_CLOSE) {
        m_bHidden = true;
        m_trayIcon.HideToTray(this);
        return;
    }
    CDialog::OnSysCommand(nID, lParam);
}

void CTavolixDlg::OnPaint() {
    if (!IsIconic()) {
        CDialog::OnPaint();
        return;
    }
    CPaintDC dc(this);
    SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc.GetSafeHdc()), 0);
    CRect rect;
    GetClientRect(&rect);
    const int x = (rect.Width() - GetSystemMetrics(SM_CXICON) + 1) / 2;
    const int y = (rect.Height() - GetSystemMetrics(SM_CYICON) + 1) / 2;
    dc.DrawState(CPoint(x, y), CSize(0, 0), m_hIcon, DST_ICON | DSS_NORMAL);
}

void CTavolixDlg::OnHideShow() {
    m_bHidden = !m_bHidden;
    if (m_bHidden) {
        m_trayIcon.HideToTray(this);
        AfxTrimFreedMemory();
    } else {
        m_trayIcon.ShowFromTray(this);
    }
}

void CTavolixDlg::OnReset() {
    m_pIntervalPage->m_nPosition = -1;
    m_pIntervalPage->Start();
}

void CTavolixDlg::OnStart() {
    m_bHidden = true;
    m_trayIcon.HideToTray(this);
    m_pIntervalPage->Start();
    AfxTrimFreedMemory();
}

CWnd* CTavolixDlg::PageOfTab(int nTab) const {
    TCITEM item;
    item.mask = TCIF_PARAM;
    if (nTab < 0 || !m_tabCtrl.GetItem(nTab, &item)) {
        return nullptr;
    }
    return reinterpret_cast<CWnd*>(item.lParam);
}
