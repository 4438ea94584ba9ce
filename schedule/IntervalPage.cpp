// CIntervalPage: the interval controls kept in step, and the schedule on timers 300 and 301.
#include "IntervalPage.h"

#include <cctype>
#include <climits>
#include <cstdio>

#include "DataExchange.h"
#include "MessageBox.h"
#include "PackageLoader.h"
#include "ProfileStore.h"
#include "Resource.h"

namespace {

constexpr char kSection[] = "Main";
// UDM_SETRANGE's lParam: the upper limit in the low word, the lower in the high word.
constexpr LPARAM kSpinRange = MAKELPARAM(kMaxInterval, kMinInterval);

// The loader's messages, as boxes owned by the page.
class CPageMessages : public IMessageSink {
public:
    explicit CPageMessages(CWnd& page) : m_page(page) {}
    void ShowMessage(const std::string& text) override {
        m_page.MessageBox(text.c_str(), "", MB_OK);
    }

private:
    CWnd& m_page;
};

// atoi's reading: blanks, an optional sign, digits up to the first other character, 0 when
// there is no number. A number beyond int saturates instead of being undefined.
int ReadLeadingInt(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])) != 0) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    long long value = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])) != 0; ++i) {
        if (value <= INT_MAX) {
            value = value * 10 + (text[i] - '0');
        }
    }
    if (negative) {
        value = -value;
    }
    if (value > INT_MAX) {
        return INT_MAX;
    }
    return value < INT_MIN ? INT_MIN : static_cast<int>(value);
}

}  // namespace

CIntervalPage::CIntervalPage(CWnd* pParent) : CDialog(IDD_INTERVAL_PAGE, pParent) {}

CIntervalPage::~CIntervalPage() {
    // Our own WM_DESTROY (the position is saved there) while every member is still alive; the
    // base's destructor would only see its own handlers.
    DestroyWindow();
}

void CIntervalPage::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_INTERVAL_SPIN, m_spin);
    DDX_Control(pDX, IDC_INTERVAL_SLIDER, m_slider);
    DDX_Slider(pDX, IDC_INTERVAL_SLIDER, m_nInterval);
    DDX_Text(pDX, IDC_INTERVAL_EDIT, m_nEditValue);
    DDV_MinMaxInt(pDX, m_nEditValue, kMinInterval, kMaxInterval);
}

BOOL CIntervalPage::OnInitDialog() {
    CDialog::OnInitDialog();

    GetDlgItem(IDC_INTERVAL_SPIN)->SendMessage(UDM_SETRANGE, 0, kSpinRange);
    // The popup's notifications come to the page.
    m_popup.SetOwner(this);
    m_slider.SetRange(kMinInterval, kMaxInterval, FALSE);
    // A click on the channel and Page Up/Down move by one second.
    m_slider.SendMessage(TBM_SETPAGESIZE, 0, 1);
    m_slider.SendMessage(TBM_SETPOS, TRUE, kMinInterval);

    m_nInterval = kMinInterval;
    UpdateIntervalText();
    UpdateData(FALSE);
    return TRUE;
}

void CIntervalPage::UpdateIntervalText() {
    const int hours = m_nInterval / 3600;
    const int minutes = (m_nInterval % 3600) / 60;
    const int seconds = m_nInterval % 60;
    char szMinutes[16];
    char szSeconds[16];
    std::snprintf(szMinutes, sizeof szMinutes, minutes < 10 ? "0%d" : "%d", minutes);
    std::snprintf(szSeconds, sizeof szSeconds, seconds < 10 ? "0%d" : "%d", seconds);
    char szText[64];
    std::snprintf(szText, sizeof szText, "%d:%s:%s", hours, szMinutes, szSeconds);
    SetDlgItemText(IDC_INTERVAL_TEXT, szText);
}

void CIntervalPage::TakeSliderPosition() {
    m_nInterval = m_nEditValue = static_cast<int>(m_slider.SendMessage(TBM_GETPOS));
    UpdateData(FALSE);
    UpdateIntervalText();
}

