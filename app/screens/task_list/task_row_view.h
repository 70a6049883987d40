#pragma once

#include "app/screens/task_list/task_row.h"

#include <QWidget>

#include <optional>

class QLabel;

namespace vandrel::screens {

class LongPressButton;
class ProgressRing;

// One row of the task list: the picture (veiled, with the ring, while running), the name, the
// duration, the status line and the action button.
class TaskRowView : public QWidget {
    Q_OBJECT
public:
    explicit TaskRowView(QWidget* parent = nullptr);

    void setRow(const TaskRow& row);
    const TaskRow& row() const { return m_row; }
    LongPressButton* actionButton() const { return m_action; }
    ProgressRing* ring() const { return m_ring; }

signals:
    void actionPressed(const TaskRow& row);
    void actionLongPressed(const TaskRow& row);

private:
    TaskRow m_row;
    QString m_shownImage;
    std::optional<TaskRow::Kind> m_shownKind;
    QLabel* m_picture = nullptr;
    QWidget* m_veil = nullptr;
    ProgressRing* m_ring = nullptr;
    QLabel* m_name = nullptr;
    QLabel* m_duration = nullptr;
    QLabel* m_status = nullptr;
    LongPressButton* m_action = nullptr;
};

} // namespace vandrel::screens
