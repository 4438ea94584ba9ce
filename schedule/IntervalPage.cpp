// CIntervalPage: the interval controls kept in step, and the schedule on the show and dismiss
// timers.
#include "IntervalPage.h"

#include <QAbstractButton>
#include <QFocusEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdint>
#include <optional>

#include "Clock.h"
#include "MessagePresenter.h"
#include "PackageLoader.h"
#include "ProfileStore.h"
#include "QuietTime.h"
#include "Settings.h"
#include "SettingsReport.h"
#include "SpinButtons.h"
#include "UiContext.h"

namespace {

constexpr char kEditInvalid[] = "Not a valid interval: enter 10 to 3600 seconds";

// The loader's messages, as plain boxes over the page.
class CPageMessages : public IMessageSink {
public:
    CPageMessages(IMessagePresenter& presenter, QWidget* page)
        : m_presenter(presenter), m_page(page) {}
    void ShowMessage(const std::string& text) override {
        m_presenter.showMessage(m_page, QString::fromStdString(text),
                                IMessagePresenter::Icon::None);
    }

private:
    IMessagePresenter& m_presenter;
    QWidget* m_page;
};

// The box's number: blanks around it, an optional sign, decimal digits and nothing else.
// Digits beyond what an interval needs saturate, so 99999999999 is "above the limits".
std::optional<long long> ReadNumber(const QString& text) {
    const QString trimmed = text.trimmed();
    qsizetype i = 0;
    const bool negative = trimmed.startsWith(QLatin1Char('-'));
    if (negative || trimmed.startsWith(QLatin1Char('+'))) {
        ++i;
    }
    if (i == trimmed.size()) {
        return std::nullopt;
    }
    constexpr long long kSaturated = 1'000'000'000;
    long long value = 0;
    for (; i < trimmed.size(); ++i) {
        const QChar c = trimmed.at(i);
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            return std::nullopt;
        }
        value = std::min(value * 10 + (c.unicode() - '0'), kSaturated);
    }
    return negative ? -value : value;
}

bool IsValidInterval(const std::optional<long long>& number) {
    return number.has_value() && *number >= kMinInterval && *number <= kMaxInterval;
}

// The box's background while it holds no valid interval: its own base tinted red, so the
// text keeps its contrast in light and dark palettes alike.
QPalette InvalidEditPalette(const QPalette& inherited) {
    const QColor base = inherited.color(QPalette::Base);
    constexpr double kTint = 0.35;
    const QColor tinted = QColor::fromRgbF(static_cast<float>(base.redF() * (1 - kTint) + kTint),
                                           static_cast<float>(base.greenF() * (1 - kTint)),
                                           static_cast<float>(base.blueF() * (1 - kTint)));
    QPalette palette;
    palette.setColor(QPalette::Base, tinted);
    return palette;
}

}  // namespace

