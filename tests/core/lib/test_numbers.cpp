/*
 * Checks the number routines from numbers.h against fixed tables. The routines cover reading text
 * as a double (StrToDouble, StrToSysFloat, IsNumeric), rounding (Rnd), writing text (DoubleToStr,
 * SysFloatToStr, IntToSignedStr) and reading 32-bit integers (StrToIntDef, IsInteger). NaN stands
 * for the missing value, so ExpectSameValue matches NaN to NaN where a plain EXPECT_EQ would
 * always fail. Routines that depend on the program-wide decimal separator run inside a
 * SeparatorScope, and the two parameterised tests also check that the call left that separator as
 * it was. The last test ties writing and reading together: text written with six decimals must
 * read back as the value rounded to six decimals.
 */
#include <gtest/gtest.h>

#include "core/lib/numbers.h"
#include "platform/text/formatsettings.h"
#include "qstringprinter.h"

#include <bit>
#include <cmath>
#include <limits>

using namespace tev;

namespace {

// Infinity is no valid value for these routines: Rnd turns it into NaN, and DoubleToStr writes it
// as empty text.
constexpr double kInf = std::numeric_limits<double>::infinity();

// Sets the program-wide separator for one test and puts the previous one back.
class SeparatorScope
{
public:
    // The guard lives as long as the scope, so the separator holds until the end of the enclosing
    // block or loop body.
    explicit SeparatorScope(QChar separator)
        : m_guard(separator)
    {}

private:
    DecimalSeparatorGuard m_guard;
};

// Compares a result with an expected value where NaN (the missing value) must match NaN.
void ExpectSameValue(double actual, double expected, const std::string &context)
{
    // NaN compares unequal to everything, itself included, so a NaN expectation is checked with
    // isnan. Any NaN bit pattern passes here; the exact bits are pinned by the
    // MissingValueHasTheRoutineLibrarysBitPattern test.
    if (std::isnan(expected))
        EXPECT_TRUE(std::isnan(actual)) << context << ": got " << actual;
    else
        EXPECT_EQ(actual, expected) << context;
}

} // namespace

// One StrToDouble call: the text, the decimals the result is rounded to, whether both ',' and '.'
// are taken as the decimal mark, and the program-wide separator in force during the call.
struct StrToDoubleCase
{
    const char *text;
    int decimals;
    bool autoDetect;
    char programSeparator;
    double expected;
};

class StrToDoubleTest : public ::testing::TestWithParam<StrToDoubleCase>
{
};

TEST_P(StrToDoubleTest, ReadsFloatTextOrGivesNaN)
{
    const StrToDoubleCase &c = GetParam();
    SeparatorScope scope(QLatin1Char(c.programSeparator));
    const double value = StrToDouble(QString::fromUtf8(c.text), c.decimals, c.autoDetect);
    ExpectSameValue(value, c.expected, c.text);
    // This is checked while the scope is still alive, so it fails if StrToDouble changes the
    // separator and doesn't set it back.
    EXPECT_EQ(DecimalSeparator(), QLatin1Char(c.programSeparator)) << "separator not restored";
}

