#pragma once

#include <QLabel>
#include <QTimer>
#include <QWidget>

namespace vandrel::recorder {

// The recorded time with a red dot that fades out and in while recording, and below it the
// time-left note when there is one.
class TimeIndicator : public QWidget {
    Q_OBJECT
public:
    explicit TimeIndicator(QWidget* parent = nullptr);

    void setTime(const QString& time);
    void setTimeLeft(const QString& note, bool shown);
    void setBlinking(bool blinking);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_time;
    QWidget* m_leftBox;
    QLabel* m_leftIcon;
    QLabel* m_left;
    QTimer m_animation;
    qreal m_phase = 0;
    bool m_blinking = false;
};

} // namespace vandrel::recorder
