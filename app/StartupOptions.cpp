// CStartupOptions: the autostart entry and the start-showing setting behind two check boxes.
#include "StartupOptions.h"

#include <QSignalBlocker>
#include <QVBoxLayout>
#include <utility>

#include "Autostart.h"
#include "MessagePresenter.h"
#include "ProfileStore.h"
#include "Settings.h"
#include "SettingsReport.h"
#include "UiContext.h"

namespace {

// Sets a box from code without its toggled signal, which would otherwise run the handler and write
// the entry or setting again.
void SetQuietly(QCheckBox& box, bool bChecked) {
    const QSignalBlocker blocker(box);
    box.setChecked(bChecked);
}

}  // namespace

CStartupOptions::CStartupOptions(const CUiContext& context, std::string strProgram, QWidget* parent)
    : QGroupBox(tr("Start-up"), parent), m_context(context), m_strProgram(std::move(strProgram)) {
    m_chkAutostart.setText(tr("Start Tavolix when I &log in"));
    m_chkStartShowing.setText(tr("Start &showing entries when Tavolix starts"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(&m_chkAutostart);
    layout->addWidget(&m_chkStartShowing);
    Refresh();
    connect(&m_chkAutostart, &QCheckBox::toggled, this, &CStartupOptions::OnAutostartToggled);
    connect(&m_chkStartShowing, &QCheckBox::toggled, this, &CStartupOptions::OnStartShowingToggled);
}

void CStartupOptions::Refresh() {
    RefreshAutostart();
    SetQuietly(m_chkStartShowing, settings::StartShowing(m_context.settings));
}

// Every state but Enabled leaves the box clear, an entry that runs another program included.
void CStartupOptions::RefreshAutostart() {
    SetQuietly(m_chkAutostart, autostart::ReadState(autostart::FilePath(), m_strProgram) ==
                                   autostart::State::Enabled);
}

void CStartupOptions::showEvent(QShowEvent* event) {
    RefreshAutostart();
    QGroupBox::showEvent(event);
}

// The box has already changed when this runs, so a failed write has to turn it back to !bChecked.
void CStartupOptions::OnAutostartToggled(bool bChecked) {
    bool bDone = false;
    if (bChecked) {
        // The entry carries the other box's choice, so turning autostart on keeps --start in step
        // with it.
        bDone = WriteEntry(m_chkStartShowing.isChecked());
    } else if (const std::string path = autostart::FilePath();
               autostart::ReadState(path, m_strProgram) == autostart::State::Other) {
        // Counts as done, so the box stays clear, just as RefreshAutostart would show it for that
        // state.
        bDone = true;  // an entry for another program is not ours to remove
    } else if (std::string error; !(bDone = autostart::Remove(path, error))) {
        TellFailure(error);
    }
    if (!bDone) {
        SetQuietly(m_chkAutostart, !bChecked);
    }
}

// With autostart off no entry is written, only the setting. With it on, ticking the box writes the
// entry with --start, then stores 1; if storing fails, the box is cleared and the entry written
// again without --start.
void CStartupOptions::OnStartShowingToggled(bool bChecked) {
    // The entry first: a box that says --start must not meet an entry without it.
    if (m_chkAutostart.isChecked() && !WriteEntry(bChecked)) {
        SetQuietly(m_chkStartShowing, !bChecked);
        // The setting has not been touched yet, and WriteEntry has already told the user.
        return;
    }
    if (!m_context.settings.WriteInt(settings::kSection, settings::kStartShowing,
                                     bChecked ? 1 : 0)) {
        SetQuietly(m_chkStartShowing, !bChecked);
        if (m_chkAutostart.isChecked()) {
            WriteEntry(!bChecked);  // back as the setting still has it
        }
    }
    // Reached whether or not the setting was written.
    ReportSettingsFailure(m_context, this);
}

// Replaces the whole entry text, and reports a failure itself, so callers only put their box back.
bool CStartupOptions::WriteEntry(bool bStart) {
    std::string error;
    if (autostart::Write(autostart::FilePath(),
                         autostart::EntryText(autostart::ExecValue(m_strProgram, bStart)), error)) {
        return true;
    }
    TellFailure(error);
    return false;
}

void CStartupOptions::TellFailure(const std::string& error) {
    m_context.messages.showMessage(
        this,
        tr("Tavolix cannot change whether it starts when you log in:\n%1.")
            .arg(QString::fromStdString(error)),
        IMessagePresenter::Icon::Warning);
}
