/*
 * Keeps the recorder's locale in a function-local static that starts as "en" and is replaced whole
 * by set.
 */
#include "app/recorder/recorder_locale.h"

namespace vandrel::recorder {

namespace {

services::AppLocale& value()
{
    static services::AppLocale locale { QStringLiteral("en"), QString() };
    return locale;
}

} // namespace

// Returns a copy, so a later set leaves a value already taken unchanged.
services::AppLocale RecorderLocale::current()
{
    return value();
}

void RecorderLocale::set(const services::AppLocale& locale)
{
    value() = locale;
}

} // namespace vandrel::recorder
