#pragma once

#include "app/screens/guard/guard_page.h"

#include <QCoroTask>
#include <QString>

class QLabel;
class QPushButton;

namespace vandrel::screens {

class IpRestrictionDialogState;

// The full-screen page that blocks the application while the organisation refuses this network
// address. Only its own button closes it, once a re-check allows the address.
class IpRestrictionDialog : public GuardPage {
    Q_OBJECT
public:
    static const QString kObjectName;

    // True from the moment show() opens the page until the page has gone away, whatever took it
    // away (its button, or a logout that cleared every page).
    static bool isShowing();
    // Opens the page over the context and completes when it has gone; at once when one shows already.
    static QCoro::Task<void> show(QWidget* context, QString clientIP);

    explicit IpRestrictionDialog(QString clientIP, QWidget* parent = nullptr);

    IpRestrictionDialogState& state() { return *m_state; }
    QCoro::Task<void> refreshPressed();

private:
    void refresh();

    IpRestrictionDialogState* m_state = nullptr;
    QString m_clientIP;
    QLabel* m_title = nullptr;
    QLabel* m_ip = nullptr;
    QLabel* m_message = nullptr;
    QWidget* m_divider = nullptr;
    QLabel* m_permission = nullptr;
    QPushButton* m_button = nullptr;
};

} // namespace vandrel::screens
