#include "OverlayTestSupport.h"

#include "overlay/MetricOverlay.h"
#include "overlay/MomentBanner.h"
#include "overlay/PaintToImage.h"
#include "overlay/RideStatsCard.h"
#include "overlay/RouteMap.h"
#include "telemetry/RideStats.h"

#include <QPainter>
#include <QPainterPath>
#include <QtTest>

#include <functional>
#include <limits>
#include <thread>

using namespace gf;
using gf::test::alphaAt;
using gf::test::pixelAt;
using gf::test::sameRgb;

namespace {

const QColor kOrange(0xf9, 0x73, 0x16);
const QColor kGreen(0x22, 0xc5, 0x5e);
const QColor kRed(0xef, 0x44, 0x44);

QImage banner(QSize size, qreal s, qreal alpha, const QString &subtitle = QStringLiteral("352 W"))
{
    return paintToImage(size, [&](QPainter &p) {
        drawMomentBanner(p, size.width(), size.height(), s, alpha, QStringLiteral("MAX POWER REACHED"), subtitle, kOrange);
    });
}

TelemetryPoint at(double lat, double lon)
{
    TelemetryPoint p;
    p.lat = lat;
    p.lon = lon;
    return p;
}

QImage routeMap(const Ride &ride, QRectF box, QSize size = QSize(400, 400))
{
    return paintToImage(size, [&](QPainter &p) { drawRouteMap(p, ride, box.x(), box.y(), box.width(), box.height(), 1); });
}

bool isBlank(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (line[x] != 0)
                return false;
        }
    }
    return true;
}

int countNear(const QImage &image, const QRect &area, const QColor &color, int tolerance)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (alphaAt(image, x, y) > 200 && sameRgb(pixelAt(image, x, y), color, tolerance))
                ++count;
        }
    }
    return count;
}

// Alpha at a point deep inside the banner box, away from text and bars, for a global alpha g:
// three glow passes (a blurred accent shadow and a black fill, each at alpha 0.06, 0.08, 0.10)
// and the 0.95 gradient, each composited source-over at g.
double expectedBoxAlpha(double g)
{
    double clear = 1 - 0.95 * g;
    for (double a : {0.06, 0.08, 0.10})
        clear *= (1 - a * g) * (1 - a * g);
    return 1 - clear;
}

} // namespace

class TestHighlightGraphics : public QObject
{
    Q_OBJECT

private slots:
    void bannerInvisibleAtZero();
    void bannerBoxSizeFollowsPop_data();
    void bannerBoxSizeFollowsPop();
    void bannerFadesWithAlpha_data();
    void bannerFadesWithAlpha();
    void bannerBoltsBarsAndSubtitle_data();
    void bannerBoltsBarsAndSubtitle();
    void bannerGlowLayerMatchesPasses();
    void bannersDrawnOnManyThreadsAgree();

    void routeMapDrawsNothing_data();
    void routeMapDrawsNothing();
    void routeMapDotsAndAspect_data();
    void routeMapDotsAndAspect();
    void routeMapNorthboundLine();
    void routeMapLongRideKeepsEndDot();
    void routeMapMatchesPlainStrokes_data();
    void routeMapMatchesPlainStrokes();

    void cardFigures_data();
    void cardFigures();
    void cardLayout_data();
    void cardLayout();
    void cardPixels();

    void degenerateSizesDrawNothing_data();
    void degenerateSizesDrawNothing();
    void leavesPainterStateAsFound_data();
    void leavesPainterStateAsFound();
};

void TestHighlightGraphics::bannerInvisibleAtZero()
{
    QVERIFY(isBlank(banner(QSize(960, 540), 0.5, 0)));
    QVERIFY(isBlank(banner(QSize(960, 540), 0.5, -0.2)));
}

