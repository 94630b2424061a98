/*
 * Keeps one key-to-text table per language of an INI file and answers lookups from the selected
 * one. Loading leaves the object inactive, so call selectLanguage and setActive after it.
 */
#include "platform/grid/GridLocalizer.h"

#include <QFileInfo>
#include <QSettings>

namespace finctb::grid {

bool GridLocalizer::loadFromFile(const QString& path)
{
    // Cleared before the checks, so a failed load leaves no old texts behind; language_ keeps its
    // former value.
    languages_.clear();
    texts_.clear();
    active_ = false;
    if (!QFileInfo(path).isReadable())
        return false;
    QSettings ini(path, QSettings::IniFormat);
    if (ini.status() != QSettings::NoError)
        return false;
    for (const QString& name : ini.value(QStringLiteral("Languages/list")).toStringList())
        languages_ << name.trimmed();
    for (const QString& language : std::as_const(languages_)) {
        ini.beginGroup(language);
        QHash<QString, QString>& table = texts_[language];
        for (const QString& key : ini.childKeys())
            table.insert(key, ini.value(key).toString());
        ini.endGroup();
    }
    return true;
}

void GridLocalizer::selectLanguage(int position)
{
    if (languages_.isEmpty()) {
        language_.clear();
        return;
    }
    // With three languages, position 7 picks the third and -1 the first.
    language_ = languages_.at(std::clamp(position, 0, static_cast<int>(languages_.size()) - 1));
}

QString GridLocalizer::text(const QString& key, const QString& fallback) const
{
    if (!active_)
        return fallback;
    return texts_.value(language_).value(key, fallback);
}

} // namespace finctb::grid
