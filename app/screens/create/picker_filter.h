#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace vandrel::screens {

// The positions of the labels that contain the filter, ignoring case, in their original order.
// Filtering always starts from the whole list; an empty filter keeps every position.
QList<int> filterPickerRows(const QStringList& labels, const QString& filter);

} // namespace vandrel::screens
