/*
 * Keeps a widget at half a page's width. A filter object is parented to the widget, so it is
 * deleted with it. The filter watches the page's resize events and resets the widget's fixed width
 * each time, starting from the page's current width.
 */
#include "app/views/common/half_window_width.h"

#include <QEvent>
#include <QPointer>
#include <QWidget>

namespace vandrel::screens {

namespace {

class HalfWidthFollower : public QObject {
public:
    HalfWidthFollower(QWidget* widget, QWidget* page)
        : QObject(widget)
        , m_widget(widget)
    {
        page->installEventFilter(this);
        follow(page);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize) {
            follow(static_cast<QWidget*>(watched));
        }
        // Returns false so the page still handles its own resize.
        return false;
    }

private:
    void follow(const QWidget* page)
    {
        if (m_widget) {
            m_widget->setFixedWidth(page->width() / 2);
        }
    }

    QPointer<QWidget> m_widget;
};

} // namespace

void keepHalfWidthOf(QWidget* widget, QWidget* page)
{
    new HalfWidthFollower(widget, page);
}

} // namespace vandrel::screens
