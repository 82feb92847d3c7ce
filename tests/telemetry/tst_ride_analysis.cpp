/*
 * Unit tests for the ride-analysis functions: time lookup with interpolation, nearest-point
 * search, whole-ride statistics, single and windowed peak search, and ranked peak moments. Each
 * slot builds a small Ride from the at() and powers() helpers, so every timestamp and value is
 * known and each expected result can be worked out by hand. The data-driven slots pair a _data
 * function, which declares columns and rows, with a slot that fetches them, and QtTest runs that
 * slot once per row. The slots share no state, so they can run in any order.
 */
#include "telemetry/PeakSearch.h"
#include "telemetry/RideStats.h"
#include "telemetry/TelemetryLookup.h"

#include <QtTest>

#include <cmath>

using namespace gf;

namespace {

// Sets only the timestamp, power and speed, leaving every other field at its TelemetryPoint
// default, so tests can check that untouched fields come back empty.
TelemetryPoint at(double t, std::optional<double> power = std::nullopt, std::optional<double> speed = std::nullopt)
{
    TelemetryPoint p;
    p.timestamp = t;
    p.power = power;
    p.speed = speed;
    return p;
}

// A ride of `count` points one second apart starting at `start`, with the given powers.
Ride powers(const QList<std::optional<double>> &values, double start = 0)
{
    Ride ride;
    // Index i sits at ride time start + i; powers({200, 300, 400}, 10) gives points at 10, 11 and
    // 12.
    for (qsizetype i = 0; i < values.size(); ++i)
        ride.push_back(at(start + static_cast<double>(i), values[i]));
    return ride;
}

} // namespace

class TestRideAnalysis : public QObject
{
    Q_OBJECT
private slots:
    void lookupOutsideTheRide()
    {
        // Only the first point carries a speed, so comparing a result with front() also checks
        // that the speed survives the lookup.
        Ride ride = powers({200, 300, 400}, 10);
        ride[0].speed = 5;
        // An empty ride yields no point at all, not a default-constructed one.
        QCOMPARE(telemetryAtTime({}, 5), std::nullopt);
        // Before the start and after the end: the end points themselves, their own timestamps.
        QCOMPARE(telemetryAtTime(ride, 3), ride.front());
        // A lookup exactly at the first timestamp returns the first point unchanged.
        QCOMPARE(telemetryAtTime(ride, 10), ride.front());
        QCOMPARE(telemetryAtTime(ride, 100), ride.back());
        // A lookup exactly at the last timestamp returns the last point itself, not an
        // interpolated copy.
        QCOMPARE(telemetryAtTime(ride, 12), ride.back());
        // A NaN time falls back to the first point.
        QCOMPARE(telemetryAtTime(ride, std::nan("")), ride.front());
        // The sync offset shifts video time to ride time.
        QCOMPARE(telemetryAtTime(ride, 2, 10)->timestamp, 12.0);
        // Worked case: video time -1 with offset 12.5 is ride time 11.5, which lies between the
        // second and third points.
        QCOMPARE(telemetryAtTime(ride, -1, 12.5)->timestamp, 11.5);
    }

    // Each row puts a and b on the points at times 0 and 1 and looks up t between them, so linear
    // interpolation gives a + (b - a) * t; for example 200 + 100 * 0.25 = 225.
    void lookupInterpolates_data()
    {
        QTest::addColumn<double>("t");
        QTest::addColumn<std::optional<double>>("a");
        QTest::addColumn<std::optional<double>>("b");
        QTest::addColumn<std::optional<double>>("expected");
        using O = std::optional<double>;
        QTest::newRow("halfway") << 0.5 << O(200) << O(300) << O(250);
        QTest::newRow("a quarter") << 0.25 << O(200) << O(300) << O(225);
        // When only one side has a value, that value is returned as it is, with no interpolation
        // toward an absent value.
        QTest::newRow("only the first has it") << 0.5 << O(200) << O() << O(200);
        QTest::newRow("only the second has it") << 0.5 << O() << O(300) << O(300);
        QTest::newRow("neither has it") << 0.5 << O() << O() << O();
        // Zero must count as present: 0 + (100 - 0) * 0.5 = 50, not a fallback to the other side.
        QTest::newRow("zero is a value") << 0.5 << O(0) << O(100) << O(50);
    }
    void lookupInterpolates()
    {
        QFETCH(double, t);
        QFETCH(std::optional<double>, a);
        QFETCH(std::optional<double>, b);
        QFETCH(std::optional<double>, expected);
        // Three bare points, and only the first two get values, so a lookup at t in [0, 1]
        // interpolates between them.
        Ride ride = {at(0), at(1), at(2)};
        // Every field takes the same rule; power and temperature stand for all of them.
        ride[0].power = a;
        ride[1].power = b;
        ride[0].temperature = a;
        ride[1].temperature = b;
        const auto p = telemetryAtTime(ride, t);
        QVERIFY(p);
        // The result carries the requested time, not the timestamp of either neighbour.
        QCOMPARE(p->timestamp, t);
        QCOMPARE(p->power, expected);
        QCOMPARE(p->temperature, expected);
        // A field that is absent on both sides stays absent after interpolation.
        QCOMPARE(p->lat, std::nullopt);
    }

