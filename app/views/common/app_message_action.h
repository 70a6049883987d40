#pragma once

#include "app/views/common/app_message_action_style.h"

#include <QList>
#include <QString>

#include <functional>

namespace vandrel::screens {

// One button of the message dialog.
struct AppMessageAction {
    AppMessageActionStyle style = AppMessageActionStyle::normal;
    QString title;
    // Runs when the button is pressed, before the dialog closes.
    std::function<void()> onConfirm;
    // Caption in bold.
    bool isDefault = false;

    // Buttons in a row read cancel, normal, destructive; stacked (three or more) they read
    // normal, destructive, cancel.
    static bool compareRow(const AppMessageAction& a, const AppMessageAction& b);
    static bool compareColumn(const AppMessageAction& a, const AppMessageAction& b);
    static QList<AppMessageAction> sorted(QList<AppMessageAction> actions);
};

} // namespace vandrel::screens
