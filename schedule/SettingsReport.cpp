// ReportSettingsFailure: the first failure as a message, the rest on standard error.
#include "SettingsReport.h"

#include <QString>
#include <cstdio>

#include "MessagePresenter.h"
#include "ProfileStore.h"
#include "UiContext.h"

namespace {

bool Report(const CUiContext& context, QWidget* parent, bool bMessageAllowed) {
    bool reported = false;
    while (const auto failure = context.settings.TakeFailure()) {
        reported = true;
        if (failure->first && bMessageAllowed) {
            context.messages.showMessage(
                parent,
                QStringLiteral("Tavolix cannot keep its settings:\n%1.\n\nIt goes on without "
                               "them; later failures are written to standard error.")
                    .arg(QString::fromStdString(failure->text)),
                IMessagePresenter::Icon::Warning);
        } else {
            // stdio, not iostream: the streams' static set-up costs every run library pages.
            std::fprintf(stderr, "tavolix: %s\n", failure->text.c_str());
        }
    }
    return reported;
}

}  // namespace

bool ReportSettingsFailure(const CUiContext& context, QWidget* parent) {
    return Report(context, parent, true);
}

// The null parent is never used, since no box is shown on this path.
bool ReportSettingsFailureOnExit(const CUiContext& context) {
    return Report(context, nullptr, false);
}
