#pragma once

#include "app/screens/create/create_edit_result.h"
#include "app/services/model/app_error.h"
#include "app/services/model/vandrel_workspace_group.h"
#include "app/services/model/workflow_language.h"
#include "app/services/utility/value_notifier.h"

#include <QCoroTask>
#include <QList>

#include <memory>
#include <optional>

namespace vandrel::screens {

// What the create page's state asks of the page that shows it: the routes it opens and the dialogs
// it shows. The widget implements it over the navigator; tests script it.
class CreateSettingView {
public:
    virtual ~CreateSettingView() = default;

    virtual QCoro::Task<> dismissKeyboard() = 0;
    // Each picker answers the position of the chosen item in the list it was given, or none.
    virtual QCoro::Task<std::optional<int>> pickWorkspaceGroup(
        QList<services::VandrelWorkspaceGroup> groups, std::optional<services::VandrelWorkspaceGroup> selected)
        = 0;
    virtual QCoro::Task<std::optional<int>> pickWorkspace(
        QList<services::VandrelWorkspace> workspaces, std::optional<services::VandrelWorkspace> selected)
        = 0;
    virtual QCoro::Task<std::optional<int>> pickLanguage(
        QList<services::WorkflowLanguage> languages, std::optional<services::WorkflowLanguage> selected)
        = 0;
    // The timeline editor (`timeline` true) or the trim editor, which follows `ipBlocked`.
    virtual QCoro::Task<std::optional<CreateEditResult>> openEditor(
        QString path, bool timeline, std::shared_ptr<services::ValueNotifier<bool>> ipBlocked)
        = 0;
    // Shown, not waited for.
    virtual void showError(services::AppError error) = 0;
    // The cancel confirmation: true, false, or none when it was taken away.
    virtual QCoro::Task<std::optional<bool>> confirmCancel() = 0;
    // The page is replaced by the task list.
    virtual void replaceWithTaskPage() = 0;
    // The page is popped without a result.
    virtual void close() = 0;
};

} // namespace vandrel::screens