// With autoDetect, either ',' or '.' is the decimal mark; without it, only the program-wide one
// counts, so "1.5" under ',' gives NaN. Spaces around the number are allowed, but a tab or newline
// is not. Grouping, a second point, hexadecimal, "inf", "NaN" and non-ASCII digits give NaN. The
// result is rounded half away from zero: " 2.375 " gives 2.38, and "1234.5678" with -2 decimals
// gives 1200. Overflow gives NaN, while underflow gives 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, StrToDoubleTest,
    ::testing::Values(
        StrToDoubleCase{"", 2, true, '.', NaN}, StrToDoubleCase{"   ", 2, true, '.', NaN},
        StrToDoubleCase{"1,5", 2, true, '.', 1.5}, StrToDoubleCase{"1,5", 2, true, ',', 1.5},
        StrToDoubleCase{"1.5", 2, true, ',', 1.5}, StrToDoubleCase{"1,234.5", 2, true, '.', NaN},
        StrToDoubleCase{" 2.375 ", 2, true, ',', 2.38}, StrToDoubleCase{"\t1.5", 2, true, '.', NaN},
        StrToDoubleCase{"1.5\n", 2, true, '.', NaN}, StrToDoubleCase{"1.5", 2, false, ',', NaN},
        StrToDoubleCase{"1,5", 2, false, ',', 1.5}, StrToDoubleCase{"1,5", 2, false, '.', NaN},
        StrToDoubleCase{"15", 2, true, ',', 15}, StrToDoubleCase{".", 2, true, '.', 0},
        StrToDoubleCase{"-.5", 1, true, '.', -0.5}, StrToDoubleCase{"5.", 0, true, '.', 5},
        StrToDoubleCase{"+2", 0, true, '.', 2}, StrToDoubleCase{"-", 0, true, '.', NaN},
        StrToDoubleCase{"1e3", 0, true, '.', 1000}, StrToDoubleCase{"1.5E-2", 3, true, '.', 0.015},
        StrToDoubleCase{"2E+1", 0, true, '.', 20}, StrToDoubleCase{"1e", 0, true, '.', NaN},
        StrToDoubleCase{"1e400", 0, true, '.', NaN}, StrToDoubleCase{"-1e-400", 2, true, '.', 0},
        StrToDoubleCase{"2 3", 0, true, '.', NaN}, StrToDoubleCase{"1.2.3", 2, true, '.', NaN},
        StrToDoubleCase{"inf", 2, true, '.', NaN}, StrToDoubleCase{"NaN", 2, true, '.', NaN},
        StrToDoubleCase{"0x10", 2, true, '.', NaN}, StrToDoubleCase{"\u0661", 2, true, '.', NaN},
        StrToDoubleCase{"2.5", 0, false, '.', 3}, StrToDoubleCase{"-2.5", 0, false, '.', -3},
        StrToDoubleCase{"1234.5678", -2, false, '.', 1200}));

TEST(Rnd, RoundsHalfAwayFromZero)
{
    struct Case
    {
        double value;
        int decimals;
        double expected;
    };
    // Negative decimals round left of the point: 1250 to -2 gives 1300, and -1250 gives -1300.
    // 1.005 is stored slightly below 1.005, so it gives 1, not 1.01, while 2.375 is exact in
    // binary and its half rounds away to 2.38. A huge count (100) leaves the value as it is, -100
    // gives 0, and infinities give NaN.
    const Case cases[] = {
        {2.5, 0, 3},
        {-2.5, 0, -3},
        {2.4999, 0, 2},
        {1234, -2, 1200},
        {1250, -2, 1300},
        {-1250, -2, -1300},
        {2.375, 2, 2.38},
        {-2.375, 2, -2.38},
        {0.125, 2, 0.13},
        {1.005, 2, 1},
        {0.5, 0, 1},
        {0, 3, 0},
        {1e300, 2, 1e300},
        {1.5, 100, 1.5},
        {123456, -100, 0},
        {kInf, 2, NaN},
        {-kInf, 2, NaN},
        {NaN, 2, NaN},
        {std::nan(""), 0, NaN},
        {7.77777, 3, 7.778},
    };
    for (const Case &c : cases)
        ExpectSameValue(Rnd(c.value, c.decimals), c.expected,
                        std::to_string(c.value) + " to " + std::to_string(c.decimals));
}

TEST(Rnd, MissingValueHasTheRoutineLibrarysBitPattern)
{
    // ExpectSameValue accepts any NaN, so this pins the full 64 bits of the missing value from Rnd
    // and from a failed StrToDouble. A NaN with another sign or payload fails here.
    EXPECT_EQ(std::bit_cast<quint64>(Rnd(kInf, 2)), 0xFFF8000000000000ULL);
    EXPECT_EQ(std::bit_cast<quint64>(StrToDouble(QStringLiteral("x"), 2)), 0xFFF8000000000000ULL);
}