void CIntervalPage::OnHScroll(UINT nSBCode, UINT nPos, CWnd* pScrollBar) {
    if (nSBCode == TB_THUMBTRACK) {
        m_nInterval = m_nEditValue = static_cast<int>(nPos);
        UpdateData(FALSE);
        UpdateIntervalText();
    }
    CDialog::OnHScroll(nSBCode, nPos, pScrollBar);
}

void CIntervalPage::OnReleasedCaptureIntervalSlider(NMHDR*, LRESULT* pResult) {
    TakeSliderPosition();
    *pResult = 0;
}

void CIntervalPage::OnDeltaPosIntervalSpin(NMHDR* pNMHDR, LRESULT* pResult) {
    const auto* pNMUpDown = reinterpret_cast<const NMUPDOWN*>(pNMHDR);
    if (pNMUpDown->iDelta == 1) {
        m_nInterval = m_nInterval + 1 > kMaxInterval ? kMaxInterval : m_nInterval + 1;
    } else if (pNMUpDown->iDelta == -1) {
        m_nInterval = m_nInterval - 1 < kMinInterval ? kMinInterval : m_nInterval - 1;
    }
    UpdateData(FALSE);
    // 0 lets the spin go on and step the edit box's number itself.
    *pResult = 0;
}

void CIntervalPage::OnUpdateIntervalEdit() {
    // Hidden while the page is set up and while the window is in the tray.
    CWnd* pEdit = GetDlgItem(IDC_INTERVAL_EDIT);
    if (pEdit == nullptr || !pEdit->IsWindowVisible()) {
        return;
    }
    UpdateData(TRUE);
    m_nInterval = m_nEditValue;
    if (m_nInterval <= kMinInterval || m_nInterval >= kMaxInterval) {
        m_nInterval = m_nInterval <= kMinInterval ? kMinInterval : kMaxInterval;
        m_nEditValue = m_nInterval;
        UpdateIntervalText();
        UpdateData(FALSE);
    } else {
        UpdateData(FALSE);
        UpdateIntervalText();
    }
}

BOOL CIntervalPage::PreTranslateMessage(MSG* pMsg) {
    if (pMsg->message == WM_KEYDOWN) {
        // A page has nothing to cancel.
        if (pMsg->wParam == static_cast<WPARAM>(VK_ESCAPE)) {
            return TRUE;
        }
        if (pMsg->wParam == static_cast<WPARAM>(VK_LEFT) ||
            pMsg->wParam == static_cast<WPARAM>(VK_RIGHT)) {
            CWnd* pFocus = GetFocus();
            if (pFocus != nullptr && pFocus->GetDlgCtrlID() == IDC_INTERVAL_SLIDER) {
                // The slider moves first, by its own key handling; then the values follow it.
                pFocus->SendMessage(pMsg->message, pMsg->wParam, pMsg->lParam);
                TakeSliderPosition();
                return TRUE;
            }
        }
    }
    return CDialog::PreTranslateMessage(pMsg);
}

void CIntervalPage::Start() {
    KillTimer(IDT_SHOW);
    KillTimer(IDT_DISMISS);
    m_popup.Hide();

    std::string strText;
    GetDlgItemText(IDC_INTERVAL_EDIT, strText);
    const int nSeconds = ReadLeadingInt(strText);
    if (nSeconds < kMinInterval || nSeconds > kMaxInterval) {
        AfxMessageBox(kMsgInvalidInterval, MB_ICONINFORMATION);
        m_nInterval = kMinInterval;
        UpdateData(FALSE);
        return;
    }
    // The timer takes m_nInterval, which the controls keep equal to the edit box's number.
    if (LoadEntry(m_strPackagePath) == 1) {
        SetTimer(IDT_SHOW, static_cast<UINT>(m_nInterval) * 1000U);
    }
}

