/*
 * Declares the upload task list page, which refresh() keeps in line with its TaskPageState and
 * whose row actions go to that state.
 */
#pragma once

#include <QWidget>

class QLabel;
class QScrollArea;

namespace vandrel::screens {

class AppBar;
class TaskPageState;
class TaskRowList;
struct TaskRow;

// The upload task list: a thin view over TaskPageState.
class TaskPage : public QWidget {
    Q_OBJECT
public:
    explicit TaskPage(QWidget* parent = nullptr);

    // The state is a child QObject of the page, which owns it for the page's whole life.
    TaskPageState& state() { return *m_state; }

private:
    void refresh();
    void onAction(const TaskRow& row);
    void onLongPress(const TaskRow& row);

    TaskPageState* m_state = nullptr;
    AppBar* m_appBar = nullptr;
    QWidget* m_noNetwork = nullptr;
    QLabel* m_noNetworkText = nullptr;
    QLabel* m_empty = nullptr;
    QScrollArea* m_scroll = nullptr;
    TaskRowList* m_rows = nullptr;
};

} // namespace vandrel::screens
