#pragma once

#include <QString>
#include <QStringView>
#include <compare>
#include <optional>
#include <string>
#include <vector>

namespace finctb::core {

// An exact decimal number of any size, as read from the decimal text the database sends.
// Sums of amounts go through it rather than through double, so that a total is the sum of
// the figures shown to the cent.
class Decimal
{
public:
    Decimal() = default; // zero

    // "-0.005", "+12", "123456789012.123456789", ".5", "1.5e-05"; nullopt for anything
    // else (empty text, "NaN", "Infinity", stray characters).
    static std::optional<Decimal> parse(QStringView text);
    // The shortest decimal that reads back as the same double; nullopt for NaN and infinity.
    static std::optional<Decimal> fromDouble(double value);
    static Decimal fromInteger(long long value);

    bool isNegative() const { return negative_; }
    bool isZero() const { return digits_.empty(); }
    // The decimal digits of the magnitude without leading zeros (empty for zero) and how
    // many of them are decimals: the value is ±digits × 10^-scale.
    const std::string& digits() const { return digits_; }
    int scale() const { return scale_; }

    // Exact text with '.' as the separator and every decimal kept: "-1234.5600".
    QString toString() const;
    // The nearest double, for a chart or a spreadsheet cell: never for sums or texts.
    double toDouble() const;
    // Rounded to `decimals` places, half away from zero, as money is rounded.
    Decimal rounded(int decimals) const;
    // As people read money in Portuguese: "-1.234,56" with `decimals` places, rounded.
    QString toLocalText(int decimals = 2) const;

    Decimal operator+(const Decimal& other) const;
    Decimal& operator+=(const Decimal& other) { return *this = *this + other; }
    Decimal operator-(const Decimal& other) const { return *this + -other; }
    Decimal& operator-=(const Decimal& other) { return *this = *this - other; }
    Decimal operator-() const;
    Decimal abs() const { return negative_ ? -*this : *this; }
    bool operator==(const Decimal& other) const; // by value: 1.50 == 1.5
    std::strong_ordering operator<=>(const Decimal& other) const;
    // -1, 0 or 1.
    int sign() const { return isZero() ? 0 : negative_ ? -1 : 1; }

private:
    friend class DecimalSum;
    bool negative_ = false;
    std::string digits_;
    int scale_ = 0;
};

// Adds many decimal texts exactly: each digit goes into a counter of its decimal place and
// carries are settled only when the total is read, so adding costs no allocation.
class DecimalSum
{
public:
    // Adds a decimal text; false (and nothing added) when it is not a number. An empty
    // text counts as nothing and returns true, as a null amount adds nothing.
    bool add(QStringView text);
    void add(const Decimal& value);
    Decimal total() const;
    int count() const { return count_; } // the values added

private:
    void addDigit(int exponent, int digit, bool negative);
    // places_[i] counts units of 10^(i - fractionPlaces_).
    std::vector<long long> places_;
    int fractionPlaces_ = 0;
    int scale_ = 0; // the most decimals of a value added
    int count_ = 0;
};

} // namespace finctb::core
