// CIntervalPage: the "Settings" page (interval controls) that also runs the entry schedule.
#pragma once

#include <QDateTime>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>
#include <string>

#include "MsgWnd.h"
#include "ObjData.h"

class CPackageLoader;
class CSpinButtons;
class IMessageSink;
class ITimer;
class QAbstractButton;
class QBoxLayout;
class QLabel;
class QLineEdit;
class QSlider;
struct CUiContext;
struct LoadOutcome;

// The interval in seconds the controls and Start accept.
inline constexpr int kMinInterval = 10;
inline constexpr int kMaxInterval = 3600;
inline constexpr int kDismissTimeMs = 240000;
// A changed interval is saved once it has stayed this long: a slider dragged across the range
// is one write, not one per second it passed.
inline constexpr int kRememberIntervalMs = 1000;

inline constexpr char kMsgInvalidInterval[] = "Enter valid interval !";

// Holds the current package and the position of its first entry not yet shown, loads that
// entry, waits the interval, hands the entry to the popup and, on a click or 240 s after the
// popup is fully out, loads the following one. Idle (no timer, popup hidden) until Start.
// The position is saved whenever it changes and again when the page goes, unless no package
// was found, so the settings hold the reading place however the program ends.
class CIntervalPage : public QWidget {
    Q_OBJECT

public:
    explicit CIntervalPage(const CUiContext& context, QWidget* parent = nullptr);
    ~CIntervalPage() override;

    // Stops what is waiting or shown, settles the edit box and loads the first entry not yet
    // shown. Text that had to be corrected is told to the user and starts nothing.
    void Start();
    void SetNoPackages(bool bNoPackages);
    // The current package keeps its place under another number (a rescan listed a package
    // before it): an entry of it waiting to be seen counts there too.
    void RenumberPackage(int nPackageNumber);
    std::string GetPackagePath() const;
    // Loads the entry at m_nPosition of the package at `strPath` into m_pCurrentEntry; the
    // position moves past it only once it has been seen. A load that reads little is done
    // before this returns; a long one goes on in slices between the window's events. Once it
    // is done the show timer runs (also for a package without entries), or the user has been
    // told why not.
    void LoadEntry(const std::string& strPath);
    // True while a load goes on in slices.
    bool IsLoading() const { return m_bLoading; }
    // Closes the package the last load kept open (not while a load reads it).
    void ReleasePackage();
    // The waiting entry slides in now, as if its interval had ended (so a pause or the
    // desktop's quiet still holds it back); one still loading comes once loaded; while one is
    // out or sliding in, it counts as seen (as a click does) and the next one comes at once.
    // False, doing nothing, while the schedule is stopped; also when no next entry could be had.
    bool ShowNextNow();
    // Writes m_nInterval as h:mm:ss into the read-out.
    void UpdateIntervalText();
    // The owner's Start button goes where the page keeps a place for it, bottom right. The
    // page never deletes it: when the page goes, the button goes back to its old parent.
    void SetStartButton(QAbstractButton* button);
    // The owner's `options` (how the program starts) go below the interval; the page owns them.
    void AddOptions(QWidget* options);

    // No entry slides in until `until` (a popup sliding in goes back, its entry still unseen
    // and the first to come); then, or at Resume, the schedule goes on where it was, an entry
    // that fell due meanwhile coming at once. Also before Start. A moment already past resumes.
    void Pause(const QDateTime& until);
    void Resume();
    bool IsPaused() const { return m_pausedUntil.isValid(); }
    QDateTime PausedUntil() const { return m_pausedUntil; }
    // "stopped", "waiting", "showing", "paused" or "held" (due, but the desktop wants quiet).
    QString ScheduleState() const;
    // Start has an entry loading, waiting, due or out; also while paused.
    bool IsStarted() const;

