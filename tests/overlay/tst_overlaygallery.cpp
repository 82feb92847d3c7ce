// Renders the overlay artwork in the situations a reviewer wants to see, writes every render to
// the gallery folder as PNG, and compares each with its reference under reference/ (downscaled,
// with a tolerance), so that a change in any drawing shows up here.
//
// GEARFRAME_GALLERY_DIR chooses the output folder; GEARFRAME_UPDATE_OVERLAY_REFERENCES=1 rewrites
// the references from the current renders (look at them first).

#include "OverlayTestSupport.h"

#include "overlay/MetricOverlay.h"
#include "overlay/MomentBanner.h"
#include "overlay/PaintToImage.h"
#include "overlay/RideStatsCard.h"
#include "overlay/RouteMap.h"

#include <QDir>
#include <QPainter>
#include <QtTest>

#include <functional>

using namespace gf;

namespace {

// References are stored at a quarter of each side, so a 1920×1080 render is compared as 480×270.
constexpr int kReferenceDivisor = 4;

// Something like a road at dusk, so that the dark tiles and the glow read as they would on video.
void paintBackdrop(QPainter &p, QSize size)
{
    // Two stops only 0.01 apart give a sharp horizon between the warm sky and the grey road.
    QLinearGradient sky(0, 0, 0, size.height());
    sky.setColorAt(0, QColor(0x5b, 0x7d, 0xa8));
    sky.setColorAt(0.55, QColor(0xc9, 0xa8, 0x7c));
    sky.setColorAt(0.56, QColor(0x4a, 0x4a, 0x48));
    sky.setColorAt(1, QColor(0x2e, 0x2e, 0x2c));
    p.fillRect(QRect(QPoint(0, 0), size), sky);
}

// The name serves as the data row tag, the gallery PNG file name and the reference file name.
struct GalleryItem
{
    QString name;
    QSize size;
    std::function<void(QPainter &)> paint;
};

// Both matchesReference_data and matchesReference rebuild this list, and the test picks its item
// by index, so the order must be the same on every call. The static ride is built once and shared
// by the capturing lambdas.
QList<GalleryItem> galleryItems()
{
    static const Ride ride = test::loopRide();
    QList<GalleryItem> items;
    const QSize hd(1920, 1080);
    const auto overlay = [hd](OverlayPosition position, double scale) {
        // Each overlay render paints the backdrop first and then passes skipClear true; otherwise
        // the overlay would clear its area over the backdrop.
        return [=](QPainter &p) {
            paintBackdrop(p, hd);
            OverlaySettings config = defaultOverlaySettings();
            config.position = position;
            config.scale = scale;
            drawMetricOverlay({.ctx = p, .point = test::fullSample(), .config = config, .width = qreal(hd.width()),
                               .height = qreal(hd.height()), .skipClear = true});
        };
    };
    for (const OverlayPosition position : {OverlayPosition::TopLeft, OverlayPosition::TopRight,
                                           OverlayPosition::BottomLeft, OverlayPosition::BottomRight})
        items.append({QStringLiteral("overlay-%1").arg(toString(position)), hd, overlay(position, 1)});
    for (const double scale : {0.5, 1.0, 2.0})
        items.append({QStringLiteral("overlay-scale-%1").arg(scale), hd, overlay(OverlayPosition::BottomLeft, scale)});

    for (const double alpha : {0.25, 0.5, 1.0}) {
        items.append({QStringLiteral("banner-alpha-%1").arg(alpha), hd, [=](QPainter &p) {
                          paintBackdrop(p, hd);
                          drawMomentBanner(p, hd.width(), hd.height(), 1, alpha, QStringLiteral("MAX POWER REACHED"),
                                           QStringLiteral("412 W"), QColor(0xf9, 0x73, 0x16));
                      }});
    }
    items.append({QStringLiteral("banner-marker-portrait"), QSize(1080, 1920), [](QPainter &p) {
                      paintBackdrop(p, QSize(1080, 1920));
                      drawMomentBanner(p, 1080, 1920, 0.5625, 1, QStringLiteral("SUMMIT!"), QString(),
                                       QColor(0xa8, 0x55, 0xf7));
                  }});
    items.append({QStringLiteral("route-map"), QSize(800, 600), [](QPainter &p) {
                      p.fillRect(QRect(0, 0, 800, 600), QColor(0x11, 0x18, 0x27));
                      drawRouteMap(p, ride, 40, 40, 720, 520, 1);
                  }});
    items.append({QStringLiteral("card-portrait"), QSize(1080, 1920), [](QPainter &p) {
                      drawRideStatsCard(p, 1080, 1920, ride, QStringLiteral("imperial"));
                  }});
    items.append({QStringLiteral("card-landscape"), hd, [hd](QPainter &p) {
                      drawRideStatsCard(p, hd.width(), hd.height(), ride, QStringLiteral("metric"));
                  }});
    return items;
}

QString galleryDir()
{
    const QByteArray fromEnv = qgetenv("GEARFRAME_GALLERY_DIR");
    // An unset or empty variable falls back to the build-time default folder.
    return fromEnv.isEmpty() ? QStringLiteral(GEARFRAME_DEFAULT_GALLERY_DIR) : QString::fromLocal8Bit(fromEnv);
}

QString referencePath(const QString &name)
{
    return QStringLiteral(GEARFRAME_TEST_SOURCE_DIR "/reference/%1.png").arg(name);
}

QImage reduced(const QImage &image)
{
    // Smooth downscaling blends neighbouring pixels, which damps small anti-aliasing differences
    // before comparison. The conversion to ARGB32 lets the test read each scanline as
    // unpremultiplied QRgb values.
    return image
        .scaled(image.size() / kReferenceDivisor, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .convertToFormat(QImage::Format_ARGB32);
}

} // namespace

class TestOverlayGallery : public QObject
{
    Q_OBJECT

private slots:
    void matchesReference_data();
    void matchesReference();
};

void TestOverlayGallery::matchesReference_data()
{
    QTest::addColumn<int>("index");
    const QList<GalleryItem> items = galleryItems();
    for (int i = 0; i < items.size(); ++i)
        QTest::newRow(qPrintable(items[i].name)) << i;
}

void TestOverlayGallery::matchesReference()
{
    QFETCH(int, index);
    const GalleryItem item = galleryItems().at(index);
    const QImage render = paintToImage(item.size, item.paint);

    // The full-size render is written before any comparison, so a failing run still leaves it for
    // inspection.
    QVERIFY(QDir().mkpath(galleryDir()));
    const QString out = QDir(galleryDir()).filePath(item.name + QStringLiteral(".png"));
    QVERIFY2(render.save(out), qPrintable(out));

    const QImage small = reduced(render);
    // Update mode stores the reduced render as the new reference and skips the comparison for this
    // row.
    if (qEnvironmentVariableIntValue("GEARFRAME_UPDATE_OVERLAY_REFERENCES") == 1) {
        QVERIFY(small.save(referencePath(item.name)));
        QSKIP("reference rewritten");
    }
    const QImage reference = QImage(referencePath(item.name)).convertToFormat(QImage::Format_ARGB32);
    QVERIFY2(!reference.isNull(), qPrintable(referencePath(item.name)));
    // Checking sizes first keeps the scanline loop below from reading past the reference's rows or
    // columns.
    QCOMPARE(reference.size(), small.size());

    // Anti-aliasing and blur rounding may move a channel by a few levels; a moved tile, a wrong
    // colour or a missing text changes hundreds of pixels by far more.
    int bad = 0;
    for (int y = 0; y < small.height(); ++y) {
        const auto *a = reinterpret_cast<const QRgb *>(small.constScanLine(y));
        const auto *b = reinterpret_cast<const QRgb *>(reference.constScanLine(y));
        for (int x = 0; x < small.width(); ++x) {
            // d is the largest difference over all four channels, alpha included.
            const int d = std::max({std::abs(qRed(a[x]) - qRed(b[x])), std::abs(qGreen(a[x]) - qGreen(b[x])),
                                    std::abs(qBlue(a[x]) - qBlue(b[x])), std::abs(qAlpha(a[x]) - qAlpha(b[x]))});
            if (d > 24)
                ++bad;
        }
    }
    // One pixel in 2000 may differ: a 480×270 reference allows 64, and the 200×150 route map
    // allows 15.
    const int allowed = small.width() * small.height() / 2000;
    QVERIFY2(bad <= allowed, qPrintable(QStringLiteral("%1 pixels differ from %2 (allowed %3); fresh render at %4")
                                            .arg(bad)
                                            .arg(referencePath(item.name))
                                            .arg(allowed)
                                            .arg(out)));
}

QTEST_MAIN(TestOverlayGallery)
#include "tst_overlaygallery.moc"
