#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <array>
#include <span>

namespace finctb::i18n {

class LanguageDispatcher;
struct TextEntry;

// One window's translation table: (component, property) -> the texts of the three
// languages. Linked to a dispatcher, it applies the active language's texts when it is
// linked, when an entry is added, and whenever the dispatcher switches.
class Translator : public QObject
{
    Q_OBJECT

public:
    // root is the window; components are found among its descendants by objectName (the
    // root itself by its own name).
    explicit Translator(QObject* root, LanguageDispatcher* dispatcher = nullptr);

    void setDispatcher(LanguageDispatcher* dispatcher);
    // property is a Qt property name: "text", "toolTip", "windowTitle", "title"...
    void add(const QString& component, const QByteArray& property, const QString& portuguese,
             const QString& spanish, const QString& english);
    // Rows of a translation table.
    void add(const TextEntry& entry);
    void add(std::span<const TextEntry> entries);
    // The text of an entry in a language (1..3); a null string when there is no such entry.
    QString text(const QString& component, const QByteArray& property, int language) const;

    int language() const { return language_; }
    // Applies a language (1..3; anything else is 1) to every component.
    void apply(int language);

private:
    struct Entry
    {
        QString component;
        QByteArray property;
        std::array<QString, 3> texts;
    };
    void applyEntry(const Entry& entry);

    QObject* root_;
    QPointer<LanguageDispatcher> dispatcher_;
    QMetaObject::Connection connection_;
    QList<Entry> entries_;
    int language_ = 1;
};

} // namespace finctb::i18n