    // 1001 points two seconds apart, so each lookup must find the right bracketing pair among
    // many; power rises 5, distance 2.5 and lat 0.0005 per second of ride time.
    void lookupFindsTheRightPairInLongRides()
    {
        Ride ride;
        for (int i = 0; i < 1001; ++i) {
            TelemetryPoint p = at(i * 2.0, i * 10.0);
            p.distance = i * 5.0;
            p.lat = 50 + i * 0.001;
            ride.push_back(p);
        }
        for (double t : {0.5, 1.0, 777.25, 1998.0, 1999.9}) {
            const auto p = telemetryAtTime(ride, t);
            QVERIFY(p);
            // Worked case: t = 777.25 falls between indices 388 (time 776) and 389 (time 778), so
            // power is 3880 + 0.625 * 10 = 3886.25 = 777.25 * 5.
            QCOMPARE(p->power.value(), t * 5.0);
            QCOMPARE(p->distance.value(), t * 2.5);
            // Latitude is compared within a tolerance because 50 + i * 0.001 is not exact in
            // floating point.
            QVERIFY(std::fabs(*p->lat - (50 + t * 0.0005)) < 1e-9);
        }
    }

    void lookupAtEqualTimestamps()
    {
        // Two samples at the same time: the earlier of the pair stands, nothing divides by zero.
        const Ride ride = {at(0, 100), at(1, 200), at(1, 300), at(2, 400)};
        // At exactly time 1 the result carries 300, the later of the two samples there, and
        // interpolation from 1 to 2 runs from 300 to 400, giving 350 at 1.5.
        QCOMPARE(telemetryAtTime(ride, 1)->power, 300.0);
        QCOMPARE(telemetryAtTime(ride, 1.5)->power, 350.0);
        // Below the duplicate, the pair is 100 at time 0 and 200 at time 1, so 0.5 gives 150.
        QCOMPARE(telemetryAtTime(ride, 0.5)->power, 150.0);
    }

    void onePointRide()
    {
        // A single point is both start and end: every lookup returns it, the duration is zero and
        // it is its own peak.
        const Ride ride = {at(7, 250, 30)};
        for (double t : {0.0, 7.0, 9.0})
            QCOMPARE(telemetryAtTime(ride, t), ride.front());
        QCOMPARE(nearestPoint(ride, 100), ride.front());
        QCOMPARE(computeRideStats(ride).totalDuration, 0.0);
        QCOMPARE(findPeak(ride, PeakMetric::Power).value, 250.0);
    }

    void statistics()
    {
        // All three powers are 0, yet hasPower must be true, so zero counts as present; elevation
        // is absent, so its minimum and maximum stay 0.
        Ride ride = {at(10, 0), at(11, 0), at(12, 0)};
        RideStats s = computeRideStats(ride);
        QVERIFY(s.hasPower);
        QCOMPARE(s.maxPower, 0.0);
        QVERIFY(!s.hasElevation);
        QCOMPARE(s.minElevation, 0.0);
        QCOMPARE(s.maxElevation, 0.0);
        // Duration is the last timestamp minus the first: 12 - 10 = 2.
        QCOMPARE(s.totalDuration, 2.0);
        QVERIFY(!s.hasSpeed && !s.hasHeartRate && !s.hasCadence);

        // Below sea level: the maximum never drops under its start of 0, the minimum follows.
        ride[0].elevation = -12;
        ride[1].elevation = -3;
        ride[2].heartRate = 150;
        ride[1].cadence = 90;
        ride[0].speed = 31.5;
        s = computeRideStats(ride);
        QVERIFY(s.hasElevation);
        QCOMPARE(s.maxElevation, 0.0);
        QCOMPARE(s.minElevation, -12.0);
        QCOMPARE(s.maxHR, 150.0);
        QCOMPARE(s.maxCadence, 90.0);
        QCOMPARE(s.maxSpeed, 31.5);

        // A positive elevation lifts the maximum above its starting 0.
        ride[2].elevation = 240;
        QCOMPARE(computeRideStats(ride).maxElevation, 240.0);
        // An empty ride gives a default-constructed RideStats.
        QCOMPARE(computeRideStats({}), RideStats());
    }

