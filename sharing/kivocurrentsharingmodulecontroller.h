#pragma once
// Room controller behind the list of the sharing modules open in the room; its main view is
// the list that the sharing area's top tool bar embeds.
//
// Least form for now: it owns the (empty) list model and an empty main view and declares the
// width request of its list. The sharing subsystem adds the modules, the view and switching.

#include "room/kivoroomcontroller.h"

#include <QPointer>

class KivoCurrentSharingModuleListModel;

class KivoCurrentSharingModuleController : public KivoRoomController
{
    Q_OBJECT

public:
    explicit KivoCurrentSharingModuleController(QObject *parent = nullptr);
    ~KivoCurrentSharingModuleController() override;

    KivoCurrentSharingModuleListModel *listModel() const;

signals:
    // The list needs that width; isMedia when the current module is a media file.
    void customSizeChanged(bool isMedia, int width);

private:
    QPointer<KivoCurrentSharingModuleListModel> m_listModel;
};
