/*
 * Stores a window's texts and writes those of the current language into its objects as Qt
 * properties. A language switch reaches apply(), which sends the stored entries through
 * applyEntry() again. Targets are looked up by name at each application, so an object created
 * later gets its text at the next one.
 */
#include "platform/i18n/Translator.h"

#include "platform/i18n/LanguageDispatcher.h"
#include "platform/i18n/TextEntry.h"

#include <QVariant>

namespace finctb::i18n {

Translator::Translator(QObject* root, LanguageDispatcher* dispatcher) : QObject(root), root_(root)
{
    setDispatcher(dispatcher);
}

void Translator::setDispatcher(LanguageDispatcher* dispatcher)
{
    // Without this a replaced dispatcher would go on switching the language, and setting the same
    // one twice would apply each change twice.
    disconnect(connection_);
    dispatcher_ = dispatcher;
    if (dispatcher) {
        connection_ =
            connect(dispatcher, &LanguageDispatcher::languageChanged, this, &Translator::apply);
        apply(dispatcher->activeLanguage());
    }
}

void Translator::add(const QString& component, const QByteArray& property,
                     const QString& portuguese, const QString& spanish, const QString& english)
{
    entries_.append({component, property, {portuguese, spanish, english}});
    applyEntry(entries_.last());
}

void Translator::add(const TextEntry& entry)
{
    add(QString::fromUtf8(entry.component), entry.property, QString::fromUtf8(entry.texts[0]),
        QString::fromUtf8(entry.texts[1]), QString::fromUtf8(entry.texts[2]));
}

void Translator::add(std::span<const TextEntry> entries)
{
    for (const TextEntry& entry : entries)
        add(entry);
}

QString Translator::text(const QString& component, const QByteArray& property, int language) const
{
    if (language < 1 || language > 3)
        return {};
    // The first match wins here, while apply() runs in insertion order, so of two duplicate
    // entries the later one is what the window shows.
    for (const Entry& e : entries_)
        if (e.component == component && e.property == property)
            return e.texts[language - 1];
    return {};
}

void Translator::apply(int language)
{
    language_ = (language >= 1 && language <= 3) ? language : 1;
    for (const Entry& e : std::as_const(entries_))
        applyEntry(e);
}

void Translator::applyEntry(const Entry& entry)
{
    // findChild searches descendants only, so the root has to be compared separately.
    QObject* target = root_->objectName() == entry.component
                          ? root_
                          : root_->findChild<QObject*>(entry.component);
    if (target)
        target->setProperty(entry.property.constData(), entry.texts[language_ - 1]);
}

} // namespace finctb::i18n
