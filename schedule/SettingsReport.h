// Telling the user that the settings could not be read or saved, once a run.
#pragma once

class QWidget;
struct CUiContext;

// Reports every failure the context's settings store holds and nobody reported yet: the first
// of the run in a message box (over `parent`, which may be null) through the context's
// presenter, later ones on standard error. The program goes on either way. Returns whether
// there was anything to report. Call it after the settings operations of one user action,
// outside a batch, so that no message box waits while the settings file is locked.
bool ReportSettingsFailure(const CUiContext& context, QWidget* parent);
// The same while the program ends, when no message box may hold the end up (a logout waits
// for it): everything goes to standard error.
bool ReportSettingsFailureOnExit(const CUiContext& context);
