/*
 * Does decimal arithmetic on digit strings, without rounding through double. Text passes through
 * scan() into a DecimalSum, which adds each digit to a counter for its power of ten; total() then
 * settles the carries and builds the Decimal. Parsing and addition run on that path, and
 * subtraction and ordering build on addition. Results keep no leading zeros and no sign on zero,
 * which isZero() and operator== depend on.
 */
#include "platform/core/Decimal.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace finctb::core {

namespace {

// Beyond any double (1e308, 5e-324) and any database numeric we read.
constexpr int kMaxExponent = 400;

// The parts of a decimal text: sign, integer digits, decimals and exponent.
struct DecimalText
{
    bool negative = false;
    QStringView integer;
    QStringView fraction;
    int exponent = 0;
};

// Accepts ASCII digits only; QChar::isDigit() would also pass digits of other scripts, which the
// subtraction of '0' in DecimalSum::add() would turn into wrong values.
bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

qsizetype digitRun(QStringView text, qsizetype from)
{
    qsizetype end = from;
    while (end < text.size() && isDigit(text[end]))
        ++end;
    return end - from;
}

// Splits the text without copying, so the views in out are valid only while the caller's
// characters live. One side of the point may be empty ("5." and ".5" pass, "." fails), and
// anything left after the number, as in "1.5x", rejects it all.
bool scan(QStringView text, DecimalText& out)
{
    text = text.trimmed();
    qsizetype i = 0;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        out.negative = text[i++] == u'-';
    const qsizetype integerDigits = digitRun(text, i);
    out.integer = text.mid(i, integerDigits);
    i += integerDigits;
    if (i < text.size() && text[i] == u'.') {
        ++i;
        const qsizetype decimals = digitRun(text, i);
        out.fraction = text.mid(i, decimals);
        i += decimals;
    }
    if (out.integer.isEmpty() && out.fraction.isEmpty())
        return false;
    if (i < text.size() && (text[i] == u'e' || text[i] == u'E')) {
        ++i;
        bool negativeExponent = false;
        if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
            negativeExponent = text[i++] == u'-';
        const qsizetype digits = digitRun(text, i);
        // Four digits at most keep toInt() from overflowing before the limit is tested.
        if (digits == 0 || digits > 4)
            return false;
        const int exponent = text.mid(i, digits).toInt();
        if (exponent > kMaxExponent)
            return false;
        out.exponent = negativeExponent ? -exponent : exponent;
        i += digits;
    }
    if (i != text.size())
        return false;
    // Keep the digit counts within what the places can address.
    return out.integer.size() + out.fraction.size() < kMaxExponent;
}

// Settles the carries of counters of decimal places (lowest first) into digits 0-9; false
// when the value they hold is negative (the digits are then meaningless).
bool settle(std::vector<long long>& places)
{
    long long carry = 0;
    for (long long& place : places) {
        const long long v = place + carry;
        // In C++ the remainder takes the sign of v: for v = -3 it is -3, which becomes digit 7
        // with a carry of -1, since 7 - 10 = -3.
        long long digit = v % 10;
        if (digit < 0)
            digit += 10;
        carry = (v - digit) / 10;
        place = digit;
    }
    while (carry > 0) {
        places.push_back(carry % 10);
        carry /= 10;
    }
    return carry == 0;
}

} // namespace

// ---- Decimal

std::optional<Decimal> Decimal::parse(QStringView text)
{
    DecimalSum sum;
    // DecimalSum::add() takes empty text as nothing and returns true, so without this test empty
    // text would parse as zero.
    if (text.trimmed().isEmpty() || !sum.add(text))
        return std::nullopt;
    return sum.total();
}

std::optional<Decimal> Decimal::fromDouble(double value)
{
    if (!std::isfinite(value))
        return std::nullopt;
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return parse(QString::fromLatin1(buffer, result.ptr - buffer));
}

Decimal Decimal::fromInteger(long long value)
{
    // The text is an optional minus and at most 19 digits, which scan() accepts, so the optional
    // holds a value.
    return *parse(QString::number(value));
}

