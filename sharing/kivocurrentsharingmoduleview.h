#pragma once
// The bar that names the room's current sharing module: its type icon, its title with a tool
// tip saying who shares it, a moving audio wave while it is a playing media file, and a drop
// button that opens a popup with the list of every open module. It drives the audio waves of
// the header and of the list rows, sizes itself to its content and reports the width, and hides
// its controls while the local user may not operate the list.

#include "platform/kivoroomengine/kivoroomenginetypes.h"
#include "platform/kivoutils/kivowidget.h"

#include <QMap>
#include <QMetaObject>
#include <QPointer>

class KivoCurrentSharingModuleList;
class KivoCurrentSharingModuleListModel;
class QPainter;

class KivoCurrentSharingModuleView : public KivoWidget
{
    Q_OBJECT

public:
    // The wave of one media file: its bars' offset (0 to 6) and direction, and the timer that
    // moves them while the file plays (0: none).
    struct MediaWaveState
    {
        bool rising = true;
        int offset = 0;
        int timerId = 0;
        quint64 moduleId = 0;
        QMetaObject::Connection connection;
    };

    explicit KivoCurrentSharingModuleView(QWidget *parent = nullptr);
    ~KivoCurrentSharingModuleView() override;

    KivoCurrentSharingModuleList *list() const;
    QWidget *dropListPopup() const;
    void setSelfUser(UserModel user);
    // Sizes the list and its popup for that many rows (at most six shown at once).
    void setListRowCount(int rows);
    void setReadOnly(bool readOnly);
    bool isReadOnly() const;
    void setDropListVisible(bool visible);
    // Computes the width of the header's content, takes it and reports it.
    void adjustHeaderWidth();
    void refreshCurrentSharingMediaWave(KivoCurrentSharingModuleListModel *listModel);
    void refreshOtherSharingMediaWave(KivoCurrentSharingModuleListModel *listModel);

    const QMap<quint64, MediaWaveState> &waveStates() const;
    quint64 currentWaveModuleId() const;

public slots:
    // Shows the model's current module and rebuilds every wave from the model.
    void onListRefresh(KivoCurrentSharingModuleListModel *listModel);

signals:
    void hover(bool isHover);
    // 1 when the drop button opened the list, 0 when it closed it.
    void viewModeChanged(int viewMode);
    void customSizeChanged(int width);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void buildHeader();
    void buildPopup();
    void onDropButtonClicked();
    void onOtherReservedChanged(SharingModuleModel module, uint reserved);
    void onCurrentReservedChanged(SharingModuleModel module, uint reserved);
    void paintHeaderWave(QPainter *painter) const;
    void clearWaves();
    // Stores the wave under its module id, ending the timer and connection of the one it replaces.
    void replaceWave(const MediaWaveState &wave);
    bool isEmbedded() const;

    QMap<quint64, MediaWaveState> m_waves;
    quint64 m_currentWaveModuleId = 0;
    UserModel m_selfUser;
    bool m_readOnly = false;
    QPointer<KivoCurrentSharingModuleList> m_list;
    QPointer<QWidget> m_dropListPopup;
};
