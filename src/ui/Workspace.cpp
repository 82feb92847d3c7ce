/*
 * Keeps the application's working state and turns view events into changes of it. Library changes
 * go through changeLibrary, which copies the library, applies the change and lets announce compare
 * old and new, so only the signals whose values moved are emitted. The ride, the overlay settings
 * and the dialog flags have their own setters. File reading, ride loading and clip measuring run
 * on the thread pool and land back on the GUI thread. jobStarted and jobFinished count the
 * outstanding work that drives busy and idle.
 */
#include "ui/Workspace.h"

#include "telemetry/Units.h"
#include "ui/ClipListModel.h"
#include "ui/UiLog.h"
#include "video/AutoSyncTask.h"
#include "video/ClipDurationProbe.h"
#include "video/ClipIntake.h"
#include "video/SyncOffset.h"
#include "video/TypedOffset.h"

#include <QFileInfo>
#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>

namespace gf {

namespace {

// Non-local URLs are dropped silently; callers return early when nothing is left.
QStringList localPaths(const QList<QUrl> &urls)
{
    QStringList paths;
    for (const QUrl &url : urls) {
        if (url.isLocalFile())
            paths.append(url.toLocalFile());
    }
    return paths;
}

// Runs `work` on the pool and hands its result to `land` on `context`'s thread, in one step.
template <typename Work, typename Land>
void runThenLand(QObject *context, Work &&work, Land &&land)
{
    using T = decltype(work());
    // The watcher is parented to context, and it deletes itself later once it has handed over the
    // result. It is connected before setFuture, so a task that finishes at once still reports.
    auto *watcher = new QFutureWatcher<T>(context);
    QObject::connect(
        watcher, &QFutureWatcher<T>::finished, context, [watcher, land = std::forward<Land>(land)]() {
            watcher->deleteLater();
            land(watcher->result());
        });
    watcher->setFuture(QtConcurrent::run(std::forward<Work>(work)));
}

// formatClock is given the magnitude and the sign is added here: -75 becomes "-" followed by
// formatClock(75).
QString clockOrNegative(double seconds)
{
    return seconds < 0 ? QStringLiteral("-") + formatClock(-seconds) : formatClock(seconds);
}

} // namespace

// Only the plus sign is added here; for negatives the text is whatever formatFixed returns.
QString signedSecondsText(double seconds)
{
    const QString number = formatFixed(seconds, 1);
    return (seconds >= 0 ? QStringLiteral("+") : QString()) + number + QStringLiteral("s");
}

Workspace::Workspace(QObject *parent)
    : QObject(parent)
    , m_clipModel(new ClipListModel(this))
    , m_probe(new ClipDurationProbe(this))
    , m_autoSync(new AutoSyncTask(this))
{
    // Every worker result lands through changeLibrary, so it is announced like a user change. The
    // probe's finished signal balances the jobStarted made before each measure call.
    connect(m_probe, &ClipDurationProbe::measured, this, [this](const QList<VideoClip> &measured) {
        changeLibrary([&](ClipLibrary &lib) { updateClips(lib, measured); });
    });
    connect(m_probe, &ClipDurationProbe::finished, this, &Workspace::jobFinished);

    connect(m_autoSync, &AutoSyncTask::progress, this, [this](double fraction) {
        changeLibrary([&](ClipLibrary &lib) { setAutoSyncProgress(lib, fraction); });
    });
    connect(m_autoSync, &AutoSyncTask::finished, this, [this](double rideStart, double videoStart) {
        changeLibrary([&](ClipLibrary &lib) { completeAutoSync(lib, rideStart, videoStart); });
    });
    connect(m_autoSync, &AutoSyncTask::failed, this,
        [this](const QString &error) { changeLibrary([&](ClipLibrary &lib) { failAutoSync(lib, error); }); });
    connect(m_autoSync, &AutoSyncTask::cancelled, this,
        [this] { changeLibrary([&](ClipLibrary &lib) { cancelAutoSync(lib); }); });
}

Workspace::~Workspace() = default;

template <typename Change>
void Workspace::changeLibrary(Change &&change)
{
    // The whole library is copied before the change, so announce can compare the two states field
    // by field.
    const ClipLibrary before = m_library;
    change(m_library);
    announce(before, m_dataFileName);
}

void Workspace::announce(const ClipLibrary &before, const std::optional<QString> &)
{
    const ClipLibrary &now = m_library;
    // A change to the clip lists or the selection rebuilds the model, and it also counts as a sync
    // change and an availability change.
    const bool clipsMoved = before.videos != now.videos || before.rearVideos != now.rearVideos
        || before.activeVideoId != now.activeVideoId;
    if (clipsMoved) {
        m_clipModel->setClips(now.videos, now.activeVideoId);
        emit clipsChanged();
    }
    if (before.isPlaying != now.isPlaying)
        emit isPlayingChanged();
    if (before.currentTime != now.currentTime)
        emit currentTimeChanged();
    if (before.duration != now.duration)
        emit durationChanged();
    if (clipsMoved || before.baseSyncOffset != now.baseSyncOffset
        || before.manualSyncActive != now.manualSyncActive || before.autoSyncResult != now.autoSyncResult
        || before.autoSyncProgress != now.autoSyncProgress)
        emit syncChanged();
    if (clipsMoved)
        emit availabilityChanged();
    // The rear pairing can follow the position (clips paired as 30-second segments).
    if (clipsMoved || before.rearOffsetAdjust != now.rearOffsetAdjust
        || before.currentTime != now.currentTime) {
        // The earlier pairing is recomputed from the copied library because pairRearClip depends
        // on the position as well as on the clips. A position change alone signals only when the
        // match differs.
        const RearMatch was
            = pairRearClip(selectedClip(before), before.rearVideos, before.videos, before.currentTime);
        const RearMatch is = rearPairing();
        // An adjustment change is signalled even when the match is equal, because rearTimeOffset
        // includes it.
        if (was != is || before.rearOffsetAdjust != now.rearOffsetAdjust)
            emit rearPairingChanged();
    }
}

RearMatch Workspace::rearPairing() const
{
    return pairRearClip(
        selectedClip(m_library), m_library.rearVideos, m_library.videos, m_library.currentTime);
}

bool Workspace::hasSelection() const
{
    return selectedClip(m_library) != nullptr;
}

QStringList Workspace::rideDataLabels() const
{
    QStringList labels;
    // No statistics, as with an empty ride, gives an empty list.
    if (!m_stats)
        return labels;
    if (m_stats->hasSpeed)
        labels << QStringLiteral("🚴 Speed");
    if (m_stats->hasPower)
        labels << QStringLiteral("⚡ Power");
    if (m_stats->hasHeartRate)
        labels << QStringLiteral("❤️ HR");
    if (m_stats->hasCadence)
        labels << QStringLiteral("🔄 Cadence");
    if (m_stats->hasElevation)
        labels << QStringLiteral("⛰️ Elevation");
    return labels;
}

QUrl Workspace::videoUrl() const
{
    const VideoClip *clip = selectedClip(m_library);
    return clip ? QUrl(clip->url) : QUrl();
}

QUrl Workspace::rearVideoUrl() const
{
    const RearMatch match = rearPairing();
    return match.url ? QUrl(*match.url) : QUrl();
}

double Workspace::rearTimeOffset() const
{
    // totalRearOffset combines the match with the stored adjustment; rearOffsetChange maps a
    // reported total back through rearOffsetAdjustFor.
    return totalRearOffset(rearPairing(), m_library.rearOffsetAdjust);
}

QString Workspace::currentTimeText() const
{
    return formatClock(m_library.currentTime);
}
QString Workspace::durationText() const
{
    return formatClock(m_library.duration);
}

double Workspace::syncOffset() const
{
    return gf::syncOffset(m_library);
}
QString Workspace::syncOffsetText() const
{
    return signedSecondsText(syncOffset());
}
QString Workspace::syncOffsetEditText() const
{
    return formatFixed(syncOffset(), 1);
}

bool Workspace::autoSyncAvailable() const
{
    return gf::autoSyncAvailable(m_library, qsizetype(m_ride.size()));
}

bool Workspace::autoSyncScanning() const
{
    // Progress of 1.0 or more counts as done, so a kept final progress value no longer shows as
    // scanning.
    return m_library.autoSyncProgress && *m_library.autoSyncProgress < 1.0;
}

QString Workspace::autoSyncButtonText() const
{
    if (!autoSyncScanning())
        return QStringLiteral("Auto Sync");
    // At progress 0.42 the text is "Scanning... " followed by formatWhole(42) and "%".
    return QStringLiteral("Scanning... ") + formatWhole(*m_library.autoSyncProgress * 100.0)
        + QStringLiteral("%");
}

QString Workspace::autoSyncVideoStartText() const
{
    return m_library.autoSyncResult ? clockOrNegative(m_library.autoSyncResult->videoStart) : QString();
}

QString Workspace::autoSyncGpxStartText() const
{
    return m_library.autoSyncResult ? clockOrNegative(m_library.autoSyncResult->gpxStart) : QString();
}

QVariantMap Workspace::overlayConfigMap() const
{
    return {
        { QStringLiteral("showSpeed"), m_overlay.showSpeed },
        { QStringLiteral("showPower"), m_overlay.showPower },
        { QStringLiteral("showHeartRate"), m_overlay.showHeartRate },
        { QStringLiteral("showCadence"), m_overlay.showCadence },
        { QStringLiteral("showElevation"), m_overlay.showElevation },
        { QStringLiteral("showGradient"), m_overlay.showGradient },
        { QStringLiteral("units"), m_overlay.units },
        { QStringLiteral("videoRotation"), toString(m_overlay.videoRotation) },
        { QStringLiteral("position"), toString(m_overlay.position) },
        { QStringLiteral("opacity"), m_overlay.opacity },
        { QStringLiteral("scale"), m_overlay.scale },
    };
}

QString Workspace::opacityText() const
{
    return QStringLiteral("Opacity: ") + formatWhole(m_overlay.opacity * 100.0) + QStringLiteral("%");
}

QString Workspace::scaleText() const
{
    return QStringLiteral("Scale: ") + formatWhole(m_overlay.scale * 100.0) + QStringLiteral("%");
}

void Workspace::setExportOpen(bool open)
{
    // Only opening is refused; closing always passes, which lets removeClip shut both dialogs.
    if (open && !autoSyncAvailable())
        return; // "Export MP4" exists only while a clip is selected and the ride has samples
    if (m_exportOpen == open)
        return;
    m_exportOpen = open;
    emit exportOpenChanged();
}

void Workspace::setWizardOpen(bool open)
{
    if (open && !autoSyncAvailable())
        return;
    if (m_wizardOpen == open)
        return;
    m_wizardOpen = open;
    emit wizardOpenChanged();
}

// ---- operations

void Workspace::addClips(const QList<VideoClip> &clips)
{
    changeLibrary([&](ClipLibrary &lib) { gf::addClips(lib, clips); });
}

void Workspace::appendRearClips(const QList<VideoClip> &clips)
{
    changeLibrary([&](ClipLibrary &lib) { gf::appendRearClips(lib, clips); });
}

void Workspace::replaceRide(const RideLoad &load)
{
    // Statistics are computed only for a non-empty ride, and rideChanged is emitted even when the
    // new ride equals the old one.
    m_ride = load.ride;
    m_dataFileName = load.name;
    m_stats = m_ride.empty() ? std::nullopt : std::optional<RideStats>(computeRideStats(m_ride));
    emit rideChanged();
}

void Workspace::applyRide(const RideLoad &load)
{
    // hasData is sampled before replaceRide swaps m_ride. A new ride always clears the Auto Sync
    // result, and it sets the ride start only when the load says so.
    const bool hadData = hasData();
    replaceRide(load);
    changeLibrary([&](ClipLibrary &lib) {
        lib.autoSyncResult.reset();
        if (load.setsRideStartUtc)
            setRideStartUtc(lib, load.rideStartUtc);
    });
    if (hadData != hasData())
        emit availabilityChanged();
}

void Workspace::replaceOverlaySettings(const OverlaySettings &settings)
{
    if (settings == m_overlay)
        return;
    m_overlay = settings;
    emit overlayConfigChanged();
}

void Workspace::addVideoFiles(const QList<QUrl> &urls)
{
    const QStringList paths = localPaths(urls);
    if (paths.isEmpty())
        return;
    // The outer job covers reading the files. Measuring starts its own job before the outer one
    // finishes, so busy never drops between the two. An empty result skips measuring.
    jobStarted();
    // Looking at the files' contents for their type may touch slow storage, so it runs off the
    // GUI thread like the measuring that follows.
    runThenLand(
        this, [paths] { return takeFrontClips(paths); },
        [this](const QList<VideoClip> &clips) {
            if (!clips.isEmpty()) {
                addClips(clips);
                jobStarted();
                m_probe->measure(clips);
            }
            jobFinished();
        });
}

void Workspace::addRearCameraFiles(const QList<QUrl> &urls)
{
    const QStringList paths = localPaths(urls);
    if (paths.isEmpty())
        return;
    jobStarted();
    runThenLand(
        this, [paths] { return takeRearClips(paths); },
        [this](const QList<VideoClip> &clips) {
            // Rear clips are not measured, so this job ends as soon as they are appended.
            appendRearClips(clips);
            jobFinished();
        });
}

void Workspace::addRideFiles(const QList<QUrl> &urls)
{
    const QStringList paths = localPaths(urls);
    if (paths.isEmpty() || !rideFileKind(QFileInfo(paths.first()).fileName()))
        return; // only the first file counts, and only a ride file by its extension
    const QString path = paths.first();
    // The duration is captured here because the work runs on another thread and must not read
    // m_library.
    const double videoDuration = m_library.duration;
    // Each load takes a new request number, and a result that is no longer the latest is discarded
    // but still ends its job. Example: dropping a file and then pressing the sample button gives
    // requests 1 and 2; if request 1 lands last, it is ignored.
    const quint64 request = ++m_rideRequest;
    jobStarted();
    runThenLand(
        this, [path, videoDuration] { return loadRideFile(path, videoDuration); },
        [this, request, path](const Result<RideLoad> &load) {
            if (request == m_rideRequest) {
                if (load)
                    applyRide(*load);
                else
                    showError(QStringLiteral("Could not read %1: %2")
                                  .arg(QFileInfo(path).fileName(), load.error()));
            }
            jobFinished();
        });
}

void Workspace::loadSampleRide()
{
    const double videoDuration = m_library.duration;
    const quint64 request = ++m_rideRequest;
    jobStarted();
    runThenLand(
        this, [videoDuration] { return gf::loadSampleRide(videoDuration); },
        [this, request](const RideLoad &load) {
            if (request == m_rideRequest) {
                // The sample button keeps the ride's start time and the Auto Sync result.
                const bool hadData = hasData();
                replaceRide(load);
                if (hadData != hasData())
                    emit availabilityChanged();
            }
            jobFinished();
        });
}

void Workspace::selectClip(const QString &clipId)
{
    changeLibrary([&](ClipLibrary &lib) { gf::selectClip(lib, clipId); });
}

void Workspace::removeClip(const QString &clipId)
{
    changeLibrary([&](ClipLibrary &lib) {
        gf::removeClip(lib, clipId);
        // With no clip left there is nothing in the player whose length could still count.
        if (lib.videos.isEmpty())
            lib.duration = 0.0;
    });
    // Checked after the change because removing the selected clip can leave no selection, and
    // neither dialog may then stay open.
    if (!hasSelection()) {
        setExportOpen(false);
        setWizardOpen(false);
    }
}

void Workspace::switchVideo(const QString &clipId)
{
    changeLibrary([&](ClipLibrary &lib) {
        // An unknown id leaves the library untouched, so nothing is announced and playback keeps
        // its state.
        const bool known = std::any_of(
            lib.videos.begin(), lib.videos.end(), [&](const VideoClip &c) { return c.id == clipId; });
        if (!known)
            return;
        lib.activeVideoId = clipId;
        lib.isPlaying = false;
    });
}

void Workspace::timeUpdate(double seconds)
{
    // Non-finite reports are dropped; unlike seek, this does not clamp negative times.
    if (!std::isfinite(seconds))
        return;
    changeLibrary([&](ClipLibrary &lib) { lib.currentTime = seconds; });
}

void Workspace::recordClipDuration(double seconds)
{
    if (!std::isfinite(seconds) || seconds < 0)
        return;
    changeLibrary([&](ClipLibrary &lib) { gf::recordClipDuration(lib, seconds); });
}

void Workspace::setPlaying(bool playing)
{
    changeLibrary([&](ClipLibrary &lib) { lib.isPlaying = playing; });
}

void Workspace::rearOffsetChange(double totalOffset)
{
    if (!std::isfinite(totalOffset))
        return;
    const RearMatch match = rearPairing();
    // The reported total is turned by rearOffsetAdjustFor into the stored adjustment for the
    // current match.
    changeLibrary([&](ClipLibrary &lib) { lib.rearOffsetAdjust = rearOffsetAdjustFor(match, totalOffset); });
}

void Workspace::reportPlayerError(const QString &fileName, const QString &message)
{
    showError(QStringLiteral("Could not play %1: %2").arg(fileName, message));
}

void Workspace::seek(double seconds)
{
    if (!std::isfinite(seconds))
        return;
    changeLibrary([&](ClipLibrary &lib) { lib.currentTime = std::max(0.0, seconds); });
}

void Workspace::playPause()
{
    setPlaying(!m_library.isPlaying);
}

void Workspace::seekBy(double seconds)
{
    // Clamped to the range from 0 to the duration when the duration is known; with a duration of 0
    // only the lower bound applies. Example: at 95 s in a 100 s clip, +10 lands at 100 and -120
    // lands at 0.
    double target = m_library.currentTime + seconds;
    if (m_library.duration > 0)
        target = std::min(target, m_library.duration);
    seek(std::max(0.0, target));
}

void Workspace::changeSyncOffset(double seconds)
{
    if (!std::isfinite(seconds))
        return;
    changeLibrary([&](ClipLibrary &lib) { setSyncOffsetByHand(lib, seconds); });
}

bool Workspace::commitTypedSyncOffset(const QString &text)
{
    const std::optional<double> value = parseTypedOffset(text);
    // Text that holds no finite number changes nothing and returns false.
    if (!value || !std::isfinite(*value))
        return false;
    changeSyncOffset(*value);
    return true;
}

void Workspace::runAutoSync()
{
    const VideoClip *clip = selectedClip(m_library);
    // Ignored without a clip, without ride samples or while a scan runs. The path is copied before
    // changeLibrary because clip points into the library that the change rewrites. If start still
    // refuses, the begun state is turned into a failure.
    if (!clip || m_ride.empty() || m_autoSync->isRunning())
        return;
    const QString path = clip->localPath();
    changeLibrary([&](ClipLibrary &lib) { beginAutoSync(lib); });
    if (!m_autoSync->start(m_ride, path))
        changeLibrary(
            [&](ClipLibrary &lib) { failAutoSync(lib, QStringLiteral("a scan is already running")); });
}

void Workspace::changeOverlaySetting(const QString &field, const QVariant &value)
{
    // Works on a copy, so an invalid value returns without touching the settings;
    // replaceOverlaySettings then emits only when the copy differs.
    OverlaySettings next = m_overlay;
    bool *toggle = nullptr;
    if (field == QLatin1String("showSpeed"))
        toggle = &next.showSpeed;
    else if (field == QLatin1String("showPower"))
        toggle = &next.showPower;
    else if (field == QLatin1String("showHeartRate"))
        toggle = &next.showHeartRate;
    else if (field == QLatin1String("showCadence"))
        toggle = &next.showCadence;
    else if (field == QLatin1String("showElevation"))
        toggle = &next.showElevation;
    else if (field == QLatin1String("showGradient"))
        toggle = &next.showGradient;

    if (toggle) {
        *toggle = value.toBool();
    } else if (field == QLatin1String("units")) {
        const QString units = value.toString();
        if (units != QLatin1String("metric") && units != QLatin1String("imperial"))
            return;
        next.units = units;
    } else if (field == QLatin1String("videoRotation")) {
        const auto rotation = videoRotationFromString(value.toString());
        if (!rotation)
            return;
        next.videoRotation = *rotation;
    } else if (field == QLatin1String("position")) {
        const auto position = overlayPositionFromString(value.toString());
        if (!position)
            return;
        next.position = *position;
    } else if (field == QLatin1String("opacity") || field == QLatin1String("scale")) {
        bool ok = false;
        const double number = value.toDouble(&ok);
        if (!ok || !std::isfinite(number))
            return;
        // The sliders' ranges; a slider step can land a hair outside them in floating point.
        if (field == QLatin1String("opacity"))
            next.opacity = std::clamp(number, 0.1, 1.0);
        else
            next.scale = std::clamp(number, 0.5, 2.0);
    } else {
        qCWarning(lcUi) << "Unknown overlay setting" << field;
        return;
    }
    replaceOverlaySettings(next);
}

void Workspace::dismissError()
{
    if (m_errorMessage.isEmpty())
        return;
    m_errorMessage.clear();
    emit errorMessageChanged();
}

void Workspace::showError(const QString &message)
{
    // Logs the message, keeps it until dismissError and emits errorReported every time, even when
    // the same message repeats.
    qCWarning(lcUi).noquote() << message;
    m_errorMessage = message;
    emit errorMessageChanged();
    emit errorReported(message);
}

void Workspace::jobStarted()
{
    // Post-increment: only the step from 0 to 1 changes busy.
    if (m_pendingJobs++ == 0)
        emit busyChanged();
}

void Workspace::jobFinished()
{
    // Every jobStarted needs exactly one jobFinished, otherwise busy never clears and idle never
    // comes.
    if (--m_pendingJobs == 0) {
        emit busyChanged();
        emit idle();
    }
}

} // namespace gf
