#pragma once

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace vandrel::screens {

// A modal alert with a title, a message and a confirm button (and optionally a cancel button)
// that answers true for confirm and false for cancel. Only its buttons close it: the back action
// and clicks beside it leave it open.
class MessageDialog {
public:
    static QCoro::Task<bool> show(QWidget* context, const QString& message, const QString& title,
        std::optional<QString> cancelTitle = std::nullopt, QString confirmTitle = QStringLiteral("OK"),
        std::function<void()> onConfirm = {});
};

} // namespace vandrel::screens