// The box's left edge sits at (W − 0.5 W k) ÷ 2 and its top at (H − 0.18 H k) ÷ 2: just inside
// the edge is the opaque outline, a few pixels outside only the faint glow.
void TestHighlightGraphics::bannerBoxSizeFollowsPop_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<double>("s");
    QTest::addColumn<double>("alpha");
    QTest::addColumn<double>("boxWidth");
    QTest::addColumn<double>("boxHeight");
    QTest::addRow("full size from 0.5") << QSize(1920, 1080) << 1.0 << 0.5 << 960.0 << 194.4;
    QTest::addRow("full size at 1") << QSize(1920, 1080) << 1.0 << 1.0 << 960.0 << 194.4;
    QTest::addRow("92.5 percent at 0.25") << QSize(1920, 1080) << 1.0 << 0.25 << 888.0 << 179.82;
    QTest::addRow("portrait area") << QSize(1080, 1920) << 0.5625 << 1.0 << 540.0 << 345.6;
}

void TestHighlightGraphics::bannerBoxSizeFollowsPop()
{
    QFETCH(QSize, size);
    QFETCH(double, s);
    QFETCH(double, alpha);
    QFETCH(double, boxWidth);
    QFETCH(double, boxHeight);
    const QImage image = banner(size, s, alpha);
    const int left = qRound((size.width() - boxWidth) / 2);
    const int top = qRound((size.height() - boxHeight) / 2);
    const int midY = size.height() / 2 + 2;
    const int quarterX = left + int(boxWidth / 4);
    const int strong = int(180 * std::min(1.0, 1.5 * alpha));
    QVERIFY2(alphaAt(image, left + 1, midY) > strong, qPrintable(QString::number(alphaAt(image, left + 1, midY))));
    QVERIFY2(alphaAt(image, left - 4, midY) < 40, qPrintable(QString::number(alphaAt(image, left - 4, midY))));
    QVERIFY(alphaAt(image, quarterX, top + 1) > strong);
    QVERIFY(alphaAt(image, quarterX, top - 4) < 40);
    // The glow reaches beyond the box, fading outwards.
    QVERIFY(alphaAt(image, left - 10, midY) > 0);
    QVERIFY(alphaAt(image, left - 10, midY) > alphaAt(image, left - 40, midY));
}

void TestHighlightGraphics::bannerFadesWithAlpha_data()
{
    QTest::addColumn<double>("alpha");
    QTest::addColumn<double>("globalAlpha");
    QTest::addRow("half way: 75 percent") << 0.5 << 0.75;
    QTest::addRow("two thirds: opaque") << 2.0 / 3.0 << 1.0;
    QTest::addRow("full") << 1.0 << 1.0;
    QTest::addRow("0.3: 45 percent") << 0.3 << 0.45;
}

void TestHighlightGraphics::bannerFadesWithAlpha()
{
    QFETCH(double, alpha);
    QFETCH(double, globalAlpha);
    const QImage image = banner(QSize(1920, 1080), 1, alpha);
    // x = 600 lies between the left bolt and the title; y = 540 between the title and the subtitle.
    const double measured = alphaAt(image, 600, 540) / 255.0;
    QVERIFY2(qAbs(measured - expectedBoxAlpha(globalAlpha)) < 0.02,
             qPrintable(QStringLiteral("%1 vs %2").arg(measured).arg(expectedBoxAlpha(globalAlpha))));
}

void TestHighlightGraphics::bannerBoltsBarsAndSubtitle_data()
{
    QTest::addColumn<QString>("subtitle");
    QTest::addRow("with subtitle") << "352 W";
    QTest::addRow("empty subtitle") << "";
}

void TestHighlightGraphics::bannerBoltsBarsAndSubtitle()
{
    QFETCH(QString, subtitle);
    const QImage image = banner(QSize(1920, 1080), 1, 1, subtitle);
    const double top = (1080 - 194.4) / 2;
    // Accent bars along the top and bottom edges, from bx + R to the right end less R.
    QVERIFY(sameRgb(pixelAt(image, 960, int(top) + 2), kOrange));
    QVERIFY(sameRgb(pixelAt(image, 1440 - 30, int(top + 194.4) - 2), kOrange));
    // Bolts centred 30 px in from each side, on the box's middle.
    QVERIFY(sameRgb(pixelAt(image, 480 + 30, 540), kOrange));
    QVERIFY(sameRgb(pixelAt(image, 1440 - 30, 540), kOrange));
    // The title in the accent colour around 0.35 of the box height.
    QVERIFY(countNear(image, QRect(800, int(top + 0.35 * 194.4) - 8, 320, 16), kOrange, 10) > 40);
    // White subtitle letters around 0.68 of the box height only when there is a subtitle.
    const int white = countNear(image, QRect(860, int(top + 0.68 * 194.4) - 16, 200, 32), QColor(255, 255, 255), 12);
    QCOMPARE(white > 40, !subtitle.isEmpty());
}

