#pragma once

#include "app/services/api/config_api.h"
#include "app/services/api/rest_client.h"

#include <memory>

namespace vandrel::services {

// Reads the public settings documents afresh on every call and downloads the update archive.
class UrlConfigApi : public ConfigApi {
public:
    explicit UrlConfigApi(
        std::shared_ptr<AppConfig> config, std::chrono::milliseconds timeout = RestClient::kDefaultTimeout);

    QCoro::Task<std::optional<QStringList>> getInputLanguageCodeList() override;
    QCoro::Task<std::optional<AiLanguageCodeList>> getAiLanguageCodeList() override;
    QCoro::Task<std::optional<qint64>> getMinimumVersionNumber() override;
    QCoro::Task<std::optional<LanguageDictionary>> getLanguageDictionary() override;
    QString downloadMinimumVersionUrl() const override;
    QCoro::Task<std::optional<QString>> downloadMinimumVersion(ProgressCallback onProgress) override;

    // The archive's file name for a version text from the settings document. The text comes from
    // the network and becomes part of a path, so only a plain version text is used.
    static QString archiveFileName(const std::optional<QString>& version);

private:
    QCoro::Task<std::optional<Json>> fetchDocument(QString path);

    std::shared_ptr<AppConfig> m_config;
    RestClient m_client;
};

} // namespace vandrel::services