CIntervalPage::CIntervalPage(const CUiContext& context, QWidget* parent)
    : QWidget(parent),
      m_popup(context),
      m_context(context),
      m_pLoadMessages(std::make_unique<CPageMessages>(context.messages, this)),
      m_pLoader(std::make_unique<CPackageLoader>(std::string(), *m_pLoadMessages)) {
    m_timerShow = context.clock.createTimer([this] { OnShowTimer(); });
    m_timerDismiss = context.clock.createTimer([this] { OnDismissTimer(); });
    m_timerRemember = context.clock.createTimer([this] {
        SaveInterval();
        ReportSettingsFailure(m_context, this);
    });
    m_timerPause = context.clock.createTimer([this] { OnPauseTimer(); });

    auto* group = new QGroupBox(tr("Interval"), this);
    m_slider = new QSlider(Qt::Horizontal, group);
    m_slider->setRange(kMinInterval, kMaxInterval);
    m_slider->setSingleStep(1);
    // A click on the channel and Page Up/Down move by one second.
    m_slider->setPageStep(1);
    m_slider->setValue(kMinInterval);
    m_slider->setAccessibleName(tr("Interval"));

    m_edit = new QLineEdit(QString::number(m_nEditValue), group);
    m_edit->setAccessibleName(tr("Interval in seconds"));
    m_edit->installEventFilter(this);
    m_spin = new CSpinButtons(group);
    m_text = new QLabel(group);
    m_text->setAccessibleDescription(tr("Current interval"));

    auto* ends = new QHBoxLayout;
    ends->addWidget(new QLabel(tr("10 sec"), group));
    ends->addStretch();
    ends->addWidget(new QLabel(tr("60 min"), group));

    // The up/down control touches the box, as a spin box's buttons do.
    auto* editAndSpin = new QHBoxLayout;
    editAndSpin->setSpacing(0);
    editAndSpin->addWidget(m_edit);
    editAndSpin->addWidget(m_spin);
    auto* editRow = new QHBoxLayout;
    editRow->addLayout(editAndSpin);
    editRow->addWidget(new QLabel(tr("sec."), group));
    editRow->addStretch();

    auto* readOutRow = new QHBoxLayout;
    readOutRow->addWidget(new QLabel(tr("Current interval :"), group));
    readOutRow->addWidget(m_text);
    readOutRow->addStretch();
    // Where the hidden Start of the page was: the owner's Start goes here.
    m_startPlace = new QHBoxLayout;
    readOutRow->addLayout(m_startPlace);

    auto* inner = new QVBoxLayout(group);
    inner->addLayout(ends);
    inner->addWidget(m_slider);
    inner->addLayout(editRow);
    inner->addStretch();
    inner->addLayout(readOutRow);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(group);

    FitEditWidth();
    // The interval of the last run; a first run starts at 10 seconds.
    m_nSavedInterval =
        settings::Interval(context.settings, kMinInterval, kMaxInterval, kMinInterval);
    SetInterval(m_nSavedInterval);

    // valueChanged, not the drag or release alone: every way of moving the slider (mouse,
    // wheel, arrows, Page Up/Down, Home/End) sets the interval.
    connect(m_slider, &QSlider::valueChanged, this, &CIntervalPage::OnSliderMoved);
    connect(m_edit, &QLineEdit::textChanged, this, &CIntervalPage::OnEditChanged);
    connect(m_edit, &QLineEdit::returnPressed, this, [this] { static_cast<void>(ReadControls()); });
    connect(m_spin, &CSpinButtons::stepped, this, &CIntervalPage::OnSpinStep);
    connect(&m_popup, &CMsgWnd::shown, this, &CIntervalPage::OnPopupShown);
    connect(&m_popup, &CMsgWnd::clicked, this, &CIntervalPage::OnPopupClicked);
}

CIntervalPage::~CIntervalPage() {
    // Focus moving while the children go must not settle a box half torn down.
    m_edit->removeEventFilter(this);
    SaveInterval();
    m_context.quiet.watch({});
    if (!m_bNoPackages) {
        m_context.settings.WriteInt(settings::kSection,
                                    settings::PositionKey(m_nPackageNumber).c_str(), m_nPosition);
    }
    ReportSettingsFailureOnExit(m_context);
    // The Start button is the owner's: out of our children before they are deleted.
    if (m_pStartButton != nullptr && isAncestorOf(m_pStartButton)) {
        m_pStartButton->hide();
        m_pStartButton->setParent(m_pStartButtonParent);
    }
    m_popup.m_pEntry = nullptr;
}

void CIntervalPage::SetStartButton(QAbstractButton* button) {
    if (button == nullptr || button == m_pStartButton) {
        return;
    }
    m_pStartButton = button;
    m_pStartButtonParent = button->parentWidget();
    m_startPlace->addWidget(button);
}

void CIntervalPage::AddOptions(QWidget* options) {
    static_cast<QBoxLayout*>(layout())->addWidget(options);
}

void CIntervalPage::SetNoPackages(bool bNoPackages) {
    m_bNoPackages = bNoPackages;
}

void CIntervalPage::RenumberPackage(int nPackageNumber) {
    if (!m_bEntrySeen && m_strEntryPackagePath == m_strPackagePath &&
        m_nEntryPackageNumber == m_nPackageNumber) {
        m_nEntryPackageNumber = nPackageNumber;
    }
    m_nPackageNumber = nPackageNumber;
}

