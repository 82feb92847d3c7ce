#pragma once

#include "telemetry/TelemetryPoint.h"
#include "video/MotionStart.h"

#include <QFuture>
#include <QObject>

#include <atomic>
#include <memory>

namespace gf {

struct AutoSyncFinding
{
    double rideStart = 0.0;  // ride seconds where the rider starts moving
    double videoStart = 0.0; // video seconds where the picture starts moving
};

// Steps 3 and 4 of an Auto Sync run, synchronously: the ride start from the data and the motion
// start of the clip at `clipPath`, each logged as it is found. Blocks for the scan; any thread.
Result<AutoSyncFinding> findAutoSyncStarts(const Ride &ride, const QString &clipPath,
                                           const MotionScanOptions &options = {},
                                           const ProgressCallback &onProgress = {},
                                           const CancelCheck &isCancelled = {});

// One Auto Sync run: the ride start from the data (at once, it is cheap) and the motion start of
// the clip (scanned on a worker thread). Lives on the GUI thread; signals arrive there. The
// workspace applies them with beginAutoSync / setAutoSyncProgress / completeAutoSync /
// failAutoSync (SyncOffset.h). Destroying the task cancels the scan and waits for it.
class AutoSyncTask : public QObject
{
    Q_OBJECT
public:
    explicit AutoSyncTask(QObject *parent = nullptr);
    ~AutoSyncTask() override;

    // Starts findAutoSyncStarts on a worker thread. Returns false (and does nothing) while a run
    // is still going.
    bool start(const Ride &ride, const QString &clipPath, const MotionScanOptions &options = {});
    bool isRunning() const;
    // Asks the scan to stop; `cancelled` follows.
    void cancel();

signals:
    void progress(double fraction);
    void finished(double rideStart, double videoStart);
    void failed(const QString &error);
    void cancelled();

private:
    struct Outcome
    {
        AutoSyncFinding finding;
        QString error;
        bool ok = false;
        bool cancelled = false;
    };
    void deliver(quint64 runId, const Outcome &outcome);

    std::shared_ptr<std::atomic<bool>> m_cancel;
    QFuture<void> m_future;
    quint64 m_runId = 0;
    bool m_running = false;
};

} // namespace gf