double Decimal::toDouble() const
{
    return toString().toDouble();
}

Decimal Decimal::rounded(int decimals) const
{
    decimals = std::max(decimals, 0);
    // A value with fewer decimals keeps its own scale: 1.5 rounded to two places stays 1.5, so
    // toLocalText() has to pad it.
    if (scale_ <= decimals)
        return *this;
    const size_t dropped = size_t(scale_ - decimals);
    std::string kept = digits_.size() > dropped ? digits_.substr(0, digits_.size() - dropped) : "";
    // The first dropped digit alone decides the rounding. 9.995 to two places keeps "999" and
    // drops 5, so the carry gives "1000", read as 10.00. For 0.0005 more places are dropped than
    // there are digits; the first dropped one is an implied 0, and the result is zero.
    const char first = digits_.size() >= dropped ? digits_[digits_.size() - dropped] : '0';
    Decimal result;
    result.scale_ = decimals;
    result.digits_ = kept;
    if (first >= '5') {
        // Add one unit of the last place kept, carrying leftwards.
        int i = int(result.digits_.size()) - 1;
        for (; i >= 0 && result.digits_[size_t(i)] == '9'; --i)
            result.digits_[size_t(i)] = '0';
        if (i < 0)
            result.digits_.insert(0, 1, '1');
        else
            ++result.digits_[size_t(i)];
    }
    const size_t nonZero = result.digits_.find_first_not_of('0');
    result.digits_ = nonZero == std::string::npos ? std::string() : result.digits_.substr(nonZero);
    // A small negative such as -0.004 becomes plain zero at two places, without a minus.
    result.negative_ = negative_ && !result.digits_.empty();
    return result;
}

QString Decimal::toLocalText(int decimals) const
{
    decimals = std::max(decimals, 0);
    const Decimal r = rounded(decimals);
    std::string digits = r.digits_;
    // Pad to the asked places and to one integer digit.
    digits.append(size_t(decimals - std::min(r.scale_, decimals)), '0');
    if (digits.size() < size_t(decimals) + 1)
        digits.insert(0, size_t(decimals) + 1 - digits.size(), '0');
    const std::string integer = digits.substr(0, digits.size() - size_t(decimals));
    std::string grouped;
    for (size_t i = 0; i < integer.size(); ++i) {
        if (i > 0 && (integer.size() - i) % 3 == 0)
            grouped += '.';
        grouped += integer[i];
    }
    if (decimals > 0)
        grouped += ',' + digits.substr(digits.size() - size_t(decimals));
    if (r.negative_)
        grouped.insert(0, 1, '-');
    return QString::fromLatin1(grouped.data(), qsizetype(grouped.size()));
}

std::strong_ordering Decimal::operator<=>(const Decimal& other) const
{
    // The sign of the exact difference gives the order, so values of different scales compare
    // without being aligned first.
    const Decimal difference = *this - other;
    return difference.sign() <=> 0;
}

