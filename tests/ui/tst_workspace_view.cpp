/*
 * Loads the application's main QML interface offscreen around a Workspace and checks, by object
 * name, which items show and what they say as clips and a ride are added. The nested Window owns
 * the QML engine and searches the visual tree for named items. open() hands the host object and
 * the workspace in as initial properties before loading, so the interface is bound to that
 * workspace from creation. Each test then changes the workspace only through its own methods and
 * reads the result from the items. The last test grabs the window twice and compares pixel
 * regions, to prove the overlay tiles are painted over the video picture.
 */
#include "TestClips.h"
#include "overlay/Fonts.h"
#include "ui/Workspace.h"

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Gearframe_UiPlugin)

using namespace gf;

namespace {

// Thirty points one second apart, with speed rising from 20 to 49 and every other field left at
// its default; the name is what the ride zone's title is expected to show.
RideLoad speedOnlyRide()
{
    RideLoad load;
    for (int i = 0; i < 30; ++i) {
        TelemetryPoint p;
        p.timestamp = i;
        p.speed = 20 + i;
        load.ride.push_back(p);
    }
    load.name = QStringLiteral("speed.gpx");
    return load;
}

// Starts from the speed-only ride and fills power, heart rate, cadence, elevation and distance, so
// every overlay tile has data. Distance is timestamp times 8, e.g. 232 at the last point (t = 29).
RideLoad fullRide()
{
    RideLoad load = speedOnlyRide();
    for (TelemetryPoint &p : load.ride) {
        p.power = 200;
        p.heartRate = 140;
        p.cadence = 90;
        p.elevation = 100;
        p.distance = p.timestamp * 8;
    }
    load.name = QStringLiteral("full.gpx");
    return load;
}

} // namespace

// The real interface, loaded offscreen with a workspace: what shows in which state.
class TestWorkspaceView : public QObject
{
    Q_OBJECT
    QObject m_host;

    // The window pointer refers to the engine's root object, so it is only valid while this struct
    // and its engine live.
    struct Window
    {
        QQmlApplicationEngine engine;
        QQuickWindow *window = nullptr;
        // Searched in the visual tree: items made by a Repeater have no QObject parent there.
        QQuickItem *item(const QString &name) const { return find(window->contentItem(), name); }
        // Depth-first, pre-order search that returns the first item in child order whose
        // objectName matches. When several items share a name, starting from a sub-item picks the
        // one under it. `from` must not be null.
        static QQuickItem *find(QQuickItem *from, const QString &name)
        {
            if (from->objectName() == name)
                return from;
            for (QQuickItem *child : from->childItems()) {
                if (QQuickItem *found = find(child, name))
                    return found;
            }
            return nullptr;
        }
        // False both for an item that does not exist and for an invisible one. That is why the
        // "shown" checks test item() first, while a "hidden" name may also be absent.
        bool shown(const QString &name) const
        {
            QQuickItem *found = item(name);
            return found && found->isVisible();
        }
    };

    // Returns null when loading leaves no root object, which callers check with QVERIFY. The
    // initial properties have to be set before load(), because they apply only to objects created
    // by that load.
    static std::unique_ptr<Window> open(Workspace &ws, QObject &host)
    {
        auto w = std::make_unique<Window>();
        w->engine.setInitialProperties({ { QStringLiteral("host"), QVariant::fromValue(&host) },
            { QStringLiteral("workspace"), QVariant::fromValue<QObject *>(&ws) } });
        w->engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Gearframe/Ui/Main.qml")));
        if (w->engine.rootObjects().isEmpty())
            return nullptr;
        // The root object is expected to be a QQuickWindow; qobject_cast gives null for any other
        // type.
        w->window = qobject_cast<QQuickWindow *>(w->engine.rootObjects().first());
        return w;
    }

private slots:
    // QtTest skips every test when initTestCase fails, so a font loading failure stops the whole
    // run here.
    void initTestCase() { QVERIFY(loadInterfaceFonts()); }

