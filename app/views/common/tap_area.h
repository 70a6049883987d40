#pragma once

#include <QAbstractButton>

namespace vandrel::screens {

// A control without a look of its own that holds other views and reports a click anywhere on it.
class TapArea : public QAbstractButton {
    Q_OBJECT
public:
    explicit TapArea(QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace vandrel::screens
