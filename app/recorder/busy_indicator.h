/*
 * A fixed 36-by-36 spinner drawn in a single colour. Its angle is driven by a timer that starts in
 * showEvent and stops in hideEvent.
 */
#pragma once

#include <QColor>
#include <QTimer>
#include <QWidget>

namespace vandrel::recorder {

// A spinning arc: the recorder is busy.
class BusyIndicator : public QWidget {
    Q_OBJECT
public:
    explicit BusyIndicator(QColor color, QWidget* parent = nullptr);
    QSize sizeHint() const override { return { 36, 36 }; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QColor m_color;
    QTimer m_timer;
    // Degrees, kept in the range 0 to 359 by the timer's step.
    int m_angle = 0;
};

} // namespace vandrel::recorder
