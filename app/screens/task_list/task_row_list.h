#pragma once

#include "app/screens/task_list/task_row.h"

#include <QList>
#include <QWidget>

class QVBoxLayout;

namespace vandrel::screens {

class TaskRowView;

// The column of task rows, newest first. Each task keeps its own row view for as long as it is
// listed, so that a row added above it or a progress update does not make it load its picture again.
class TaskRowList : public QWidget {
    Q_OBJECT
public:
    explicit TaskRowList(QWidget* parent = nullptr);

    void setRows(const QList<TaskRow>& rows);
    // In the order shown.
    const QList<TaskRowView*>& views() const { return m_views; }

signals:
    void actionPressed(const TaskRow& row);
    void actionLongPressed(const TaskRow& row);

private:
    QVBoxLayout* m_layout = nullptr;
    QList<TaskRowView*> m_views;
};

} // namespace vandrel::screens
