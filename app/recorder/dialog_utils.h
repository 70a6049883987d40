#pragma once

#include "app/recorder/recorder_dialog.h"

#include <QCoroTask>

#include <functional>

class QWidget;

namespace vandrel::recorder {

// The recorder's modal alerts over the page that `context` belongs to: a title, a message, and
// "recorder__ok" (true) and "recorder__cancel" (false). Only the buttons close them.
class DialogUtils {
public:
    static QCoro::Task<bool> showLowBatteryAlertDialog(QWidget* context);
    static QCoro::Task<bool> showNoBatteryAlertDialog(QWidget* context);
    static QCoro::Task<bool> showLowStorageAlertDialog(QWidget* context);
    static QCoro::Task<bool> show(QWidget* context, RecorderDialog dialog);

    // The dialog's box, not yet shown (for its route, and for pictures of it).
    static QWidget* build(RecorderDialog dialog, std::function<void(bool)> onAnswer);
};

} // namespace vandrel::recorder
