// CIntervalPage: the "Settings" page (interval controls) that also runs the entry schedule.
#pragma once

#include <QPointer>
#include <QWidget>
#include <memory>
#include <string>

#include "MsgWnd.h"
#include "ObjData.h"

class CSpinButtons;
class ITimer;
class QAbstractButton;
class QBoxLayout;
class QLabel;
class QLineEdit;
class QSlider;
struct CUiContext;

// The interval in seconds the controls and Start accept.
inline constexpr int kMinInterval = 10;
inline constexpr int kMaxInterval = 3600;
inline constexpr int kDismissTimeMs = 240000;

inline constexpr char kMsgInvalidInterval[] = "Enter valid interval !";

// Holds the current package and the position of its next entry, loads that entry, waits the
// interval, hands the entry to the popup and, on a click or 240 s after the popup is fully
// out, loads the following one. Idle (no timer, popup hidden) until Start. Writes the
// position of the current package when it goes, unless no package was found.
class CIntervalPage : public QWidget {
    Q_OBJECT

public:
    explicit CIntervalPage(const CUiContext& context, QWidget* parent = nullptr);
    ~CIntervalPage() override;

    // Stops what is waiting or shown, checks the edit box and loads the next entry.
    void Start();
    void SetNoPackages(bool bNoPackages);
    std::string GetPackagePath() const;
    // Loads the entry at m_nPosition of the package at `strPath` into m_pCurrentEntry and
    // advances the position; 1 on success (also for a package without entries), else 0 after
    // the user has been told why.
    int LoadEntry(const std::string& strPath);
    // Writes m_nInterval as h:mm:ss into the read-out.
    void UpdateIntervalText();
    // The owner's Start button goes where the page keeps a place for it, bottom right. The
    // page never deletes it: when the page goes, the button goes back to its old parent.
    void SetStartButton(QAbstractButton* button);

    int m_nInterval = 10;      // seconds; the slider's value
    int m_nEditValue = 10;     // seconds; the edit box's value
    int m_nPosition = 0;       // 0-based position of the next entry to load
    int m_nPackageNumber = 0;  // 1-based; the suffix of the package's setting keys
    std::string m_strPackagePath;
    bool m_bNoPackages = false;
    // The entry loaded last, waiting for or in display; only real entries are kept.
    std::unique_ptr<CObjData> m_pCurrentEntry;
    CMsgWnd m_popup;
    std::unique_ptr<ITimer> m_timerShow;     // the loaded entry is due
    std::unique_ptr<ITimer> m_timerDismiss;  // the shown entry has been out long enough

    // The controls, children of the page.
    QSlider* m_slider = nullptr;
    QLineEdit* m_edit = nullptr;
    CSpinButtons* m_spin = nullptr;
    QLabel* m_text = nullptr;  // the read-out

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The values into the controls: the slider to m_nInterval, the box to m_nEditValue.
    void WriteControls();
    // The controls into the values: the slider, then the box's number, checked to lie within
    // the limits; on text that is no whole number or out of range the user is told, and what
    // was read before the failing step stays read. False on such a failure.
    bool ReadControls();
    void OnSliderMoved(int value);
    void OnEditChanged();
    void OnSpinStep(int delta);
    void OnPopupShown();
    void OnPopupClicked();
    void OnShowTimer();
    void OnDismissTimer();
    // The next entry, and on success the show timer for it.
    void LoadAndWait();
    void FitEditWidth();

    const CUiContext& m_context;
    QBoxLayout* m_startPlace = nullptr;
    QPointer<QAbstractButton> m_pStartButton;
    QPointer<QWidget> m_pStartButtonParent;
};
