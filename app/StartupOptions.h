// CStartupOptions: the Settings page's group of two check boxes for how Tavolix starts.
#pragma once

#include <QCheckBox>
#include <QGroupBox>
#include <string>

struct CUiContext;

// "Start Tavolix when I log in" is the autostart entry itself: checked while the file is
// there, runs tavolix and is not turned off; never stored anywhere else. "Start showing
// entries when Tavolix starts" is the setting StartShowing, and adds --start to the entry.
// A change that cannot be written is told and the box goes back.
class CStartupOptions : public QGroupBox {
    Q_OBJECT

public:
    // `strProgram` is the program the entry runs (autostart::ProgramPath of this one).
    CStartupOptions(const CUiContext& context, std::string strProgram, QWidget* parent = nullptr);

    // Both boxes from the file and the setting again.
    void Refresh();

    QCheckBox m_chkAutostart;
    QCheckBox m_chkStartShowing;

protected:
    // The entry may have been changed by the desktop's own session settings meanwhile.
    void showEvent(QShowEvent* event) override;

private:
    void RefreshAutostart();
    void OnAutostartToggled(bool bChecked);
    void OnStartShowingToggled(bool bChecked);
    // The entry with or without --start; false after telling the user why not.
    bool WriteEntry(bool bStart);
    void TellFailure(const std::string& error);

    const CUiContext& m_context;
    std::string m_strProgram;
};
