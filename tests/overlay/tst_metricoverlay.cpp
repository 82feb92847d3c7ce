/*
 * Unit tests for the metric overlay's settings, tile list and drawing. They check the default
 * settings and the exact string forms of positions and rotations, the heart-rate and power colour
 * bands, and the tiles buildMetricTiles produces, compared as one flattened string. The drawing
 * tests paint with drawMetricOverlay or drawMetricTile into images through paintToImage, then
 * probe single pixels with alphaAt, pixelAt and sameRgb. These probes check block placement,
 * accent-bar colour, opacity, clearing and unrounded font sizes.
 */
#include "OverlayTestSupport.h"

#include "overlay/ColorScales.h"
#include "overlay/MetricOverlay.h"
#include "overlay/OverlaySettings.h"
#include "overlay/PaintToImage.h"

#include <QPainter>
#include <QtTest>

using namespace gf;
using gf::test::alphaAt;
using gf::test::fullSample;
using gf::test::pixelAt;
using gf::test::sameRgb;

namespace {

// Paints the overlay over the whole image, with the area's width and height equal to the image
// size, on a transparent background unless told otherwise; skipClear is passed straight through so
// tests can drive both clearing modes.
QImage drawOverlay(QSize size, const TelemetryPoint &point, const OverlaySettings &config,
                   const QColor &background = Qt::transparent, bool skipClear = false)
{
    return paintToImage(
        size,
        [&](QPainter &p) {
            drawMetricOverlay({.ctx = p, .point = point, .config = config, .width = qreal(size.width()),
                               .height = qreal(size.height()), .skipClear = skipClear});
        },
        background);
}

// Flattens each tile to "label value unit color" and joins them with " | ", so one string
// comparison checks tile order, number formatting, unit and colour together; an empty list gives
// an empty string.
QString describe(const QList<MetricTile> &tiles)
{
    QStringList parts;
    for (const MetricTile &t : tiles)
        parts << QStringLiteral("%1 %2 %3 %4").arg(t.label, t.value, t.unit, t.color);
    return parts.join(QLatin1String(" | "));
}

} // namespace

class TestMetricOverlay : public QObject
{
    Q_OBJECT

private slots:
    void defaultsAndVocabulary();
    void colourScales_data();
    void colourScales();
    void tileList_data();
    void tileList();
    void blockPlacement_data();
    void blockPlacement();
    void accentBarCarriesTileColour_data();
    void accentBarCarriesTileColour();
    void opacityMultipliesEveryPixel();
    void clearsUnlessSkipClear_data();
    void clearsUnlessSkipClear();
    void fontSizesAreNotRounded();
};

// Parsing must be exact and case-sensitive: each listed name round-trips through its parser and
// toString, while "Bottom-Left" and the unsupported "rotate-90" both parse to an empty result.
void TestMetricOverlay::defaultsAndVocabulary()
{
    const OverlaySettings d = defaultOverlaySettings();
    QVERIFY(d.showSpeed && d.showHeartRate && d.showPower && d.showCadence && d.showElevation && d.showGradient);
    QCOMPARE(toString(d.position), QStringLiteral("bottom-left"));
    QCOMPARE(d.opacity, 0.85);
    QCOMPARE(d.scale, 1.0);
    QCOMPARE(d.units, QStringLiteral("imperial"));
    QCOMPARE(toString(d.videoRotation), QStringLiteral("none"));

    for (const char *name : {"top-left", "top-right", "bottom-left", "bottom-right"}) {
        const auto position = overlayPositionFromString(QString::fromLatin1(name));
        QVERIFY2(position, name);
        QCOMPARE(toString(*position), QString::fromLatin1(name));
    }
    for (const char *name : {"none", "rotate-180", "flip-h", "flip-v"}) {
        const auto rotation = videoRotationFromString(QString::fromLatin1(name));
        QVERIFY2(rotation, name);
        QCOMPARE(toString(*rotation), QString::fromLatin1(name));
    }
    QVERIFY(!overlayPositionFromString(QStringLiteral("Bottom-Left")));
    QVERIFY(!videoRotationFromString(QStringLiteral("rotate-90")));
}

