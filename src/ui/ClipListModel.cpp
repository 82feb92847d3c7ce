/*
 * Keeps the clip rows a QML strip binds to in step with the workspace's list. setClips turns each
 * update into row removals, per-row changes and appended rows, and resets the whole model only
 * when the surviving clips no longer lead the new list in order.
 */
#include "ui/ClipListModel.h"

#include <cmath>

namespace gf {

ClipListModel::ClipListModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

QString clipDurationText(const std::optional<double> &seconds)
{
    // No length yet, a non-finite length or a negative one gives empty text; 125.7 s floors to 125
    // and shows as 2:05.
    if (!seconds || !std::isfinite(*seconds) || *seconds < 0)
        return {};
    const auto whole = static_cast<qint64>(std::floor(*seconds));
    return QStringLiteral("%1:%2").arg(whole / 60).arg(whole % 60, 2, 10, QLatin1Char('0'));
}

void ClipListModel::setClips(const QList<VideoClip> &clips, const std::optional<QString> &activeId)
{
    // Clips only ever come and go one drop or one removal at a time, and keep their order, so
    // removing the rows that left and appending the new ones is enough to keep delegates alive.
    for (qsizetype row = m_clips.size() - 1; row >= 0; --row) {
        // Rows are checked from the last down, so removing one never shifts a row still to be
        // checked; a row stays if any new clip has its id.
        const bool kept = std::any_of(
            clips.begin(), clips.end(), [&](const VideoClip &c) { return c.id == m_clips[row].id; });
        if (!kept) {
            beginRemoveRows({}, int(row), int(row));
            m_clips.removeAt(row);
            endRemoveRows();
        }
    }
    // The surviving rows must be a prefix of the new list in the same order. A new clip placed
    // before or between them, or fewer new clips than survivors, fails this and the model is
    // reset.
    const bool sameOrder = [&] {
        for (qsizetype i = 0; i < m_clips.size(); ++i) {
            if (i >= clips.size() || clips[i].id != m_clips[i].id)
                return false;
        }
        return true;
    }();
    if (!sameOrder) {
        beginResetModel();
        m_clips = clips;
        m_activeId = activeId;
        endResetModel();
        return;
    }
    const qsizetype kept = m_clips.size();
    const std::optional<QString> oldActive = m_activeId;
    // The new id is stored before dataChanged, so data() already reports the new selection; when
    // it moves from clip A to clip B, both rows are signalled even if their clips are unchanged.
    m_activeId = activeId;
    for (qsizetype i = 0; i < kept; ++i) {
        const bool selectionChanged = (oldActive == m_clips[i].id) != (activeId == m_clips[i].id);
        if (clips[i] != m_clips[i] || selectionChanged) {
            m_clips[i] = clips[i];
            emit dataChanged(index(int(i)), index(int(i)));
        }
    }
    // The prefix was made equal above, so assigning the whole list only adds the tail rows.
    if (clips.size() > kept) {
        beginInsertRows({}, int(kept), int(clips.size() - 1));
        m_clips = clips;
        endInsertRows();
    }
}

int ClipListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_clips.size());
}

QVariant ClipListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_clips.size())
        return {};
    const VideoClip &clip = m_clips[index.row()];
    switch (role) {
    case IdRole:
        return clip.id;
    case Qt::DisplayRole:
    case NameRole:
        return clip.name;
    case UrlRole:
        return clip.url;
    case DurationTextRole:
        return clipDurationText(clip.duration);
    case SelectedRole:
        // An empty active id selects no row.
        return m_activeId == clip.id;
    default:
        return {};
    }
}

QHash<int, QByteArray> ClipListModel::roleNames() const
{
    return { { IdRole, "clipId" }, { NameRole, "name" }, { UrlRole, "url" },
        { DurationTextRole, "durationText" }, { SelectedRole, "selected" } };
}

} // namespace gf