    void singlePeak()
    {
        // All-zero power still reports a peak, with value 0 at index 0.
        QCOMPARE(findPeak(powers({0, 0, 0}), PeakMetric::Power).value, 0.0);
        QCOMPARE(findPeak(powers({0, 0, 0}), PeakMetric::Power).index, 0u);
        // An empty ride reports value 0 instead of failing.
        QCOMPARE(findPeak({}, PeakMetric::Power).value, 0.0);
        // The earliest of equal maxima; absent counts as 0.
        const Peak p = findPeak(powers({std::nullopt, 300, 100, 300}), PeakMetric::Power);
        QCOMPARE(p.value, 300.0);
        QCOMPARE(p.index, 1u);
        // The search reads only the chosen metric: index 0 has the highest power but the lowest
        // speed, and the tie at 40 goes to index 1.
        const Ride speeds = {at(0, 500, 10), at(1, 100, 40), at(2, 100, 40)};
        QCOMPARE(findPeak(speeds, PeakMetric::Speed).index, 1u);
        // Negative powers never beat the starting 0, so the peak value stays 0.
        QCOMPARE(findPeak({at(0, -5), at(1, -1)}, PeakMetric::Power).value, 0.0);
    }

    void peakInWindow_data()
    {
        QTest::addColumn<double>("offset");
        QTest::addColumn<double>("start");
        QTest::addColumn<double>("end");
        QTest::addColumn<double>("value");
        // The window [start, end] is in video time and maps to ride time start + offset to end +
        // offset; the peak's time is reported back in video time.
        QTest::addColumn<double>("videoTime");
        // Powers 100..500 at ride times 10..14, 600 at 20.
        QTest::newRow("whole ride") << 0.0 << 0.0 << 100.0 << 600.0 << 20.0;
        QTest::newRow("ends included") << 0.0 << 10.0 << 14.0 << 500.0 << 14.0;
        QTest::newRow("start included") << 0.0 << 10.0 << 10.0 << 100.0 << 10.0;
        // Worked case: offset 10 turns the window 0..3 into ride 10..13, whose highest power is
        // 400 at ride time 13, reported as video time 13 - 10 = 3.
        QTest::newRow("offset moves the window") << 10.0 << 0.0 << 3.0 << 400.0 << 3.0;
        QTest::newRow("negative offset") << -5.0 << 24.0 << 26.0 << 600.0 << 25.0;
        // Ride times 15 to 19 hold no point, so the result is value 0 with video time -1.
        QTest::newRow("empty window") << 0.0 << 15.0 << 19.0 << 0.0 << -1.0;
    }
    void peakInWindow()
    {
        QFETCH(double, offset);
        QFETCH(double, start);
        QFETCH(double, end);
        QFETCH(double, value);
        QFETCH(double, videoTime);
        Ride ride = powers({100, 200, 300, 400, 500}, 10);
        ride.push_back(at(20, 600));
        const WindowPeak peak = findPeakInWindow(ride, PeakMetric::Power, offset, start, end);
        QCOMPARE(peak.value, value);
        QCOMPARE(peak.videoTime, videoTime);
    }

    void peakMoments_data()
    {
        QTest::addColumn<QList<double>>("times");
        QTest::addColumn<QList<double>>("values");
        QTest::addColumn<QList<double>>("expectedTimes");
        // Moments are taken in descending value, and each is kept only if its time is at least 30
        // s from every moment already kept; here 120 is 20 s from 100 and is skipped, while 130 is
        // kept.
        QTest::newRow("30 s apart from every taken moment")
            << QList<double>{100, 120, 130} << QList<double>{400, 390, 380} << QList<double>{100, 130};
        QTest::newRow("rounded times 30 s apart") << QList<double>{100.4, 129.6} << QList<double>{400, 390}
                                                  << QList<double>{100.4, 129.6};
        // Distances use rounded times: 100.5 rounds to 101 and 130.4 to 130, which are 29 apart,
        // while 100.4 and 129.6 round to 100 and 130.
        QTest::newRow("a half rounds up: 100.5 and 130.4 are 29 apart")
            << QList<double>{100.5, 130.4} << QList<double>{400, 390} << QList<double>{100.5};
        QTest::newRow("29 s apart is too close") << QList<double>{100, 129} << QList<double>{400, 390}
                                                 << QList<double>{100};
        QTest::newRow("equal values keep ride order") << QList<double>{500, 100} << QList<double>{300, 300}
                                                      << QList<double>{100, 500};
        // Seven points 40 s apart with rising values: only the five highest are returned, highest
        // first.
        QTest::newRow("at most five") << QList<double>{0, 40, 80, 120, 160, 200, 240}
                                      << QList<double>{10, 20, 30, 40, 50, 60, 70}
                                      << QList<double>{240, 200, 160, 120, 80};
        QTest::newRow("zero values never count") << QList<double>{0, 50} << QList<double>{0, 0} << QList<double>{};
    }
    void peakMoments()
    {
        QFETCH(QList<double>, times);
        QFETCH(QList<double>, values);
        QFETCH(QList<double>, expectedTimes);
        Ride ride;
        QList<std::pair<double, double>> byTime;
        for (qsizetype i = 0; i < times.size(); ++i)
            byTime.append({times[i], values[i]});
        // Sorting the pairs by time builds the ride in time order whatever order the row lists
        // them in, so the equal-values row really tests ride order.
        std::sort(byTime.begin(), byTime.end());
        for (const auto &[t, v] : byTime)
            ride.push_back(at(t, v));
        const QList<PeakMoment> moments = findPeakMoments(ride, PeakMetric::Power, QStringLiteral("metric"));
        QList<double> got;
        for (const PeakMoment &m : moments)
            got.append(m.telemetryTime);
        QCOMPARE(got, expectedTimes);
    }

