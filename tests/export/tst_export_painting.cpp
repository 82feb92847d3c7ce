/*
 * Paints single export frames with paintExportFrame from hand-made pictures, with no video
 * involved, and checks pixel colours at the positions each layout should produce:
 * picture-in-picture, a 50/50 split, a portrait frame with bands and metrics, vertical flips, the
 * peak banner's time window, the marker zoom and an empty ride. baseFrame supplies the shared
 * starting frame, paint draws it on a magenta surface, and near, QVERIFY_COLOR and inkIn compare
 * the colours.
 */
#include "export/ExportFramePainter.h"
#include "overlay/Fonts.h"

#include <QPainter>
#include <QtTest>

using namespace gf;

namespace {

QImage solid(QSize size, const QColor &color)
{
    // RGB32 has no alpha channel, so every picture is fully opaque.
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

// A front picture whose top half is red and bottom half blue, to see flips.
QImage halves(QSize size)
{
    QImage image = solid(size, Qt::blue);
    QPainter(&image).fillRect(QRect(0, 0, size.width(), size.height() / 2), Qt::red);
    return image;
}

ExportFrame baseFrame(QSize source, const QString &format)
{
    ExportFrame frame;
    // The output size comes from the source size and the format string, so "9:16" frames are
    // portrait.
    frame.geometry = computeExportGeometry(source.width(), source.height(), format);
    frame.index = 1;
    // Frame 1 at video time 10 inside a 0–20 stretch, in full mode with a split-50 rear layout and
    // a blue front; each test overrides what it examines.
    frame.videoTime = 10;
    frame.stretch = {0, 20};
    frame.clipMode = QStringLiteral("full");
    frame.rearLayout = QStringLiteral("split-50");
    frame.frontSize = source;
    frame.frontPicture = solid(source, Qt::blue);
    return frame;
}

QImage paint(const ExportFrame &frame)
{
    QImage surface(frame.geometry.width, frame.geometry.height, QImage::Format_ARGB32_Premultiplied);
    surface.fill(Qt::magenta); // every pixel must be painted over
    paintExportFrame(surface, frame);
    return surface;
}

bool near(const QColor &a, const QColor &b, int tolerance = 8)
{
    // The default allows 8 levels per channel; inkIn passes 40 to catch anti-aliased text.
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

// On failure the message names the point and its actual colour, such as "(1000,100) is #0000ff".
#define QVERIFY_COLOR(image, x, y, expected)                                                                \
    QVERIFY2(near((image).pixelColor((x), (y)), QColor(expected)),                                            \
             qPrintable(QStringLiteral("(%1,%2) is %3").arg(x).arg(y).arg((image).pixelColor((x), (y)).name())))

// Whether any pixel in the box is close to `color`.
bool inkIn(const QImage &image, const QRect &box, const QColor &color)
{
    // Both box edges are inclusive, since QRect's bottom() and right() are its last row and
    // column.
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            if (near(image.pixelColor(x, y), color, 40))
                return true;
    return false;
}

Ride rideWithEverything()
{
    Ride ride;
    // 61 samples from 0 to 60 s, with every metric present and constant, so each overlay item has
    // a value to show.
    for (int i = 0; i <= 60; ++i) {
        TelemetryPoint p;
        p.timestamp = i;
        p.speed = 30;
        p.power = 250;
        p.heartRate = 150;
        p.cadence = 90;
        p.elevation = 100;
        p.distance = i * 8.0;
        ride.push_back(p);
    }
    return ride;
}

} // namespace

class TestExportPainting : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(loadInterfaceFonts()); }

    void pictureInPicture()
    {
        ExportFrame frame = baseFrame(QSize(1920, 1080), QStringLiteral("original"));
        frame.hasRear = true;
        frame.rearLayout = QStringLiteral("pip");
        frame.rearSize = QSize(1280, 720);
        // The expected rear box runs from (1328, 692), so for a 576 × 324 picture 1903 and 1015
        // are its last column and row.
        frame.rearPicture = solid(QSize(576, 324), Qt::green);
        const QImage out = paint(frame);
        QVERIFY_COLOR(out, 1329, 693, Qt::green);
        QVERIFY_COLOR(out, 1328 + 575, 692 + 323, Qt::green);
        QVERIFY_COLOR(out, 1327, 800, Qt::black); // the box's black edge, 3 px wide
        QVERIFY_COLOR(out, 1300, 800, Qt::blue);
        QVERIFY_COLOR(out, 10, 10, Qt::blue);
    }

