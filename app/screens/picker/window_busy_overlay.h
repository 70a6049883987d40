#pragma once

#include "app/services/picker/progress_overlay.h"

#include <QPointer>
#include <QWidget>

namespace vandrel::screens {

// A busy overlay that covers the application's active window with a message and takes its input
// while shown.
class WindowBusyOverlay : public services::ProgressOverlay {
public:
    static const QString kObjectName;

    ~WindowBusyOverlay() override;
    void show(const QString& message) override;
    void dismiss() override;

private:
    QPointer<QWidget> m_overlay;
};

} // namespace vandrel::screens
