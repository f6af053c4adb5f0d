#pragma once
// Model probes (see kivomodelprobe.h) on every item model of the project's own below a window or
// controller, for a test that drives them through their controller. The models whose display
// role is a list of texts by design (the room occupancy grid, the time list, the attendee list
// and the order table) get KivoModelProbe::AcceptStringListDisplay, the cloud-disk list and its
// proxy (a title record for their delegate) KivoModelProbe::AcceptRecordDisplay; others get the
// full check.

#include "tests/support/kivomodelprobe.h"

#include <QList>
#include <QPointer>
#include <QStringList>

#include <memory>
#include <vector>

class QAbstractItemModel;
class QObject;

class KivoModelProbeSet
{
public:
    KivoModelProbeSet();
    ~KivoModelProbeSet();

    // Probes root (when it is a model) and every model below it whose class is the project's
    // ("Kivo..."), each model once; returns how many models are probed in all.
    int attachAll(QObject *root);
    // Probes one model (once), with the option its class calls for.
    void attach(QAbstractItemModel *model);
    // Checks every probe (see KivoModelProbe::check); true when none found a fault.
    bool check();
    QStringList failures() const;
    // The class names probed so far, for tests that make sure a model was reached.
    QStringList classNames() const;
    void clear();

private:
    std::vector<std::unique_ptr<KivoModelProbe>> m_probes;
    QList<QPointer<QAbstractItemModel>> m_models;
    QStringList m_classNames;
};
