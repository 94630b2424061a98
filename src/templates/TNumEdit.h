#pragma once

#include <QLineEdit>

namespace finctb::templates {

// A single-line edit for one number. Typing lets through digits, one decimal separator and
// a leading minus sign, never more decimals than decimals(); focused it shows the plain
// (fixed) form, unfocused it paints the grouped form. Leaving it enforces the range when
// one is set. The text is the only state: value() parses it on every read. Separators come
// from the process locale (QLocale()).
class TNumEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit TNumEdit(QWidget* parent = nullptr);

    int decimals() const { return decimals_; }
    void setDecimals(int decimals);
    bool showSeparator() const { return showSeparator_; }
    void setShowSeparator(bool show);
    // Both 0: no range. Otherwise minValue <= value <= maxValue on leaving.
    double minValue() const { return minValue_; }
    void setMinValue(double value) { minValue_ = value; }
    double maxValue() const { return maxValue_; }
    void setMaxValue(double value) { maxValue_ = value; }

    double value() const;
    void setValue(double value);
    // Alignment of both faces; changing it selects the whole text when focused.
    void setNumberAlignment(Qt::Alignment alignment);

    // No thousands separators, exactly decimals() decimals.
    QString fixedText(double value) const;
    // The fixed form with thousands separators in the integer part.
    QString groupedText(double value) const;
    // What the control paints while it has no focus.
    QString displayedText() const;
    bool inRange() const;

signals:
    // OnKeyPress: runs before the control's own handling; may change or null the character.
    void OnKeyPress(QChar& key);
    void OnEnter();
    void OnExit();
    // The range check failed on leaving; without a receiver the control beeps instead.
    void OnOutOfRange(TNumEdit* sender);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // The character a key types, as the platform numbers them (Backspace 8, Ctrl+C 3...);
    // null when the key types none (arrows, Delete...).
    static QChar typedChar(const QKeyEvent* event);
    void handleChar(QChar c);
    void type(QChar c);
    void beep();
    bool fitsInBox(const QString& text) const;

    int decimals_ = 2;
    bool showSeparator_ = true;
    double minValue_ = 0;
    double maxValue_ = 0;
    bool selectOnClick_ = false;
};

} // namespace finctb::templates
