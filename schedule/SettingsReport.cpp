// ReportSettingsFailure: the first failure as a message, the rest on standard error.
#include "SettingsReport.h"

#include <QString>
#include <iostream>

#include "MessagePresenter.h"
#include "ProfileStore.h"
#include "UiContext.h"

bool ReportSettingsFailure(const CUiContext& context, QWidget* parent) {
    bool reported = false;
    while (const auto failure = context.settings.TakeFailure()) {
        reported = true;
        if (failure->first) {
            context.messages.showMessage(
                parent,
                QStringLiteral("Tavolix cannot keep its settings:\n%1.\n\nIt goes on without "
                               "them; later failures are written to standard error.")
                    .arg(QString::fromStdString(failure->text)),
                IMessagePresenter::Icon::Warning);
        } else {
            std::cerr << "tavolix: " << failure->text << '\n';
        }
    }
    return reported;
}
