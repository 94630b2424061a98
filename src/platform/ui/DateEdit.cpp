/*
 * A masked line edit that reads and writes dates as text. Each text change emits dateChanged()
 * with the result of date(), which is null while the typing is incomplete.
 */
#include "platform/ui/DateEdit.h"

#include <QStyle>
#include <algorithm>

namespace finctb::ui {

namespace {
const QString kFormat = QStringLiteral("dd/MM/yyyy");
}

DateEdit::DateEdit(QWidget* parent) : QLineEdit(parent)
{
    setInputMask(QStringLiteral("99/99/9999;_"));
    connect(this, &QLineEdit::textChanged, this, [this] { emit dateChanged(date()); });
}

QSize DateEdit::minimumSizeHint() const
{
    QSize hint = QLineEdit::minimumSizeHint();
    const QMargins text = textMargins();
    const QMargins contents = contentsMargins();
    // The frame and the line edit's own inner margin (2 px a side) around the widest date.
    const int frame = 2 * style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
    // With a 60 px date, a 2 px frame and no margins this gives 60 + 4 + 4 + 2 = 70 px.
    const int width = fontMetrics().horizontalAdvance(QStringLiteral("00/00/0000")) + frame + 4 +
                      text.left() + text.right() + contents.left() + contents.right() + 2;
    hint.setWidth(std::max(hint.width(), width));
    return hint;
}

QDate DateEdit::date() const
{
    if (isEmpty())
        return {};
    // "05/03/2024" is 5 March; "31/02/2024" gives a null date.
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
    // The mask's slashes remain in text() even when nothing is typed, so digits are looked for
    // instead.
    for (QChar c : text())
        if (c.isDigit())
            return false;
    return true;
}

} // namespace finctb::ui
