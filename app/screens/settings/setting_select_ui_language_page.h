/*
 * Declares the language page widget, which owns its state and keeps the app bar, the row layout
 * and the rebuilt row widgets.
 */
#pragma once

#include <QList>
#include <QWidget>

class QVBoxLayout;

namespace vandrel::screens {

class AppBar;
class SettingSelectUiLanguageState;

// The UI-language list: a thin view over SettingSelectUiLanguageState.
class SettingSelectUiLanguagePage : public QWidget {
    Q_OBJECT
public:
    explicit SettingSelectUiLanguagePage(QWidget* parent = nullptr);

    SettingSelectUiLanguageState& state() { return *m_state; }

private:
    void refresh();

    SettingSelectUiLanguageState* m_state = nullptr;
    AppBar* m_appBar = nullptr;
    QVBoxLayout* m_list = nullptr;
    // Rows and dividers together, cleared and refilled by refresh.
    QList<QWidget*> m_rows;
};

} // namespace vandrel::screens