    int m_nInterval = 10;   // seconds; the slider's value
    int m_nEditValue = 10;  // seconds; the edit box's last valid value (equal to m_nInterval)
    // 0-based position of the first entry of the current package not yet shown: the entry
    // waiting or sliding in, else the next to load. What "Position<n>" holds; the owner may
    // set it (a package chosen, or -1 for Reset) and save it at a package switch.
    int m_nPosition = 0;
    int m_nPackageNumber = 0;  // 1-based; the suffix of the package's setting keys
    std::string m_strPackagePath;
    bool m_bNoPackages = false;
    // The entry loaded last, waiting for or in display; only real entries are kept.
    std::unique_ptr<CObjData> m_pCurrentEntry;
    CMsgWnd m_popup;
    std::unique_ptr<ITimer> m_timerShow;      // the loaded entry is due
    std::unique_ptr<ITimer> m_timerDismiss;   // the shown entry has been out long enough
    std::unique_ptr<ITimer> m_timerRemember;  // the changed interval is due to be saved
    std::unique_ptr<ITimer> m_timerPause;     // the pause is over

    // The controls, children of the page.
    QSlider* m_slider = nullptr;
    QLineEdit* m_edit = nullptr;
    CSpinButtons* m_spin = nullptr;
    QLabel* m_text = nullptr;  // the read-out

signals:
    // ScheduleState() or PausedUntil() changed.
    void scheduleStateChanged();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The values into the controls: the slider to m_nInterval, the box to m_nEditValue.
    void WriteControls();
    // Settles the box: a number below the limits becomes 10, above them 3600, text that is no
    // number the last valid value; then every control shows it. False when it had to correct.
    bool ReadControls();
    // Every control and both values to `seconds`.
    void SetInterval(int seconds);
    // The box's look and its accessible description while its text is no valid interval.
    void ShowEditValidity(bool bValid);
    void OnSliderMoved(int value);
    // While the user types: a valid interval is taken at once, anything else waits.
    void OnEditChanged();
    void OnSpinStep(int delta);
    void OnPopupShown();
    void OnPopupClicked();
    void OnShowTimer();
    void OnDismissTimer();
    // The loaded entry is due: out it goes, unless a pause or the desktop holds it back.
    void ShowDueEntry();
    void HidePopup();
    void OnPauseTimer();
    // Tells scheduleStateChanged() when the state or the pause's end differs from last time.
    void NotifyState();
    // The next entry, and on success the show timer for it.
    void LoadAndWait();
    void FitEditWidth();
    // The entry loaded last has been seen: its package's position moves past it.
    void MarkEntrySeen();
    // m_nPosition to `nPosition`, written to the settings when it changes.
    void SetPosition(int nPosition);
    // The interval has changed: saved when it has settled (m_timerRemember), or as the page goes.
    void IntervalChanged();
    void SaveInterval();
    // The next slice of load number `nSerial`, unless a later load has taken its place.
    void LoadSlice(unsigned nSerial);
    // The finished load's entry and position taken over; 1 when it succeeded.
    int TakeLoaded(LoadOutcome outcome);

    const CUiContext& m_context;
    QBoxLayout* m_startPlace = nullptr;
    QPointer<QAbstractButton> m_pStartButton;
    QPointer<QWidget> m_pStartButtonParent;
    bool m_bEditValid = true;
    // Where the entry loaded last came from and the position after it, so that seeing it
    // counts in its own package even when another one was chosen meanwhile.
    std::string m_strEntryPackagePath;
    int m_nEntryPackageNumber = 0;
    int m_nEntryNextPosition = 0;
    bool m_bEntrySeen = true;
    int m_nSavedInterval = kMinInterval;  // what the settings hold
    // The loader keeps the package open between loads, so that the next entry is read on from
    // the last one instead of from the start.
    std::unique_ptr<IMessageSink> m_pLoadMessages;
    std::unique_ptr<CPackageLoader> m_pLoader;
    unsigned m_nLoadSerial = 0;
    unsigned m_nShowNowSerial = 0;  // the load whose entry ShowNextNow wants at once
    bool m_bLoading = false;
    std::string m_strLoadPath;  // the package of the load under way, and its number
    int m_nLoadPackageNumber = 0;
    bool m_bDue = false;      // the loaded entry's interval has ended; it waits to be shown
    bool m_bShowing = false;  // the popup is out or on its way
    QDateTime m_pausedUntil;  // null unless paused
    QString m_strToldState = QStringLiteral("stopped");
    QDateTime m_toldPausedUntil;
};