// A full-size banner takes its glow from kept pictures: while fading as three shadows under
// three fills, when opaque as one flattened picture. The two must agree to within rounding, a
// second drawing (from the kept pictures) must equal the first, and a banner drawn elsewhere on
// the surface must carry its glow along rather than reuse the one kept for the first place.
void TestHighlightGraphics::bannerGlowLayerMatchesPasses()
{
    const QSize size(1280, 720);
    const auto draw = [&](qreal alpha, QPointF shift) {
        return paintToImage(size, [&](QPainter &p) {
            p.translate(shift);
            drawMomentBanner(p, 1200, 700, 0.75, alpha, QStringLiteral("MAX SPEED REACHED"), QStringLiteral("31.2 mph"),
                             QColor(0x3b, 0x82, 0xf6));
        });
    };
    const auto worstDifference = [](const QImage &a, const QImage &b) {
        int worst = 0;
        for (int y = 0; y < a.height(); ++y) {
            for (int x = 0; x < a.width(); ++x) {
                const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
                worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                  std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
            }
        }
        return worst;
    };
    const QImage fading = draw(2.0 / 3.0 - 1e-7, {});
    const QImage first = draw(1, {});
    const QImage second = draw(1, {});
    QCOMPARE(second, first);
    const int passes = worstDifference(fading, first);
    QVERIFY2(passes <= 4, qPrintable(QString::number(passes)));
    const QImage moved = draw(1, QPointF(40, 12));
    const int shifted = worstDifference(moved.copy(40, 12, 1200, 700), first.copy(0, 0, 1200, 700));
    QVERIFY2(shifted <= 2, qPrintable(QString::number(shifted)));
}

// The export paints on worker threads while the preview paints on the GUI thread: banners of
// different accents and sizes drawn at once from several threads (more than the kept pictures
// hold) must come out exactly as each does alone.
void TestHighlightGraphics::bannersDrawnOnManyThreadsAgree()
{
    const QList<QColor> accents{kOrange, QColor(0x3b, 0x82, 0xf6), QColor(0xa8, 0x55, 0xf7), kGreen, kRed, Qt::white};
    const auto draw = [&](int job) {
        const QSize size(480 + 40 * job, 270);
        return paintToImage(size, [&](QPainter &p) {
            drawMomentBanner(p, size.width(), size.height(), 0.5, job % 2 ? 1.0 : 0.55, QStringLiteral("MAX POWER REACHED"),
                             QStringLiteral("412 W"), accents[job]);
        });
    };
    QList<QImage> alone;
    for (int job = 0; job < accents.size(); ++job)
        alone.append(draw(job));

    QList<QImage> together(accents.size() * 4);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int job = 0; job < accents.size(); ++job)
                together[t * accents.size() + job] = draw((job + t) % accents.size());
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    for (int t = 0; t < 4; ++t) {
        for (int job = 0; job < accents.size(); ++job)
            QVERIFY(together[t * accents.size() + job] == alone[(job + t) % accents.size()]);
    }
}

void TestHighlightGraphics::routeMapDrawsNothing_data()
{
    QTest::addColumn<Ride>("ride");
    QTest::addColumn<QRectF>("box");
    const Ride two{at(47, 8), at(47.01, 8.01)};
    Ride unplaced{at(47, 8), TelemetryPoint{}, TelemetryPoint{}};
    QTest::addRow("one sample") << Ride{at(47, 8)} << QRectF(0, 0, 200, 200);
    QTest::addRow("no samples") << Ride{} << QRectF(0, 0, 200, 200);
    QTest::addRow("one sample with a position") << unplaced << QRectF(0, 0, 200, 200);
    QTest::addRow("box 19 wide") << two << QRectF(10, 10, 19, 200);
    QTest::addRow("box 19 high") << two << QRectF(10, 10, 200, 19);
}

