#pragma once
// The roster table of the participants panel: one row per member in the order the participants
// controller hands them over (the engine's order). Rows read the engine's member objects on
// every call; a member whose state changed is announced (memberChanged), so that an open list
// shows the change at once.

#include "platform/kivoroomengine/kivoroomenginetypes.h"

#include <QAbstractTableModel>
#include <QVector>

class KivoMemberListModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    // A map of the member's state: "id", "name", "speakerMute", "camera", "microphone",
    // "permission", "isSelf", "role", "isWaiting".
    static constexpr int MemberDataRole = Qt::UserRole + 1;

    explicit KivoMemberListModel(QObject *parent = nullptr);
    ~KivoMemberListModel() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    // The member of the index's row; null for an invalid index or a row past the roster.
    UserModel memberAt(const QModelIndex &index) const;
    // Replaces the whole roster (one model reset).
    void setMembers(const QVector<UserModel> &members);
    // The row of that member changed (dataChanged for it); nothing for a member not listed.
    void memberChanged(const QString &userId);

    // The name with its role suffix, the name elided to 200 pixels minus the suffix at 14 pixels.
    static QString displayText(const UserModel &member);
    static QVariantMap memberData(const UserModel &member);

private:
    QVector<UserModel> m_members;
};
