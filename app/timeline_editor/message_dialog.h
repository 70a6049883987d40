#pragma once

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace vandrel::timeline_editor {

// The editor's own dark message dialog: an optional title, a scrolling message, a cancel button
// when a cancel title is given and the confirm button. Only its buttons close it.
class MessageDialog {
public:
    static QCoro::Task<bool> show(QString confirmTitle, QWidget* context, QString message,
        std::optional<QString> title = std::nullopt, std::optional<QString> cancelTitle = std::nullopt,
        std::function<void()> onConfirm = {});
};

} // namespace vandrel::timeline_editor
