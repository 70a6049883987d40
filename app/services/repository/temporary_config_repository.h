#pragma once

#include "app/services/model/language_dictionary.h"
#include "app/services/repository/config_repository.h"

#include <QStringList>

#include <memory>

namespace vandrel::services {

class ConfigApi;
class LocalStorage;

class TemporaryConfigRepository : public ConfigRepository {
public:
    TemporaryConfigRepository(std::shared_ptr<LocalStorage> storage, std::shared_ptr<ConfigApi> configApi);

    QCoro::Task<bool> initialize() override;
    QCoro::Task<void> dispose() override;
    bool isInitialized() const override { return m_initialized; }

    QList<WorkflowLanguage> getWorkflowLanguageList(const AppLocale& uiLocale) const override;
    std::optional<WorkflowLanguage> getPreferWorkflowLanguage(const AppLocale& uiLocale) const override;
    QCoro::Task<bool> setPreferWorkflowLanguage(QString id) override;
    std::optional<AiLanguageCodeList> aiLanguageCodeList() const override { return m_aiLanguageCodeList; }

private:
    // The names for a UI locale: the first key of the document that starts with its language,
    // else "en-us", else the first entry.
    LanguageDictionary::Names namesFor(const AppLocale& uiLocale) const;

    std::shared_ptr<LocalStorage> m_storage;
    std::shared_ptr<ConfigApi> m_configApi;
    bool m_initialized = false;
    std::optional<QString> m_preferWorkflowLanguageId;
    std::optional<QStringList> m_inputLanguageCodes;
    std::optional<LanguageDictionary> m_dictionary;
    std::optional<AiLanguageCodeList> m_aiLanguageCodeList;
    // See TemporaryProfileRepository: a dispose wins over an initialise that was waiting.
    quint64 m_generation = 0;
};

} // namespace vandrel::services