    void splitFiftyFifty()
    {
        ExportFrame frame = baseFrame(QSize(1920, 1080), QStringLiteral("original"));
        frame.hasRear = true;
        frame.rearSize = QSize(1920, 1080);
        // In split-50 the front fills the top-left 960 × 540 and the rear sits centred below the
        // divider, leaving black at the sides.
        frame.rearPicture = solid(QSize(960, 540), Qt::green);
        const QImage out = paint(frame);
        QVERIFY_COLOR(out, 5, 5, Qt::blue);
        QVERIFY_COLOR(out, 955, 535, Qt::blue);
        QVERIFY_COLOR(out, 1000, 100, Qt::black);  // neither picture covers it
        QVERIFY_COLOR(out, 1700, 539, QColor(0x1a, 0x1a, 0x1a)); // the divider bar, y 538–542
        QVERIFY_COLOR(out, 1700, 545, Qt::black);
        QVERIFY_COLOR(out, 485, 545, Qt::green);  // rear from (480, 540)
        QVERIFY_COLOR(out, 1435, 1075, Qt::green);
        QVERIFY_COLOR(out, 300, 800, Qt::black);
        // 60 % white over blue gives 0.6 × 255 = 153 in red and green, with blue staying at 255.
        QVERIFY(inkIn(out, QRect(10, 8, 60, 16), QColor(153, 153, 255))); // "FRONT", 60 % white over blue
    }

    void portraitSplitWithBands()
    {
        ExportFrame frame = baseFrame(QSize(1920, 1080), QStringLiteral("9:16"));
        const Ride ride = rideWithEverything();
        frame.ride = &ride;
        frame.scaledSettings.scale = 1080.0 / 800;
        frame.hasRear = true;
        frame.rearSize = QSize(1920, 1080);
        frame.rearPicture = solid(QSize(540, 304), Qt::green);
        const QImage out = paint(frame);
        QVERIFY_COLOR(out, 5, 5, QColor(QStringLiteral("#0a0a0f")));        // the top band
        QVERIFY_COLOR(out, 5, 1915, QColor(QStringLiteral("#0a0a0f")));     // the bottom band
        QVERIFY_COLOR(out, 530, 660, Qt::blue);                              // front 540 × 304 at (0, 656)
        QVERIFY_COLOR(out, 560, 700, QColor(QStringLiteral("#0a0a0f")));
        QVERIFY_COLOR(out, 540, 1000, Qt::green);                            // rear centred below y 960
        // The metric row: four columns of 258 px centred on 153, 411, 669 and 927.
        const int labelBaseline = int(55 * 1.2);
        QVERIFY(inkIn(out, QRect(133, labelBaseline - 12, 40, 12), QColor(QStringLiteral("#3b82f6"))));
        QVERIFY(inkIn(out, QRect(391, labelBaseline - 12, 40, 12), QColor(QStringLiteral("#f97316"))));
        QVERIFY(inkIn(out, QRect(649, labelBaseline - 12, 40, 12), QColor(QStringLiteral("#ef4444"))));
        QVERIFY(inkIn(out, QRect(907, labelBaseline - 12, 40, 12), QColor(QStringLiteral("#a855f7"))));
        // The gap between the first two columns must carry none of the first label's blue.
        QVERIFY(!inkIn(out, QRect(260, labelBaseline - 12, 60, 12), QColor(QStringLiteral("#3b82f6"))));
        // "ELEVATION" in teal below the picture.
        QVERIFY(inkIn(out, QRect(480, 656 + 608 + 30, 120, 14), QColor(QStringLiteral("#14b8a6"))));
    }

