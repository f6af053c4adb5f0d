#pragma once
// The opener's bar of a courseware's open-sync: a sentence, the members that have opened the
// document out of those expected ("3/7"), and a close button. Closing it, or the end of the
// sync, marks the followed courseware's open-sync finished.

#include "platform/kivoutils/kivowidget.h"

#include <functional>
#include <memory>

class KivoCoursewareSyncModel;
struct KivoCoursewareSyncTipPrivate;

class KivoCoursewareSyncTip : public KivoWidget
{
    Q_OBJECT

public:
    explicit KivoCoursewareSyncTip(QWidget *parent = nullptr);
    ~KivoCoursewareSyncTip() override;

    // Attaches the tip to a sync model (null detaches).
    void setSyncModel(KivoCoursewareSyncModel *model);
    KivoCoursewareSyncModel *syncModel() const;
    // Runs after every size change of the numbers (the owner re-centres the tip).
    void setLayoutChangedHandler(std::function<void()> handler);

signals:
    void openSyncFinished();

protected slots:
    void onOpenSyncChanged(int step, int count);
    void onOpenSyncFinished();

private:
    void onCloseClicked();

    std::unique_ptr<KivoCoursewareSyncTipPrivate> d;
};
