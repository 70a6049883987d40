#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class QPushButton;

namespace vandrel::screens {

// A full-screen yes/no question, for answers that discard work. The back action is refused and
// answers no, as the no button does.
class PageDialog : public QWidget {
    Q_OBJECT
public:
    // `content` is the question (a rich-text view), `detail` an optional view beneath it; the
    // dialog takes both.
    PageDialog(QWidget* context, QWidget* content, QWidget* detail, const QString& yesTitle, const QString& noTitle);

    // Shows the dialog on the navigator of its context; true for yes, false for no or the back
    // action, none when the dialog was taken away by other navigation.
    QCoro::Task<std::optional<bool>> show();

    void yesPress();
    void noPress();
    void onPopInvoked();

    QPushButton* yesButton() const { return m_yes; }
    QPushButton* noButton() const { return m_no; }

private:
    void finish(bool answer);

    QPointer<QWidget> m_context;
    QPushButton* m_yes = nullptr;
    QPushButton* m_no = nullptr;
};

} // namespace vandrel::screens