void TestHighlightGraphics::routeMapDrawsNothing()
{
    QFETCH(Ride, ride);
    QFETCH(QRectF, box);
    QVERIFY(isBlank(routeMap(ride, box)));
}

// A diagonal from (lat0, 0) to (lat0 + 0.01, 0.01) in a 400 × 400 box: after the 10 % margins the
// start lies 1/12 of the drawing in from the bottom-left and the end 1/12 from the top-right. At
// the equator the drawing is the whole square; at 60° it is half as wide, centred.
void TestHighlightGraphics::routeMapDotsAndAspect_data()
{
    QTest::addColumn<double>("lat0");
    QTest::addColumn<double>("drawingWidth");
    QTest::addRow("equator") << 0.0 << 400.0;
    QTest::addRow("60 degrees") << 60.0 << 400.0 * std::cos(60.005 * std::numbers::pi / 180);
}

void TestHighlightGraphics::routeMapDotsAndAspect()
{
    QFETCH(double, lat0);
    QFETCH(double, drawingWidth);
    const Ride ride{at(lat0, 0), at(lat0 + 0.005, 0.005), at(lat0 + 0.01, 0.01)};
    const QImage image = routeMap(ride, QRectF(0, 0, 400, 400));
    const double left = (400 - drawingWidth) / 2;
    const QPointF start(left + drawingWidth / 12, 400 - 400.0 / 12);
    const QPointF end(left + drawingWidth * 11 / 12, 400.0 / 12);
    QVERIFY(sameRgb(pixelAt(image, int(start.x()), int(start.y())), kGreen));
    QVERIFY(sameRgb(pixelAt(image, int(end.x()), int(end.y())), kRed));
    // White rims 6..8 px from the centres.
    QVERIFY(sameRgb(pixelAt(image, int(start.x()), int(start.y() - 6)), QColor(255, 255, 255), 30));
    // Nothing outside the drawing's columns.
    if (left > 10) {
        QCOMPARE(alphaAt(image, int(left) - 10, 200), 0);
        QCOMPARE(alphaAt(image, int(left + drawingWidth) + 10, 200), 0);
    }
}

void TestHighlightGraphics::routeMapNorthboundLine()
{
    Ride ride;
    for (int i = 0; i < 50; ++i)
        ride.push_back(at(47 + i * 0.0002, 8.5));
    const QImage image = routeMap(ride, QRectF(0, 0, 300, 200), QSize(300, 200));
    for (int y : {60, 100, 140}) {
        QVERIFY(alphaAt(image, 150, y) == 255);
        QCOMPARE(alphaAt(image, 150 - 12, y), 0);
        QCOMPARE(alphaAt(image, 150 + 12, y), 0);
    }
    // Half way up the track the colour has moved half way from green to orange-red.
    QVERIFY2(sameRgb(pixelAt(image, 150, 100), QColor(134, 132, 59), 12),
             qPrintable(pixelAt(image, 150, 100).name()));
}

// 10,000 samples run east, but the last one steps north-east; with a step of 20 the track stops
// at sample 9,980 and the red dot still marks sample 9,999.
void TestHighlightGraphics::routeMapLongRideKeepsEndDot()
{
    Ride ride;
    for (int i = 0; i < 9999; ++i)
        ride.push_back(at(0, i * 1e-6));
    ride.push_back(at(0.01, 0.01));
    const QImage image = routeMap(ride, QRectF(0, 0, 400, 400));
    // Bounds: lat −0.001…0.011, lon −0.001…0.011: square at the equator.
    QVERIFY(sameRgb(pixelAt(image, int(400.0 * 11 / 12), int(400.0 / 12)), kRed));
    QVERIFY(sameRgb(pixelAt(image, int(400.0 / 12), int(400 - 400.0 / 12)), kGreen));
    // The last stepped segment ends on the eastward line, not at the end dot.
    QCOMPARE(alphaAt(image, int(400.0 * 11 / 12), 200), 0);
}

