#include "app/screens/picker/progress_dialog_overlay.h"

#include "app/views/common/progress_dialog.h"

namespace vandrel::screens {

void ProgressDialogOverlay::show(const QString& message)
{
    // Completes only when dismissed; nothing waits for it.
    ProgressDialog::show(message);
}

void ProgressDialogOverlay::dismiss()
{
    ProgressDialog::dismiss();
}

} // namespace vandrel::screens
