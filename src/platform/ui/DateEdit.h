#pragma once

#include <QDate>
#include <QLineEdit>

namespace finctb::ui {

// A date typed through the mask "dd/mm/yyyy" that can also be empty (Qt's own date edit
// always holds a date). date() is null when the field is empty or holds no valid date.
class DateEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit DateEdit(QWidget* parent = nullptr);

    QDate date() const;
    // A null date empties the field.
    void setDate(const QDate& date);
    // No digit typed.
    bool isEmpty() const;
    // Empty, or a complete valid date.
    bool isAcceptable() const { return isEmpty() || date().isValid(); }

    // Never narrower than a whole date, however a layout squeezes the window.
    QSize minimumSizeHint() const override;

signals:
    void dateChanged(const QDate& date);
};

} // namespace finctb::ui
