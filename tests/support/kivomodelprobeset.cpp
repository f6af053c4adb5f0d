/*
 * Keeps one probe per model and picks its option from the model's class. attachAll() walks an
 * object tree and hands the project's models to attach(), which skips those already probed. The
 * probes, models and class names are added and cleared together.
 */
#include "tests/support/kivomodelprobeset.h"

#include <QAbstractItemModel>

namespace {

bool showsTextLists(const QAbstractItemModel *model)
{
    static const char *const kClasses[] = {"KivoConferenceRoomDetailTableModel", "KivoConferenceTimeModel",
                                           "KivoHierarchySearchTableModel", "KivoPaytTradeFlowTableModel"};
    for (const char *name : kClasses) {
        // inherits() also matches subclasses, and it goes by name, so the model's header is not
        // needed.
        if (model->inherits(name))
            return true;
    }
    return false;
}

// The cloud-disk list gives its title delegate a record of its own in the display role.
bool showsRecords(const QAbstractItemModel *model)
{
    return model->inherits("KivoCoursewareListModel") || model->inherits("KivoCoursewareListProxyModel");
}

bool isOurs(const QAbstractItemModel *model)
{
    // A class without Q_OBJECT goes by the name of its nearest base that has it.
    return QByteArray(model->metaObject()->className()).startsWith("Kivo");
}

} // namespace

KivoModelProbeSet::KivoModelProbeSet() = default;

KivoModelProbeSet::~KivoModelProbeSet()
{
    clear();
}

int KivoModelProbeSet::attachAll(QObject *root)
{
    if (!root)
        return int(m_probes.size());
    if (auto *model = qobject_cast<QAbstractItemModel *>(root)) {
        if (isOurs(model))
            attach(model);
    }
    // The search is recursive, but it finds only models that have root among their QObject
    // ancestors.
    for (QAbstractItemModel *model : root->findChildren<QAbstractItemModel *>()) {
        if (isOurs(model))
            attach(model);
    }
    return int(m_probes.size());
}

void KivoModelProbeSet::attach(QAbstractItemModel *model)
{
    if (!model)
        return;
    for (const QPointer<QAbstractItemModel> &probed : qAsConst(m_models)) {
        // The pointer of a destroyed model is null, so a new model at the same address is still
        // probed.
        if (probed == model)
            return;
    }
    m_models.append(model);
    m_classNames.append(QString::fromLatin1(model->metaObject()->className()));
    KivoModelProbe::Option option = KivoModelProbe::NoOption;
    if (showsTextLists(model))
        option = KivoModelProbe::AcceptStringListDisplay;
    else if (showsRecords(model))
        option = KivoModelProbe::AcceptRecordDisplay;
    m_probes.push_back(std::make_unique<KivoModelProbe>(model, option));
}

bool KivoModelProbeSet::check()
{
    bool kept = true;
    for (const auto &probe : m_probes)
        kept = probe->check() && kept;
    return kept;
}

QStringList KivoModelProbeSet::failures() const
{
    QStringList all;
    for (const auto &probe : m_probes)
        all += probe->failures();
    return all;
}

QStringList KivoModelProbeSet::classNames() const
{
    return m_classNames;
}

void KivoModelProbeSet::clear()
{
    // Each probe makes its last check as it goes, which can fail the running test.
    m_probes.clear();
    m_models.clear();
    m_classNames.clear();
}