std::string CIntervalPage::GetPackagePath() const {
    return m_strPackagePath;
}

void CIntervalPage::UpdateIntervalText() {
    const int hours = m_nInterval / 3600;
    const int minutes = (m_nInterval % 3600) / 60;
    const int seconds = m_nInterval % 60;
    m_text->setText(QStringLiteral("%1:%2:%3")
                        .arg(hours)
                        .arg(minutes, 2, 10, QLatin1Char('0'))
                        .arg(seconds, 2, 10, QLatin1Char('0')));
}

void CIntervalPage::WriteControls() {
    {
        // The slider follows the value here; its own moves are the user's.
        const QSignalBlocker blocker(m_slider);
        m_slider->setValue(m_nInterval);
    }
    // Text already equal is not set again, which ends the edit box's round trips.
    const QString text = QString::number(m_nEditValue);
    if (m_edit->text() != text) {
        m_edit->setText(text);
    }
}

void CIntervalPage::SetInterval(int seconds) {
    m_nInterval = m_nEditValue = seconds;
    WriteControls();
    UpdateIntervalText();
    ShowEditValidity(true);
    IntervalChanged();
}

void CIntervalPage::IntervalChanged() {
    if (m_nInterval == m_nSavedInterval) {
        m_timerRemember->stop();
    } else {
        m_timerRemember->start(kRememberIntervalMs);  // from the latest change
    }
}

void CIntervalPage::SaveInterval() {
    m_timerRemember->stop();
    if (m_nInterval != m_nSavedInterval &&
        m_context.settings.WriteInt(settings::kSection, settings::kInterval, m_nInterval)) {
        m_nSavedInterval = m_nInterval;
    }
}

bool CIntervalPage::ReadControls() {
    const std::optional<long long> number = ReadNumber(m_edit->text());
    const bool bValid = IsValidInterval(number);
    int seconds = m_nEditValue;
    if (number.has_value()) {
        seconds = static_cast<int>(std::clamp<long long>(*number, kMinInterval, kMaxInterval));
    }
    SetInterval(seconds);
    return bValid;
}

void CIntervalPage::ShowEditValidity(bool bValid) {
    if (bValid == m_bEditValid) {
        return;
    }
    m_bEditValid = bValid;
    // An empty palette gives the box back everything it inherits.
    m_edit->setPalette(bValid ? QPalette() : InvalidEditPalette(palette()));
    const QString why = bValid ? QString() : tr(kEditInvalid);
    m_edit->setAccessibleDescription(why);
    m_edit->setToolTip(why);
}

void CIntervalPage::OnSliderMoved(int value) {
    SetInterval(value);
}

void CIntervalPage::OnEditChanged() {
    // No box per keystroke: "3" on the way to "300" is not yet an interval. What is one is
    // taken at once; the rest waits for the box to be settled.
    const std::optional<long long> number = ReadNumber(m_edit->text());
    const bool bValid = IsValidInterval(number);
    if (bValid) {
        m_nInterval = m_nEditValue = static_cast<int>(*number);
        const QSignalBlocker blocker(m_slider);
        m_slider->setValue(m_nInterval);
        UpdateIntervalText();
        IntervalChanged();
    }
    ShowEditValidity(bValid);
}

void CIntervalPage::OnSpinStep(int delta) {
    // From the last valid value: text still being typed is replaced by the step.
    SetInterval(std::clamp(m_nEditValue + delta, kMinInterval, kMaxInterval));
}

void CIntervalPage::keyPressEvent(QKeyEvent* event) {
    // A page has nothing to cancel, and Escape must not reach the window to close it.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool CIntervalPage::eventFilter(QObject* watched, QEvent* event) {
    // The arrow keys of the edit box step the interval as the up/down control does.
    if (watched == m_edit && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) {
            OnSpinStep(key->key() == Qt::Key_Up ? 1 : -1);
            return true;
        }
    }
    // Leaving the box settles it; a context menu of its own opening does not.
    if (watched == m_edit && event->type() == QEvent::FocusOut &&
        static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) {
        static_cast<void>(ReadControls());
    }
    return QWidget::eventFilter(watched, event);
}