    void peakMomentFields()
    {
        // 3725 s must format as 1:02:05, and 412.6 W must display rounded to 413.
        TelemetryPoint p = at(3725, 412.6, 36);
        p.heartRate = 171;
        Ride ride = {at(0, 100, 10), p};
        const PeakMoment power = findPeakMoments(ride, PeakMetric::Power, QStringLiteral("imperial")).first();
        QCOMPARE(power.value, 412.6);
        QCOMPARE(power.displayValue, QStringLiteral("413"));
        QCOMPARE(power.unit, QStringLiteral("W"));
        QCOMPARE(power.timeStr, QStringLiteral("1:02:05"));
        // With imperial units the speed at the peak is scaled from km/h by MILES_PER_KM, while
        // power and heart rate are not converted.
        QCOMPARE(power.speedAtPeak, 36 * MILES_PER_KM);
        QCOMPARE(power.hrAtPeak, 171.0);
        QCOMPARE(power.powerAtPeak, 412.6);

        const PeakMoment speed = findPeakMoments(ride, PeakMetric::Speed, QStringLiteral("imperial")).first();
        // 36 km/h shown in mph to one decimal is 22.4.
        QCOMPARE(speed.displayValue, QStringLiteral("22.4"));
        QCOMPARE(speed.unit, QStringLiteral("mph"));
        const PeakMoment metric = findPeakMoments(ride, PeakMetric::Speed, QStringLiteral("metric")).first();
        QCOMPARE(metric.displayValue, QStringLiteral("36.0"));
        QCOMPARE(metric.unit, QStringLiteral("km/h"));
        // Metric keeps the stored 36 km/h unconverted.
        QCOMPARE(metric.speedAtPeak, 36.0);

        Ride bare = {at(0, 150)};
        const PeakMoment noExtras = findPeakMoments(bare, PeakMetric::Power, QStringLiteral("metric")).first();
        // Speed and heart rate that are absent at the peak point come out as 0.
        QCOMPARE(noExtras.speedAtPeak, 0.0);
        QCOMPARE(noExtras.hrAtPeak, 0.0);
        QVERIFY(findPeakMoments({}, PeakMetric::Power, QStringLiteral("metric")).isEmpty());
    }

    void nearestAndFirstNear()
    {
        const Ride ride = powers({1, 2, 3, 4}, 10); // times 10, 11, 12, 13
        QCOMPARE(nearestPoint({}, 3), std::nullopt);
        QCOMPARE(nearestPoint(ride, 11.4)->timestamp, 11.0);
        QCOMPARE(nearestPoint(ride, 11.5)->timestamp, 11.0); // equally close: the earlier
        QCOMPARE(nearestPoint(ride, 0)->timestamp, 10.0);
        QCOMPARE(nearestPoint(ride, 99)->timestamp, 13.0);
        // firstPointNear needs a point less than one second away; for 11.5 both 11 and 12 are 0.5
        // away, and 11 is returned.
        QCOMPARE(firstPointNear(ride, 11.5)->timestamp, 11.0);
        QCOMPARE(firstPointNear(ride, 9.2)->timestamp, 10.0);
        QCOMPARE(firstPointNear(ride, 9.0), std::nullopt); // exactly one second away is not near
        // 14.5 is 1.5 s past the last point, too far to count as near.
        QCOMPARE(firstPointNear(ride, 14.5), std::nullopt);
        QCOMPARE(firstPointNear({}, 1), std::nullopt);
    }
};

// QTEST_GUILESS_MAIN runs the slots without a GUI application, and the .moc include supplies the
// meta-object code for the class declared in this .cpp.
QTEST_GUILESS_MAIN(TestRideAnalysis)
#include "tst_ride_analysis.moc"
