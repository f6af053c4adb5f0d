#pragma once
// One row of layout tiles; at most one tile is checked through the user's presses.

#include "platform/kivoroomengine/kivoroomenginetypes.h"

#include <QList>
#include <QWidget>

class QHBoxLayout;
class KivoRoomLayoutModeItem;

class KivoRoomModePage : public QWidget
{
    Q_OBJECT

public:
    explicit KivoRoomModePage(QWidget *parent);
    ~KivoRoomModePage() override;

    void addModeItem(const QString &title, RoomService::LayoutMode mode);
    // Checks the tiles of that mode and unchecks the others; emits nothing.
    void setLayoutMode(RoomService::LayoutMode mode);
    QList<KivoRoomLayoutModeItem *> items() const;

signals:
    void layoutModeChanged(RoomService::LayoutMode mode);

private:
    void onItemCheckedChanged(RoomService::LayoutMode mode);

    QHBoxLayout *m_layout = nullptr;
    QList<KivoRoomLayoutModeItem *> m_items;
};
