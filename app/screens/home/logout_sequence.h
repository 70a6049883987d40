#pragma once

#include <QCoroTask>
#include <QString>

namespace vandrel::screens {

// Ends the session: busy overlay, the guards set aside, uploads stopped, the signed-in user's data
// disposed, signed out, and the e-mail login page shown alone. Home, its error dialogs, the
// auto-logout guard and settings all log out through it, and only one logout runs at a time: a
// second trigger while one runs does nothing.
class LogoutSequence {
public:
    // `progressMessage` is the overlay's text; `autoLogout` opens the login page with the
    // logged-out notice.
    static QCoro::Task<void> run(QString progressMessage, bool autoLogout);
    static bool isRunning();
    // How many logouts have begun in this process. What was started for a session compares it to
    // tell that the session has ended since: the guards then stay set aside for the signed-out user.
    static quint64 startedCount();
};

} // namespace vandrel::screens
