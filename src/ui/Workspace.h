#pragma once

#include "export/AnimationMarker.h"
#include "overlay/OverlaySettings.h"
#include "telemetry/RideLoader.h"
#include "telemetry/RideStats.h"
#include "ui/ClipListModel.h"
#include "video/ClipLibrary.h"
#include "video/RearPairing.h"

#include <QObject>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace gf {

class AutoSyncTask;
class ClipDurationProbe;

// The one owner of the application's working state: clips, ride, synchronisation, overlay
// settings, play state and position, markers and the open dialogs. Every panel is a view of it:
// it reads the properties below and reports events through the invokable operations, which the
// workspace applies in one step. Reading files, probing clips, loading rides and the Auto Sync
// scan run on worker threads and land here in one step each.
//
// Threads: GUI thread only. Times are seconds; optional values are exposed to QML as flags plus
// plain values (a `has…` flag beside each).
class Workspace : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    // File intake and clip strip
    Q_PROPERTY(ClipListModel *clips READ clips CONSTANT)
    Q_PROPERTY(int videoCount READ videoCount NOTIFY clipsChanged)
    Q_PROPERTY(int rearCameraCount READ rearCameraCount NOTIFY clipsChanged)
    Q_PROPERTY(QString activeVideoId READ activeVideoId NOTIFY clipsChanged)
    Q_PROPERTY(bool hasSelection READ hasSelection NOTIFY clipsChanged)
    Q_PROPERTY(QString dataFileName READ dataFileName NOTIFY rideChanged)
    Q_PROPERTY(bool hasRideName READ hasRideName NOTIFY rideChanged)
    Q_PROPERTY(bool busy READ isBusy NOTIFY busyChanged)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY errorMessageChanged)

    // Ride
    Q_PROPERTY(bool hasData READ hasData NOTIFY rideChanged)
    Q_PROPERTY(int ridePointCount READ ridePointCount NOTIFY rideChanged)
    Q_PROPERTY(bool hasRideStats READ hasData NOTIFY rideChanged)
    Q_PROPERTY(QStringList rideDataLabels READ rideDataLabels NOTIFY rideChanged)
    Q_PROPERTY(bool exportAvailable READ autoSyncAvailable NOTIFY availabilityChanged)

    // Preview and playback
    Q_PROPERTY(QUrl videoUrl READ videoUrl NOTIFY clipsChanged)
    Q_PROPERTY(QUrl rearVideoUrl READ rearVideoUrl NOTIFY rearPairingChanged)
    Q_PROPERTY(double rearTimeOffset READ rearTimeOffset NOTIFY rearPairingChanged)
    Q_PROPERTY(bool isPlaying READ isPlaying NOTIFY isPlayingChanged)
    Q_PROPERTY(double currentTime READ currentTime NOTIFY currentTimeChanged)
    Q_PROPERTY(double duration READ duration NOTIFY durationChanged)
    Q_PROPERTY(QString currentTimeText READ currentTimeText NOTIFY currentTimeChanged)
    Q_PROPERTY(QString durationText READ durationText NOTIFY durationChanged)

    // Synchronisation
    Q_PROPERTY(double syncOffset READ syncOffset NOTIFY syncChanged)
    Q_PROPERTY(QString syncOffsetText READ syncOffsetText NOTIFY syncChanged)
    Q_PROPERTY(QString syncOffsetEditText READ syncOffsetEditText NOTIFY syncChanged)
    Q_PROPERTY(double baseSyncOffset READ baseSyncOffset NOTIFY syncChanged)
    Q_PROPERTY(bool manualSyncActive READ manualSyncActive NOTIFY syncChanged)
    Q_PROPERTY(bool autoSyncAvailable READ autoSyncAvailable NOTIFY availabilityChanged)
    Q_PROPERTY(bool autoSyncScanning READ autoSyncScanning NOTIFY syncChanged)
    Q_PROPERTY(bool hasAutoSyncProgress READ hasAutoSyncProgress NOTIFY syncChanged)
    Q_PROPERTY(double autoSyncProgress READ autoSyncProgress NOTIFY syncChanged)
    Q_PROPERTY(QString autoSyncButtonText READ autoSyncButtonText NOTIFY syncChanged)
    Q_PROPERTY(bool hasAutoSyncResult READ hasAutoSyncResult NOTIFY syncChanged)
    Q_PROPERTY(QString autoSyncVideoStartText READ autoSyncVideoStartText NOTIFY syncChanged)
    Q_PROPERTY(QString autoSyncGpxStartText READ autoSyncGpxStartText NOTIFY syncChanged)

    // Overlay settings, as the settings panel shows them
    Q_PROPERTY(QVariantMap overlayConfig READ overlayConfigMap NOTIFY overlayConfigChanged)
    Q_PROPERTY(QString opacityText READ opacityText NOTIFY overlayConfigChanged)
    Q_PROPERTY(QString scaleText READ scaleText NOTIFY overlayConfigChanged)

    // Dialogs and markers
    Q_PROPERTY(bool exportOpen READ exportOpen WRITE setExportOpen NOTIFY exportOpenChanged)
    Q_PROPERTY(bool wizardOpen READ wizardOpen WRITE setWizardOpen NOTIFY wizardOpenChanged)
    Q_PROPERTY(int markerCount READ markerCount NOTIFY markersChanged)

