/*
 * Reads the public settings and dictionary documents from the public service kind, fetching them
 * again on each call with no caching. It also downloads the update archive into the application
 * directory. Every getter shares fetchDocument and walks the document with member and textList.
 * Any missing or mistyped value makes the whole result null instead of partial.
 */
#include "app/services/api/url_config_api.h"

#include "app/services/config/app_config.h"
#include "app/services/utility/path_utils.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <array>

namespace vandrel::services {

using namespace json_fields;

namespace {

const char* const kSettingsPath = "/vn-settings.json";
const char* const kDictionaryPath = "/vn-dictionary.json";
const char* const kArchivePath = "/app/VandrelWindowsCapture.zip";

// The member at a chain of object keys, or null when a step is missing or not an object.
const Json* member(const Json& json, std::initializer_list<const char*> keys)
{
    // Walks one key per step. An empty key chain returns the starting node itself.
    const Json* node = &json;
    for (const char* key : keys) {
        if (!node->is_object()) {
            return nullptr;
        }
        const auto it = node->find(key);
        if (it == node->end()) {
            return nullptr;
        }
        node = &*it;
    }
    return node;
}

std::optional<QStringList> textList(const Json* node)
{
    // An empty array gives an empty list, not null, while a single element that is not a string
    // rejects the whole array.
    if (node == nullptr || !node->is_array()) {
        return std::nullopt;
    }
    QStringList list;
    for (const auto& element : *node) {
        if (!element.is_string()) {
            return std::nullopt;
        }
        list.append(toQ(element.get<std::string>()));
    }
    return list;
}

} // namespace

UrlConfigApi::UrlConfigApi(std::shared_ptr<AppConfig> config, std::chrono::milliseconds timeout)
    : m_config(std::move(config))
    , m_client(VandrelApi::public_, *m_config, timeout)
{
}

// Sends the request with no headers. A response that was not accepted, or whose body is not a JSON
// object, ends as null.
QCoro::Task<std::optional<Json>> UrlConfigApi::fetchDocument(QString path)
{
    RestRequest request;
    request.path = std::move(path);
    const auto response = co_await m_client.send(std::move(request));
    if (!response.accepted) {
        co_return std::nullopt;
    }
    co_return response.jsonObject();
}

QCoro::Task<std::optional<QStringList>> UrlConfigApi::getInputLanguageCodeList()
{
    const auto settings = co_await fetchDocument(QString::fromLatin1(kSettingsPath));
    if (!settings) {
        co_return std::nullopt;
    }
    // The value is read from capture.inputLang in the settings document.
    co_return textList(member(*settings, { "capture", "inputLang" }));
}

QCoro::Task<std::optional<AiLanguageCodeList>> UrlConfigApi::getAiLanguageCodeList()
{
    const auto settings = co_await fetchDocument(QString::fromLatin1(kSettingsPath));
    if (!settings) {
        co_return std::nullopt;
    }
    static constexpr std::array<const char*, 4> features = { "qa", "quiz", "sop", "summary" };
    // Only in the Dev environment is each feature's testLang list appended after its lang list.
    // There, a missing testLang also makes the result null.
    const bool withTestLanguages = m_config->appEnvironment() == AppEnvironment::Dev;
    std::array<QStringList, 4> lists;
    // All four features are read and must be valid, so a broken qa or quiz list nulls the result
    // even though only the sop and summary lists, at indexes 2 and 3, are returned.
    for (std::size_t i = 0; i < features.size(); ++i) {
        auto list = textList(member(*settings, { "ai", features[i], "lang" }));
        if (!list) {
            co_return std::nullopt;
        }
        if (withTestLanguages) {
            const auto extra = textList(member(*settings, { "ai", features[i], "testLang" }));
            if (!extra) {
                co_return std::nullopt;
            }
            list->append(*extra);
        }
        lists[i] = std::move(*list);
    }
    co_return AiLanguageCodeList { lists[2], lists[3] };
}

QCoro::Task<std::optional<qint64>> UrlConfigApi::getMinimumVersionNumber()
{
    const auto settings = co_await fetchDocument(QString::fromLatin1(kSettingsPath));
    if (!settings) {
        co_return std::nullopt;
    }
    const auto* number = member(*settings, { "capture", "versions", "windows", "minimum-number" });
    // Only a JSON integer counts, so a value written as 3.0 or "3" gives null.
    if (number == nullptr || !number->is_number_integer()) {
        co_return std::nullopt;
    }
    co_return number->get<qint64>();
}

QCoro::Task<std::optional<LanguageDictionary>> UrlConfigApi::getLanguageDictionary()
{
    const auto document = co_await fetchDocument(QString::fromLatin1(kDictionaryPath));
    if (!document) {
        co_return std::nullopt;
    }
    std::vector<LanguageDictionary::Entry> entries;
    // Each top-level key becomes an entry whose names come from its languageCode object. For
    // example, {"en": {"languageCode": {"fr": "anglais"}}} yields entry "en" with the name pair
    // ("fr", "anglais"). An empty document gives an empty dictionary, not null.
    for (auto it = document->begin(); it != document->end(); ++it) {
        const auto* codes = member(it.value(), { "languageCode" });
        if (codes == nullptr || !codes->is_object()) {
            co_return std::nullopt;
        }
        LanguageDictionary::Names names;
        for (auto code = codes->begin(); code != codes->end(); ++code) {
            if (!code.value().is_string()) {
                co_return std::nullopt;
            }
            names.emplace_back(toQ(code.key()), toQ(code.value().get<std::string>()));
        }
        entries.emplace_back(toQ(it.key()), std::move(names));
    }
    co_return LanguageDictionary(std::move(entries));
}

QString UrlConfigApi::downloadMinimumVersionUrl() const
{
    return m_client.baseUrl() + QString::fromLatin1(kArchivePath);
}

QString UrlConfigApi::archiveFileName(const std::optional<QString>& version)
{
    // The anchored pattern needs at least one character, so an empty version text also falls back
    // to the unversioned name.
    static const QRegularExpression plainVersion(
        QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9._-]+")));
    // Rejecting ".." as well keeps a text such as "..zip" from stepping out of the application
    // directory. For example, "1.4.2" becomes VandrelWindowsCapture_1.4.2.zip, while null or "a/b"
    // gives VandrelWindowsCapture.zip.
    if (!version || !plainVersion.match(*version).hasMatch() || version->contains(QLatin1String(".."))) {
        return QStringLiteral("VandrelWindowsCapture.zip");
    }
    return QStringLiteral("VandrelWindowsCapture_") + *version + QStringLiteral(".zip");
}

QCoro::Task<std::optional<QString>> UrlConfigApi::downloadMinimumVersion(ProgressCallback onProgress)
{
    const auto settings = co_await fetchDocument(QString::fromLatin1(kSettingsPath));
    if (!settings) {
        co_return std::nullopt;
    }
    std::optional<QString> version;
    const auto* versionValue = member(*settings, { "capture", "versions", "windows", "minimum-version" });
    // An absent or null minimum-version leaves the version empty, which selects the unversioned
    // file name. Any value that is neither null nor a string makes the whole download null.
    if (versionValue != nullptr && !versionValue->is_null()) {
        if (!versionValue->is_string()) {
            co_return std::nullopt;
        }
        version = toQ(versionValue->get<std::string>());
    }

    QString target;
    try {
        target = QDir(PathUtils::getAppDirectory()).filePath(archiveFileName(version));
    } catch (const std::exception&) {
        co_return std::nullopt;
    }
    const auto response = co_await m_client.download(downloadMinimumVersionUrl(), target, std::move(onProgress));
    // The file must exist afterwards as well as the status being 200, so a completed response that
    // wrote nothing still counts as failure.
    if (!response.accepted || response.status != 200 || !QFileInfo::exists(target)) {
        co_return std::nullopt;
    }
    co_return target;
}

} // namespace vandrel::services