int CIntervalPage::LoadEntry(std::string strPath) {
    m_pCurrentEntry.reset();

    CPageMessages messages(*this);
    CPackageLoader loader(ReadPackagePassword(CProfileStore().IniFile()), messages);
    LoadOutcome outcome = loader.LoadEntry(strPath, m_nPosition);
    m_nPosition = outcome.position;
    // A header record in an entry's place is dropped here: the popup can only show entries.
    if (CObjData* pEntry = outcome.Entry(); pEntry != nullptr) {
        static_cast<void>(outcome.entry.release());
        m_pCurrentEntry.reset(pEntry);
    }
    return outcome.result;
}

void CIntervalPage::OnTimer(UINT_PTR nIDEvent) {
    if (nIDEvent == IDT_DISMISS) {
        KillTimer(IDT_DISMISS);
        m_popup.Hide();
        if (LoadEntry(m_strPackagePath) == 1) {
            SetTimer(IDT_SHOW, static_cast<UINT>(m_nInterval) * 1000U);
        }
        return;
    }
    KillTimer(nIDEvent);
    // A load that kept no entry (no entries in the package, or a record of another kind in
    // this place) leaves nothing to show: the schedule stays idle until Start or Reset rather
    // than loading on by itself, which on an empty package would never end.
    if (m_pCurrentEntry == nullptr) {
        return;
    }
    m_popup.m_pEntry = m_pCurrentEntry.get();
    m_popup.Show(100);
}

BOOL CIntervalPage::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    const auto* pNMHDR = reinterpret_cast<const NMHDR*>(lParam);
    if (pNMHDR != nullptr && m_popup.GetSafeHwnd() != nullptr &&
        pNMHDR->hwndFrom == m_popup.GetSafeHwnd()) {
        if (pNMHDR->code == MSGWND_SHOWN) {
            KillTimer(IDT_SHOW);
            SetTimer(IDT_DISMISS, kDismissTimeMs);
        } else if (pNMHDR->code == NM_CLICK) {
            KillTimer(IDT_SHOW);
            KillTimer(IDT_DISMISS);
            m_popup.Hide();
            if (LoadEntry(m_strPackagePath) == 1) {
                SetTimer(IDT_SHOW, static_cast<UINT>(m_nInterval) * 1000U);
            }
        }
    }
    return OnNotifyControls(wParam, lParam, pResult);
}

BOOL CIntervalPage::OnNotifyControls(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    auto* pNMHDR = reinterpret_cast<NMHDR*>(lParam);
    if (pNMHDR != nullptr) {
        if (pNMHDR->idFrom == static_cast<UINT_PTR>(IDC_INTERVAL_SLIDER) &&
            pNMHDR->code == NM_RELEASEDCAPTURE) {
            OnReleasedCaptureIntervalSlider(pNMHDR, pResult);
            return TRUE;
        }
        if (pNMHDR->idFrom == static_cast<UINT_PTR>(IDC_INTERVAL_SPIN) &&
            pNMHDR->code == UDN_DELTAPOS) {
            OnDeltaPosIntervalSpin(pNMHDR, pResult);
            return TRUE;
        }
    }
    return CDialog::OnNotify(wParam, lParam, pResult);
}

BOOL CIntervalPage::OnCmdMsg(UINT nID, int nCode) {
    if (nID == static_cast<UINT>(IDC_INTERVAL_EDIT) && nCode == EN_UPDATE) {
        OnUpdateIntervalEdit();
        return TRUE;
    }
    if (nID == static_cast<UINT>(IDC_START) && nCode == BN_CLICKED) {
        Start();
        return TRUE;
    }
    return CDialog::OnCmdMsg(nID, nCode);
}

void CIntervalPage::OnDestroy() {
    CDialog::OnDestroy();
    if (!m_bNoPackages) {
        CProfileStore store;
        char szKey[32];
        std::snprintf(szKey, sizeof szKey, "Position%d", m_nPackageNumber);
        store.WriteInt(kSection, szKey, m_nPosition);
    }
}

void CIntervalPage::SetNoPackages(bool bNoPackages) {
    m_bNoPackages = bNoPackages;
}

std::string CIntervalPage::GetPackagePath() const {
    return m_strPackagePath;
}