struct DoubleToStrCase
{
    double value;
    int decimals;
    char separator; // 0: the program-wide one
    // Empty text is the expected output for values that can't be written.
    const char *expected;
};

class DoubleToStrTest : public ::testing::TestWithParam<DoubleToStrCase>
{
};

TEST_P(DoubleToStrTest, WritesFixedPointText)
{
    const DoubleToStrCase &c = GetParam();
    // ';' is neither '.' nor ',', so a case with separator 0 proves that the program-wide
    // character is the one written, as in "1;50".
    SeparatorScope scope(QLatin1Char(';'));
    // A null QChar asks DoubleToStr to use the program-wide separator.
    const QChar separator = c.separator ? QLatin1Char(c.separator) : QChar();
    const QString text = DoubleToStr(c.value, c.decimals, separator);
    EXPECT_EQ(text.toStdString(), c.expected) << c.value << " with " << c.decimals;
    EXPECT_EQ(DecimalSeparator(), QLatin1Char(';')) << "separator not restored";
}

// Rounding follows the decimal value, not the binary one: 2.675 and 9.995 are stored just below
// their halves, yet they give 2.68 and 10.00. Only 15 significant digits are written and later
// places are zeros, as in "123456789.12345700". Decimals are capped at 18. A negative count writes
// no decimals. A result that rounds to zero loses its minus sign. From 1E15 up the value takes an
// exponent, including 999999999999999.5 once rounded up.
INSTANTIATE_TEST_SUITE_P(
    Cases, DoubleToStrTest,
    ::testing::Values(
        DoubleToStrCase{NaN, 2, '.', ""}, DoubleToStrCase{kInf, 2, '.', ""},
        DoubleToStrCase{-kInf, 2, '.', ""}, DoubleToStrCase{1.5, 2, ',', "1,50"},
        DoubleToStrCase{1.5, 2, 0, "1;50"}, DoubleToStrCase{0.125, 2, '.', "0.13"},
        DoubleToStrCase{-0.125, 2, '.', "-0.13"}, DoubleToStrCase{2.675, 2, '.', "2.68"},
        DoubleToStrCase{9.995, 2, '.', "10.00"}, DoubleToStrCase{999.9999, 2, '.', "1000.00"},
        DoubleToStrCase{123456789.123456789, 8, '.', "123456789.12345700"},
        DoubleToStrCase{0.1, 18, '.', "0.100000000000000000"},
        DoubleToStrCase{1, 25, '.', "1.000000000000000000"},
        DoubleToStrCase{1234.5, 0, '.', "1235"}, DoubleToStrCase{-1234.5, 0, '.', "-1235"},
        DoubleToStrCase{-5, -1, '.', "-5"}, DoubleToStrCase{0, 2, '.', "0.00"},
        DoubleToStrCase{-0.0, 1, '.', "0.0"}, DoubleToStrCase{-0.001, 2, '.', "0.00"},
        DoubleToStrCase{0.005, 2, '.', "0.01"}, DoubleToStrCase{0.0049, 2, '.', "0.00"},
        DoubleToStrCase{1e-20, 2, '.', "0.00"}, DoubleToStrCase{0.5, 0, '.', "1"},
        DoubleToStrCase{99999999999999.95, 1, '.', "100000000000000.0"},
        DoubleToStrCase{999999999999999.0, 0, '.', "999999999999999"},
        DoubleToStrCase{1e15, 2, '.', "1E15"}, DoubleToStrCase{-1.5e20, 2, ',', "-1,5E20"},
        // Whole numbers of units of the last place, written as they are, and values near them.
        DoubleToStrCase{-123.125, 3, ',', "-123,125"},
        DoubleToStrCase{0.001, 18, '.', "0.001000000000000000"},
        DoubleToStrCase{0.1 + 0.2, 17, '.', "0.30000000000000000"},
        DoubleToStrCase{999999999999999.5, 0, '.', "1E15"},
        DoubleToStrCase{-0.0004, 3, '.', "0.000"}));

