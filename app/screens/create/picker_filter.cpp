/*
 * Maps a picker's filter text to the row positions it keeps, ignoring case.
 */
#include "app/screens/create/picker_filter.h"

namespace vandrel::screens {

QList<int> filterPickerRows(const QStringList& labels, const QString& filter)
{
    // An empty needle is contained in every label, so every row stays.
    const QString needle = filter.toLower();
    QList<int> rows;
    for (int position = 0; position < labels.size(); ++position) {
        if (labels[position].toLower().contains(needle)) {
            rows.append(position);
        }
    }
    return rows;
}

} // namespace vandrel::screens
