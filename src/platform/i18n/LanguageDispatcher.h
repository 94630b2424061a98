#pragma once

#include <QObject>
#include <QStringList>

namespace finctb::i18n {

// The active language of the library (1-based: 1 Portuguese, 2 Spanish, 3 English).
// Translators connect to languageChanged and switch their texts.
class LanguageDispatcher : public QObject
{
    Q_OBJECT

public:
    explicit LanguageDispatcher(QObject* parent = nullptr);

    int numOfLanguages() const { return static_cast<int>(languageNames_.size()); }
    const QStringList& languageNames() const { return languageNames_; }
    int activeLanguage() const { return activeLanguage_; }
    // A number outside 1..numOfLanguages selects language 1.
    void setActiveLanguage(int language);

signals:
    void languageChanged(int language);

private:
    QStringList languageNames_{QStringLiteral("Portuguese"), QStringLiteral("Spanish"),
                               QStringLiteral("English")};
    int activeLanguage_ = 1;
};

} // namespace finctb::i18n
