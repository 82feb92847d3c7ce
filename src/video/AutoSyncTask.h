#pragma once

#include "telemetry/TelemetryPoint.h"
#include "video/MotionStart.h"

#include <QFuture>
#include <QObject>

#include <atomic>
#include <memory>

namespace gf {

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

    // Logs "GPX ride start detected at: …" and starts scanning the clip at `clipPath`. Returns
    // false (and does nothing) while a run is still going.
    bool start(const Ride &ride, const QString &clipPath, const MotionScanOptions &options = {});
    bool isRunning() const;
    // Asks the scan to stop; `cancelled` follows.
    void cancel();

signals:
    void progress(double fraction);
    // Logged "Video motion start detected at: …" just before.
    void finished(double rideStart, double videoStart);
    void failed(const QString &error);
    void cancelled();

private:
    struct Outcome
    {
        double videoStart = 0.0;
        QString error;
        bool ok = false;
        bool cancelled = false;
    };
    void deliver(quint64 runId, const Outcome &outcome);

    std::shared_ptr<std::atomic<bool>> m_cancel;
    QFuture<void> m_future;
    quint64 m_runId = 0;
    double m_rideStart = 0.0;
    bool m_running = false;
};

} // namespace gf
