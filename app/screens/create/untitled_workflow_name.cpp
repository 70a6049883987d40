/*
 * Builds the default workflow name, numbered from one and zero-padded to two digits.
 */
#include "app/screens/create/untitled_workflow_name.h"

namespace vandrel::screens {

QString getUntitledWorkflowName(std::optional<int> index)
{
    const QString base = QStringLiteral("Untitled Workflow");
    if (!index) {
        return base;
    }
    // Index 0 gives "01" and index 9 gives "10"; width 2 is only a minimum.
    return base + QLatin1Char(' ') + QStringLiteral("%1").arg(*index + 1, 2, 10, QLatin1Char('0'));
}

} // namespace vandrel::screens