void CIntervalPage::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        FitEditWidth();
    }
    if (event->type() == QEvent::PaletteChange && !m_bEditValid) {
        m_edit->setPalette(InvalidEditPalette(palette()));
    }
    QWidget::changeEvent(event);
}

void CIntervalPage::FitEditWidth() {
    // Room for "36000" and a caret at any font and scale, no more.
    QStyleOptionFrame option;
    option.initFrom(m_edit);
    option.lineWidth = m_edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, m_edit);
    const QFontMetrics metrics = m_edit->fontMetrics();
    const QSize text(metrics.horizontalAdvance(QStringLiteral("000000")), metrics.height());
    const QSize size =
        m_edit->style()->sizeFromContents(QStyle::CT_LineEdit, &option, text, m_edit);
    m_edit->setFixedWidth(size.width());
}

void CIntervalPage::Start() {
    m_timerShow->stop();
    m_timerDismiss->stop();
    HidePopup();
    m_bDue = false;
    m_context.quiet.watch({});
    // Reset's -1 is the first entry: saved as 0 at once, also when nothing starts below.
    if (m_nPosition < 0) {
        SetPosition(0);
    }

    // The box is settled first; a value it had to correct is shown for the user to check
    // before anything starts.
    if (!ReadControls()) {
        m_context.messages.showMessage(nullptr, tr(kMsgInvalidInterval),
                                       IMessagePresenter::Icon::Information);
        NotifyState();
        return;
    }
    LoadAndWait();
}

void CIntervalPage::LoadEntry(const std::string& strPath) {
    m_popup.m_pEntry = nullptr;
    m_pCurrentEntry.reset();
    m_bEntrySeen = true;

    m_pLoader->SetPassword(settings::PackagePassword(m_context.settings));
    ReportSettingsFailure(m_context, this);
    m_strLoadPath = strPath;
    m_nLoadPackageNumber = m_nPackageNumber;
    m_bLoading = true;
    m_pLoader->Begin(strPath, m_nPosition);
    LoadSlice(++m_nLoadSerial);
}

void CIntervalPage::LoadSlice(unsigned nSerial) {
    if (nSerial != m_nLoadSerial) {
        return;
    }
    if (!m_pLoader->Continue(kLoadSliceBytes)) {
        QMetaObject::invokeMethod(
            this, [this, nSerial] { LoadSlice(nSerial); }, Qt::QueuedConnection);
        return;
    }
    m_bLoading = false;
    LoadOutcome outcome = m_pLoader->Finish();  // its message is shown here
    // A load begun while the message was open has taken this one's place.
    if (nSerial == m_nLoadSerial && TakeLoaded(std::move(outcome)) == 1) {
        m_timerShow->start(m_nInterval * 1000);
        if (nSerial == m_nShowNowSerial) {
            OnShowTimer();  // asked for at once
        }
    }
    NotifyState();
}

void CIntervalPage::ReleasePackage() {
    if (!m_bLoading) {
        m_pLoader->Release();
    }
}

int CIntervalPage::TakeLoaded(LoadOutcome outcome) {
    // Another package chosen while the load went on has the page's position now; the entry
    // still counts in its own package once seen.
    const bool bSamePackage =
        m_strLoadPath == m_strPackagePath && m_nLoadPackageNumber == m_nPackageNumber;
    if (!bSamePackage) {
        m_pLoader->Release();
    }
    if (outcome.result != 1) {
        // Nothing was loaded: the place stays, as the loader may have brought it into range.
        if (bSamePackage) {
            SetPosition(outcome.position);
        }
        return outcome.result;
    }
    // A header record in an entry's place is dropped here: the popup can only show entries.
    if (CObjData* pEntry = outcome.Entry(); pEntry != nullptr) {
        static_cast<void>(outcome.entry.release());
        m_pCurrentEntry.reset(pEntry);
        // The loader gives the position after the entry, modulo 2^32 as positions always
        // were. The entry's own place is one before it: -1 (Reset) and a place past the end
        // have become 0 there, and that is the first entry not yet shown now.
        const auto next = static_cast<std::uint32_t>(outcome.position);
        if (bSamePackage) {
            SetPosition(static_cast<int>(next - 1U));
        }
        m_strEntryPackagePath = m_strLoadPath;
        m_nEntryPackageNumber = m_nLoadPackageNumber;
        m_nEntryNextPosition = outcome.position;
        m_bEntrySeen = false;
    } else if (bSamePackage) {
        // Nothing to show at this place (no entries, or a record of another kind): nothing
        // is missed by going past it, and the next Start must not stop at it again.
        SetPosition(outcome.position);
    }
    return 1;
}

