/*
 * Keeps the UI language and its texts. initialize restores the saved locale when still supported,
 * loads the fallback texts once, and then loads the current texts and Qt's translator. setLocale
 * saves the choice, reloads and signals. translate looks in the current texts, then the fallback,
 * then returns the key, and fills named placeholders in one pass.
 */
#include "app/services/localization/localization.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLibraryInfo>
#include <QLocale>
#include <QSaveFile>
#include <QTranslator>
#include <QtDebug>

#include <algorithm>

namespace vandrel::services {

namespace {

const QString kSavedLocaleKey = QStringLiteral("locale");

// An empty path, an unreadable file, bad JSON or a missing or malformed "locale" value all give
// none, so initialize uses the start locale.
std::optional<AppLocale> readSavedLocale(const QString& path)
{
    if (path.isEmpty()) {
        return std::nullopt;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    const auto document = QJsonDocument::fromJson(file.readAll());
    return AppLocale::fromLanguageTag(document.object().value(kSavedLocaleKey).toString());
}

// An empty path means the choice is not kept, which counts as success. QSaveFile writes
// {"locale":"zh-CN"} beside the target and replaces it on commit, so a failed write leaves the
// previous file.
bool writeSavedLocale(const QString& path, const AppLocale& locale)
{
    if (path.isEmpty()) {
        return true;
    }
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    QJsonObject object;
    object.insert(kSavedLocaleKey, locale.toLanguageTag());
    file.write(QJsonDocument(object).toJson(QJsonDocument::Compact));
    return file.commit();
}

} // namespace

Localization& Localization::instance()
{
    static Localization localization;
    return localization;
}

void Localization::initialize(Settings settings)
{
    m_settings = std::move(settings);
    const auto saved = readSavedLocale(m_settings.savedLocaleFile);
    // A saved locale that is no longer supported is ignored.
    m_current = saved && m_settings.supportedLocales.contains(*saved) ? *saved : m_settings.startLocale;
    m_fallbackTexts = loadTexts(m_settings.fallbackLocale);
    loadCurrent();
}

bool Localization::setLocale(const AppLocale& locale)
{
    if (!m_settings.supportedLocales.contains(locale)) {
        return false;
    }
    // The save is tried even for the current locale. The switch happens even when saving fails,
    // and the return reports only the save.
    const bool saved = writeSavedLocale(m_settings.savedLocaleFile, locale);
    if (!saved) {
        qWarning() << "could not save the UI locale";
    }
    // The signal is emitted only on a real change.
    if (!(locale == m_current)) {
        m_current = locale;
        loadCurrent();
        emit localeChanged(m_current);
    }
    return saved;
}

void Localization::loadCurrent()
{
    // When the current locale is the fallback, its hash is shared rather than read again.
    m_texts = m_current == m_settings.fallbackLocale ? m_fallbackTexts : loadTexts(m_current);
    loadQtTranslations();
}

void Localization::loadQtTranslations()
{
    // The previous translator is always removed first, so a switch to English leaves none
    // installed.
    if (m_qtTranslator) {
        QCoreApplication::removeTranslator(m_qtTranslator.get());
        m_qtTranslator.reset();
    }
    // Qt's texts are written in English; there is nothing to load for it.
    if (QCoreApplication::instance() == nullptr || m_current.languageCode == QStringLiteral("en")) {
        return;
    }
    const QLocale locale(m_current.countryCode.isEmpty()
            ? m_current.languageCode
            : m_current.languageCode + QLatin1Char('_') + m_current.countryCode);
    auto translator = std::make_unique<QTranslator>();
    // "qt_<locale>" gathers the catalogues of every Qt module that has one.
    if (!translator->load(
            locale, QStringLiteral("qt"), QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        qInfo() << "no Qt translations for" << m_current.toLanguageTag();
        return;
    }
    QCoreApplication::installTranslator(translator.get());
    // The translator is kept so it outlives its installation and can be removed on the next
    // switch.
    m_qtTranslator = std::move(translator);
}

QHash<QString, QString> Localization::loadTexts(const AppLocale& locale) const
{
    QHash<QString, QString> texts;
    // Per key, the first root wins: later roots only add keys not yet present. A missing file is
    // skipped silently, a malformed one with a warning, and non-string values are dropped.
    for (const auto& root : m_settings.translationRoots) {
        QFile file(root + QLatin1Char('/') + locale.toLanguageTag() + QStringLiteral(".json"));
        if (!file.open(QIODevice::ReadOnly)) {
            continue;
        }
        QJsonParseError error {};
        const auto document = QJsonDocument::fromJson(file.readAll(), &error);
        if (error.error != QJsonParseError::NoError || !document.isObject()) {
            qWarning() << "translation file is not a JSON object:" << file.fileName() << error.errorString();
            continue;
        }
        const auto object = document.object();
        for (auto it = object.begin(); it != object.end(); ++it) {
            if (it.value().isString() && !texts.contains(it.key())) {
                texts.insert(it.key(), it.value().toString());
            }
        }
    }
    return texts;
}

bool Localization::hasKey(const QString& key) const
{
    return m_texts.contains(key) || m_fallbackTexts.contains(key);
}

QString Localization::translate(const QString& key, const TranslationArgs& args) const
{
    auto it = m_texts.constFind(key);
    if (it == m_texts.constEnd()) {
        it = m_fallbackTexts.constFind(key);
        if (it == m_fallbackTexts.constEnd()) {
            // A key missing in both tables is shown as itself.
            return key;
        }
    }
    if (args.empty()) {
        return *it;
    }
    // One pass over the text, so an argument that itself contains "{x}" is never expanded again.
    const QString& pattern = *it;
    QString text;
    text.reserve(pattern.size());
    qsizetype pos = 0;
    // "Hi {name}, {n} left" with name=Ann gives "Hi Ann, {n} left"; a "{" with no closing "}"
    // copies the rest as it stands.
    while (pos < pattern.size()) {
        const auto open = pattern.indexOf(QLatin1Char('{'), pos);
        const auto close = open < 0 ? -1 : pattern.indexOf(QLatin1Char('}'), open + 1);
        if (close < 0) {
            text += pattern.mid(pos);
            break;
        }
        text += pattern.mid(pos, open - pos);
        const auto name = pattern.mid(open + 1, close - open - 1);
        // With duplicate names, the first pair wins.
        const auto arg = std::find_if(args.begin(), args.end(), [&](const auto& a) { return a.first == name; });
        text += arg != args.end() ? arg->second : pattern.mid(open, close - open + 1);
        pos = close + 1;
    }
    return text;
}

QString translate(const QString& key, const TranslationArgs& args)
{
    return Localization::instance().translate(key, args);
}

} // namespace vandrel::services
