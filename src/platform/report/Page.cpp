#include "platform/report/Page.h"

namespace finctb::report {

QString TextItem::text() const
{
    QString joined;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i > 0)
            joined += u'\n';
        joined += lines[i].text;
    }
    return joined;
}

std::vector<const TextItem*> Page::texts(const QString& name) const
{
    return itemsOf<TextItem>(name);
}

const TextItem* Page::text(const QString& name) const
{
    for (const Primitive& p : items)
        if (const auto* t = std::get_if<TextItem>(&p); t && t->name == name)
            return t;
    return nullptr;
}

} // namespace finctb::report