    void flipsStayWithinEachPicture()
    {
        ExportFrame frame = baseFrame(QSize(1920, 1080), QStringLiteral("original"));
        // FlipV mirrors top and bottom inside each picture, so red and blue swap in both pictures,
        // but neither moves across the divider.
        frame.overlayConfig.videoRotation = VideoRotation::FlipV;
        frame.frontPicture = halves(QSize(960, 540));
        frame.hasRear = true;
        frame.rearSize = QSize(1920, 1080);
        frame.rearPicture = halves(QSize(960, 540));
        const QImage out = paint(frame);
        QVERIFY_COLOR(out, 100, 20, Qt::blue);  // mirrored: blue on top of the front picture
        QVERIFY_COLOR(out, 100, 520, Qt::red);
        QVERIFY_COLOR(out, 960, 560, Qt::blue); // and of the rear picture, below the divider
        QVERIFY_COLOR(out, 960, 1060, Qt::red);
    }

    void peakBannerOnlyInItsWindow()
    {
        ExportFrame frame = baseFrame(QSize(1280, 720), QStringLiteral("original"));
        frame.frontPicture = solid(QSize(1280, 720), Qt::black);
        frame.clipMode = QStringLiteral("peak-power");
        // Built from 612 and 50; the test expects no orange at 49.4 s, some drawing at 50.5 s and
        // a black centre again at 53.1 s.
        frame.banner = PeakBannerData{612, 50};
        const QRect centre(540, 300, 200, 120);
        frame.videoTime = 49.4;
        QVERIFY(!inkIn(paint(frame), centre, QColor(QStringLiteral("#f97316"))));
        frame.videoTime = 50.5;
        const QImage shown = paint(frame);
        bool anyInk = false;
        // Any non-black pixel counts, as the banner's colours are not fixed here; both loops stop
        // at the first one.
        for (int y = centre.top(); y <= centre.bottom() && !anyInk; ++y)
            for (int x = centre.left(); x <= centre.right() && !anyInk; ++x)
                anyInk = shown.pixelColor(x, y) != QColor(Qt::black);
        QVERIFY(anyInk);
        frame.videoTime = 53.1;
        QCOMPARE(paint(frame).pixelColor(640, 360), QColor(Qt::black));
    }

    void markerZoomMagnifiesAboutTheCentre()
    {
        ExportFrame frame = baseFrame(QSize(1920, 1080), QStringLiteral("original"));
        QImage picture = solid(QSize(1920, 1080), Qt::black);
        QPainter(&picture).fillRect(QRect(496, 0, 8, 1080), Qt::white); // a stripe at x 500
        frame.frontPicture = picture;
        // With showBanner off, only the zoom around the marker at 50 s changes the picture.
        AnimationMarker marker{QStringLiteral("marker-1"), 50, QString()};
        marker.showBanner = false;
        frame.markers = {marker};
        frame.videoTime = 51; // full zoom, factor 1.15
        const QImage zoomed = paint(frame);
        // 960 + (500 − 960) × 1.15 = 431
        QVERIFY_COLOR(zoomed, 431, 540, Qt::white);
        QVERIFY_COLOR(zoomed, 500, 540, Qt::black);
        // At 48.5 s the zoom factor is 1, so the stripe stays at x 500.
        frame.videoTime = 48.5; // factor 1: no zoom
        QVERIFY_COLOR(paint(frame), 500, 540, Qt::white);
    }

    void emptyRideDrawsPicturesOnly()
    {
        ExportFrame frame = baseFrame(QSize(1920, 1080), QStringLiteral("9:16"));
        const Ride empty;
        frame.ride = &empty;
        const QImage out = paint(frame);
        // Every point of a 7 px grid over the area above the front picture, y 0 to 655, must be
        // band colour: with no samples nothing is drawn there.
        for (int y = 0; y < 656; y += 7)
            for (int x = 0; x < 1080; x += 7)
                QVERIFY_COLOR(out, x, y, QColor(QStringLiteral("#0a0a0f")));
    }
};

QTEST_MAIN(TestExportPainting)
#include "tst_export_painting.moc"
