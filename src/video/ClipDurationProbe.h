#pragma once

#include "video/VideoClip.h"

#include <QObject>

#include <memory>

namespace gf {

// Measures the lengths of a drop's clips: all probed at once on worker threads, each given at
// most `timeoutMs`; one report when every probe has ended or timed out. Live on the GUI thread;
// signals arrive there. Destroying the object abandons a measurement without a report.
class ClipDurationProbe : public QObject
{
    Q_OBJECT
public:
    static constexpr int CLIP_TIMEOUT_MS = 5000;

    explicit ClipDurationProbe(QObject *parent = nullptr, int timeoutMs = CLIP_TIMEOUT_MS);

    // Logs "[Spokelight] Probing duration for {n} video clips..." and starts measuring. A second
    // call while one runs starts an independent measurement.
    void measure(const QList<VideoClip> &clips);

signals:
    // The same clips, each measured one carrying its `duration`; only when at least one length
    // was found (after "[Spokelight] Probed {found}/{n} clip durations, total: {m} min").
    void measured(const QList<VideoClip> &clips);
    // Every measurement of one `measure` call has ended, whatever came of it.
    void finished();

private:
    struct Run;
    void probeEnded(const std::shared_ptr<Run> &run, int index, std::optional<double> seconds);
    void finish(const std::shared_ptr<Run> &run);

    int m_timeoutMs;
};

} // namespace gf
