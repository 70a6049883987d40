#pragma once

#include <QWidget>

class QLabel;
class QToolButton;

namespace vandrel::screens {

class HomePageState;

// Home: a thin view over HomePageState. It draws who is signed in and the actions, and redraws
// whenever the state or the UI language changes.
class HomePage : public QWidget {
    Q_OBJECT
public:
    explicit HomePage(QWidget* parent = nullptr);

    HomePageState& state() { return *m_state; }

private:
    void refresh();

    HomePageState* m_state = nullptr;
    QToolButton* m_avatar = nullptr;
    QToolButton* m_taskList = nullptr;
    QLabel* m_greeting = nullptr;
    QToolButton* m_gallery = nullptr;
    QToolButton* m_camera = nullptr;
    QLabel* m_footer = nullptr;
};

} // namespace vandrel::screens
