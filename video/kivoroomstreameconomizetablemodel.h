#pragma once
// The rows of the reduced-traffic view: the listed members whose microphone is on, in the
// room's member order. The video-only scene controller feeds the sources and the functions that
// judge members; the members' microphone and camera changes rebuild the rows.

#include "settings/video/kivovideosourcemodel.h"

#include <QAbstractTableModel>
#include <QSharedPointer>
#include <QString>

#include <functional>

class KivoUserModelQt;

class KivoRoomStreamEconomizeTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    // Data role of a row's role suffix alone.
    static constexpr int RoleSuffixRole = Qt::UserRole + 1;

    using UserFunc = std::function<bool(QString)>;
    using ArrangeFunc = std::function<void(QVector<QSharedPointer<KivoVideoSourceModel>> &)>;

    explicit KivoRoomStreamEconomizeTableModel(QObject *parent);
    ~KivoRoomStreamEconomizeTableModel() override;

    QString selfUserId;

    void setSelfSource(QSharedPointer<KivoVideoSourceModel> source);
    QSharedPointer<KivoVideoSourceModel> selfSource() const;
    void setIsAdminFunc(UserFunc func);
    void setIsHostFunc(UserFunc func);
    void setIsMutedFunc(UserFunc func);
    void setArrangeFunc(ArrangeFunc func);
    bool isAdmin(const QString &userId) const;
    bool isHost(const QString &userId) const;

    // Replaces the listable sources and the rows (both put in the room's order).
    void setSources(const videoSourceVector &allSources, const videoSourceVector &visibleSources);
    videoSourceVector visibleSources() const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    // "(host)" or "(admin)" in the UI language, else empty.
    QString roleSuffix(const QSharedPointer<KivoVideoSourceModel> &source) const;

public slots:
    void onUserMuteStateChanged(QSharedPointer<KivoUserModelQt> user, bool isMute);
    void onUserVideoStateChanged(QSharedPointer<KivoUserModelQt> user, bool enabled);
    void onUserAVStateChanged(QSharedPointer<KivoUserModelQt> user);

signals:
    void sourceChanged();

private:
    UserFunc m_isAdminFunc = [](QString) { return false; };
    UserFunc m_isHostFunc = [](QString) { return false; };
    UserFunc m_isMutedFunc = [](QString) { return false; };
    QSharedPointer<KivoVideoSourceModel> m_selfSource;
    videoSourceVector m_allSources;
    videoSourceVector m_visibleSources;
    ArrangeFunc m_arrangeFunc = [](QVector<QSharedPointer<KivoVideoSourceModel>> &) {};
};
