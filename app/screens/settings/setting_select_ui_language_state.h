#pragma once

#include "app/services/localization/app_locale.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

namespace vandrel::screens {

// The UI-language page's logic: the eight UI locales and the choice of one.
//
// Made by the page with the page as its context and as its parent.
class SettingSelectUiLanguageState : public QObject {
    Q_OBJECT
public:
    struct Row {
        services::AppLocale locale;
        QString name;
        bool isCurrent = false;
    };

    explicit SettingSelectUiLanguageState(QWidget* context);

    QList<Row> rows() const;
    // Switches the whole UI to the locale (also when it is the current one), hands it to the
    // recorder and the trim editor, and closes the page.
    QCoro::Task<void> choose(services::AppLocale locale);
    void onBackKey();

private:
    QPointer<QWidget> m_context;
};

} // namespace vandrel::screens