    // Each row gives the two state flags plus the names that must be visible and the names that
    // must be hidden. The `always` set is visible in every row. rearCameraSyncSlot and
    // animationsPanelSlot must stay hidden both at the start and with clips and a ride together.
    void visibilityRules_data()
    {
        QTest::addColumn<bool>("clips");
        QTest::addColumn<bool>("ride");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("hidden");
        const QStringList always { QStringLiteral("fileIntake"), QStringLiteral("previewPlayer"),
            QStringLiteral("playbackControls"), QStringLiteral("overlaySettingsPanel"),
            QStringLiteral("orientationSection"), QStringLiteral("elevationProfileSlot") };
        QTest::newRow("start") << false << false
                               << always
                + QStringList { "stravaPanelSlot", "sampleRideButton", "overlayNoDataNote",
                      "playerPlaceholder" }
                               << QStringList { "rideDataLabels", "exportButton", "clipList",
                                      "syncWizardButtonsSlot", "animationsPanelSlot", "rearCameraSyncSlot",
                                      "peakMomentsSlot", "rideStatsSlot", "autoSyncRow", "overlaySwitches",
                                      "unitsSection", "positionSection", "errorBanner" };
        QTest::newRow("clips without ride")
            << true << false
            << always + QStringList { "clipList", "stravaPanelSlot", "sampleRideButton", "overlayNoDataNote" }
            << QStringList { "exportButton", "syncWizardButtonsSlot", "autoSyncRow", "peakMomentsSlot",
                   "rideStatsSlot", "playerPlaceholder" };
        QTest::newRow("ride without clips")
            << false << true
            << always
                + QStringList { "rideDataLabels", "rideStatsSlot", "overlaySwitches", "unitsSection",
                      "positionSection", "playerPlaceholder" }
            << QStringList { "exportButton", "peakMomentsSlot", "stravaPanelSlot", "sampleRideButton",
                   "clipList", "autoSyncRow", "overlayNoDataNote", "syncWizardButtonsSlot" };
        QTest::newRow("clips and ride")
            << true << true
            << always
                + QStringList { "rideDataLabels", "exportButton", "clipList", "syncWizardButtonsSlot",
                      "autoSyncRow", "peakMomentsSlot", "rideStatsSlot", "overlaySwitches" }
            << QStringList { "stravaPanelSlot", "sampleRideButton", "overlayNoDataNote", "rearCameraSyncSlot",
                   "animationsPanelSlot", "playerPlaceholder" };
    }
    // The state is changed after the interface has loaded, so these checks exercise bindings that
    // react live rather than the initial layout.
    void visibilityRules()
    {
        QFETCH(bool, clips);
        QFETCH(bool, ride);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, hidden);
        Workspace ws;
        auto w = open(ws, m_host);
        QVERIFY(w);
        if (clips)
            ws.addClips({ makeVideoClip(QStringLiteral("/nowhere/a.mp4")),
                makeVideoClip(QStringLiteral("/nowhere/b.mp4")) });
        if (ride)
            ws.applyRide(speedOnlyRide());
        for (const QString &name : shown) {
            QVERIFY2(w->item(name), qPrintable(name + " missing"));
            QVERIFY2(w->shown(name), qPrintable(name + " should show"));
        }
        for (const QString &name : hidden)
            QVERIFY2(!w->shown(name), qPrintable(name + " should be hidden"));
    }

    void intakeAndPanelsShowTheWorkspace()
    {
        Workspace ws;
        auto w = open(ws, m_host);
        QVERIFY(w);
        ws.addClips({ makeVideoClip(QStringLiteral("/nowhere/a.mp4")),
            makeVideoClip(QStringLiteral("/nowhere/b.mp4")) });
        ws.applyRide(speedOnlyRide());
        // The search starts at the zone item, so each zone's own "zoneTitle" is found even though
        // all zones use the same name.
        const auto texts = [&](const QString &zone) {
            return Window::find(w->item(zone), QStringLiteral("zoneTitle"))->property("text").toString();
        };
        QCOMPARE(texts(QStringLiteral("videoZone")), QStringLiteral("2 videos loaded"));
        QCOMPARE(texts(QStringLiteral("rideZone")), QStringLiteral("speed.gpx"));
        QCOMPARE(texts(QStringLiteral("rearZone")), QStringLiteral("Rear camera"));
        QCOMPARE(w->item(QStringLiteral("clipListTitle"))->property("text").toString(),
            QStringLiteral("Videos (2)"));
        // With two clips the list's chevrons are hidden; once four clips are loaded below, they
        // show.
        QVERIFY(!w->shown(QStringLiteral("clipListChevrons")));

        // The speed-only ride gives one header label.
        QList<QQuickItem *> labels;
        // Only direct children of rideDataLabels that carry the label name are counted. The
        // speed-only ride has no power, heart rate, cadence or elevation, and gives exactly one
        // label.
        for (QQuickItem *child : w->item(QStringLiteral("rideDataLabels"))->childItems()) {
            if (child->objectName() == QLatin1String("rideDataLabel"))
                labels << child;
        }
        QCOMPARE(labels.size(), 1);
        QCOMPARE(labels.first()->property("label").toString(), QStringLiteral("🚴 Speed"));

        // The defaults as the settings panel shows them.
        for (const char *field :
            { "showSpeed", "showPower", "showHeartRate", "showCadence", "showElevation", "showGradient" })
            QVERIFY(w->item(QStringLiteral("switch:") + field)->property("checked").toBool());
        // These three choices are expected to be selected by default; metric is checked separately
        // to confirm that imperial is the only unit selected.
        for (const char *choice : { "imperial", "none", "bottom-left" })
            QVERIFY(w->item(QStringLiteral("choice:") + choice)->property("selected").toBool());
        QVERIFY(!w->item(QStringLiteral("choice:metric"))->property("selected").toBool());
        QCOMPARE(w->item(QStringLiteral("opacityLabel"))->property("text").toString(),
            QStringLiteral("Opacity: 85%"));
        QCOMPARE(w->item(QStringLiteral("scaleLabel"))->property("text").toString(),
            QStringLiteral("Scale: 100%"));

        // Four clips bring the chevrons; the Auto Sync row has its note until a result exists.
        ws.addClips({ makeVideoClip(QStringLiteral("/nowhere/c.mp4")),
            makeVideoClip(QStringLiteral("/nowhere/d.mp4")) });
        QVERIFY(w->shown(QStringLiteral("clipListChevrons")));
        // The note is expected because no Auto Sync result exists yet, and the button still
        // carries its plain label.
        QVERIFY(w->shown(QStringLiteral("autoSyncNote")));
        QCOMPARE(w->item(QStringLiteral("autoSyncButtonText"))->property("text").toString(),
            QStringLiteral("Auto Sync"));
    }

    // Needs the ffmpeg program to make a real 3 s, 640x360 clip and skips the test when that
    // fails. The ride is applied before the clip is added.
    void theOverlayIsDrawnOverThePicture()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("20240601083000.mp4"));
        if (!makeTestClip(path, 3.0, QStringLiteral("640x360")))
            QSKIP("the ffmpeg program could not make a test clip");
        Workspace ws;
        auto w = open(ws, m_host);
        QVERIFY(w);
        // Tall enough that the whole picture is on screen.
        w->window->resize(1400, 1400);
        // Grabbing a window that has not been exposed would not give a rendered frame.
        QVERIFY(QTest::qWaitForWindowExposed(w->window));
        ws.applyRide(fullRide());
        ws.addClips({ makeVideoClip(path) });
        QQuickItem *video = w->item(QStringLiteral("frontVideo"));
        QVERIFY(video);
        // Decoding happens asynchronously, so the test waits up to 10 s for the first picture and
        // then for a known duration.
        QTRY_VERIFY_WITH_TIMEOUT(video->property("hasPicture").toBool(), 10000);
        QTRY_VERIFY(ws.duration() > 0);
        QVERIFY(!w->shown(QStringLiteral("playerPlaceholder")));

        // The video's rectangle in scene coordinates. The two sample regions below are placed
        // relative to it and then read from the grabbed image at those coordinates.
        const QRectF box = video->mapRectToScene(video->boundingRect());
        // The tile block's corner (bottom left by default) and the opposite corner.
        const QRect tiles = QRectF(box.left() + box.width() * 0.03, box.bottom() - box.height() * 0.25,
            box.width() * 0.25, box.height() * 0.2)
                                .toRect();
        // Mirror region in the top-right corner. For a box at (0,0) sized 1000x600, the tiles
        // region is QRect(30,450,250,120) and this one is QRect(720,30,250,120).
        const QRect opposite = QRectF(box.right() - box.width() * 0.28, box.top() + box.height() * 0.05,
            box.width() * 0.25, box.height() * 0.2)
                                   .toRect();
        // Average, per sampled pixel, of the summed absolute red, green and blue differences, so
        // each sample contributes 0 to 765. Only every second pixel in each direction is sampled.
        // For a 250x120 region the divisor is 126 * 61.
        const auto difference = [](const QImage &a, const QImage &b, const QRect &r) {
            qint64 sum = 0;
            for (int y = r.top(); y <= r.bottom(); y += 2)
                for (int x = r.left(); x <= r.right(); x += 2) {
                    const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
                    sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q))
                        + std::abs(qBlue(p) - qBlue(q));
                }
            return double(sum) / ((r.width() / 2 + 1) * (r.height() / 2 + 1));
        };

        // A resize is applied asynchronously, so the test confirms the height and waits 100 ms for
        // a frame to render before grabbing.
        QTRY_COMPARE(w->window->height(), 1400);
        QTest::qWait(100);
        const QImage with = w->window->grabWindow();
        // Every sampled pixel of the tiles region must exist in the grabbed image.
        QVERIFY(QRect(QPoint(0, 0), with.size()).contains(tiles));
        // The same picture with every tile switched off.
        for (const char *field :
            { "showSpeed", "showPower", "showHeartRate", "showCadence", "showElevation", "showGradient" })
            ws.changeOverlaySetting(QString::fromLatin1(field), false);
        // Gives the interface time to redraw without the tiles before the second grab.
        QTest::qWait(100);
        const QImage without = w->window->grabWindow();
        // A large average change in the tiles corner proves the tiles were drawn there. A
        // near-zero change in the opposite corner proves the video picture itself was the same in
        // both grabs.
        QVERIFY2(difference(without, with, tiles) > 20, "no tiles drawn in their corner");
        QVERIFY2(difference(without, with, opposite) < 2, "the picture elsewhere changed");
    }
};

// QTEST_MAIN supplies main(). The .moc include is needed because the Q_OBJECT class is declared in
// this .cpp file.
QTEST_MAIN(TestWorkspaceView)
#include "tst_workspace_view.moc"
