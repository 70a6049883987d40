#pragma once

#include "app/services/localization/app_locale.h"
#include "app/services/model/ai_language_code_list.h"
#include "app/services/model/workflow_language.h"

#include <QCoroTask>
#include <QList>

#include <optional>

namespace vandrel::services {

// Workflow languages, their names in the UI language and the AI language lists.
class ConfigRepository {
public:
    virtual ~ConfigRepository() = default;

    virtual QCoro::Task<bool> initialize() = 0;
    virtual QCoro::Task<void> dispose() = 0;
    virtual bool isInitialized() const = 0;

    // One language per input code, in the settings document's order; empty when not initialised.
    virtual QList<WorkflowLanguage> getWorkflowLanguageList(const AppLocale& uiLocale) const = 0;
    virtual std::optional<WorkflowLanguage> getPreferWorkflowLanguage(const AppLocale& uiLocale) const = 0;
    // False when not initialised; else the store's answer.
    virtual QCoro::Task<bool> setPreferWorkflowLanguage(QString id) = 0;
    virtual std::optional<AiLanguageCodeList> aiLanguageCodeList() const = 0;
};

} // namespace vandrel::services
