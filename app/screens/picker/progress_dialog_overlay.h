#pragma once

#include "app/services/picker/progress_overlay.h"

namespace vandrel::screens {

// The services' busy overlay shown as the application's progress dialog.
class ProgressDialogOverlay : public services::ProgressOverlay {
public:
    void show(const QString& message) override;
    void dismiss() override;
};

} // namespace vandrel::screens
