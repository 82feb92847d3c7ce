/*
 * Decodes an export's pictures on a background thread that the constructor starts. For each frame
 * of the stretch, run asks a PictureAtTime for the front picture and, when a rear camera is set,
 * for the rear picture, then queues both in m_ready under m_mutex. take pops from that queue on
 * the consumer's side, and both sides wait on m_changed. Because push blocks while kFramesAhead
 * frames are waiting, decoding stays at most that far ahead. run sets m_done on every way out, and
 * the destructor sets m_stopping and joins the thread.
 */
#include "export/StretchDecoder.h"

#include "export/ExportLog.h"

#include <algorithm>

namespace gf {

namespace {
// The queue bound: push waits while this many frames are waiting to be taken.
constexpr std::size_t kFramesAhead = 3;
// Reading forward beats a seek for jumps up to about a key-frame interval.
constexpr double kLongestReadAhead = 2.0;
} // namespace

PictureAtTime::PictureAtTime(std::unique_ptr<FrameSource> source)
    : m_source(std::move(source))
{
}

// Seeks to `seconds` and decodes one frame beyond it; m_next is empty when nothing follows.
Status PictureAtTime::refill(double seconds)
{
    auto frame = m_source->seek(seconds);
    if (!frame)
        return Status::failure(frame.error());
    m_current = std::move(*frame);
    auto next = m_source->next();
    m_next = next ? std::optional<VideoFrame>(std::move(*next)) : std::nullopt;
    return {};
}

Result<QImage> PictureAtTime::at(double seconds)
{
    // Example: with the current frame at 10.0 s, a request for 11.5 reads forward, while 12.5 or
    // 9.9 seeks. The !m_current test comes first because the other two tests dereference it.
    const bool jump = !m_current || seconds < m_current->time || seconds > m_current->time + kLongestReadAhead;
    if (jump) {
        if (Status sought = refill(seconds); !sought)
            return Result<QImage>::failure(sought.error());
    }
    // Moves forward while the next frame is due. With frames at 10.000, 10.033 and 10.067, a
    // request for 10.05 stops on 10.033.
    while (m_next && m_next->time <= seconds) {
        m_current = std::move(m_next);
        auto next = m_source->next();
        // A damaged frame ends the reading there; the last good picture stays on screen.
        m_next = next ? std::optional<VideoFrame>(std::move(*next)) : std::nullopt;
    }
    // m_current is set here, either by an earlier call or by the refill that just succeeded.
    return m_current->image;
}

StretchDecoder::StretchDecoder(std::unique_ptr<FrameSource> front, QSize frontTarget, std::optional<RearCamera> rear,
                               std::function<QSize(QSize)> rearTarget, ExportStretch stretch, int frameCount,
                               ExportCancelToken cancel)
    : m_rear(std::move(rear))
    , m_rearTarget(std::move(rearTarget))
    , m_stretch(stretch)
    , m_frameCount(frameCount)
    , m_cancel(std::move(cancel))
{
    // The front output is fixed before the source is handed over to its reader.
    front->setOutput(frontTarget, FrameSource::Format::Bgra, FrameSource::Quality::Good);
    m_front = std::make_unique<PictureAtTime>(std::move(front));
    // The rear source moves into m_rearReader; m_rear keeps the clip list, the index and the
    // offset.
    if (m_rear && m_rear->source) {
        m_rear->source->setOutput(m_rearTarget(m_rear->source->info().frameSize()));
        m_rearReader = std::make_unique<PictureAtTime>(std::move(m_rear->source));
    }
    // The thread starts last, after every member that run reads has been set.
    m_thread = std::thread([this] { run(); });
}

StretchDecoder::~StretchDecoder()
{
    {
        // Setting m_stopping under the lock and notifying releases a push that is blocked on a
        // full queue; run then leaves at its next check.
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        m_changed.notify_all();
    }
    m_thread.join();
}

std::optional<StretchPictures> StretchDecoder::take()
{
    std::unique_lock lock(m_mutex);
    // Frames already queued are still handed out after m_done, and nothing is returned only once
    // the queue is empty.
    m_changed.wait(lock, [this] { return !m_ready.empty() || m_done; });
    if (m_ready.empty())
        return std::nullopt;
    StretchPictures pictures = std::move(m_ready.front());
    m_ready.pop_front();
    // Wakes a push that is waiting for room.
    m_changed.notify_all();
    return pictures;
}

QString StretchDecoder::error() const
{
    std::lock_guard lock(m_mutex);
    return m_error;
}

void StretchDecoder::push(StretchPictures pictures)
{
    std::unique_lock lock(m_mutex);
    // m_stopping lets the destructor unblock this wait even when the queue is full.
    m_changed.wait(lock, [this] { return m_ready.size() < kFramesAhead || m_stopping; });
    m_ready.push_back(std::move(pictures));
    m_changed.notify_all();
}

void StretchDecoder::rearPicture(StretchPictures &pictures)
{
    if (!m_rearReader)
        return;
    RearCamera &rear = *m_rear;
    const double t = pictures.videoTime;
    double duration = m_rearReader->source().info().duration;
    // Moves to the next rear clip when rear time comes within 0.1 s of this clip's end and a later
    // clip exists. With offset 5, duration 60 and t 55, rear time 60 ≥ 59.9, so the offset becomes
    // −55 and the rear time restarts at 0.
    if (t + rear.offset >= duration - 0.1 && rear.index >= 0 && rear.index < rear.clips.size() - 1) {
        ++rear.index;
        const VideoClip &next = rear.clips[rear.index];
        qCInfo(lcExport).noquote() << QStringLiteral("Rear clip ended (dur=%1s), loading next: %2 (idx=%3)")
                                          .arg(duration, 0, 'f', 1).arg(next.name).arg(rear.index);
        auto opened = FrameSource::open(next.localPath());
        if (opened && (*opened)->info().hasVideo) {
            (*opened)->setOutput(m_rearTarget((*opened)->info().frameSize()));
            m_rearReader = std::make_unique<PictureAtTime>(std::move(*opened));
            rear.offset -= duration;
            duration = m_rearReader->source().info().duration;
        } else {
            // The old reader stays in place, and the clamp below holds the rear time near its end.
            qCWarning(lcExport).noquote() << "Failed to load video:" << next.url.left(50);
        }
    }
    // Clamps rear time to [0, duration − 0.1]: an offset of −3 at t = 1 gives 0.
    const double rearTime = std::max(0.0, std::min(t + rear.offset, duration - 0.1));
    pictures.hasRear = true;
    pictures.rearSize = m_rearReader->source().info().frameSize();
    // A failed rear decode leaves `rear` as it was while hasRear is still true; only a front
    // failure stops the run.
    if (auto picture = m_rearReader->at(rearTime))
        pictures.rear = std::move(*picture);
}

void StretchDecoder::run()
{
    for (int i = 0; i < m_frameCount; ++i) {
        {
            std::lock_guard lock(m_mutex);
            if (m_stopping)
                break;
        }
        if (m_cancel.isCancelled())
            break;
        StretchPictures pictures;
        pictures.index = i;
        // Frame i is shown at stretch start + i / EXPORT_FPS.
        pictures.videoTime = m_stretch.start + double(i) / EXPORT_FPS;
        auto front = m_front->at(pictures.videoTime);
        if (!front) {
            std::lock_guard lock(m_mutex);
            // The error is recorded before the break, so take's empty result can be told apart
            // from a normal end through error().
            m_error = QStringLiteral("Decoding the clip failed: %1").arg(front.error());
            break;
        }
        pictures.front = std::move(*front);
        rearPicture(pictures);
        push(std::move(pictures));
    }
    // Reached after every frame, on stop, on cancellation or on failure; it wakes a take that is
    // waiting on an empty queue.
    std::lock_guard lock(m_mutex);
    m_done = true;
    m_changed.notify_all();
}

} // namespace gf
