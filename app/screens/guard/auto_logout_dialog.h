#pragma once

#include "app/screens/guard/countdown_ticker.h"
#include "app/services/guard/auto_logout_dialog_presenter.h"
#include "app/views/common/alert_box.h"

#include <QCoroTask>
#include <QPointer>

#include <memory>
#include <optional>

class QLabel;
class QPushButton;

namespace vandrel::screens {

// The idle-session dialog. Counting down, it lets the user stay or log out now and closes by
// itself when the count reaches zero; in its expired form it only tells that the session was
// ended. Only its buttons and the count close it.
class AutoLogoutDialog : public AlertBox {
    Q_OBJECT
public:
    static const QString kObjectName;

    // Counting down, a one-second ticker of its own moves the count on unless one is given.
    AutoLogoutDialog(QWidget* context, int seconds, std::unique_ptr<CountdownTicker> ticker = nullptr);
    // The form the e-mail login page shows after an automatic logout.
    static AutoLogoutDialog* expired(QWidget* context);

    // Opens the dialog over its context; the user's choice, or none when they chose to continue
    // (or the dialog was taken away by other navigation).
    QCoro::Task<std::optional<services::AutoLogoutDialogResult>> show();

    int remainingSeconds() const { return m_remaining; }
    bool isCounting() const;
    // One second of the count (what the ticker runs each second).
    void tick();

private:
    void refresh();
    void finish(std::optional<services::AutoLogoutDialogResult> result);

    QPointer<QWidget> m_context;
    int m_remaining = 0;
    // None in the expired form.
    std::unique_ptr<CountdownTicker> m_ticker;
    QLabel* m_title = nullptr;
    QLabel* m_message = nullptr;
    QPushButton* m_first = nullptr;
    QPushButton* m_continue = nullptr;
};

} // namespace vandrel::screens
