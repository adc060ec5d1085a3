#pragma once

#include <QString>
#include <QStringList>

// The language the user reads, as the catalogue's translation names go ("de", "es-mx",
// "zh-hant"): the setting "Marblequill.language" when it holds one, else the locale
// environment (LC_ALL, LC_MESSAGES, LANG). English needs no translation: the manifest is English.
class UserLanguage {
public:
    static const QString settingKey;

    // The translations to try, most specific first; empty for English or no language at all.
    static QStringList translationCandidates();
    // The same for one locale name ("pt_BR.UTF-8", "zh_TW", "fr").
    static QStringList candidatesFor(const QString& localeName);
    // The first candidate that `available` (the catalogue's translations) holds; empty when
    // none does, so that no language the catalogue lacks is ever asked for.
    static QString translationAmong(const QStringList& available);

private:
    static QString chosenLocaleName();
};
