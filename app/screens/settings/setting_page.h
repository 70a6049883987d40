/*
 * Declares the settings page widget. It builds its rows once and owns a SettingPageState as a
 * child QObject. The raw widget pointers all point to children of the page, and refresh updates
 * them. The two legal tap areas are kept so that their rows can be hidden by region.
 */
#pragma once

#include <QWidget>

class QLabel;
class QToolButton;

namespace vandrel::screens {

class AppBar;
class SettingPageState;
class TapArea;
class ToggleSwitch;

// Settings: a thin view over SettingPageState.
class SettingPage : public QWidget {
    Q_OBJECT
public:
    explicit SettingPage(QWidget* parent = nullptr);

    // The state is created in the constructor, so it is never null once the page exists.
    SettingPageState& state() { return *m_state; }

private:
    void refresh();

    SettingPageState* m_state = nullptr;
    AppBar* m_appBar = nullptr;
    QToolButton* m_avatar = nullptr;
    QLabel* m_name = nullptr;
    QLabel* m_email = nullptr;
    QLabel* m_languageCaption = nullptr;
    QLabel* m_languageValue = nullptr;
    QLabel* m_versionCaption = nullptr;
    QLabel* m_versionText = nullptr;
    QLabel* m_highLoadText = nullptr;
    ToggleSwitch* m_highLoad = nullptr;
    QLabel* m_saveGalleryText = nullptr;
    ToggleSwitch* m_saveGallery = nullptr;
    QLabel* m_newEditorText = nullptr;
    ToggleSwitch* m_newEditor = nullptr;
    TapArea* m_privacyPolicy = nullptr;
    QLabel* m_privacyPolicyText = nullptr;
    TapArea* m_userAgreement = nullptr;
    QLabel* m_userAgreementText = nullptr;
    QLabel* m_troubleshootingText = nullptr;
    QLabel* m_logoutText = nullptr;
};

} // namespace vandrel::screens
