#pragma once
// The stream statistics table of the settings window: a header row, then one row per playing
// stream (name, channel, resolution, frame rate, bitrate, packet loss, delay). Users are added
// and removed as their streams start and stop playing; the rows are rebuilt only by refresh().

#include "platform/kivoroomengine/kivousermodelqt.h"

#include <QAbstractTableModel>
#include <QSharedPointer>
#include <QSize>
#include <QVector>
#include <functional>

class KivoStreamInfoModelPrivate;

class KivoStreamInfoModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    using UserPointer = QSharedPointer<KivoUserModelQt>;
    using UserComparator = std::function<bool(const UserPointer &, const UserPointer &)>;

    explicit KivoStreamInfoModel(QObject *parent = nullptr);
    ~KivoStreamInfoModel() override;

    // Back to the header row and one placeholder row of "-"; no users.
    void clear();
    // Lists the user (once) for a stream that now plays; an auxiliary stream also records its
    // kind (1 screen, 2 media file, 0 unknown). Returns whether the number of users changed.
    bool addUser(const UserPointer &user, bool fromMainStream, int auxStreamKind);
    // Drops the user unless the user's other stream still plays. Returns whether the number of
    // users changed.
    bool removeUser(const UserPointer &user, bool fromMainStream);
    // Drops every listed user that is not among the members (rows change at the next refresh).
    void removeIfNotIn(const QVector<UserPointer> &members);
    void sortUsers(const UserComparator &lessThan);
    // Rebuilds the rows from the listed users' playing streams.
    void refresh();

    // Width in pixels the statistics page gives the column; 0 for a column outside 0 to 6.
    static int columnWidth(int column);
    // "-" for no pixels, else the height class of the size ("720P", "1080P", "4K", …).
    static QString resolutionLabel(const QSize &size);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    // Scans the users from the last one, removing null entries; the index of the user, else -1.
    int findUser(const QString &id);

    KivoStreamInfoModelPrivate *d;
};
