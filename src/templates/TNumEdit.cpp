/*
 * Edits a number whose only stored form is the text of the box: value() parses that text and
 * fixedText() writes it back with decimals_ places. A key goes from typedChar through the
 * OnKeyPress signal to handleChar, which applies the number rules, and then to type, which changes
 * the text. Leaving the box checks the range and may take the focus back. Without focus the box
 * paints its own text, with group separators if wanted, so the stored text stays free of them.
 */
#include "templates/TNumEdit.h"

#include "platform/ui/Application.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLocale>
#include <QMetaMethod>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>
#include <cmath>

namespace finctb::templates {

namespace {

// The codes Ctrl+C, Backspace, Ctrl+V and Ctrl+X produce in typedChar.
constexpr char16_t kCopy = 3, kBackspace = 8, kPaste = 22, kCut = 24;

QChar decimalSeparator()
{
    return QLocale().decimalPoint().at(0);
}

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

} // namespace

TNumEdit::TNumEdit(QWidget* parent) : QLineEdit(parent)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    resize(121, 21);
}

// The text is rewritten with the new number of places, so digits cut here are lost: "1.26" at one
// place becomes "1.3", and going back to two gives "1.30".
void TNumEdit::setDecimals(int decimals)
{
    decimals_ = qBound(0, decimals, 255);
    setText(fixedText(value()));
    if (hasFocus())
        selectAll();
    update();
}

void TNumEdit::setShowSeparator(bool show)
{
    if (show == showSeparator_)
        return;
    showSeparator_ = show;
    update();
}

void TNumEdit::setValue(double value)
{
    setText(fixedText(value));
    if (hasFocus())
        selectAll();
    update();
}

void TNumEdit::setNumberAlignment(Qt::Alignment alignment)
{
    if (alignment == (this->alignment() & Qt::AlignHorizontal_Mask))
        return;
    setAlignment(alignment | Qt::AlignVCenter);
    if (hasFocus())
        selectAll();
}

// Characters other than digits and the first decimal separator are skipped, so unfinished text
// still has a value. With a comma as separator, "-1.234,5" is collected as "01234.5" and gives
// -1234.5. A lone "-" or an empty box gives 0.
double TNumEdit::value() const
{
    const QChar dec = decimalSeparator();
    const QString t = text();
    QString work = QStringLiteral("0");
    bool hasSeparator = false;
    for (QChar c : t) {
        if (isDigit(c)) {
            work += c;
        } else if (c == dec && !hasSeparator) {
            work += u'.';
            hasSeparator = true;
        }
    }
    const double v = QLocale::c().toDouble(work);
    return (work != QLatin1String("0") && t.startsWith(u'-')) ? -v : v;
}

QString TNumEdit::fixedText(double value) const
{
    QString digits = QString::number(std::fabs(value), 'f', decimals_);
    // The sign is decided after rounding: -0.004 at two places is all zeros and becomes "0.00",
    // not "-0.00".
    const bool zero = digits.count(u'0') + digits.count(u'.') == digits.size();
    digits.replace(u'.', decimalSeparator());
    return (value < 0 && !zero) ? u'-' + digits : digits;
}

QString TNumEdit::groupedText(double value) const
{
    QString fixed = fixedText(value);
    const bool negative = fixed.startsWith(u'-');
    if (negative)
        fixed.remove(0, 1);
    qsizetype end = fixed.indexOf(decimalSeparator());
    if (end < 0)
        end = fixed.size();
    const QString group = QLocale().groupSeparator();
    // Working from right to left keeps the remaining positions valid: "1234567" gets separators at
    // 4 and then at 1. Stopping at 0 keeps "123" from starting with one.
    for (qsizetype i = end - 3; i > 0; i -= 3)
        fixed.insert(i, group);
    return negative ? u'-' + fixed : fixed;
}

QString TNumEdit::displayedText() const
{
    return showSeparator_ ? groupedText(value()) : fixedText(value());
}

bool TNumEdit::inRange() const
{
    // Both limits at 0 mean no limit. Otherwise both bounds are inclusive.
    if (maxValue_ == 0 && minValue_ == 0)
        return true;
    const double v = value();
    return minValue_ <= v && v <= maxValue_;
}

// Turns a key into one character: Ctrl+A to Ctrl+Z become 1 to 26, and a key without text, such as
// an arrow, gives null, which leaves it to QLineEdit.
QChar TNumEdit::typedChar(const QKeyEvent* event)
{
    const int key = event->key();
    if (key == Qt::Key_Backspace)
        return QChar(kBackspace);
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
        return QChar(13);
    if (key == Qt::Key_Escape)
        return QChar(27);
    if (event->modifiers() & Qt::ControlModifier) {
        if (key >= Qt::Key_A && key <= Qt::Key_Z)
            return QChar(char16_t(key - Qt::Key_A + 1));
        return {};
    }
    return event->text().isEmpty() ? QChar() : event->text().at(0);
}

void TNumEdit::keyPressEvent(QKeyEvent* event)
{
    QChar c = typedChar(event);
    if (c.isNull()) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    event->accept();
    emit OnKeyPress(c);
    // A slot that sets the character to null has consumed the key.
    if (!c.isNull())
        handleChar(c);
}

void TNumEdit::beep()
{
    ui::Application::instance().dialogs().beep();
}