void CIntervalPage::SetPosition(int nPosition) {
    if (nPosition == m_nPosition) {
        return;
    }
    m_nPosition = nPosition;
    // One atomic write per change: a program killed or cut off from its display still
    // leaves the place of the first entry not yet shown.
    if (!m_bNoPackages) {
        m_context.settings.WriteInt(settings::kSection,
                                    settings::PositionKey(m_nPackageNumber).c_str(), m_nPosition);
        ReportSettingsFailure(m_context, this);
    }
}

// An entry counts as seen once the popup is fully out, every line of it on the screen, or
// when the user clicks it away, whichever comes first. Until then it has not been readable
// in full, so one dropped while waiting or sliding in (Start again, Reset, a package
// switch, Quit) comes again.
void CIntervalPage::MarkEntrySeen() {
    if (m_bEntrySeen) {
        return;
    }
    m_bEntrySeen = true;
    if (m_strEntryPackagePath == m_strPackagePath && m_nEntryPackageNumber == m_nPackageNumber) {
        SetPosition(m_nEntryNextPosition);
        return;
    }
    // Another package was chosen while the entry waited: the owner saved the entry's own
    // place for its package then, which moves past it now, unless that package's number
    // names another file since a rescan.
    CProfileStore& store = m_context.settings;
    if (!m_bNoPackages &&
        store.ReadString(settings::kSection, settings::FileKey(m_nEntryPackageNumber).c_str(),
                         "") == m_strEntryPackagePath) {
        store.WriteInt(settings::kSection, settings::PositionKey(m_nEntryPackageNumber).c_str(),
                       m_nEntryNextPosition);
    }
    ReportSettingsFailure(m_context, this);
}

void CIntervalPage::LoadAndWait() {
    m_bDue = false;
    LoadEntry(m_strPackagePath);  // the show timer starts once the load is done
    NotifyState();
}

void CIntervalPage::OnShowTimer() {
    m_timerShow->stop();
    // A load that kept no entry (no entries in the package, or a record of another kind in
    // this place) leaves nothing to show: the schedule stays idle until Start or Reset rather
    // than loading on by itself, which on an empty package would never end.
    if (m_pCurrentEntry == nullptr) {
        NotifyState();
        return;
    }
    m_bDue = true;
    ShowDueEntry();
}

void CIntervalPage::OnPopupShown() {
    MarkEntrySeen();
    m_timerShow->stop();
    m_timerDismiss->start(kDismissTimeMs);
}

void CIntervalPage::OnPopupClicked() {
    MarkEntrySeen();
    m_timerShow->stop();
    m_timerDismiss->stop();
    HidePopup();
    LoadAndWait();
}

void CIntervalPage::OnDismissTimer() {
    m_timerDismiss->stop();
    HidePopup();
    LoadAndWait();
}

bool CIntervalPage::IsStarted() const {
    return m_bShowing || m_bDue || m_bLoading || m_timerShow->isActive();
}

bool CIntervalPage::ShowNextNow() {
    if (m_bShowing) {
        // Seen, as after a click; the next one comes once loaded rather than after the interval.
        MarkEntrySeen();
        m_timerDismiss->stop();
        HidePopup();
        m_nShowNowSerial = m_nLoadSerial + 1;
        LoadAndWait();
    } else if (m_bLoading) {
        m_nShowNowSerial = m_nLoadSerial;
    } else if (m_timerShow->isActive()) {
        OnShowTimer();
    }
    return IsStarted();
}
