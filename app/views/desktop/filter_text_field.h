#pragma once

#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QToolButton;

namespace vandrel::screens {

// The rounded search field at the top of the pickers: a search icon, the text and, while there is
// text, a close icon that asks the caller to clear it.
class FilterTextField : public QWidget {
    Q_OBJECT
public:
    FilterTextField(const QString& hintText, std::function<void()> onClear,
        std::function<void(const QString&)> onChanged, QWidget* parent = nullptr);

    QString text() const;
    void setText(const QString& text);
    QLineEdit* lineEdit() const { return m_edit; }
    QToolButton* clearButton() const { return m_clear; }

private:
    void updateClearButton();

    QLineEdit* m_edit = nullptr;
    QToolButton* m_clear = nullptr;
    std::function<void()> m_onClear;
    std::function<void(const QString&)> m_onChanged;
};

} // namespace vandrel::screens
