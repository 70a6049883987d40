#pragma once

#include "app/screens/login/login_page_actions.h"
#include "app/views/common/app_colors.h"

#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace vandrel::screens {

class KeyboardAutoDismissDesktop;

// What the pages of the login chain share: a white page wrapped with the focus sink, a centred
// column, the busy overlay and dialogs, and the move to the next page by replacing this one.
class LoginPage : public QWidget, public LoginPageActions {
    Q_OBJECT
public:
    QCoro::Task<> dismissKeyboard() override;
    void showBusy(const QString& message) override;
    void dismissBusy() override;
    QCoro::Task<> showError(services::AppError error) override;
    QCoro::Task<bool> showMessage(
        QString message, QString title, std::optional<QString> cancelTitle, QString confirmTitle) override;
    QCoro::Task<> showTroubleshooting() override;
    void replaceWith(LoginRoute route) override;

    // Run instead of the system back action; empty where the page has no back handling.
    virtual std::function<void()> backHandler() { return {}; }

protected:
    // With a title, the page gets an app bar with a back chevron that runs backHandler().
    LoginPage(const QString& objectName, const QString& title = {}, const QString& backLabel = {},
        const QColor& barColor = colors::lighterGrey());

    // The centred column the page fills.
    QVBoxLayout* column() const { return m_column; }
    // The page's foot, the window's width less 20 at each side, below the centred column.
    QVBoxLayout* bottomArea() const { return m_bottom; }

    static QLabel* textLabel(const QString& text, int pixelSize, const QString& semanticsLabel = {});
    static QLineEdit* textField(const QString& label, const QString& semanticsLabel, QVBoxLayout* into);
    static QPushButton* filledButton(const QString& caption, const QString& semanticsLabel);
    // Blue outline and caption on white, the same size and caption font as the filled button.
    static QPushButton* outlinedButton(const QString& caption, const QString& semanticsLabel);
    static QPushButton* linkButton(const QString& caption, const QString& semanticsLabel);
    static void setActive(QPushButton* button, bool active);

private:
    KeyboardAutoDismissDesktop* m_wrapper = nullptr;
    QVBoxLayout* m_column = nullptr;
    QVBoxLayout* m_bottom = nullptr;
};

} // namespace vandrel::screens
