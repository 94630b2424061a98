#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

namespace finctb::grid {

// Translations of the grid's own texts (menus, filter and customisation captions), read
// from an INI file:
//   [Languages]
//   list=Portuguese, Spanish, English
//   [Portuguese]
//   key=text
class GridLocalizer
{
public:
    // Loads the file; false (and inactive) when it cannot be read.
    bool loadFromFile(const QString& path);
    const QStringList& languages() const { return languages_; }
    // Selects the language at a 0-based position, clamped to the last one.
    void selectLanguage(int position);
    const QString& language() const { return language_; }
    void setActive(bool active) { active_ = active; }
    bool isActive() const { return active_; }
    // The translation of key, or fallback when inactive or untranslated.
    QString text(const QString& key, const QString& fallback) const;

private:
    QStringList languages_;
    QHash<QString, QHash<QString, QString>> texts_; // language -> key -> text
    QString language_;
    bool active_ = false;
};

} // namespace finctb::grid
