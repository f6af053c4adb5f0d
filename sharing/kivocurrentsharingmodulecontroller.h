#pragma once
// Room controller behind the list of the sharing modules open in the room; its main view is
// the list that the sharing area's top tool bar embeds.
//
// Least form for now: it owns the (empty) list model and an empty main view, declares the
// width request of its list and the list's sharing request, and ends a module through the room.
// The sharing subsystem adds the modules, the view and switching.

#include "platform/kivoroomengine/kivoroomenginetypes.h"
#include "room/kivoroomcontroller.h"

#include <QPointer>
#include <QVariantMap>

#include <functional>

class KivoCurrentSharingModuleListModel;

class KivoCurrentSharingModuleController : public KivoRoomController
{
    Q_OBJECT

public:
    explicit KivoCurrentSharingModuleController(QObject *parent = nullptr);
    ~KivoCurrentSharingModuleController() override;

    KivoCurrentSharingModuleListModel *listModel() const;
    // Ends the module; done gets 0 once the room removed it, else the error (also when no
    // request could be sent).
    void endUpSharingModule(SharingModuleModel module, bool switchToNext, std::function<void(int result)> done);

signals:
    // The list needs that width; isMedia when the current module is a media file.
    void customSizeChanged(bool isMedia, int width);
    // A sharing request made in the list.
    void requestSharing(QVariantMap params);

private:
    QPointer<KivoCurrentSharingModuleListModel> m_listModel;
};
