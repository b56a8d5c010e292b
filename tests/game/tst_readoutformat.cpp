/*
 * Checks how a number becomes readout text, by the free function fixed2 and by Readout, which puts
 * a fixed prefix and suffix around it. One table of values feeds both, so they must agree on
 * rounding, digit limit and scientific form. Further tests cover the reuse of text buffers, whole
 * numbers and the separator taken from the default locale. That locale is shared by the whole
 * process, so the tests that change it set it to C at their end.
 */
#include "game/ReadoutFormat.h"

#include <QLocale>
#include <QSet>
#include <QTest>

#include <limits>

class TestReadoutFormat : public QObject
{
    Q_OBJECT
private slots:
    void fixed2_data();
    void fixed2();
    void readoutIsPrefixNumberSuffix_data();
    void readoutIsPrefixNumberSuffix();
    void readoutReusesItsBuffersWhileALabelHoldsOne();
    void separatorFollowsLocale_data();
    void separatorFollowsLocale();
    void integersHaveNoSeparators();
};

void TestReadoutFormat::fixed2_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    const double inf = std::numeric_limits<double>::infinity();

    QTest::newRow("zero") << 0.0 << "0,00";
    QTest::newRow("start height") << 50000.0 << "50000,00";
    QTest::newRow("first step time") << 0.1 << "0,10";
    QTest::newRow("first step velocity") << 1000.162 << "1000,16";
    QTest::newRow("first step height") << 49899.9838 << "49899,98";
    // 0.125 is exact in binary and so a true tie; rounding half to even would give 0,12.
    QTest::newRow("exact half rounds away from zero") << 0.125 << "0,13";
    QTest::newRow("negative exact half rounds away from zero") << -0.125 << "-0,13";
    QTest::newRow("half above an even digit rounds up") << 2.625 << "2,63";
    // The double nearest 2.675 lies slightly below it and goes down, while the one for 0.005 lies
    // slightly above, hence -0,01 for its negative.
    QTest::newRow("binary value below the half rounds down") << 2.675 << "2,67";
    QTest::newRow("just below landing limit reads 15") << 14.999 << "15,00";
    QTest::newRow("carry into a new digit") << 9.999 << "10,00";
    // The sign is dropped when rounding leaves only zeros.
    QTest::newRow("tiny negative reads without minus") << -0.004 << "0,00";
    QTest::newRow("negative just below half a cent") << -0.0049 << "0,00";
    QTest::newRow("negative half cent") << -0.005 << "-0,01";
    QTest::newRow("smallest double") << std::numeric_limits<double>::denorm_min() << "0,00";
    QTest::newRow("climbing velocity") << -12.3456 << "-12,35";
    QTest::newRow("eight integer digits, exact half") << 12345678.125 << "12345678,13";
    QTest::newRow("eight integer digits, negative exact half") << -99999999.875 << "-99999999,88";
    QTest::newRow("just below nine integer digits, rounds up to them") << 99999999.996 << "100000000,00";
    // At most ten significant digits are kept: nine before the comma leave one after it, and a
    // zero fills the second place.
    QTest::newRow("nine integer digits keep one decimal") << 123456789.125 << "123456789,10";
    QTest::newRow("ten integer digits keep no decimal") << 1234567890.5 << "1234567891,00";
    QTest::newRow("ten nines round to scientific") << 9999999999.5 << "1E10";
    // Rounded to ten digits this is 1,234567890, whose last zero is dropped.
    QTest::newRow("eleven digits are scientific") << 12345678901.0 << "1,23456789E10";
    QTest::newRow("scientific drops trailing zeros") << -1.5e12 << "-1,5E12";
    QTest::newRow("huge") << 1e100 << "1E100";
    QTest::newRow("largest double") << std::numeric_limits<double>::max() << "1,797693135E308";
    QTest::newRow("infinity") << inf << "INF";
    QTest::newRow("negative infinity") << -inf << "-INF";
    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << "NAN";
}

void TestReadoutFormat::fixed2()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(ReadoutFormat::fixed2(value, QStringLiteral(",")), text);
}

void TestReadoutFormat::readoutIsPrefixNumberSuffix_data()
{
    fixed2_data();
}

void TestReadoutFormat::readoutIsPrefixNumberSuffix()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    ReadoutFormat::Readout readout(QStringLiteral("Höhe: "), QStringLiteral(" m"), QStringLiteral(","));
    QCOMPARE(readout.fixed2(value), QStringLiteral("Höhe: ") + text + QStringLiteral(" m"));
}

void TestReadoutFormat::readoutReusesItsBuffersWhileALabelHoldsOne()
{
    ReadoutFormat::Readout readout(QStringLiteral("Zeit: "), QStringLiteral(" s"), QStringLiteral(","));
    QString shown; // what a label holds
    QSet<const QChar *> buffers;
    for (int step = 0; step < 50; ++step) {
        const double zeit = step * 0.1;
        // The same text now and then, as the fuel readout with the engine off.
        const QString &text = readout.fixed2(step % 7 == 3 ? (step - 1) * 0.1 : zeit);
        // Assigning shares the QString's characters instead of copying them, so the readout must
        // not write its next text into the buffer held here.
        if (text != shown)
            shown = text;
        // The first ten steps are left out, as the buffers may still be changing then.
        if (step >= 10)
            buffers.insert(text.constData());
        QCOMPARE(shown.left(6), QStringLiteral("Zeit: "));
    }
    QCOMPARE(shown, QStringLiteral("Zeit: 4,90 s"));
    // Two addresses over forty steps: one buffer is held while the other is written, with no new
    // one at each step.
    QCOMPARE(buffers.size(), 2);
    // The smallest int is written as a difference because 2147483648 does not fit an int.
    QCOMPARE(readout.integer(-2147483647 - 1), QStringLiteral("Zeit: -2147483648 s"));
}

void TestReadoutFormat::separatorFollowsLocale_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("text");
    QTest::newRow("German") << "de_DE" << "1000,16";
    // The country counts as well as the language: de_CH has a point where de_DE has a comma.
    QTest::newRow("Swiss German") << "de_CH" << "1000.16";
    QTest::newRow("French") << "fr_FR" << "1000,16";
    QTest::newRow("C") << "C" << "1000.16";
    QTest::newRow("English") << "en_US" << "1000.16";
}

void TestReadoutFormat::separatorFollowsLocale()
{
    QFETCH(QString, locale);
    QFETCH(QString, text);
    QLocale::setDefault(QLocale(locale));
    const QString formatted = ReadoutFormat::fixed2(1000.162, ReadoutFormat::systemDecimalSeparator());
    // Put back before the comparison, since a failing QCOMPARE returns from the function.
    QLocale::setDefault(QLocale::c());
    QCOMPARE(formatted, text);
}

void TestReadoutFormat::integersHaveNoSeparators()
{
    // German grouping would write 10.000, so this locale shows whether a grouping separator slips
    // in.
    QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
    ReadoutFormat::Readout fuel(QStringLiteral("Treibstoffmenge: "), QStringLiteral(" l"), QString());
    QCOMPARE(fuel.integer(10000), QStringLiteral("Treibstoffmenge: 10000 l"));
    QCOMPARE(fuel.integer(-2147483647 - 1), QStringLiteral("Treibstoffmenge: -2147483648 l"));
    QLocale::setDefault(QLocale::c());
}

QTEST_GUILESS_MAIN(TestReadoutFormat)
#include "tst_readoutformat.moc"
