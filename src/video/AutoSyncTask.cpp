/*
 * Runs one Auto Sync pass. findAutoSyncStarts finds the ride start from the ride data, then scans
 * the clip for the first motion, and returns both or the scan's error. AutoSyncTask runs that
 * function on a QtConcurrent worker. Progress and the final Outcome come back as queued calls on
 * the task's own thread. Each run gets a fresh shared cancel flag and a run id, and deliver turns
 * the outcome into exactly one of cancelled, failed or finished.
 */
#include "video/AutoSyncTask.h"

#include "telemetry/Units.h"
#include "video/RideStart.h"
#include "video/VideoLog.h"

#include <QtConcurrent>

namespace gf {

Result<AutoSyncFinding> findAutoSyncStarts(const Ride &ride, const QString &clipPath,
                                           const MotionScanOptions &options, const ProgressCallback &onProgress,
                                           const CancelCheck &isCancelled)
{
    AutoSyncFinding finding;
    finding.rideStart = detectRideStart(ride);
    qCInfo(lcAutoSync).noquote() << "GPX ride start detected at:" << formatFixed(finding.rideStart, 1) + QLatin1Char('s');
    const Result<double> videoStart = detectVideoMotionStart(clipPath, options, onProgress, isCancelled);
    // A failed or cancelled scan returns only its error, and the ride start already found is
    // dropped.
    if (!videoStart.ok())
        return Result<AutoSyncFinding>::failure(videoStart.error());
    finding.videoStart = *videoStart;
    qCInfo(lcAutoSync).noquote() << "Video motion start detected at:"
                                 << formatFixed(finding.videoStart, 1) + QLatin1Char('s');
    return finding;
}

AutoSyncTask::AutoSyncTask(QObject *parent) : QObject(parent) {}

AutoSyncTask::~AutoSyncTask()
{
    // Raising the flag first lets the scan stop early, so the wait below ends sooner than a full
    // scan would.
    cancel();
    m_future.waitForFinished();
}

bool AutoSyncTask::isRunning() const
{
    return m_running;
}

void AutoSyncTask::cancel()
{
    if (m_cancel)
        m_cancel->store(true);
}

bool AutoSyncTask::start(const Ride &ride, const QString &clipPath, const MotionScanOptions &options)
{
    // A refused start touches neither the flag nor the future of the run in progress.
    if (m_running)
        return false;
    m_running = true;

    // Each run has its own flag, and the worker holds its own copy of the pointer, so cancel()
    // always reaches the flag of the latest run.
    m_cancel = std::make_shared<std::atomic<bool>>(false);
    const quint64 runId = ++m_runId;
    auto cancelFlag = m_cancel;
    // The worker talks back through queued calls on this object; the destructor waits for the
    // worker, so `this` outlives every call it posts, and posted calls die with the object.
    m_future = QtConcurrent::run([this, runId, ride, clipPath, options, cancelFlag] {
        const Result<AutoSyncFinding> result = findAutoSyncStarts(
            ride, clipPath, options,
            [this](double fraction) {
                QMetaObject::invokeMethod(this, [this, fraction] { emit progress(fraction); }, Qt::QueuedConnection);
            },
            [cancelFlag] { return cancelFlag->load(); });
        Outcome outcome;
        outcome.ok = result.ok();
        if (result.ok())
            outcome.finding = *result;
        else
            outcome.error = result.error();
        // A failure counts as cancelled only if the flag was raised. A run that succeeds despite a
        // late cancel still reports finished.
        outcome.cancelled = !result.ok() && cancelFlag->load();
        QMetaObject::invokeMethod(this, [this, runId, outcome] { deliver(runId, outcome); }, Qt::QueuedConnection);
    });
    return true;
}

void AutoSyncTask::deliver(quint64 runId, const Outcome &outcome)
{
    // An outcome from any run but the latest is dropped and leaves m_running as it is.
    if (runId != m_runId)
        return;
    // Cleared before emitting, so a directly connected slot can call start again.
    m_running = false;
    if (outcome.cancelled) {
        qCInfo(lcAutoSync) << "Auto-sync cancelled";
        emit cancelled();
    } else if (!outcome.ok) {
        emit failed(outcome.error);
    } else {
        emit finished(outcome.finding.rideStart, outcome.finding.videoStart);
    }
}

} // namespace gf