// The rows sit on both sides of each band edge. Heart rate changes colour at 120 and 155, and
// power at 150 and 250. So 119.6 and 149.7 still get the lowest band, while 120 and 150 get the
// next one.
void TestMetricOverlay::colourScales_data()
{
    QTest::addColumn<bool>("heart");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("color");
    QTest::addRow("hr 119.6") << true << 119.6 << "#22c55e";
    QTest::addRow("hr 120") << true << 120.0 << "#84cc16";
    QTest::addRow("hr 154.99") << true << 154.99 << "#eab308";
    QTest::addRow("hr 155") << true << 155.0 << "#f97316";
    QTest::addRow("hr 170") << true << 170.0 << "#ef4444";
    QTest::addRow("power 149.7") << false << 149.7 << "#22c55e";
    QTest::addRow("power 150") << false << 150.0 << "#84cc16";
    QTest::addRow("power 249.9") << false << 249.9 << "#eab308";
    QTest::addRow("power 250") << false << 250.0 << "#f97316";
    QTest::addRow("power 1200") << false << 1200.0 << "#ef4444";
}

void TestMetricOverlay::colourScales()
{
    QFETCH(bool, heart);
    QFETCH(double, value);
    QFETCH(QString, color);
    QCOMPARE(heart ? heartRateColor(value) : powerColor(value), color);
}

void TestMetricOverlay::tileList_data()
{
    QTest::addColumn<TelemetryPoint>("point");
    QTest::addColumn<QString>("units");
    QTest::addColumn<QString>("togglesOff");
    QTest::addColumn<QString>("expected");

    // Each point sets only the fields its row needs; the rest stay empty, so they produce no
    // tiles.
    TelemetryPoint slow;
    // 4.99 is shown as 0.0 in both unit systems, while 5.0 is shown as it is: 5.0 km/h, or 3.1 mph
    // in imperial.
    slow.speed = 4.99;
    TelemetryPoint moving;
    moving.speed = 5.0;
    TelemetryPoint heart;
    heart.heartRate = 119.6;
    TelemetryPoint watts;
    watts.power = 149.7;
    // A distance with no elevation yields no tile at all, as the "distance needs elevation" row
    // expects an empty list.
    TelemetryPoint noElevation;
    noElevation.distance = 1000;
    // 100 m is shown as 328 ft and 1609.344 m as exactly one mile, 1.0 mi.
    TelemetryPoint climbing;
    climbing.elevation = 100;
    climbing.distance = 1609.344;

    QTest::addRow("creeping metric") << slow << "metric" << "" << "SPEED 0.0 km/h #3b82f6";
    QTest::addRow("creeping imperial") << slow << "imperial" << "" << "SPEED 0.0 mph #3b82f6";
    QTest::addRow("5 km/h metric") << moving << "metric" << "" << "SPEED 5.0 km/h #3b82f6";
    QTest::addRow("5 km/h imperial") << moving << "imperial" << "" << "SPEED 3.1 mph #3b82f6";
    // 119.6 bpm is displayed rounded to 120 but coloured by its raw value, which is below the 120
    // band edge; 149.7 W likewise shows as 150 W in the lowest power colour.
    QTest::addRow("heart rate rounds, colour does not") << heart << "metric" << "" << "HEART RATE 120 bpm #22c55e";
    QTest::addRow("power rounds, colour does not") << watts << "metric" << "" << "POWER 150 W #22c55e";
    QTest::addRow("distance needs elevation") << noElevation << "metric" << "" << "";
    QTest::addRow("distance with elevation") << climbing << "imperial" << ""
                                             << "ELEVATION 328 ft #14b8a6 | DISTANCE 1.0 mi #f59e0b";
    QTest::addRow("empty sample") << TelemetryPoint{} << "metric" << "" << "";
    // The tiles come in this fixed order, and no gradient tile appears in this list even though
    // showGradient is on.
    QTest::addRow("fixed order, metric") << fullSample() << "metric" << ""
                                         << "SPEED 32.4 km/h #3b82f6 | POWER 245 W #eab308 | HEART RATE 152 bpm "
                                            "#eab308 | CADENCE 90 rpm #a855f7 | ELEVATION 512 m #14b8a6 | "
                                            "DISTANCE 18.3 km #f59e0b";
    // Turning off gradient together with speed and cadence removes only the speed and cadence
    // tiles from the list.
    QTest::addRow("toggles off") << fullSample() << "metric" << "speed,cadence,gradient"
                                 << "POWER 245 W #eab308 | HEART RATE 152 bpm #eab308 | ELEVATION 512 m #14b8a6";
    QTest::addRow("all toggles off")
        << fullSample() << "metric" << "speed,power,heart,cadence,elevation,gradient" << "";
}

