#pragma once

#include "app/services/localization/app_locale.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTranslator>

#include <memory>
#include <utility>
#include <vector>

namespace vandrel::services {

// Named placeholders in translation texts are written "{name}"; translate() replaces each with
// the argument of that name. A text without the argument keeps the placeholder visible.
using TranslationArgs = std::vector<std::pair<QString, QString>>;

// Translation lookup by key from JSON files "<root>/<locale>.json" (flat objects of texts). Several
// roots are merged, the first one winning; a key missing in the current locale comes from the
// fallback locale, and a key missing there too is shown as the key itself.
class Localization : public QObject {
    Q_OBJECT
public:
    struct Settings {
        QList<AppLocale> supportedLocales;
        QStringList translationRoots;
        AppLocale fallbackLocale;
        AppLocale startLocale;
        // Where the chosen locale is kept between runs; empty: not kept.
        QString savedLocaleFile;
    };

    static Localization& instance();

    // Restores the saved locale (when it is still supported), else uses the start locale.
    void initialize(Settings settings);

    AppLocale currentLocale() const { return m_current; }
    const QList<AppLocale>& supportedLocales() const { return m_settings.supportedLocales; }

    // Switches the UI language and saves the choice; false for a locale that is not supported or
    // when the choice could not be saved.
    bool setLocale(const AppLocale& locale);

    QString translate(const QString& key, const TranslationArgs& args = {}) const;
    bool hasKey(const QString& key) const;

signals:
    void localeChanged(const vandrel::services::AppLocale& locale);

private:
    QHash<QString, QString> loadTexts(const AppLocale& locale) const;
    void loadCurrent();
    void loadQtTranslations();

    Settings m_settings;
    AppLocale m_current { QStringLiteral("en"), {} };
    QHash<QString, QString> m_texts;
    QHash<QString, QString> m_fallbackTexts;
    // Qt's own texts (standard buttons, the file dialog) in the UI language.
    std::unique_ptr<QTranslator> m_qtTranslator;
};

// The current translation of a key.
QString translate(const QString& key, const TranslationArgs& args = {});

} // namespace vandrel::services
