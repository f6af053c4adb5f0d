#pragma once
// State of the list of open sharing modules: the rows, their order, who may operate them, the
// row under the mouse, the two row text colours and the room's current module.

#include "platform/kivoroomengine/kivoroomenginetypes.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <QVector>

#include <functional>

class KivoCurrentSharingModuleListModel;

class KivoCurrentSharingModuleListModelPrivate : public QObject
{
    Q_OBJECT

public:
    explicit KivoCurrentSharingModuleListModelPrivate(KivoCurrentSharingModuleListModel *model);
    ~KivoCurrentSharingModuleListModelPrivate() override;

    // Newest creation time first; a null module after every real one.
    static bool isNewer(const SharingModuleModel &a, const SharingModuleModel &b);
    // Opens a model reset, applies change (when given) to the rows, sorts them, closes the reset
    // and announces the change: views never see rows that changed before the reset began.
    void resortAndRefresh(const std::function<void()> &change = std::function<void()>());

    KivoCurrentSharingModuleListModel *q;
    QVector<SharingModuleModel> modules;
    std::function<bool(const SharingModuleModel &, const SharingModuleModel &)> newestFirst;
    bool readOnly = false;
    int hoverRow = -1;
    QColor currentRowColor;
    QColor otherRowColor;
    QString currentModuleId;
};
