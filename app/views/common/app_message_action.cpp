/*
 * Orders a message dialog's buttons by style with a stable sort, so buttons of the same style keep
 * the order they were given in. Two or fewer buttons use the row ranks, three or more the column
 * ranks.
 */
#include "app/views/common/app_message_action.h"

#include <algorithm>

namespace vandrel::screens {

namespace {

int rowRank(AppMessageActionStyle style)
{
    switch (style) {
    case AppMessageActionStyle::cancel:
        return 0;
    case AppMessageActionStyle::normal:
        return 1;
    case AppMessageActionStyle::destructive:
        return 2;
    }
    // A value outside the enumerators ranks like normal.
    return 1;
}

int columnRank(AppMessageActionStyle style)
{
    switch (style) {
    case AppMessageActionStyle::normal:
        return 0;
    case AppMessageActionStyle::destructive:
        return 1;
    case AppMessageActionStyle::cancel:
        return 2;
    }
    return 0;
}

} // namespace

bool AppMessageAction::compareRow(const AppMessageAction& a, const AppMessageAction& b)
{
    return rowRank(a.style) < rowRank(b.style);
}

bool AppMessageAction::compareColumn(const AppMessageAction& a, const AppMessageAction& b)
{
    return columnRank(a.style) < columnRank(b.style);
}

QList<AppMessageAction> AppMessageAction::sorted(QList<AppMessageAction> actions)
{
    // For example, [destructive, cancel] becomes [cancel, destructive], while [cancel, normal,
    // destructive] becomes [normal, destructive, cancel].
    std::stable_sort(actions.begin(), actions.end(), actions.size() <= 2 ? &compareRow : &compareColumn);
    return actions;
}

} // namespace vandrel::screens
