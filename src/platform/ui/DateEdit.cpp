#include "platform/ui/DateEdit.h"

namespace finctb::ui {

namespace {
const QString kFormat = QStringLiteral("dd/MM/yyyy");
}

DateEdit::DateEdit(QWidget* parent) : QLineEdit(parent)
{
    setInputMask(QStringLiteral("99/99/9999;_"));
    connect(this, &QLineEdit::textChanged, this, [this] { emit dateChanged(date()); });
}

QDate DateEdit::date() const
{
    if (isEmpty())
        return {};
    return QDate::fromString(text(), kFormat);
}

void DateEdit::setDate(const QDate& date)
{
    if (date.isValid())
        setText(date.toString(kFormat));
    else
        clear();
}

bool DateEdit::isEmpty() const
{
    for (QChar c : text())
        if (c.isDigit())
            return false;
    return true;
}

} // namespace finctb::ui