public:
    explicit Workspace(QObject *parent = nullptr);
    ~Workspace() override;

    // ---- state, as the panels read it
    const ClipLibrary &library() const { return m_library; }
    const Ride &telemetryData() const { return m_ride; }
    const OverlaySettings &overlaySettings() const { return m_overlay; }
    const std::optional<RideStats> &rideStats() const { return m_stats; }
    const QList<AnimationMarker> &animationMarkers() const { return m_markers; }
    RearMatch rearPairing() const;

    ClipListModel *clips() const { return m_clipModel; }
    int videoCount() const { return int(m_library.videos.size()); }
    int rearCameraCount() const { return int(m_library.rearVideos.size()); }
    QString activeVideoId() const { return m_library.activeVideoId.value_or(QString()); }
    bool hasSelection() const;
    QString dataFileName() const { return m_dataFileName.value_or(QString()); }
    bool hasRideName() const { return m_dataFileName.has_value(); }
    bool isBusy() const { return m_pendingJobs > 0; }
    QString errorMessage() const { return m_errorMessage; }

    bool hasData() const { return !m_ride.empty(); }
    int ridePointCount() const { return int(m_ride.size()); }
    QStringList rideDataLabels() const;

    QUrl videoUrl() const;
    QUrl rearVideoUrl() const;
    double rearTimeOffset() const;
    bool isPlaying() const { return m_library.isPlaying; }
    double currentTime() const { return m_library.currentTime; }
    double duration() const { return m_library.duration; }
    QString currentTimeText() const;
    QString durationText() const;

    double syncOffset() const;
    QString syncOffsetText() const;
    QString syncOffsetEditText() const;
    double baseSyncOffset() const { return m_library.baseSyncOffset; }
    bool manualSyncActive() const { return m_library.manualSyncActive; }
    bool autoSyncAvailable() const;
    bool autoSyncScanning() const;
    bool hasAutoSyncProgress() const { return m_library.autoSyncProgress.has_value(); }
    double autoSyncProgress() const { return m_library.autoSyncProgress.value_or(0.0); }
    QString autoSyncButtonText() const;
    bool hasAutoSyncResult() const { return m_library.autoSyncResult.has_value(); }
    QString autoSyncVideoStartText() const;
    QString autoSyncGpxStartText() const;

    QVariantMap overlayConfigMap() const;
    QString opacityText() const;
    QString scaleText() const;

    bool exportOpen() const { return m_exportOpen; }
    void setExportOpen(bool open);
    bool wizardOpen() const { return m_wizardOpen; }
    void setWizardOpen(bool open);
    int markerCount() const { return int(m_markers.size()); }

    // ---- operations that take values C++ callers already hold
    void addClips(const QList<VideoClip> &clips);
    void appendRearClips(const QList<VideoClip> &clips);
    // Replaces the ride in one step (a ride file, the sample button, a Strava ride).
    void applyRide(const RideLoad &load);
    void replaceOverlaySettings(const OverlaySettings &settings);

    // ---- events from the views
    // File intake: dropped or picked files (local file URLs). Video and ride files are read and
    // measured on worker threads; the results land in one step each.
    Q_INVOKABLE void addVideoFiles(const QList<QUrl> &urls);
    Q_INVOKABLE void addRearCameraFiles(const QList<QUrl> &urls);
    Q_INVOKABLE void addRideFiles(const QList<QUrl> &urls);
    Q_INVOKABLE void loadSampleRide();

    Q_INVOKABLE void selectClip(const QString &clipId);
    Q_INVOKABLE void removeClip(const QString &clipId);
    // The export panel's onSwitchVideo: select without touching position or Auto Sync result.
    Q_INVOKABLE void switchVideo(const QString &clipId);

    // Preview player
    Q_INVOKABLE void timeUpdate(double seconds);
    Q_INVOKABLE void recordClipDuration(double seconds);
    Q_INVOKABLE void setPlaying(bool playing);
    Q_INVOKABLE void rearOffsetChange(double totalOffset);
    Q_INVOKABLE void reportPlayerError(const QString &fileName, const QString &message);

    // Playback controls
    Q_INVOKABLE void seek(double seconds);
    Q_INVOKABLE void playPause();
    Q_INVOKABLE void seekBy(double seconds);
    Q_INVOKABLE void changeSyncOffset(double seconds);
    // A committed typed entry; returns whether it held a number (and was applied).
    Q_INVOKABLE bool commitTypedSyncOffset(const QString &text);
    Q_INVOKABLE void runAutoSync();

    // Overlay settings panel: a copy of the settings with one field replaced.
    Q_INVOKABLE void changeOverlaySetting(const QString &field, const QVariant &value);

    Q_INVOKABLE void dismissError();

