/*
 * Checks the display formatting helpers. Speed arrives in km/h and elevation and distance in
 * metres, and each comes back as a value string plus a unit label picked from the unit system
 * name. Data-driven rows fix the rounding at exact binary halves and at decimals that binary
 * cannot hold, along with negatives, zero and large values. Separate rows test the conversion
 * constants, roundHalfUp as a number and the two clock formats.
 */
#include "telemetry/Units.h"

#include <QtTest>

#include <cmath>

using namespace gf;

class TestUnits : public QObject
{
    Q_OBJECT
private slots:
    // Each row gives the helper to call, its input, the unit system name and the expected value
    // text and unit label.
    void conversions_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<double>("input");
        QTest::addColumn<QString>("units");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("unit");
        // Only the exact lower-case name "imperial" switches to miles and feet. Unknown, empty and
        // differently cased names all fall back to metric. 36 km/h × 0.621371 = 22.37, shown as
        // 22.4 mph.
        QTest::newRow("speed 0 imperial") << "speed" << 0.0 << "imperial" << "0.0" << "mph";
        QTest::newRow("speed 36 metric") << "speed" << 36.0 << "metric" << "36.0" << "km/h";
        QTest::newRow("speed 36 imperial") << "speed" << 36.0 << "imperial" << "22.4" << "mph";
        QTest::newRow("speed unknown system is metric") << "speed" << 36.0 << "nautical" << "36.0" << "km/h";
        QTest::newRow("speed empty system is metric") << "speed" << 12.34 << "" << "12.3" << "km/h";
        QTest::newRow("speed system is case-sensitive") << "speed" << 36.0 << "Imperial" << "36.0" << "km/h";
        // Exact halves in binary round away from zero; 0.15 is stored just below and rounds down.
        QTest::newRow("speed exact half up") << "speed" << 0.25 << "metric" << "0.3" << "km/h";
        QTest::newRow("speed exact half negative") << "speed" << -0.25 << "metric" << "-0.3" << "km/h";
        // Formatting works from the stored binary value, not the decimal text. 0.15 is held just
        // under 0.15, so it gives 0.1, and 1.05 is held just over, so it gives 1.1.
        QTest::newRow("speed 0.15 stored below") << "speed" << 0.15 << "metric" << "0.1" << "km/h";
        QTest::newRow("speed 2.675 stored below") << "speed" << 2.675 << "metric" << "2.7" << "km/h";
        QTest::newRow("speed 1.05 stored above") << "speed" << 1.05 << "metric" << "1.1" << "km/h";
        // A value that rounds to zero prints without a minus sign.
        QTest::newRow("speed tiny negative shows 0.0") << "speed" << -0.04 << "metric" << "0.0" << "km/h";
        // Large values print without grouping separators.
        QTest::newRow("speed large no separators") << "speed" << 123456.78 << "metric" << "123456.8" << "km/h";
        // Elevation has no decimals. 100 m × 3.28084 = 328.08 ft, shown as 328.
        QTest::newRow("elevation 100 imperial") << "elevation" << 100.0 << "imperial" << "328" << "ft";
        QTest::newRow("elevation 99.5 metric") << "elevation" << 99.5 << "metric" << "100" << "m";
        // Unlike speed, elevation rounds exact halves toward positive infinity: −2.5 gives −2 and
        // 2.5 gives 3.
        QTest::newRow("elevation -2.5 rounds up") << "elevation" << -2.5 << "metric" << "-2" << "m";
        QTest::newRow("elevation 2.5 rounds up") << "elevation" << 2.5 << "metric" << "3" << "m";
        QTest::newRow("elevation -0.5 gives 0") << "elevation" << -0.5 << "metric" << "0" << "m";
        // 0.49999999999999994 is the largest double below 0.5. Adding 0.5 to it rounds up to
        // exactly 1.0, so it must not be rounded as floor(x + 0.5).
        QTest::newRow("elevation just below half") << "elevation" << 0.49999999999999994 << "metric" << "0" << "m";
        QTest::newRow("elevation -3.7") << "elevation" << -3.7 << "metric" << "-4" << "m";
        // Distance prints in km or mi with one decimal. 1609.344 m is 1.609344 km, which times
        // 0.621371 gives 0.99999…, shown as 1.0 mi.
        QTest::newRow("distance mile") << "distance" << 1609.344 << "imperial" << "1.0" << "mi";
        QTest::newRow("distance 12345 metric") << "distance" << 12345.0 << "metric" << "12.3" << "km";
        QTest::newRow("distance 0 imperial") << "distance" << 0.0 << "imperial" << "0.0" << "mi";
        // 250 m is 0.25 km, an exact binary half, which rounds up to 0.3.
        QTest::newRow("distance half of 100 m") << "distance" << 250.0 << "metric" << "0.3" << "km";
        QTest::newRow("distance 1234567 m") << "distance" << 1234567.0 << "metric" << "1234.6" << "km";
    }
    void conversions()
    {
        QFETCH(QString, kind);
        QFETCH(double, input);
        QFETCH(QString, units);
        QFETCH(QString, value);
        QFETCH(QString, unit);
        // Rows whose kind is neither "speed" nor "elevation" go to formatDistance.
        DisplayValue shown;
        if (kind == QLatin1String("speed"))
            shown = formatSpeed(input, units);
        else if (kind == QLatin1String("elevation"))
            shown = formatElevation(input, units);
        else
            shown = formatDistance(input, units);
        QCOMPARE(shown.value, value);
        QCOMPARE(shown.unit, unit);
    }

    void constants()
    {
        // The constants must equal these literals exactly; QCOMPARE on doubles tolerates only tiny
        // relative differences.
        QCOMPARE(MILES_PER_KM, 0.621371);
        QCOMPARE(FEET_PER_METRE, 3.28084);
    }

    void roundHalfUpAsNumber_data()
    {
        QTest::addColumn<double>("input");
        QTest::addColumn<double>("expected");
        QTest::newRow("2.5") << 2.5 << 3.0;
        QTest::newRow("-2.5") << -2.5 << -2.0;
        // The result must be +0, not −0, which the signbit check below also asserts.
        QTest::newRow("-0.5 is +0") << -0.5 << 0.0;
        QTest::newRow("just below half") << 0.49999999999999994 << 0.0;
        // 4503599627370497 is 2^52 + 1, where doubles are one apart. Adding 0.5 there rounds to
        // 2^52 + 2, so a floor(x + 0.5) result would be one too high.
        QTest::newRow("large odd") << 4503599627370497.0 << 4503599627370497.0;
        QTest::newRow("1.4999") << 1.4999 << 1.0;
    }
    void roundHalfUpAsNumber()
    {
        QFETCH(double, input);
        QFETCH(double, expected);
        QCOMPARE(roundHalfUp(input), expected);
        // Checked in every row, independently of the row's own input.
        QVERIFY(!std::signbit(roundHalfUp(-0.5)));
    }

    // formatClock shows minutes:seconds with unbounded minutes. formatElapsed switches to
    // hours:minutes:seconds from 3600 s on.
    void clocks_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("clock");
        QTest::addColumn<QString>("elapsed");
        QTest::newRow("0") << 0.0 << "0:00" << "0:00";
        QTest::newRow("5") << 5.0 << "0:05" << "0:05";
        QTest::newRow("59") << 59.0 << "0:59" << "0:59";
        // Fractions are cut off, not rounded: 59.99 s shows 0:59 and 65.9 s shows 1:05.
        QTest::newRow("59.99 drops the fraction") << 59.99 << "0:59" << "0:59";
        QTest::newRow("65.9") << 65.9 << "1:05" << "1:05";
        QTest::newRow("600") << 600.0 << "10:00" << "10:00";
        QTest::newRow("3599") << 3599.0 << "59:59" << "59:59";
        QTest::newRow("3600") << 3600.0 << "60:00" << "1:00:00";
        QTest::newRow("3725") << 3725.0 << "62:05" << "1:02:05";
        QTest::newRow("36000 (10 h)") << 36000.0 << "600:00" << "10:00:00";
        // −5 keeps its sign, but −0.5 truncates to zero and prints without one.
        QTest::newRow("negative") << -5.0 << "-0:05" << "-0:05";
        QTest::newRow("negative fraction") << -0.5 << "0:00" << "0:00";
        // NaN is treated as zero seconds.
        QTest::newRow("NaN reads as 0") << std::nan("") << "0:00" << "0:00";
    }
    void clocks()
    {
        QFETCH(double, seconds);
        QFETCH(QString, clock);
        QFETCH(QString, elapsed);
        QCOMPARE(formatClock(seconds), clock);
        QCOMPARE(formatElapsed(seconds), elapsed);
    }
};

QTEST_GUILESS_MAIN(TestUnits)
#include "tst_units.moc"