TEST(SysFloatToStr, WritesTheGeneralFormatWithAPoint)
{
    SeparatorScope scope(QLatin1Char(','));
    struct Case
    {
        long double value;
        const char *expected;
    };
    // The output always has a point, even with ',' as the program-wide separator, and keeps 15
    // significant digits: 2/3 gives ...667. It is fixed from 0.0001 up to below 1E15 and has an
    // exponent outside that range, so 0.00009 becomes 9E-5. NaN and the infinities are written as
    // NAN, INF and -INF.
    const Case cases[] = {
        {1e15L, "1E15"},
        {1.5e-5L, "1.5E-5"},
        {0.0001L, "0.0001"},
        {0.00009L, "9E-5"},
        {123.456L, "123.456"},
        {999999999999999.0L, "999999999999999"},
        {1.0L / 3, "0.333333333333333"},
        {2.0L / 3, "0.666666666666667"},
        {0, "0"},
        {-2.5L, "-2.5"},
        {100, "100"},
        {0.1L, "0.1"},
        {1.23456789012345678e20L, "1.23456789012346E20"},
        {-1e-300L, "-1E-300"},
        {std::numeric_limits<long double>::quiet_NaN(), "NAN"},
        {std::numeric_limits<long double>::infinity(), "INF"},
        {-std::numeric_limits<long double>::infinity(), "-INF"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SysFloatToStr(c.value).toStdString(), c.expected);
}

TEST(IntegerText, ReadsDecimalAndHexadecimalWithinThirtyTwoBits)
{
    struct Case
    {
        const char *text;
        qint32 expected; // with the default -7
    };
    // Leading spaces are skipped, but trailing spaces and tabs are not. Hexadecimal may start with
    // $, x, X, 0x or 0X, with a sign before the prefix. It must fit the positive range, so
    // $80000000 gives the default instead of wrapping to the minimum. Out-of-range or malformed
    // text gives -7.
    const Case cases[] = {
        {"42", 42},
        {"  42", 42},
        {"42 ", -7},
        {"+5", 5},
        {"-2147483648", std::numeric_limits<qint32>::min()},
        {"2147483647", 2147483647},
        {"2147483648", -7},
        {"-2147483649", -7},
        {"99999999999999999999", -7},
        {"$1F", 31},
        {"$1f", 31},
        {"x1F", 31},
        {"X1F", 31},
        {"0x1F", 31},
        {"0X1f", 31},
        {"-$10", -16},
        {"$7FFFFFFF", 2147483647},
        {"$80000000", -7},
        {"$", -7},
        {"0x", -7},
        {"", -7},
        {"1.0", -7},
        {"1e3", -7},
        {"\t1", -7},
        {"\u0661", -7},
        {"--1", -7},
    };
    for (const Case &c : cases)
        EXPECT_EQ(StrToIntDef(QString::fromUtf8(c.text), -7), c.expected) << c.text;
}

TEST(IsInteger, TreatsTheDefaultItselfAsNoInteger)
{
    // The test name says a text that reads as the default counts as no integer. False for the
    // largest qint32 therefore requires that default to be this value, while the smallest qint32
    // still reads true.
    EXPECT_FALSE(IsInteger(QStringLiteral("2147483647")));
    EXPECT_TRUE(IsInteger(QStringLiteral("$1F")));
    EXPECT_FALSE(IsInteger(QString()));
    EXPECT_TRUE(IsInteger(QStringLiteral("-2147483648")));
    EXPECT_FALSE(IsInteger(QStringLiteral("12a")));
}

TEST(IsNumeric, UsesTheProgramWideSeparatorWithoutRounding)
{
    SeparatorScope scope(QLatin1Char(','));
    // Only the program-wide separator is accepted here, not autoDetect. Eight decimals pass
    // without being rounded, and overflow ("1e400") is rejected.
    EXPECT_TRUE(IsNumeric(QStringLiteral(" 1,23456789 ")));
    EXPECT_FALSE(IsNumeric(QStringLiteral("1.5")));
    EXPECT_FALSE(IsNumeric(QStringLiteral("1e400")));
    EXPECT_FALSE(IsNumeric(QString()));
    EXPECT_TRUE(IsNumeric(QStringLiteral("-7")));
}

TEST(StrToSysFloat, ReadsWithAPointOrGivesTheDefault)
{
    SeparatorScope scope(QLatin1Char(','));
    // A point is the decimal mark whatever the program-wide separator. Empty, malformed or
    // overflowing text returns the default, which is 0 when none is given. Passing NaN as the
    // default lets a caller tell failure from a real 0.
    EXPECT_EQ(StrToSysFloat(QStringLiteral("1.5")), 1.5);
    EXPECT_EQ(StrToSysFloat(QStringLiteral("1,5"), 9), 9);
    EXPECT_EQ(StrToSysFloat(QString(), 2), 2);
    EXPECT_EQ(StrToSysFloat(QStringLiteral("abc")), 0);
    EXPECT_EQ(StrToSysFloat(QStringLiteral("1e400"), 3), 3);
    EXPECT_TRUE(std::isnan(StrToSysFloat(QStringLiteral("abc"), NaN)));
    EXPECT_EQ(StrToSysFloat(QStringLiteral(" -2.125E1 ")), -21.25);
}

TEST(NumberRoutines, SignedTextAndOptions)
{
    // A plus sign is written only for positive values. Zero has no sign, and the minimum is
    // written without overflow.
    EXPECT_EQ(IntToSignedStr(5), QStringLiteral("+5"));
    EXPECT_EQ(IntToSignedStr(0), QStringLiteral("0"));
    EXPECT_EQ(IntToSignedStr(-3), QStringLiteral("-3"));
    EXPECT_EQ(IntToSignedStr(std::numeric_limits<qint32>::min()), QStringLiteral("-2147483648"));

    // These cases pass exactly when every bit set in the first argument is also set in the second:
    // 1 within 3 is enabled, 4 with 3 is not, and 6 with 2 is not because of the 4 bit.
    EXPECT_TRUE(OptionEnabled(0, 0));
    EXPECT_TRUE(OptionEnabled(1, 3));
    EXPECT_FALSE(OptionEnabled(4, 3));
    EXPECT_FALSE(OptionEnabled(6, 2));
    EXPECT_TRUE(OptionEnabled(0xFFFFFFFFu, 0xFFFFFFFFu));

    EXPECT_TRUE(IsDoubleOK(0));
    EXPECT_FALSE(IsDoubleOK(NaN));
    EXPECT_FALSE(IsDoubleOK(-kInf));
}

TEST(NumberText, WrittenValuesReadBack)
{
    // A value written with its decimals reads back to the same value, whatever the separator.
    const double values[] = {0.1, 2.375, -1234.5678, 1e-7, 98765.4321, 123456789.012345};
    // Both separators are tried, so in each of them DoubleToStr's default separator must be the
    // one StrToDouble reads.
    for (const QChar separator : {QLatin1Char('.'), QLatin1Char(',')}) {
        SeparatorScope scope(separator);
        for (double v : values) {
            const QString text = DoubleToStr(v, 6);
            // The text is compared with Rnd(v, 6), not v: 1e-7 is written as "0.000000" and reads
            // back as 0, which is also what rounding to six places gives.
            EXPECT_EQ(StrToDouble(text, 6), Rnd(v, 6)) << text.toStdString();
        }
    }
}
