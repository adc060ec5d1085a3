#include "UserLanguage.h"

#include "Platform/Foundation/UserDefaults.h"

#include <QLocale>
#include <QRegularExpression>

namespace {

// "de_DE.UTF-8@euro" and "de-DE" both name German as spoken in Germany.
QString bareLocaleName(const QString& name) {
    static const QRegularExpression suffix(QStringLiteral("[.@].*$"));
    return QString(name).remove(suffix).replace(QLatin1Char('-'), QLatin1Char('_'));
}

} // namespace

const QString UserLanguage::settingKey = QStringLiteral("Marblequill.language");

QStringList UserLanguage::translationCandidates() {
    return candidatesFor(chosenLocaleName());
}

QString UserLanguage::chosenLocaleName() {
    const QVariant setting = UserDefaults::standard().object(settingKey);
    if (setting.typeId() == QMetaType::QString && !setting.toString().trimmed().isEmpty())
        return setting.toString().trimmed();
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const QString value = qEnvironmentVariable(variable);
        if (!value.isEmpty())
            return value;
    }
    return {};
}

QStringList UserLanguage::candidatesFor(const QString& localeName) {
    const QString bare = bareLocaleName(localeName);
    const QLocale locale(bare);
    // QLocale takes what it cannot read for the C locale.
    if (bare.isEmpty() || locale.language() == QLocale::C || locale.language() == QLocale::English)
        return {};
    const QString language = QLocale::languageToCode(locale.language()).toLower();
    QStringList candidates;
    if (locale.script() == QLocale::TraditionalHanScript)
        candidates.append(language + QStringLiteral("-hant"));
    if (bare.contains(QLatin1Char('_')))
        candidates.append(language + QLatin1Char('-') +
                          QLocale::territoryToCode(locale.territory()).toLower());
    candidates.append(language);
    return candidates;
}

QString UserLanguage::translationAmong(const QStringList& available) {
    for (const QString& candidate : translationCandidates())
        if (available.contains(candidate))
            return candidate;
    return {};
}
