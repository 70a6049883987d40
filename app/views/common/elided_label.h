#pragma once

#include <QLabel>

namespace vandrel::screens {

// A one-line plain text cut with an ellipsis when it does not fit.
class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidedLabel(QWidget* parent = nullptr);
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace vandrel::screens