signals:
    void clipsChanged();
    void rideChanged();
    void rearPairingChanged();
    void isPlayingChanged();
    void currentTimeChanged();
    void durationChanged();
    void syncChanged();
    void availabilityChanged();
    void overlayConfigChanged();
    void exportOpenChanged();
    void wizardOpenChanged();
    void markersChanged();
    void busyChanged();
    void errorMessageChanged();
    // Something a worker or a player ran into that the user must hear about.
    void errorReported(const QString &message);
    // Every piece of work started off the GUI thread has landed (tests and benchmarks wait on it).
    void idle();

private:
    // The ride, its name and its statistics, without touching the ride's start time.
    void replaceRide(const RideLoad &load);
    // Applies a change of the clip library and announces exactly what moved.
    template <typename Change>
    void changeLibrary(Change &&change);
    void announce(const ClipLibrary &before, const std::optional<QString> &nameBefore);
    void jobStarted();
    void jobFinished();
    void showError(const QString &message);

    ClipLibrary m_library;
    Ride m_ride;
    std::optional<QString> m_dataFileName;
    std::optional<RideStats> m_stats;
    OverlaySettings m_overlay = defaultOverlaySettings();
    QList<AnimationMarker> m_markers;
    std::optional<QString> m_expandedMarkerId;
    bool m_exportOpen = false;
    bool m_wizardOpen = false;

    ClipListModel *m_clipModel;
    ClipDurationProbe *m_probe;
    AutoSyncTask *m_autoSync;
    quint64 m_rideRequest = 0; // the latest ride load asked for; older ones landing late are dropped
    int m_pendingJobs = 0;
    QString m_errorMessage;
};

// "+12.5s" / "-3.5s": the sign ("+" for zero and above), one decimal and "s".
QString signedSecondsText(double seconds);

} // namespace gf
