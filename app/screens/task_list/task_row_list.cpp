#include "app/screens/task_list/task_row_list.h"

#include "app/screens/task_list/task_row_view.h"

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
    // Rows are reused: a notification can arrive from inside a row's own click.
    while (m_views.size() > rows.size()) {
        auto* view = m_views.takeLast();
        view->hide();
        view->deleteLater();
    }
    while (m_views.size() < rows.size()) {
        auto* view = new TaskRowView;
        connect(view, &TaskRowView::actionPressed, this, &TaskRowList::actionPressed);
        connect(view, &TaskRowView::actionLongPressed, this, &TaskRowList::actionLongPressed);
        m_layout->insertWidget(m_views.size(), view);
        m_views.append(view);
    }
    for (int i = 0; i < rows.size(); ++i) {
        m_views[i]->setRow(rows[i]);
    }
}

} // namespace vandrel::screens