QString Decimal::toString() const
{
    std::string text = digits_;
    // Digits 5 with scale 3 become "0005", leaving one digit before the point: "0.005".
    if (text.size() < size_t(scale_) + 1)
        text.insert(0, size_t(scale_) + 1 - text.size(), '0');
    if (scale_ > 0)
        text.insert(text.size() - size_t(scale_), 1, '.');
    if (negative_)
        text.insert(0, 1, '-');
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

Decimal Decimal::operator+(const Decimal& other) const
{
    DecimalSum sum;
    sum.add(*this);
    sum.add(other);
    return sum.total();
}

Decimal Decimal::operator-() const
{
    Decimal negated = *this;
    negated.negative_ = !negative_ && !digits_.empty();
    return negated;
}

bool Decimal::operator==(const Decimal& other) const
{
    // Compare without the trailing zeros of the decimals.
    auto trimmed = [](const Decimal& d) {
        // Digits have no leading zeros, so once trailing decimal zeros are gone equal values have
        // equal text and scale: 1.50 and 1.5 both become "15" with scale 1. Zeros of any scale
        // match because their scale is set to 0.
        std::string digits = d.digits_;
        int scale = d.scale_;
        while (scale > 0 && !digits.empty() && digits.back() == '0') {
            digits.pop_back();
            --scale;
        }
        if (digits.empty())
            scale = 0;
        return std::pair{digits, scale};
    };
    return negative_ == other.negative_ && trimmed(*this) == trimmed(other);
}

// ---- DecimalSum

void DecimalSum::addDigit(int exponent, int digit, bool negative)
{
    // The counter must already exist: add() widens places_ at both ends before it calls this.
    const int index = exponent + fractionPlaces_;
    places_[size_t(index)] += negative ? -digit : digit;
}

bool DecimalSum::add(QStringView text)
{
    if (text.trimmed().isEmpty())
        return true;
    DecimalText parts;
    if (!scan(text, parts))
        return false;
    const int integerDigits = int(parts.integer.size());
    const int decimals = int(parts.fraction.size());
    const int lowest = parts.exponent - decimals; // exponent of the last digit
    const int highest = parts.exponent + integerDigits - 1;
    // New low places go in at the front, moving the existing counters up; fractionPlaces_ must
    // grow by the same amount so that each still stands for its old power of ten. For "12.34" the
    // lowest exponent is -2 and the highest 1, which takes four counters.
    if (lowest < -fractionPlaces_) {
        places_.insert(places_.begin(), size_t(-lowest - fractionPlaces_), 0);
        fractionPlaces_ = -lowest;
    }
    const int top = std::max(highest, lowest) + fractionPlaces_;
    if (top >= int(places_.size()))
        places_.resize(size_t(top) + 1, 0);
    int exponent = highest;
    for (QChar c : parts.integer)
        addDigit(exponent--, c.unicode() - u'0', parts.negative);
    for (QChar c : parts.fraction)
        addDigit(exponent--, c.unicode() - u'0', parts.negative);
    scale_ = std::max(scale_, -lowest);
    ++count_;
    return true;
}

void DecimalSum::add(const Decimal& value)
{
    // Zero has no digits to write as text, yet it still counts as a value and its scale still
    // widens the total's.
    if (value.digits_.empty()) {
        scale_ = std::max(scale_, value.scale_);
        ++count_;
        return;
    }
    std::string text = value.digits_;
    text.insert(0, 1, value.negative_ ? '-' : '+');
    text += 'e' + std::to_string(-value.scale_);
    add(QString::fromLatin1(text.data(), qsizetype(text.size())));
}

Decimal DecimalSum::total() const
{
    std::vector<long long> places = places_;
    bool negative = false;
    if (!settle(places)) {
        negative = true;
        // The failed settle() left unusable digits, so the second pass starts again from the
        // untouched counters, negated to give the magnitude. Working on copies also lets more
        // values be added after a total is read.
        places = places_;
        for (long long& place : places)
            place = -place;
        settle(places);
    }
    Decimal result;
    // A zero with decimals raises scale_ without adding counters, so the scale can exceed the
    // places held. Adding 0.00 and 5 gives the digit "5" with scale 2, and two zeros are appended
    // to make 5.00.
    result.scale_ = scale_;
    // Digits from the highest place down to the last decimal kept.
    const int lowestIndex = fractionPlaces_ - scale_;
    for (int i = int(places.size()) - 1; i >= std::max(lowestIndex, 0); --i) {
        if (result.digits_.empty() && places[size_t(i)] == 0)
            continue;
        result.digits_ += char('0' + places[size_t(i)]);
    }
    // A value with fewer places than its scale (a zero total, or "5e-3" kept as 3 decimals)
    // still reads right: digits shorter than the scale are padded by toString().
    if (!result.digits_.empty() && lowestIndex < 0)
        result.digits_.append(size_t(-lowestIndex), '0');
    result.negative_ = negative && !result.digits_.empty();
    return result;
}

} // namespace finctb::core