void TestHighlightGraphics::routeMapMatchesPlainStrokes_data()
{
    QTest::addColumn<QTransform>("transform");
    QTest::addColumn<double>("s");
    QTest::addRow("identity") << QTransform() << 1.0;
    QTest::addRow("moved and scaled") << QTransform::fromTranslate(13.5, -7.25).scale(1.5, 1.5) << 0.75;
    QTest::addRow("stretched") << QTransform::fromScale(1.25, 0.8) << 1.0;
}

// The map as the plain QPainter strokes draw it: one halo path, one round-capped line per
// segment in its colour along the ride, the two dots. The drawing must agree with it up to
// anti-aliasing, whatever rasterises the track.
void TestHighlightGraphics::routeMapMatchesPlainStrokes()
{
    QFETCH(QTransform, transform);
    QFETCH(double, s);
    const Ride ride = test::loopRide(1500); // step 3
    const QRectF box(20, 20, 560, 400);
    const QImage actual = paintToImage(QSize(900, 700), [&](QPainter &p) {
        p.setTransform(transform);
        drawRouteMap(p, ride, box.x(), box.y(), box.width(), box.height(), s);
    });

    // Independent projection: bounds widened by a tenth, longitude narrowed by cos(mid latitude).
    double latMin = 90, latMax = -90, lonMin = 180, lonMax = -180;
    for (const TelemetryPoint &p : ride) {
        latMin = std::min(latMin, *p.lat), latMax = std::max(latMax, *p.lat);
        lonMin = std::min(lonMin, *p.lon), lonMax = std::max(lonMax, *p.lon);
    }
    const double dLat = latMax - latMin, dLon = lonMax - lonMin;
    latMin -= dLat / 10, latMax += dLat / 10, lonMin -= dLon / 10, lonMax += dLon / 10;
    const double aspect = (lonMax - lonMin) * std::cos((latMin + latMax) / 2 * std::numbers::pi / 180) / (latMax - latMin);
    const double drawW = aspect > box.width() / box.height() ? box.width() : box.height() * aspect;
    const double drawH = aspect > box.width() / box.height() ? box.width() / aspect : box.height();
    const QPointF corner(box.x() + (box.width() - drawW) / 2, box.y() + (box.height() - drawH) / 2);
    const auto at = [&](const TelemetryPoint &p) {
        return corner + QPointF((*p.lon - lonMin) / (lonMax - lonMin) * drawW, drawH - (*p.lat - latMin) / (latMax - latMin) * drawH);
    };
    const QImage expected = paintToImage(QSize(900, 700), [&](QPainter &p) {
        p.setTransform(transform);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath halo(at(ride[0]));
        for (std::size_t i = 3; i < ride.size(); i += 3)
            halo.lineTo(at(ride[i]));
        p.strokePath(halo, QPen(QColor(234, 88, 12, 31), 8 * s, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        for (std::size_t i = 3; i < ride.size(); i += 3) {
            const double t = double(i) / ride.size();
            p.setPen(QPen(QColor(qRound(34 + 200 * t), qRound(197 - 130 * t), qRound(94 - 70 * t)), 3 * s, Qt::SolidLine,
                          Qt::RoundCap));
            p.drawLine(at(ride[i - 3]), at(ride[i]));
        }
        p.setPen(QPen(Qt::white, 2 * s));
        p.setBrush(kGreen);
        p.drawEllipse(at(ride.front()), 6 * s, 6 * s);
        p.setBrush(kRed);
        p.drawEllipse(at(ride.back()), 6 * s, 6 * s);
    });

    int inked = 0, bad = 0;
    for (int y = 0; y < actual.height(); ++y) {
        for (int x = 0; x < actual.width(); ++x) {
            const QRgb a = actual.pixel(x, y), b = expected.pixel(x, y);
            if (qAlpha(b) > 0)
                ++inked;
            const int d = std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                    std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
            if (d > 32)
                ++bad;
        }
    }
    QVERIFY(inked > 5000);
    QVERIFY2(bad * 100 < inked, qPrintable(QStringLiteral("%1 of %2 inked pixels differ").arg(bad).arg(inked)));
}

void TestHighlightGraphics::cardFigures_data()
{
    QTest::addColumn<Ride>("ride");
    QTest::addColumn<QString>("units");
    QTest::addColumn<QString>("expected");

    Ride small;
    for (int i = 0; i < 4; ++i) {
        TelemetryPoint p;
        p.timestamp = i * 900;
        p.speed = QList<double>{2, 20, 30, 40}[i];
        p.power = QList<double>{0, 200, 301, 0}[i];
        p.heartRate = QList<double>{0, 120, 150, 170}[i];
        p.cadence = QList<double>{0, 80, 91, 0}[i];
        p.elevation = QList<double>{100, 150, 120, 180}[i];
        p.distance = i * 10000.0;
        small.push_back(p);
    }
    QTest::addRow("all figures metric")
        << small << "metric"
        << "Max Speed 40.0 km/h | Avg Speed 30.0 km/h | Max Power 301 W | Avg Power 251 W | Max HR 170 bpm | "
           "Avg HR 110 bpm | Max Cadence 91 rpm | Avg Cadence 86 rpm | Elevation 100-180 m | Elev Gain 110 m | "
           "Distance 30.0 km | Duration 45:00";

    Ride lastWithoutDistance = small;
    lastWithoutDistance.back().distance.reset();
    for (TelemetryPoint &p : lastWithoutDistance)
        p.power.reset(), p.heartRate.reset(), p.cadence.reset();
    QTest::addRow("last sample without distance, imperial")
        << lastWithoutDistance << "imperial"
        << "Max Speed 24.9 mph | Avg Speed 18.6 mph | Elevation 328-591 ft | Elev Gain 361 ft | Duration 45:00";

    TelemetryPoint lone;
    lone.power = 250.5;
    lone.speed = 2;
    QTest::addRow("single sample: no duration, no averages below the limits")
        << Ride{lone} << "metric" << "Max Speed 2.0 km/h | Max Power 250.5 W | Avg Power 251 W";

    Ride gap = small;
    gap[1].elevation.reset();
    for (TelemetryPoint &p : gap)
        p.speed.reset(), p.power.reset(), p.heartRate.reset(), p.cadence.reset(), p.distance.reset();
    gap.back().timestamp = 3 * 3600;
    QTest::addRow("climb counts only neighbours that both have an elevation")
        << gap << "metric" << "Elevation 100-180 m | Elev Gain 60 m | Duration 3:00:00";

    QTest::addRow("empty ride") << Ride{} << "metric" << "";
}

void TestHighlightGraphics::cardFigures()
{
    QFETCH(Ride, ride);
    QFETCH(QString, units);
    QFETCH(QString, expected);
    QStringList parts;
    for (const StatEntry &e : buildStatEntries(ride, computeRideStats(ride), units))
        parts << (e.unit.isEmpty() ? QStringLiteral("%1 %2").arg(e.label, e.value)
                                   : QStringLiteral("%1 %2 %3").arg(e.label, e.value, e.unit));
    QCOMPARE(parts.join(QLatin1String(" | ")), expected);
}

void TestHighlightGraphics::cardLayout_data()
{
    QTest::addColumn<QSizeF>("size");
    QTest::addColumn<int>("figures");
    QTest::addColumn<bool>("map");
    QTest::addColumn<bool>("portrait");
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("rows");
    QTest::addColumn<double>("rowHeight");
    QTest::addColumn<double>("left");

    const double g = 0.5625;
    QTest::addRow("portrait, map, eleven")
        << QSizeF(1080, 1920) << 11 << true << true << 2 << 6
        << std::min((1920 - 110 * g - 0.3 * 1920 - 10) / 6, 0.075 * 1920) << 10.0;
    QTest::addRow("portrait, no map, three") << QSizeF(1080, 1920) << 3 << false << true << 2 << 2 << 0.075 * 1920 << 10.0;
    QTest::addRow("landscape, no map, three") << QSizeF(1920, 1080) << 3 << false << false << 3 << 1 << 100.0 << 20.0;
    QTest::addRow("landscape, no map, nine") << QSizeF(1920, 1080) << 9 << false << false << 4 << 3 << 100.0 << 20.0;
    QTest::addRow("landscape, map, nine") << QSizeF(1920, 1080) << 9 << true << false << 2 << 5 << 100.0 << 20.0;
    QTest::addRow("square is landscape") << QSizeF(1080, 1080) << 12 << true << false << 2 << 6
                                         << std::min(100 * g, (1080 - 150 * g) / 6) << 20 * g;
    QTest::addRow("small frame: g floors at 0.4") << QSizeF(640, 360) << 8 << false << false << 4 << 2
                                                  << std::min(40.0, (360 - 60.0) / 2) << 8.0;
}

void TestHighlightGraphics::cardLayout()
{
    QFETCH(QSizeF, size);
    QFETCH(int, figures);
    QFETCH(bool, map);
    QFETCH(bool, portrait);
    QFETCH(int, columns);
    QFETCH(int, rows);
    QFETCH(double, rowHeight);
    QFETCH(double, left);
    const RideStatsCardLayout layout = rideStatsCardLayout(size.width(), size.height(), figures, map);
    QCOMPARE(layout.portrait, portrait);
    QCOMPARE(layout.columns, columns);
    QCOMPARE(layout.rows, rows);
    QVERIFY2(qAbs(layout.rowHeight - rowHeight) < 1e-9, qPrintable(QString::number(layout.rowHeight)));
    QVERIFY2(qAbs(layout.left - left) < 1e-9, qPrintable(QString::number(layout.left)));
    QCOMPARE(layout.mapBox.isNull(), !map);
}

void TestHighlightGraphics::cardPixels()
{
    const Ride ride = test::loopRide(600);
    const QImage image = paintToImage(QSize(1080, 1920), [&](QPainter &p) {
        drawRideStatsCard(p, 1080, 1920, ride, QStringLiteral("metric"));
    });
    // Background #0a0a0f under an orange wash that fades from 0.08 at the top to nothing.
    QVERIFY2(sameRgb(pixelAt(image, 5, 1919), QColor(10, 10, 15), 1), qPrintable(pixelAt(image, 5, 1919).name()));
    QVERIFY2(sameRgb(pixelAt(image, 5, 0), QColor(28, 16, 15), 2), qPrintable(pixelAt(image, 5, 0).name()));
    QCOMPARE(alphaAt(image, 5, 1000), 255);

    // Twelve figures in six rows of two; the first, Max Speed, is blue in the left column.
    const RideStatsCardLayout layout = rideStatsCardLayout(1080, 1920, 12, true);
    const int x0 = int(10 + layout.columnWidth / 2);
    const int valueBaseline = int(layout.top + 0.5 * layout.rowHeight);
    QVERIFY(countNear(image, QRect(x0 - 80, valueBaseline - 25, 160, 25), QColor(0x3b, 0x82, 0xf6), 8) > 40);
    // The last figure, Duration, is grey in the right column of the sixth row.
    const int x1 = int(10 + layout.columnWidth * 1.5);
    const int lastBaseline = int(layout.top + 5 * layout.rowHeight + 0.5 * layout.rowHeight);
    QVERIFY(countNear(image, QRect(x1 - 80, lastBaseline - 25, 160, 25), QColor(0x9c, 0xa3, 0xaf), 8) > 40);

    // The route map fills the box under the figures, track and end dot (at g = 0.5625 the dot's
    // radius is 3.4 px).
    QVERIFY(countNear(image, layout.mapBox.toRect(), QColor(134, 132, 59), 12) > 50);
    QVERIFY(countNear(image, layout.mapBox.toRect(), kRed, 4) > 8);
    QCOMPARE(countNear(image, QRect(0, int(layout.mapBox.top()) - 20, 1080, 15), kRed, 40), 0);
}

void TestHighlightGraphics::degenerateSizesDrawNothing_data()
{
    QTest::addColumn<int>("which");
    QTest::addColumn<double>("size");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    QTest::addRow("overlay scale 0") << 0 << 0.0;
    QTest::addRow("overlay scale -1") << 0 << -1.0;
    QTest::addRow("overlay scale NaN") << 0 << nan;
    QTest::addRow("banner scale 0") << 1 << 0.0;
    QTest::addRow("banner scale NaN") << 1 << nan;
    QTest::addRow("route map scale 0") << 2 << 0.0;
    QTest::addRow("card width 0") << 3 << 0.0;
    QTest::addRow("card width NaN") << 3 << nan;
}

// Sizes of zero, below zero or not a number come from broken settings or a collapsed view; they
// draw nothing instead of garbage and never fail.
void TestHighlightGraphics::degenerateSizesDrawNothing()
{
    QFETCH(int, which);
    QFETCH(double, size);
    const Ride ride = test::loopRide(300);
    const QImage image = paintToImage(QSize(320, 240), [&](QPainter &p) {
        switch (which) {
        case 0: {
            OverlaySettings config = defaultOverlaySettings();
            config.scale = size;
            drawMetricOverlay({.ctx = p, .point = test::fullSample(), .config = config, .width = 320, .height = 240,
                               .skipClear = true});
            break;
        }
        case 1:
            drawMomentBanner(p, 320, 240, size, 1, QStringLiteral("MAX POWER REACHED"), QStringLiteral("300 W"), kOrange);
            break;
        case 2:
            drawRouteMap(p, ride, 0, 0, 320, 240, size);
            break;
        default:
            drawRideStatsCard(p, size, 240, ride, QStringLiteral("metric"));
            break;
        }
    });
    QVERIFY(isBlank(image));
}

void TestHighlightGraphics::leavesPainterStateAsFound_data()
{
    QTest::addColumn<int>("which");
    QTest::addRow("metric overlay") << 0;
    QTest::addRow("moment banner") << 1;
    QTest::addRow("route map") << 2;
    QTest::addRow("ride stats card") << 3;
}

void TestHighlightGraphics::leavesPainterStateAsFound()
{
    QFETCH(int, which);
    const Ride ride = test::loopRide(300);
    QImage image(640, 360, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.translate(3, 7);
    p.setOpacity(0.6);
    p.setPen(QPen(Qt::green, 5));
    p.setBrush(Qt::blue);
    p.setFont(QFont(QStringLiteral("Inter"), 31));
    p.setCompositionMode(QPainter::CompositionMode_Multiply);
    p.setRenderHint(QPainter::Antialiasing, false);
    const auto snapshot = [&p] {
        return QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8")
            .arg(p.opacity())
            .arg(p.pen().color().name())
            .arg(p.pen().widthF())
            .arg(p.brush().color().name())
            .arg(p.font().toString())
            .arg(int(p.compositionMode()))
            .arg(int(p.renderHints()))
            .arg(QStringLiteral("%1,%2").arg(p.transform().dx()).arg(p.transform().dy()));
    };
    const QString before = snapshot();
    switch (which) {
    case 0:
        drawMetricOverlay({.ctx = p, .point = ride[10], .config = defaultOverlaySettings(), .width = 600, .height = 300});
        break;
    case 1:
        drawMomentBanner(p, 600, 300, 0.5, 0.7, QStringLiteral("MAX SPEED REACHED"), QStringLiteral("31.2 mph"), Qt::blue);
        break;
    case 2:
        drawRouteMap(p, ride, 10, 10, 300, 200, 1);
        break;
    default:
        drawRideStatsCard(p, 640, 360, ride, QStringLiteral("imperial"));
        break;
    }
    QCOMPARE(snapshot(), before);
}

QTEST_MAIN(TestHighlightGraphics)
#include "tst_highlightgraphics.moc"
