#pragma once

#include <QTimer>
#include <QWidget>

namespace vandrel::screens {

// A spinning arc that tells the user that something is under way.
class ActivityIndicator : public QWidget {
    Q_OBJECT
public:
    explicit ActivityIndicator(QWidget* parent = nullptr);
    QSize sizeHint() const override { return { 36, 36 }; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QTimer m_timer;
    int m_angle = 0;
};

} // namespace vandrel::screens
