/*
 * Reads a media file's stream facts or its container creation tag through FFmpeg, each on a worker
 * thread with a time bound, and turns creation-time text into epoch seconds. runBounded starts the
 * worker, waits on a condition variable for its Result and, once the bound has passed, cancels the
 * shared interrupter and detaches the thread. probeNow and creationTimeNow are the work it runs.
 * Whether the wait ran out or the interrupter's deadline made the work fail, the caller gets the
 * same one-line time-out message.
 */
#include "media/MediaProbe.h"

#include "media/internal/FFmpegHandles.h"
#include "media/internal/MediaInfoReader.h"

#include <QDateTime>
#include <QFileInfo>
#include <QRegularExpression>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace gf {

namespace {

// Runs `work` on a thread of its own and waits at most `timeoutMs` for it. A read stuck in the
// kernel cannot be interrupted, so on time-out the thread is told to stop and left to finish on
// its own; it owns everything it touches through the shared state.
template <typename T, typename Work>
Result<T> runBounded(const QString &path, int timeoutMs, Work work)
{
    // Both threads hold this through a shared_ptr, so a detached worker can still store its result
    // and signal after the caller has returned.
    struct State
    {
        std::mutex mutex;
        std::condition_variable finished;
        std::optional<Result<T>> result;
        ffmpeg::Interrupter interrupter;
    };
    auto state = std::make_shared<State>();
    // The interrupter gets the same deadline as the wait, so FFmpeg's own blocking calls can give
    // up from inside the worker.
    state->interrupter.setDeadline(std::chrono::milliseconds(timeoutMs));
    std::thread worker([state, path, work] {
        Result<T> result = work(path, state->interrupter);
        std::lock_guard lock(state->mutex);
        state->result.emplace(std::move(result));
        state->finished.notify_all();
    });
    std::unique_lock lock(state->mutex);
    // The 50 ms beyond the bound gives the interrupter's deadline time to end the work first, so
    // the join path is taken more often than a detach.
    const bool done = state->finished.wait_for(lock, std::chrono::milliseconds(timeoutMs) + std::chrono::milliseconds(50),
                                               [&] { return state->result.has_value(); });
    // On time-out, cancelling asks the still running work to stop. The lock is released before
    // detaching so the worker can take it when it finishes.
    if (!done) {
        state->interrupter.cancel();
        lock.unlock();
        worker.detach();
        return Result<T>::failure(QStringLiteral("%1 did not answer within %2 seconds")
                                      .arg(QFileInfo(path).fileName())
                                      .arg(timeoutMs / 1000.0, 0, 'g', 3));
    }
    Result<T> result = std::move(*state->result);
    lock.unlock();
    worker.join();
    // A failure reported after the deadline has passed comes from the interrupter cutting the work
    // short, so it is worded as a time-out rather than with FFmpeg's error text.
    if (!result.ok() && state->interrupter.expired())
        return Result<T>::failure(QStringLiteral("%1 did not answer within %2 seconds")
                                      .arg(QFileInfo(path).fileName())
                                      .arg(timeoutMs / 1000.0, 0, 'g', 3));
    return result;
}

Result<MediaInfo> probeNow(const QString &path, ffmpeg::Interrupter &interrupter)
{
    auto input = ffmpeg::openInput(path, &interrupter);
    if (!input)
        return Result<MediaInfo>::failure(input.error());
    MediaInfo info = ffmpeg::readMediaInfo(input->get());
    if (!info.hasVideo && !info.hasAudio)
        return Result<MediaInfo>::failure(
            QStringLiteral("%1 has neither video nor audio").arg(QFileInfo(path).fileName()));
    // Video without a positive displayed width and height is refused, so a successful result can
    // be divided by its frame size.
    if (info.hasVideo && (info.width <= 0 || info.height <= 0))
        return Result<MediaInfo>::failure(
            QStringLiteral("%1 does not say its frame size").arg(QFileInfo(path).fileName()));
    return info;
}

Result<QString> creationTimeNow(const QString &path, ffmpeg::Interrupter &interrupter)
{
    // The container's tags are in its header: no need to look at the streams' packets.
    auto input = ffmpeg::openInput(path, &interrupter, false);
    if (!input)
        return Result<QString>::failure(input.error());
    // With flags 0 the key must match exactly. A missing tag is a success with an empty text.
    if (const AVDictionaryEntry *tag = av_dict_get(input->get()->metadata, "creation_time", nullptr, 0))
        return QString::fromUtf8(tag->value).trimmed();
    return QString();
}

} // namespace

Result<MediaInfo> MediaProbe::probe(const QString &path, int timeoutMs)
{
    return runBounded<MediaInfo>(path, timeoutMs, &probeNow);
}

Result<QString> MediaProbe::creationTime(const QString &path, int timeoutMs)
{
    return runBounded<QString>(path, timeoutMs, &creationTimeNow);
}

std::optional<double> MediaProbe::parseCreationTime(const QString &text)
{
    // Accepts a date and time separated by T or a space, optional fractional seconds, and an
    // optional zone of Z, ±hh:mm or ±hhmm. The pattern is built once and shared by every call.
    static const QRegularExpression pattern(QStringLiteral(
        R"(^(\d{4})-(\d{2})-(\d{2})[T ](\d{2}):(\d{2}):(\d{2})(?:\.(\d+))?\s*(Z|[+-]\d{2}:?\d{2})?$)"),
        QRegularExpression::CaseInsensitiveOption);
    const auto match = pattern.match(text.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    const QDate date(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
    const QTime time(match.captured(4).toInt(), match.captured(5).toInt(), match.captured(6).toInt());
    // Digits that match the pattern but name no real moment, such as month 13 or hour 25, are
    // refused here.
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    // Containers store creation_time in UTC; a text without a zone is read as UTC too.
    double seconds = double(QDateTime(date, time, Qt::UTC).toSecsSinceEpoch());
    const QString fraction = match.captured(7);
    // The fraction's digits become a decimal: ".5" adds 0.5 and ".000250" adds 0.00025.
    if (!fraction.isEmpty())
        seconds += QStringLiteral("0.%1").arg(fraction).toDouble();
    const QString zone = match.captured(8);
    if (!zone.isEmpty() && zone.compare(QLatin1String("Z"), Qt::CaseInsensitive) != 0) {
        QString digits = zone.mid(1);
        digits.remove(QLatin1Char(':'));
        // For "+02:00" the digits are "0200", so the offset is 2·3600 + 0·60 = 7200 seconds. For
        // "-05:30" it is 19800.
        const int offset = digits.left(2).toInt() * 3600 + digits.mid(2, 2).toInt() * 60;
        // A local time ahead of UTC is brought back. "+02:00" subtracts 7200, while "-05:30"
        // subtracts −19800 and so adds 19800.
        seconds -= zone.startsWith(QLatin1Char('-')) ? -offset : offset;
    }
    return seconds;
}

} // namespace gf
