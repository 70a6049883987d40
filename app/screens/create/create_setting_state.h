#pragma once

#include "app/services/localization/app_locale.h"
#include "app/services/model/vandrel_workspace_group.h"
#include "app/services/model/workflow_language.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace vandrel::services {
class AuthHandler;
class CloudLogger;
class ConfigRepository;
class IpRestrictionApi;
class ProfileRepository;
class TaskExecutor;
class TaskRepository;
class VideoEntity;
class VideoEntityFactory;
class VideoPicker;
class WorkspaceGroupRepository;
} // namespace vandrel::services

namespace vandrel::screens {

class CreateSettingView;

// The create-workflow page's logic: the videos to publish with their names and order, the
// workspace group, workspace and language they go to, and the hand-over to the upload queue.
// Every change emits `changed` once; the page redraws from the getters.
class CreateSettingState : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxVideos = 10;

    struct Services {
        std::shared_ptr<services::AuthHandler> auth;
        std::shared_ptr<services::ConfigRepository> config;
        std::shared_ptr<services::WorkspaceGroupRepository> workspaceGroups;
        std::shared_ptr<services::ProfileRepository> profile;
        std::shared_ptr<services::TaskRepository> tasks;
        std::shared_ptr<services::TaskExecutor> executor;
        std::shared_ptr<services::CloudLogger> logger;
        std::shared_ptr<services::IpRestrictionApi> ipRestrictionApi;
        std::shared_ptr<services::VideoPicker> picker;
        // Makes the entry of an edited video.
        std::shared_ptr<services::VideoEntityFactory> entities;
        std::function<void(bool pauseIpRestriction)> enterHighLoad;
        std::function<void(bool resumeIpRestriction)> leaveHighLoad;
        std::function<services::AppLocale()> uiLocale;

        // The application's services, as registered at start-up.
        static Services fromLocator();
    };

    CreateSettingState(QList<std::shared_ptr<services::VideoEntity>> videoEntities, bool isCamera, Services services,
        CreateSettingView* view, QObject* parent = nullptr);
    ~CreateSettingState() override;

    const QList<std::shared_ptr<services::VideoEntity>>& videoEntities() const { return m_videoEntities; }
    bool isCamera() const { return m_isCamera; }
    int selectedIndex() const { return m_selectedIndex; }
    // The workflow-name field's text.
    const QString& nameText() const { return m_nameText; }
    QString nameHint() const;
    // "create_setting_page__title" with the position and the count; none with a single entry.
    std::optional<QString> headerTitle() const;
    bool canSelectPrevious() const;
    bool canSelectNext() const;
    bool canAddVideos() const;
    // False once the videos were handed to the queue: the page then only leaves.
    bool isEditable() const { return !m_submitted; }
    // A picker, an editor, the file dialog or the cancel question is open, or its answer is being stored.
    bool isBusy() const { return m_busy; }

    const QList<services::VandrelWorkspaceGroup>& workspaceGroups() const { return m_workspaceGroups; }
    const std::optional<services::VandrelWorkspaceGroup>& selectedWorkspaceGroup() const
    {
        return m_selectedWorkspaceGroup;
    }
    const QList<services::VandrelWorkspace>& workspaces() const { return m_workspaces; }
    const std::optional<services::VandrelWorkspace>& selectedWorkspace() const { return m_selectedWorkspace; }
    const QList<services::WorkflowLanguage>& workflowLanguages() const { return m_workflowLanguages; }
    const std::optional<services::WorkflowLanguage>& selectedWorkflowLanguage() const
    {
        return m_selectedWorkflowLanguage;
    }
    // The language's row text: its name, or its id when it has none.
    static QString languageLabel(const services::WorkflowLanguage& language);
    bool isAIToolkitAvailable() const { return m_isAIToolkitAvailable; }
    bool isAIToolkitEnabled() const { return m_isAIToolkitEnabled; }

    // Starts every entry's thumbnails, then loads the choices in the next turn of the event loop.
    void start();
    // The user changed the name field.
    void setNameText(const QString& text);
    void thumbnailPress(int position);
    void previousPress();
    void nextPress();
    // Positions as a reorderable list reports them: the new one counts before the entry is taken out.
    void onVideoReorder(int oldIndex, int newIndex);
    QCoro::Task<> galleryPress();
    QCoro::Task<> editPress();
    QCoro::Task<> removePress();
    QCoro::Task<> workspaceGroupPress();
    QCoro::Task<> workspacePress();
    QCoro::Task<> languagePress();
    void enableAIToolkitPress(std::optional<bool> value);
    QCoro::Task<> uploadPress();
    QCoro::Task<> onBackKey();

    void loadWorkspace();
    void loadLanguage();
    void updateAIToolKitLayout();

signals:
    void changed();
    // The state wrote the name field (the selection moved); not a user edit.
    void nameTextReplaced(const QString& text);

private:
    // Marks the page busy for an awaited action and takes the keyboard focus away first; false when
    // the page went meanwhile.
    QCoro::Task<bool> beginAwaitedAction();
    void select(int position);
    void replaceEntry(int position, std::shared_ptr<services::VideoEntity> entity);
    void deleteEntry(const std::shared_ptr<services::VideoEntity>& entity);
    // An action that leaves the page or changes the entries may start: nothing else runs, and the
    // videos have not been handed over yet.
    bool mayAct() const { return !m_submitted && !m_busy; }

    QList<std::shared_ptr<services::VideoEntity>> m_videoEntities;
    bool m_isCamera = false;
    Services m_services;
    CreateSettingView* m_view = nullptr;

    int m_selectedIndex = 0;
    QString m_nameText;
    QList<services::VandrelWorkspaceGroup> m_workspaceGroups;
    std::optional<services::VandrelWorkspaceGroup> m_selectedWorkspaceGroup;
    QList<services::VandrelWorkspace> m_workspaces;
    std::optional<services::VandrelWorkspace> m_selectedWorkspace;
    QList<services::WorkflowLanguage> m_workflowLanguages;
    std::optional<services::WorkflowLanguage> m_selectedWorkflowLanguage;
    bool m_isAIToolkitAvailable = false;
    bool m_isAIToolkitEnabled = false;

    // An awaited action (picker, editor, file dialog, confirmation) is open.
    bool m_busy = false;
    bool m_submitted = false;
};

} // namespace vandrel::screens
