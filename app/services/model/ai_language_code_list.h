#pragma once

#include <QStringList>

namespace vandrel::services {

// Language codes for which the service offers the AI step-by-step and summary features.
struct AiLanguageCodeList {
    QStringList sopLanguageCodes;
    QStringList summaryLanguageCodes;
};

} // namespace vandrel::services
