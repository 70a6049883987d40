#pragma once

#include "app/services/model/ai_language_code_list.h"
#include "app/services/model/language_dictionary.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace vandrel::services {

// The service's public documents (settings and language dictionary) and the update archive.
class ConfigApi {
public:
    using ProgressCallback = std::function<void(qint64 received, qint64 total)>;

    virtual ~ConfigApi() = default;

    virtual QCoro::Task<std::optional<QStringList>> getInputLanguageCodeList() = 0;
    virtual QCoro::Task<std::optional<AiLanguageCodeList>> getAiLanguageCodeList() = 0;
    virtual QCoro::Task<std::optional<qint64>> getMinimumVersionNumber() = 0;
    virtual QCoro::Task<std::optional<LanguageDictionary>> getLanguageDictionary() = 0;
    // Where the update archive can be downloaded by hand.
    virtual QString downloadMinimumVersionUrl() const = 0;
    // The saved archive's path, or null when the download did not complete.
    virtual QCoro::Task<std::optional<QString>> downloadMinimumVersion(ProgressCallback onProgress) = 0;
};

} // namespace vandrel::services
