#pragma once

#include <QWidget>

namespace vandrel::screens {

// A circular progress ring filled to a fraction, with its label in the middle.
class ProgressRing : public QWidget {
    Q_OBJECT
public:
    explicit ProgressRing(QWidget* parent = nullptr);

    void setProgress(double fraction, const QString& label);
    double fraction() const { return m_fraction; }
    QString label() const { return m_label; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_fraction = 0;
    QString m_label;
};

} // namespace vandrel::screens
