#pragma once

#include "app/services/model/app_error.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

namespace vandrel::screens {

// A modal alert that shows one error: "Error <code>", its message (scrolling when long) and one
// button. Only the button closes it; the follow-up action runs after the alert has closed.
class ErrorDialog {
public:
    ErrorDialog(QWidget* context, services::AppError error, QString buttonTitle, std::function<void()> onConfirm = {});

    // Completes once the alert has closed and the follow-up action (if any) has been started.
    QCoro::Task<> show() const;

    const services::AppError& error() const { return m_error; }

private:
    QPointer<QWidget> m_context;
    services::AppError m_error;
    QString m_buttonTitle;
    std::function<void()> m_onConfirm;
};

} // namespace vandrel::screens
