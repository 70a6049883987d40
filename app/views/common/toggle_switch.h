#pragma once

#include <QAbstractButton>

namespace vandrel::screens {

// An on/off switch: a rounded track with a knob, blue when on, grey when disabled.
class ToggleSwitch : public QAbstractButton {
    Q_OBJECT
public:
    explicit ToggleSwitch(QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace vandrel::screens