void TNumEdit::handleChar(QChar c)
{
    const QChar dec = decimalSeparator();
    if (c == u',' || c == u'.')
        c = dec;
    const bool allowed = c == QChar(kCopy) || c == QChar(kBackspace) || c == QChar(kPaste) ||
                         c == QChar(kCut) || c == u'-' || c == dec || isDigit(c);
    const QString t = text();
    const int n = static_cast<int>(t.size());
    const int caret = cursorPosition();
    const int sel = static_cast<int>(selectedText().size());
    // Also true for an empty box, where both lengths are 0.
    const bool wholeSelected = sel == n;
    // The middle test keeps input from landing in front of the minus sign of a negative number.
    if (!allowed || (value() < 0 && caret == 0 && sel == 0 && c != u'-') ||
        (c == dec && decimals_ == 0)) {
        beep();
        return;
    }

    // Minus toggles the sign wherever the caret is, and the caret moves with its digit: "12" with
    // the caret at 1 becomes "-12" with it at 2. A zero value stays unchanged. If the whole text
    // is selected, the minus replaces it instead.
    if (c == u'-' && !wholeSelected) {
        const double v = value();
        QString toggled = t;
        if (v > 0)
            toggled.prepend(u'-');
        else if (v < 0)
            toggled.remove(0, 1);
        setText(toggled);
        setCursorPosition(caret + static_cast<int>(toggled.size()) - n);
        return;
    }

    const int q = static_cast<int>(t.indexOf(dec)) + 1; // 1-based, 0 when none
    if (c == dec && !wholeSelected) {
        // There is already a separator, so the key just moves the caret behind it.
        if (q > 0) {
            setCursorPosition(q);
            return;
        }
        // The new separator turns the digits after the caret into decimals, so the surplus is cut
        // first: "123456" with the caret at 2 and two places becomes "1234", then "12,34".
        if (caret + decimals_ < n) {
            setText(t.left(caret + decimals_));
            setCursorPosition(caret);
        }
    }

    // A full decimal part: a digit typed inside it pushes the last digit out, one typed at
    // its end is refused. Backspace and the clipboard keys keep their own meaning there.
    if (isDigit(c) && q > 0 && caret >= q && n - q >= decimals_ && sel == 0) {
        if (caret >= n) {
            beep();
            return;
        }
        // With two places, typing 9 in "12,34" at caret 3 first leaves "12,3", and the insertion
        // then gives "12,93".
        setText(t.left(n - 1));
        setCursorPosition(caret);
    }
    type(c);
}

void TNumEdit::type(QChar c)
{
    switch (c.unicode()) {
    case kBackspace:
        backspace();
        return;
    case kCopy:
        copy();
        return;
    case kCut:
        cut();
        return;
    case kPaste:
        paste();
        return;
    default:
        break;
    }
    // The box does not scroll: text wider than it is refused.
    const QString before = text();
    const int caret = cursorPosition();
    insert(QString(c));
    // The width is known only after insertion, which may also have replaced a selection, so the
    // earlier text is put back whole.
    if (!fitsInBox(text())) {
        setText(before);
        setCursorPosition(caret);
        beep();
    }
}

bool TNumEdit::fitsInBox(const QString& candidate) const
{
    QStyleOptionFrame option;
    initStyleOption(&option);
    const QRect r = style()
                        ->subElementRect(QStyle::SE_LineEditContents, &option, this)
                        .marginsRemoved(textMargins());
    // The 4 pixels match the 2 that paintEvent leaves free on each side.
    return fontMetrics().horizontalAdvance(candidate) <= r.width() - 4;
}

void TNumEdit::focusInEvent(QFocusEvent* event)
{
    const Qt::FocusReason reason = event->reason();
    // The focus only returns from another window or a popup, so the edit goes on with its text and
    // selection untouched, and OnEnter is not emitted.
    if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) {
        QLineEdit::focusInEvent(event);
        return;
    }
    setText(fixedText(value()));
    QLineEdit::focusInEvent(event);
    emit OnEnter();
    selectAll();
    // The mouse press follows this event and would drop the selection, so mousePressEvent selects
    // everything again, once.
    selectOnClick_ = reason == Qt::MouseFocusReason;
}

void TNumEdit::focusOutEvent(QFocusEvent* event)
{
    const Qt::FocusReason reason = event->reason();
    if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) {
        QLineEdit::focusOutEvent(event);
        return;
    }
    if (inRange()) {
        QLineEdit::focusOutEvent(event);
        update();
        emit OnExit();
        return;
    }
    // An out-of-range value keeps the user in the box: the base handler is skipped, OnExit is not
    // emitted and the focus is requested back. The beep stands in when nothing is connected to the
    // signal.
    if (isSignalConnected(QMetaMethod::fromSignal(&TNumEdit::OnOutOfRange)))
        emit OnOutOfRange(this);
    else
        beep();
    selectAll();
    setFocus(Qt::OtherFocusReason);
}

void TNumEdit::mousePressEvent(QMouseEvent* event)
{
    QLineEdit::mousePressEvent(event);
    if (selectOnClick_) {
        selectOnClick_ = false;
        selectAll();
    }
}

void TNumEdit::paintEvent(QPaintEvent* event)
{
    // While editing, the plain text is shown, so caret positions match the stored characters.
    // Otherwise the frame and the formatted value are drawn here.
    if (hasFocus()) {
        QLineEdit::paintEvent(event);
        return;
    }
    QPainter painter(this);
    QStyleOptionFrame panel;
    initStyleOption(&panel);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &panel, &painter, this);
    QRect r = style()
                  ->subElementRect(QStyle::SE_LineEditContents, &panel, this)
                  .marginsRemoved(textMargins())
                  .adjusted(2, 0, -2, 0);
    painter.setClipRect(r);
    painter.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
    painter.drawText(r,
                     static_cast<int>((alignment() & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter),
                     displayedText());
}

} // namespace finctb::templates
