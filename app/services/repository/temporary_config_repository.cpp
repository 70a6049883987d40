/*
 * Loads the workflow configuration for one sign-in: the stored preferred language id, the input
 * language codes, the language-name dictionary and the AI language lists. Queries answer from
 * these in memory only after initialise succeeded. The preference is the one value written back,
 * and dispose also removes it from storage. A generation counter lets a dispose that comes while
 * initialise awaits make that initialise return false without keeping anything.
 */
#include "app/services/repository/temporary_config_repository.h"

#include "app/services/api/config_api.h"
#include "app/services/storage/local_storage.h"

namespace vandrel::services {

namespace {

const QString kPreferLanguageKey = QStringLiteral("ConfigRepository_PreferWorkflowLanguageId");
const QString kDefaultLanguage = QStringLiteral("en-us");

} // namespace

TemporaryConfigRepository::TemporaryConfigRepository(
    std::shared_ptr<LocalStorage> storage, std::shared_ptr<ConfigApi> configApi)
    : m_storage(std::move(storage))
    , m_configApi(std::move(configApi))
{
}

QCoro::Task<bool> TemporaryConfigRepository::initialize()
{
    // An initialised repository answers true at once without fetching again.
    if (m_initialized) {
        co_return true;
    }
    const auto generation = m_generation;
    auto languageId = co_await m_storage->getString(kPreferLanguageKey);
    auto inputCodes = co_await m_configApi->getInputLanguageCodeList();
    auto dictionary = co_await m_configApi->getLanguageDictionary();
    auto aiLists = co_await m_configApi->getAiLanguageCodeList();
    // All four awaits finish before this check, so results fetched for a sign-in that was disposed
    // in the meantime are dropped.
    if (generation != m_generation) {
        co_return false;
    }
    m_preferWorkflowLanguageId = std::move(languageId);
    m_inputLanguageCodes = std::move(inputCodes);
    m_dictionary = std::move(dictionary);
    m_aiLanguageCodeList = std::move(aiLists);
    // Succeeds only when all three service answers arrived; a missing stored preference does not
    // block it.
    m_initialized = m_inputLanguageCodes && m_dictionary && m_aiLanguageCodeList;
    co_return m_initialized;
}

LanguageDictionary::Names TemporaryConfigRepository::namesFor(const AppLocale& uiLocale) const
{
    if (!m_initialized || !m_dictionary || m_dictionary->isEmpty()) {
        return {};
    }
    for (const auto& [key, names] : m_dictionary->entries()) {
        // Prefix match on the UI language code, case-sensitive, in the dictionary's entry order: a
        // languageCode of "ja" takes the first key starting with "ja", such as "ja-jp".
        if (key.startsWith(uiLocale.languageCode, Qt::CaseSensitive)) {
            return names;
        }
    }
    if (const auto* names = m_dictionary->find(kDefaultLanguage)) {
        return *names;
    }
    // Reached only with a non-empty dictionary, so front() has an entry.
    return m_dictionary->entries().front().second;
}

QList<WorkflowLanguage> TemporaryConfigRepository::getWorkflowLanguageList(const AppLocale& uiLocale) const
{
    QList<WorkflowLanguage> languages;
    if (!m_initialized || !m_inputLanguageCodes) {
        return languages;
    }
    // Looked up once for the whole list; a code missing from these names gets no name.
    const auto names = namesFor(uiLocale);
    for (const auto& code : *m_inputLanguageCodes) {
        languages.append(WorkflowLanguage { code, LanguageDictionary::nameOf(names, code) });
    }
    return languages;
}

std::optional<WorkflowLanguage> TemporaryConfigRepository::getPreferWorkflowLanguage(const AppLocale& uiLocale) const
{
    if (!m_initialized || !m_inputLanguageCodes || m_inputLanguageCodes->isEmpty()) {
        return std::nullopt;
    }
    // The choice order is the stored id if it is still among the codes, else "en-us" if offered,
    // else the first code. For example, a stored "fr-fr" with codes [de-de, en-us] gives en-us.
    QString id = m_inputLanguageCodes->first();
    if (m_preferWorkflowLanguageId && m_inputLanguageCodes->contains(*m_preferWorkflowLanguageId)) {
        id = *m_preferWorkflowLanguageId;
    } else if (m_inputLanguageCodes->contains(kDefaultLanguage)) {
        id = kDefaultLanguage;
    }
    return WorkflowLanguage { id, LanguageDictionary::nameOf(namesFor(uiLocale), id) };
}

QCoro::Task<bool> TemporaryConfigRepository::setPreferWorkflowLanguage(QString id)
{
    if (!m_initialized) {
        co_return false;
    }
    // Memory takes the new id even if the store then fails; the answer reports only the storage
    // result.
    m_preferWorkflowLanguageId = id;
    co_return co_await m_storage->setString(kPreferLanguageKey, id);
}

QCoro::Task<void> TemporaryConfigRepository::dispose()
{
    // Raised before the resets and the await, so a pending initialise drops what it fetched.
    ++m_generation;
    m_initialized = false;
    m_preferWorkflowLanguageId.reset();
    m_inputLanguageCodes.reset();
    m_dictionary.reset();
    // Removed from storage, so the next sign-in does not read this one's preference.
    co_await m_storage->remove(kPreferLanguageKey);
}

} // namespace vandrel::services
