#pragma once

#include "app/screens/create/create_setting_state.h"
#include "app/screens/create/create_setting_view.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <array>
#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace vandrel::engine {
class Navigator;
}

namespace vandrel::screens {

class HtmlText;
class KeyboardAutoDismissDesktop;
class SelectionView;
class ThumbnailStrip;
class VideoView;

// The create-workflow page: the videos on the left, the workflow settings on the right. A thin view
// over its state, which holds the logic.
class CreateSettingPage : public QWidget, public CreateSettingView {
    Q_OBJECT
public:
    CreateSettingPage(QList<std::shared_ptr<services::VideoEntity>> videoEntities, bool isCamera,
        CreateSettingState::Services services, QWidget* parent = nullptr);
    ~CreateSettingPage() override;

    // Pushes the page; it refuses the system back action and asks to cancel instead. Completes when
    // the page is gone (replaced by the task list or popped).
    static QCoro::Task<> open(engine::Navigator& navigator, QList<std::shared_ptr<services::VideoEntity>> videoEntities,
        bool isCamera, CreateSettingState::Services services);

    CreateSettingState* state() const { return m_state; }

    QCoro::Task<> dismissKeyboard() override;
    QCoro::Task<std::optional<int>> pickWorkspaceGroup(QList<services::VandrelWorkspaceGroup> groups,
        std::optional<services::VandrelWorkspaceGroup> selected) override;
    QCoro::Task<std::optional<int>> pickWorkspace(
        QList<services::VandrelWorkspace> workspaces, std::optional<services::VandrelWorkspace> selected) override;
    QCoro::Task<std::optional<int>> pickLanguage(
        QList<services::WorkflowLanguage> languages, std::optional<services::WorkflowLanguage> selected) override;
    QCoro::Task<std::optional<CreateEditResult>> openEditor(
        QString path, bool timeline, std::shared_ptr<services::ValueNotifier<bool>> ipBlocked) override;
    void showError(services::AppError error) override;
    QCoro::Task<std::optional<bool>> confirmCancel() override;
    void replaceWithTaskPage() override;
    void close() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildLeftColumn();
    QWidget* buildRightColumn();
    void rebuild();
    void rebuildSettings();

    // What one settings row shows; a row is made again only when this changes, so that typing a
    // name keeps the rows, their focus, hover and place in the tab order.
    struct SettingRowContent {
        QString title;
        QString value;
        bool locked = false;
        bool operator==(const SettingRowContent&) const = default;
    };
    struct SettingRow {
        QPointer<SelectionView> view;
        SettingRowContent shown;
    };
    void showSettingRow(
        int index, const QString& semanticsLabel, SettingRowContent content, std::function<QCoro::Task<>()> press);

    CreateSettingState* m_state = nullptr;
    bool m_started = false;
    KeyboardAutoDismissDesktop* m_keyboard = nullptr;
    QPushButton* m_upload = nullptr;
    QPushButton* m_back = nullptr;
    VideoView* m_preview = nullptr;
    ThumbnailStrip* m_strip = nullptr;
    QPushButton* m_gallery = nullptr;
    QWidget* m_header = nullptr;
    HtmlText* m_headerTitle = nullptr;
    QToolButton* m_previous = nullptr;
    QToolButton* m_next = nullptr;
    QLineEdit* m_name = nullptr;
    QVBoxLayout* m_settings = nullptr;
    std::array<SettingRow, 3> m_settingRows;
    QCheckBox* m_aiToolkit = nullptr;
    QWidget* m_aiRow = nullptr;
    QPushButton* m_edit = nullptr;
    QPushButton* m_remove = nullptr;
};

} // namespace vandrel::screens
