#include "video/ClipDurationProbe.h"

#include "media/MediaProbe.h"
#include "telemetry/Units.h"
#include "video/VideoLog.h"

#include <QFutureWatcher>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <QtConcurrent>

#include <algorithm>

namespace gf {

namespace {

// A clip on stalled storage may never answer, so the probes get a pool of their own that a stuck
// one cannot block for the others or for the application's global pool. Reading a clip's streams
// also decodes a little, so the pool stays near the core count: wider, twenty probes at once took
// the CPU from the GUI thread for half a second.
QThreadPool &probePool()
{
    static QThreadPool *pool = [] {
        auto *p = new QThreadPool;
        p->setMaxThreadCount(std::max(4, 2 * QThread::idealThreadCount()));
        p->setExpiryTimeout(10000);
        return p;
    }();
    return *pool;
}

std::optional<double> probeDuration(const QString &path, int timeoutMs)
{
    const Result<MediaInfo> info = MediaProbe::probe(path, timeoutMs);
    if (!info.ok() || !info->hasVideo || !(info->duration > 0.0))
        return std::nullopt;
    return info->duration;
}

} // namespace

struct ClipDurationProbe::Run
{
    QList<VideoClip> clips;
    QList<std::optional<double>> lengths;
    QList<bool> ended;
    int pending = 0;
    bool reported = false;
};

ClipDurationProbe::ClipDurationProbe(QObject *parent, int timeoutMs) : QObject(parent), m_timeoutMs(timeoutMs) {}

void ClipDurationProbe::measure(const QList<VideoClip> &clips)
{
    qCInfo(lcClipMeasure).noquote() << "Probing duration for" << clips.size() << "video clips...";
    auto run = std::make_shared<Run>();
    run->clips = clips;
    run->lengths.resize(clips.size());
    run->ended.fill(false, clips.size());
    run->pending = static_cast<int>(clips.size());
    if (clips.isEmpty()) {
        finish(run);
        return;
    }

    // The probe's own bound covers slow reads; the deadline covers a probe that never returns
    // at all (an open() that blocks), so the report is never later than the bound.
    QTimer::singleShot(m_timeoutMs + 250, this, [this, run] { finish(run); });

    for (int i = 0; i < clips.size(); ++i) {
        auto *watcher = new QFutureWatcher<std::optional<double>>(this);
        connect(watcher, &QFutureWatcherBase::finished, this, [this, run, i, watcher] {
            watcher->deleteLater();
            probeEnded(run, i, watcher->result());
        });
        watcher->setFuture(QtConcurrent::run(&probePool(), probeDuration, clips.at(i).localPath(), m_timeoutMs));
    }
}

void ClipDurationProbe::probeEnded(const std::shared_ptr<Run> &run, int index, std::optional<double> seconds)
{
    if (run->reported || run->ended.at(index))
        return;
    run->ended[index] = true;
    run->lengths[index] = seconds;
    if (--run->pending == 0)
        finish(run);
}

void ClipDurationProbe::finish(const std::shared_ptr<Run> &run)
{
    if (run->reported)
        return;
    run->reported = true;
    int found = 0;
    double total = 0.0;
    QList<VideoClip> clips = run->clips;
    for (int i = 0; i < clips.size(); ++i) {
        if (run->lengths.at(i)) {
            clips[i].duration = run->lengths.at(i);
            total += *run->lengths.at(i);
            ++found;
        }
    }
    if (found > 0) {
        qCInfo(lcClipMeasure).noquote() << QStringLiteral("Probed %1/%2 clip durations, total: %3 min")
                                               .arg(found)
                                               .arg(clips.size())
                                               .arg(formatFixed(total / 60.0, 1));
        emit measured(clips);
    }
    emit finished();
}

} // namespace gf
