// CIntervalPage: the interval controls kept in step, and the schedule on the show and dismiss
// timers.
#include "IntervalPage.h"

#include <QAbstractButton>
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
#include <cctype>
#include <charconv>
#include <climits>

#include "Clock.h"
#include "MessagePresenter.h"
#include "PackageLoader.h"
#include "ProfileStore.h"
#include "Settings.h"
#include "SpinButtons.h"
#include "UiContext.h"

namespace {

constexpr char kMsgNotANumber[] = "Please enter a whole number.";
constexpr char kMsgOutOfRange[] = "Please enter a number between %1 and %2.";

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

// The edit box's reading: a whole decimal number with blanks around it and an optional plus
// sign; nothing else, and nothing beyond int.
bool ParseWholeNumber(const std::string& text, int& value) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    std::size_t first = 0;
    std::size_t last = text.size();
    while (first < last && blank(text[first])) {
        ++first;
    }
    while (last > first && blank(text[last - 1])) {
        --last;
    }
    if (first < last && text[first] == '+') {
        ++first;
        if (first < last && text[first] == '-') {
            return false;
        }
    }
    if (first == last) {
        return false;
    }
    int parsed = 0;
    const auto [end, ec] = std::from_chars(text.data() + first, text.data() + last, parsed);
    if (ec != std::errc() || end != text.data() + last) {
        return false;
    }
    value = parsed;
    return true;
}

}  // namespace

CIntervalPage::CIntervalPage(const CUiContext& context, QWidget* parent)
    : QWidget(parent), m_popup(context), m_context(context) {
    m_timerShow = context.clock.createTimer([this] { OnShowTimer(); });
    m_timerDismiss = context.clock.createTimer([this] { OnDismissTimer(); });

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
    m_nInterval = kMinInterval;
    UpdateIntervalText();

    // valueChanged, not the drag or release alone: every way of moving the slider (mouse,
    // wheel, arrows, Page Up/Down, Home/End) sets the interval.
    connect(m_slider, &QSlider::valueChanged, this, &CIntervalPage::OnSliderMoved);
    connect(m_edit, &QLineEdit::textChanged, this, &CIntervalPage::OnEditChanged);
    connect(m_spin, &CSpinButtons::stepped, this, &CIntervalPage::OnSpinStep);
    connect(&m_popup, &CMsgWnd::shown, this, &CIntervalPage::OnPopupShown);
    connect(&m_popup, &CMsgWnd::clicked, this, &CIntervalPage::OnPopupClicked);
}

CIntervalPage::~CIntervalPage() {
    if (!m_bNoPackages) {
        m_context.settings.WriteInt(settings::kSection,
                                    settings::PositionKey(m_nPackageNumber).c_str(), m_nPosition);
    }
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

void CIntervalPage::SetNoPackages(bool bNoPackages) {
    m_bNoPackages = bNoPackages;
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

bool CIntervalPage::ReadControls() {
    m_nInterval = m_slider->value();
    int value = 0;
    if (!ParseWholeNumber(m_edit->text().toStdString(), value)) {
        m_context.messages.showMessage(nullptr, tr(kMsgNotANumber),
                                       IMessagePresenter::Icon::Warning);
        return false;
    }
    m_nEditValue = value;
    if (m_nEditValue < kMinInterval || m_nEditValue > kMaxInterval) {
        m_context.messages.showMessage(nullptr,
                                       tr(kMsgOutOfRange).arg(kMinInterval).arg(kMaxInterval),
                                       IMessagePresenter::Icon::Warning);
        return false;
    }
    return true;
}

void CIntervalPage::OnSliderMoved(int value) {
    m_nInterval = m_nEditValue = value;
    WriteControls();
    UpdateIntervalText();
}

void CIntervalPage::OnEditChanged() {
    // Hidden while the window is in the tray: Start reads the text as it is.
    if (!m_edit->isVisible()) {
        return;
    }
    // A failure has told the user; the clamping below puts a good number back.
    static_cast<void>(ReadControls());
    m_nInterval = m_nEditValue;
    if (m_nInterval <= kMinInterval || m_nInterval >= kMaxInterval) {
        m_nInterval = m_nInterval <= kMinInterval ? kMinInterval : kMaxInterval;
        m_nEditValue = m_nInterval;
        UpdateIntervalText();
        WriteControls();
    } else {
        WriteControls();
        UpdateIntervalText();
    }
}

void CIntervalPage::OnSpinStep(int delta) {
    m_nInterval = std::clamp(m_nInterval + delta, kMinInterval, kMaxInterval);
    WriteControls();
    // Then the spin's own step: from the box's number, within the limits, into the box, whose
    // handler brings every value along.
    int value = m_nEditValue;
    static_cast<void>(ParseWholeNumber(m_edit->text().toStdString(), value));
    const QString text = QString::number(std::clamp(value + delta, kMinInterval, kMaxInterval));
    if (m_edit->text() != text) {
        m_edit->setText(text);
    }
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
    return QWidget::eventFilter(watched, event);
}

void CIntervalPage::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        FitEditWidth();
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
    m_popup.Hide();

    const int nSeconds = ReadLeadingInt(m_edit->text().toStdString());
    if (nSeconds < kMinInterval || nSeconds > kMaxInterval) {
        m_context.messages.showMessage(nullptr, tr(kMsgInvalidInterval),
                                       IMessagePresenter::Icon::Information);
        m_nInterval = kMinInterval;
        WriteControls();
        return;
    }
    // The timer takes m_nInterval, which the controls keep equal to the box's number.
    LoadAndWait();
}

int CIntervalPage::LoadEntry(const std::string& strPath) {
    m_popup.m_pEntry = nullptr;
    m_pCurrentEntry.reset();

    CPageMessages messages(m_context.messages, this);
    CPackageLoader loader(settings::PackagePassword(m_context.settings), messages);
    LoadOutcome outcome = loader.LoadEntry(strPath, m_nPosition);
    m_nPosition = outcome.position;
    // A header record in an entry's place is dropped here: the popup can only show entries.
    if (CObjData* pEntry = outcome.Entry(); pEntry != nullptr) {
        static_cast<void>(outcome.entry.release());
        m_pCurrentEntry.reset(pEntry);
    }
    return outcome.result;
}

void CIntervalPage::LoadAndWait() {
    if (LoadEntry(m_strPackagePath) == 1) {
        m_timerShow->start(m_nInterval * 1000);
    }
}

void CIntervalPage::OnShowTimer() {
    m_timerShow->stop();
    // A load that kept no entry (no entries in the package, or a record of another kind in
    // this place) leaves nothing to show: the schedule stays idle until Start or Reset rather
    // than loading on by itself, which on an empty package would never end.
    if (m_pCurrentEntry == nullptr) {
        return;
    }
    m_popup.m_pEntry = m_pCurrentEntry.get();
    m_popup.Show(100);
}

void CIntervalPage::OnPopupShown() {
    m_timerShow->stop();
    m_timerDismiss->start(kDismissTimeMs);
}

void CIntervalPage::OnPopupClicked() {
    m_timerShow->stop();
    m_timerDismiss->stop();
    m_popup.Hide();
    LoadAndWait();
}

void CIntervalPage::OnDismissTimer() {
    m_timerDismiss->stop();
    m_popup.Hide();
    LoadAndWait();
}
