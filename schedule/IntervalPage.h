// CIntervalPage: the "Settings" page (interval controls) that also runs the entry schedule.
#pragma once

#include <memory>
#include <string>

#include "Dialog.h"
#include "IntervalSlider.h"
#include "MsgWnd.h"
#include "ObjData.h"
#include "SpinButtonCtrl.h"

// The page's window timers.
inline constexpr UINT_PTR IDT_SHOW = 300;     // the loaded entry is due
inline constexpr UINT_PTR IDT_DISMISS = 301;  // the shown entry has been out long enough
inline constexpr UINT kDismissTimeMs = 240000;

// The interval in seconds the controls and Start accept.
inline constexpr int kMinInterval = 10;
inline constexpr int kMaxInterval = 3600;

inline constexpr char kMsgInvalidInterval[] = "Enter valid interval !";

// Holds the current package and the position of its next entry, loads that entry, waits the
// interval on timer 300, hands the entry to the popup and, on a click or 240 s after the popup
// is fully out, loads the following one. Idle (no timer, popup hidden) until Start.
class CIntervalPage : public CDialog {
public:
    explicit CIntervalPage(CWnd* pParent = nullptr);
    ~CIntervalPage() override;

    // Stops what is waiting or shown, checks the edit box and loads the next entry.
    void Start();
    void SetNoPackages(bool bNoPackages);
    std::string GetPackagePath() const;
    // Loads the entry at m_nPosition of the package at `strPath` into m_pCurrentEntry and
    // advances the position; 1 on success (also for a package without entries), else 0 after
    // the user has been told why.
    int LoadEntry(std::string strPath);
    // Writes m_nInterval as h:mm:ss into the read-out.
    void UpdateIntervalText();
    BOOL PreTranslateMessage(MSG* pMsg) override;

    int m_nInterval = 0;       // seconds; the slider's value
    int m_nEditValue = 10;     // seconds; the edit box's value
    int m_nPosition = 0;       // 0-based position of the next entry to load
    int m_nPackageNumber = 0;  // 1-based; the suffix of the package's profile keys
    std::string m_strPackagePath;
    bool m_bNoPackages = false;
    // The entry loaded last, waiting for or in display; only real entries are kept.
    std::unique_ptr<CObjData> m_pCurrentEntry;
    CMsgWnd m_popup;
    CSpinButtonCtrl m_spin;
    CIntervalSlider m_slider;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    BOOL OnCmdMsg(UINT nID, int nCode) override;
    void OnHScroll(UINT nSBCode, UINT nPos, CWnd* pScrollBar) override;
    void OnTimer(UINT_PTR nIDEvent) override;
    void OnDestroy() override;

    void OnReleasedCaptureIntervalSlider(NMHDR* pNMHDR, LRESULT* pResult);
    void OnDeltaPosIntervalSpin(NMHDR* pNMHDR, LRESULT* pResult);
    void OnUpdateIntervalEdit();

private:
    // The page's own control notifications, then the base's reflection to the control.
    BOOL OnNotifyControls(WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    // Both values from the slider's position, then the controls and the read-out.
    void TakeSliderPosition();
};
