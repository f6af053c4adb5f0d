#pragma once
// The layout selection pop-up: the row of modes without sharing (gallery, speech) or the row
// of sharing modes (side by side, embedded video, data only), and under it the "sync layout to
// attendees" row. It shows the state its owner pushes in and emits the user's choices; an
// overlay blocks it while the room's layout is synchronised by somebody else.

#include "platform/kivoroomengine/kivoroomenginetypes.h"
#include "platform/kivoutils/kivowidget.h"

class QStackedLayout;
class KivoRoomLayoutAutoSyncPage;
class KivoRoomModePage;

class KivoRoomLayoutSelectPage : public KivoWidget
{
    Q_OBJECT

public:
    explicit KivoRoomLayoutSelectPage(QWidget *parent = nullptr);
    ~KivoRoomLayoutSelectPage() override;

    // Row of the sharing modes (248 wide) or of the others (172 wide); renews the mask.
    void setSharingLayouts(bool sharing);
    void setLayoutMode(RoomService::LayoutMode mode);
    void setCanSyncLayout(bool canSync);
    void setIsMultiScreen(bool multiScreen);
    void setRemoteSyncing(bool syncing);

    KivoRoomModePage *modePage(int index) const;
    int currentRow() const;
    KivoRoomLayoutAutoSyncPage *autoSyncPage() const;
    QWidget *overlay() const;

    // Gives the widget a window mask of its current size with rounded corners.
    static void applyRoundedMask(QWidget *widget, int radius);

signals:
    void layoutModeChanged(RoomService::LayoutMode mode);
    void syncToRemote(bool sync);

private:
    void refresh();

    bool m_canSyncLayout = false;
    bool m_remoteSyncing = false;
    bool m_multiScreen = false;
    QStackedLayout *m_stack = nullptr;
    KivoRoomModePage *m_rows[2] = { nullptr, nullptr };
    KivoRoomLayoutAutoSyncPage *m_autoSync = nullptr;
    QWidget *m_overlay = nullptr;
};
