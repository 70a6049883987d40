/*
 * Keeps one TaskRowView for each listed task id. setRows reuses views by id, creates and connects
 * views for new ids, removes views whose ids are gone, and then moves widgets so the layout order
 * matches the given rows. The stretch added in the constructor stays below every row.
 */
#include "app/screens/task_list/task_row_list.h"

#include "app/screens/task_list/task_row_view.h"

#include <QHash>
#include <QVBoxLayout>

namespace vandrel::screens {

TaskRowList::TaskRowList(QWidget* parent)
    : QWidget(parent)
    , m_layout(new QVBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_layout->addStretch(1);
}

void TaskRowList::setRows(const QList<TaskRow>& rows)
{
    QHash<QString, TaskRowView*> listed;
    for (auto* view : std::as_const(m_views)) {
        listed.insert(view->row().id, view);
    }
    QList<TaskRowView*> views;
    views.reserve(rows.size());
    for (const auto& row : rows) {
        // take removes the id from the map, so whatever is left in it afterwards are views of
        // tasks no longer listed; a second row with the same id gets a new view.
        auto* view = listed.take(row.id);
        if (view == nullptr) {
            view = new TaskRowView;
            connect(view, &TaskRowView::actionPressed, this, &TaskRowList::actionPressed);
            connect(view, &TaskRowView::actionLongPressed, this, &TaskRowList::actionLongPressed);
        }
        view->setRow(row);
        views.append(view);
    }
    // Later, not now: a notification can arrive from inside a row's own click.
    for (auto* gone : std::as_const(listed)) {
        m_layout->removeWidget(gone);
        gone->hide();
        gone->deleteLater();
    }
    // Only a view that is not already at its index is moved, and each insert index is below the
    // stretch's position, so the stretch stays last.
    for (int i = 0; i < views.size(); ++i) {
        if (m_layout->indexOf(views[i]) != i) {
            m_layout->removeWidget(views[i]);
            m_layout->insertWidget(i, views[i]);
        }
    }
    m_views = std::move(views);
}

} // namespace vandrel::screens
