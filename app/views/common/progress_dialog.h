#pragma once

#include <QCoroTask>
#include <QString>

namespace vandrel::screens {

// The application-wide busy overlay: one overlay above every page of the application's navigator,
// which stays while pages change beneath it and takes every click and key meant for them.
class ProgressDialog {
public:
    static const QString kTag;

    // Completes when the overlay is removed; callers do not await it.
    static QCoro::Task<> show(const QString& message);
    static void dismiss();
    // Completes once the overlay shown last has been drawn, so that work which holds the event loop
    // runs under an overlay the user can see; at once when there is none.
    static QCoro::Task<> drawn();
};

} // namespace vandrel::screens