void TestMetricOverlay::tileList()
{
    QFETCH(TelemetryPoint, point);
    QFETCH(QString, units);
    QFETCH(QString, togglesOff);
    QFETCH(QString, expected);

    OverlaySettings config = defaultOverlaySettings();
    config.units = units;
    // SkipEmptyParts makes an empty togglesOff string leave every show flag on; a flag is cleared
    // only when its keyword appears in the list.
    const QStringList off = togglesOff.split(QLatin1Char(','), Qt::SkipEmptyParts);
    config.showSpeed = !off.contains(QLatin1String("speed"));
    config.showPower = !off.contains(QLatin1String("power"));
    config.showHeartRate = !off.contains(QLatin1String("heart"));
    config.showCadence = !off.contains(QLatin1String("cadence"));
    config.showElevation = !off.contains(QLatin1String("elevation"));
    config.showGradient = !off.contains(QLatin1String("gradient"));
    QCOMPARE(describe(buildMetricTiles(point, config)), expected);
}

// Probes the block's outer edges half a tile in from its corners: inside is a dark tile, one
// pixel outside is untouched. The expected rectangles come from the margin, tile and gap sizes.
void TestMetricOverlay::blockPlacement_data()
{
    QTest::addColumn<QString>("position");
    QTest::addColumn<double>("scale");
    QTest::addColumn<int>("tiles");
    QTest::addColumn<QRectF>("block");

    // The 246×174 block is three rows of 54 px tiles with two 6 px gaps (3×54 + 2×6 = 174), set 24
    // px in from the chosen corner; for bottom-right its left edge is 1920 − 24 − 246 = 1650.
    QTest::addRow("bottom-right six") << "bottom-right" << 1.0 << 6 << QRectF(1920 - 24 - 246, 1080 - 24 - 174, 246, 174);
    QTest::addRow("bottom-left six") << "bottom-left" << 1.0 << 6 << QRectF(24, 1080 - 24 - 174, 246, 174);
    QTest::addRow("top-left six") << "top-left" << 1.0 << 6 << QRectF(24, 24, 246, 174);
    QTest::addRow("top-right six") << "top-right" << 1.0 << 6 << QRectF(1920 - 24 - 246, 24, 246, 174);
    // Five tiles still need three rows, so the block keeps the six-tile size.
    QTest::addRow("bottom-right five") << "bottom-right" << 1.0 << 5 << QRectF(1920 - 24 - 246, 1080 - 24 - 174, 246, 174);
    // The margin, tiles and gaps all scale together: at 2.0 the margin is 48 and the block
    // 492×348, and at 0.5 the margin is 12 and the block 123×87.
    QTest::addRow("top-left scale 2") << "top-left" << 2.0 << 6 << QRectF(48, 48, 492, 348);
    QTest::addRow("bottom-right scale 0.5") << "bottom-right" << 0.5 << 6 << QRectF(1920 - 12 - 123, 1080 - 12 - 87, 123, 87);
    // Two tiles fill a single row, so the block is only one 54 px tile high.
    QTest::addRow("top-right two") << "top-right" << 1.0 << 2 << QRectF(1920 - 24 - 246, 24, 246, 54);
}

void TestMetricOverlay::blockPlacement()
{
    QFETCH(QString, position);
    QFETCH(double, scale);
    QFETCH(int, tiles);
    QFETCH(QRectF, block);

    // Removing distance leaves five tiles; also removing elevation, cadence and heart rate leaves
    // only speed and power, which makes two tiles.
    TelemetryPoint point = fullSample();
    if (tiles < 6)
        point.distance.reset();
    if (tiles < 5)
        point.elevation.reset(), point.cadence.reset(), point.heartRate.reset();
    OverlaySettings config = defaultOverlaySettings();
    config.position = *overlayPositionFromString(position);
    config.scale = scale;
    // Full opacity lets the tile pixels clear the alpha threshold of 150 used below.
    config.opacity = 1;
    const QImage image = drawOverlay(QSize(1920, 1080), point, config);

    // The scale is kept as whole thousandths so that in() maps base-size offsets with integer
    // arithmetic; at 0.5, for example, in(27) = int(27 × 500 / 1000) = 13.
    const int s = qRound(scale * 1000);
    const auto in = [s](double v) { return int(v * s / 1000); };
    // 27 is half the 54 px base tile height, so midY is the vertical centre of the first row.
    const int midY = int(block.top() + in(27));
    const int left = int(block.left());
    const int right = int(block.right());
    const int top = int(block.top());
    // QRectF::right() and bottom() return left + width and top + height, so right and bottom are
    // the first pixel columns and rows outside the block.
    const int bottom = int(block.bottom());
    // Left and right edges at the first row's middle; top and bottom edges at the first column's.
    QVERIFY(alphaAt(image, left + 1, midY) > 150);
    QCOMPARE(alphaAt(image, left - 1, midY), 0);
    QVERIFY(alphaAt(image, right - 1, midY) > 150);
    QCOMPARE(alphaAt(image, right, midY), 0);
    // in(90) lies inside the first column at every tested scale, away from the rounded corners.
    QVERIFY(alphaAt(image, left + in(90), top) > 150);
    QCOMPARE(alphaAt(image, left + in(90), top - 1), 0);
    QVERIFY(alphaAt(image, left + in(90), bottom - 1) > 150);
    QCOMPARE(alphaAt(image, left + in(90), bottom), 0);

    // An odd count leaves the last row's right-hand slot empty, on either side.
    const int lastRowMid = bottom - in(27);
    // With five tiles the third row holds one tile, in its left slot; even counts fill both slots.
    const bool rightSlotFilled = tiles % 2 == 0;
    QCOMPARE(alphaAt(image, right - in(60), lastRowMid) > 150, rightSlotFilled);
    QVERIFY(alphaAt(image, left + in(60), lastRowMid) > 150);
}

