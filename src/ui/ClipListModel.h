#pragma once

#include "video/VideoClip.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

namespace gf {

// The front clips as the clip strip shows them: one row per clip in library order, with the
// selection and the length text ready to bind. The workspace feeds it; views only read it.
// GUI thread only.
class ClipListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The workspace owns the clip list")
public:
    enum Role { IdRole = Qt::UserRole + 1, NameRole, UrlRole, DurationTextRole, SelectedRole };

    explicit ClipListModel(QObject *parent = nullptr);

    // Replaces the rows with `clips`, keeping rows that stay the same so views keep their
    // delegates (and thumbnails) across updates.
    void setClips(const QList<VideoClip> &clips, const std::optional<QString> &activeId);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    QList<VideoClip> m_clips;
    std::optional<QString> m_activeId;
};

// A card's length text: ⌊d ÷ 60⌋ ":" ⌊d mod 60⌋ in two digits; empty while unknown.
QString clipDurationText(const std::optional<double> &seconds);

} // namespace gf
