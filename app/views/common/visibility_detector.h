#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

namespace vandrel::screens {

// Reports which fraction of a widget can be seen: the part of its rectangle left after clipping by
// every ancestor up to its window (a scroll area, a page beside it), and 0 while it is not shown.
// A report comes whenever the fraction changes.
class VisibilityDetector : public QObject {
    Q_OBJECT
public:
    explicit VisibilityDetector(QWidget* target);

    double visibleFraction() const { return m_fraction; }
    static double computeVisibleFraction(const QWidget* widget);

signals:
    void visibilityChanged(double visibleFraction);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watchAncestors();
    void scheduleCheck();
    void check();

    QPointer<QWidget> m_target;
    QList<QPointer<QWidget>> m_watched;
    double m_fraction = -1;
    bool m_scheduled = false;
};

} // namespace vandrel::screens
