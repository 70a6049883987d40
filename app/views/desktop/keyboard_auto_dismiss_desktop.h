#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

class QPushButton;

namespace vandrel::screens {

// Takes keyboard focus away from a page's text fields: the page is wrapped with a focus sink (a
// button nobody sees) that takes the focus on a click anywhere on the page and when asked to.
class KeyboardAutoDismissDesktop : public QWidget {
    Q_OBJECT
public:
    explicit KeyboardAutoDismissDesktop(QWidget* page, QWidget* parent = nullptr);

    // The page wrapped with its sink.
    static KeyboardAutoDismissDesktop* within(QWidget* page);

    // Moves the focus into the sink, then waits 100 ms so that a field that loses the focus has
    // finished with it before the caller acts.
    static QCoro::Task<> dismiss(QWidget* focusNode);

    QWidget* focusSink() const;
    // The page's first control that takes typed text, if any.
    QWidget* firstField() const;
    QWidget* page() const { return m_page; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QPushButton* m_sink = nullptr;
    QPointer<QWidget> m_page;
};

} // namespace vandrel::screens