void TestMetricOverlay::accentBarCarriesTileColour_data()
{
    QTest::addColumn<TelemetryPoint>("point");
    QTest::addColumn<QColor>("color");
    TelemetryPoint watts;
    watts.power = 149.7;
    TelemetryPoint heart;
    heart.heartRate = 171;
    QTest::addRow("speed first") << fullSample() << QColor(0x3b, 0x82, 0xf6);
    QTest::addRow("149.7 W") << watts << QColor(0x22, 0xc5, 0x5e);
    QTest::addRow("171 bpm") << heart << QColor(0xef, 0x44, 0x44);
}

// The first tile of a bottom-right block on 1920 × 1080 sits at (1650, 1056 − block height); its
// bar is 3 px wide from 4 px below the tile's top to 4 px above its bottom.
void TestMetricOverlay::accentBarCarriesTileColour()
{
    QFETCH(TelemetryPoint, point);
    QFETCH(QColor, color);
    OverlaySettings config = defaultOverlaySettings();
    config.position = OverlayPosition::BottomRight;
    // Full opacity makes the bar pixels exactly 255 alpha.
    config.opacity = 1;
    const QImage image = drawOverlay(QSize(1920, 1080), point, config);

    // The tiles fill two per row, so rows is the tile count halved and rounded up. fullSample's
    // six tiles give 3 rows and tileTop = 1056 − 174 = 882; a single tile gives 1056 − 54 = 1002.
    const int rows = int((buildMetricTiles(point, config).size() + 1) / 2);
    const int tileTop = 1056 - (rows * 54 + (rows - 1) * 6);
    // The bar is probed near its top, its middle and its bottom, at its first and third columns,
    // and each probe must show the tile colour at full alpha.
    for (int y : {tileTop + 5, tileTop + 27, tileTop + 49}) {
        for (int x : {1650, 1652}) {
            QVERIFY2(sameRgb(pixelAt(image, x, y), color), qPrintable(QStringLiteral("(%1,%2)").arg(x).arg(y)));
            QCOMPARE(alphaAt(image, x, y), 255);
        }
    }
    // Above the bar's start the tile is its dark background (the corner curve has not begun at x+1).
    QVERIFY(!sameRgb(pixelAt(image, 1651, tileTop + 2), color, 40));
    // Just right of the bar is dark tile background.
    QVERIFY(sameRgb(pixelAt(image, 1654, tileTop + 27), QColor(0, 0, 0)));
}

void TestMetricOverlay::opacityMultipliesEveryPixel()
{
    OverlaySettings config = defaultOverlaySettings();
    config.position = OverlayPosition::TopLeft;
    config.opacity = 0.1;
    const QImage image = drawOverlay(QSize(640, 360), fullSample(), config);
    // Tile background: 0.75 × 0.1 = 0.075 of full alpha, away from bar and text.
    QVERIFY2(qAbs(alphaAt(image, 24 + 110, 24 + 50) - 19) <= 2, qPrintable(QString::number(alphaAt(image, 134, 74))));
    // The value text is white at 0.1 over the background: the brightest pixel there shows it.
    int brightest = 0;
    int alphaOfBrightest = 0;
    // The window covers the first tile's value text area. Keeping the pixel with the highest red
    // picks the text pixel most fully covered by white ink.
    for (int y = 24 + 26; y < 24 + 46; ++y) {
        for (int x = 24 + 12; x < 24 + 60; ++x) {
            const QRgb px = image.pixel(x, y);
            if (qRed(px) > brightest)
                brightest = qRed(px), alphaOfBrightest = qAlpha(px);
        }
    }
    // Source-over of white at 0.1 on black at 0.075: alpha 1 − 0.9 × 0.925, red 0.1 (premultiplied).
    QVERIFY2(qAbs(brightest - 26) <= 2, qPrintable(QString::number(brightest)));
    // 1 − 0.9 × 0.925 = 0.1675, and 0.1675 × 255 ≈ 42.7 rounds to 43. The red check above likewise
    // expects 0.1 × 255 = 25.5, rounded to 26.
    QVERIFY2(qAbs(alphaOfBrightest - qRound(255 * (1 - 0.9 * 0.925))) <= 2, qPrintable(QString::number(alphaOfBrightest)));
}

void TestMetricOverlay::clearsUnlessSkipClear_data()
{
    QTest::addColumn<bool>("skipClear");
    QTest::addColumn<bool>("emptySample");
    QTest::addRow("cleared") << false << false;
    QTest::addRow("kept") << true << false;
    // Clearing must still happen when the sample yields no tiles, so it cannot depend on any tile
    // being drawn.
    QTest::addRow("empty sample still clears") << false << true;
    QTest::addRow("empty sample kept") << true << true;
}

void TestMetricOverlay::clearsUnlessSkipClear()
{
    QFETCH(bool, skipClear);
    QFETCH(bool, emptySample);
    const QColor red(255, 0, 0);
    // The area is offset by a translated origin, as the export does for letterboxed formats.
    const QImage image = paintToImage(
        QSize(400, 300),
        [&](QPainter &p) {
            // Shifts the 400×200 area to image rows 50 to 249, so the rows above and below it must
            // stay red in every mode.
            p.translate(0, 50);
            drawMetricOverlay({.ctx = p, .point = emptySample ? TelemetryPoint{} : fullSample(),
                               .config = defaultOverlaySettings(), .width = 400, .height = 200, .skipClear = skipClear});
        },
        red);
    QCOMPARE(image.pixel(10, 10), red.rgba()); // above the area: never touched
    // (390, 60) is inside the area's top-right corner, away from the default bottom-left block, so
    // it shows only the clear. It must be fully transparent (0), or the red background when
    // skipClear keeps it.
    QCOMPARE(image.pixel(390, 60), skipClear ? red.rgba() : QRgb(0));
    QCOMPARE(image.pixel(390, 290), red.rgba()); // below the area
}

// At scale 1.3 the label font is 11.7 px, at 4/3 it is 12 px: the inked label must narrow by the
// same 2.5 %, which a font rounded to whole pixels would not do.
void TestMetricOverlay::fontSizesAreNotRounded()
{
    // Measures the horizontal extent of the label's ink in one tile drawn at scale s, with an
    // empty value and unit.
    const auto labelInkWidth = [](double s) {
        const QImage image = paintToImage(QSize(400, 200), [s](QPainter &p) {
            drawMetricTile(p, 0, 0, 200 * s, 54 * s, QStringLiteral("HEART RATE"), QString(), QString(),
                           QColor(0, 255, 0), s);
        });
        int minX = image.width(), maxX = -1;
        for (int y = 0; y < int(18 * s); ++y) {
            // Starting at 6 × s skips the accent bar at the tile's left edge, which also carries
            // the green tile colour; only the top 18 × s rows are scanned.
            for (int x = int(6 * s); x < image.width(); ++x) {
                const QColor c = pixelAt(image, x, y);
                // Only strongly green, low-red pixels count as ink, so the dark tile background
                // never widens the measurement.
                if (alphaAt(image, x, y) > 0 && c.green() > 128 && c.red() < 64) {
                    minX = std::min(minX, x);
                    maxX = std::max(maxX, x);
                }
            }
        }
        return double(maxX - minX + 1);
    };
    // 11.7 / 12 = 0.975; the measured ratio must land within 0.012 of it.
    const double ratio = labelInkWidth(1.3) / labelInkWidth(4.0 / 3.0);
    QVERIFY2(qAbs(ratio - 11.7 / 12.0) < 0.012, qPrintable(QString::number(ratio)));
}

QTEST_MAIN(TestMetricOverlay)
#include "tst_metricoverlay.moc"
