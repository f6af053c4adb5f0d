/*
 * Compares a model's top-level counts with stored ones around every change. The constructor stores
 * the first counts, attaches Qt's tester and connects the signals; the "about to" signals lead to
 * aboutToChange(), which compares and marks a change as running, and the finished ones to
 * changed(), which stores the new counts. All faults go through fail() into one list. Probes that
 * accept text lists also share a process-wide message handler, which the first installs and the
 * last removes.
 */
#include "tests/support/kivomodelprobe.h"

#include <QAbstractItemModel>
#include <QAbstractItemModelTester>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QTime>
#include <QtTest>

#include <cstring>

namespace {

// The probes whose models show lists of texts, and the handler that was there before theirs.
QList<KivoModelProbe *> g_lenientProbes;
QtMessageHandler g_previousHandler = nullptr;

// A display value a view can paint as one text.
bool isText(const QVariant &value)
{
    // Types left out, such as bool, count as no text; callers let an invalid value pass before
    // asking.
    switch (value.userType()) {
    case QMetaType::QString:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::QDate:
    case QMetaType::QTime:
    case QMetaType::QDateTime:
        return true;
    default:
        return false;
    }
}

} // namespace

// The model must not be null: its counts are read here as the baseline for the first change.
KivoModelProbe::KivoModelProbe(QAbstractItemModel *model, Option option)
    : m_model(model)
    , m_option(option)
    , m_rows(model->rowCount())
    , m_columns(model->columnCount())
{
    if (m_option & AcceptStringListDisplay) {
        // Only the first lenient probe installs the handler. A second install would return
        // lenientHandler itself as the previous one, and it would then call itself without end.
        if (g_lenientProbes.isEmpty())
            g_previousHandler = qInstallMessageHandler(&KivoModelProbe::lenientHandler);
        // Joins the list before the tester is built, because the tester already checks the model
        // in its constructor and the handler must find this probe.
        g_lenientProbes.append(this);
        m_tester.reset(new QAbstractItemModelTester(model, QAbstractItemModelTester::FailureReportingMode::Warning));
    } else {
        m_tester.reset(new QAbstractItemModelTester(model, QAbstractItemModelTester::FailureReportingMode::QtTest));
    }
    using M = QAbstractItemModel;
    connect(model, &M::modelAboutToBeReset, this, [this] { aboutToChange("modelAboutToBeReset", QModelIndex()); });
    connect(model, &M::rowsAboutToBeInserted, this,
            [this](const QModelIndex &parent) { aboutToChange("rowsAboutToBeInserted", parent); });
    connect(model, &M::rowsAboutToBeRemoved, this,
            [this](const QModelIndex &parent) { aboutToChange("rowsAboutToBeRemoved", parent); });
    // The first argument of a move signal is the source parent, so a move is judged by where it
    // starts.
    connect(model, &M::rowsAboutToBeMoved, this,
            [this](const QModelIndex &parent) { aboutToChange("rowsAboutToBeMoved", parent); });
    connect(model, &M::columnsAboutToBeInserted, this,
            [this](const QModelIndex &parent) { aboutToChange("columnsAboutToBeInserted", parent); });
    connect(model, &M::columnsAboutToBeRemoved, this,
            [this](const QModelIndex &parent) { aboutToChange("columnsAboutToBeRemoved", parent); });
    connect(model, &M::layoutAboutToBeChanged, this, [this] { aboutToChange("layoutAboutToBeChanged", QModelIndex()); });

    // Reset and layout signals are passed on with an invalid index, which stands for the top
    // level.
    connect(model, &M::modelReset, this, [this] { changed(QModelIndex()); });
    connect(model, &M::rowsInserted, this, [this](const QModelIndex &parent) { changed(parent); });
    connect(model, &M::rowsRemoved, this, [this](const QModelIndex &parent) { changed(parent); });
    connect(model, &M::rowsMoved, this, [this](const QModelIndex &parent) { changed(parent); });
    connect(model, &M::columnsInserted, this, [this](const QModelIndex &parent) { changed(parent); });
    connect(model, &M::columnsRemoved, this, [this](const QModelIndex &parent) { changed(parent); });
    connect(model, &M::layoutChanged, this, [this] { changed(QModelIndex()); });
    // A data change checks only the named range; the display roles are scanned again at the next
    // finished change or check().
    connect(model, &M::dataChanged, this, &KivoModelProbe::checkDataChanged);
    checkDisplayRole();
}

KivoModelProbe::~KivoModelProbe()
{
    // The pointer clears itself when the model dies first; the faults found until then are still
    // reported below.
    if (m_model)
        check();
    if (!m_failures.isEmpty() && !m_reported)
        QTest::qFail(qPrintable(m_failures.join(QLatin1Char('\n'))), __FILE__, __LINE__);
    // The tester goes while this probe is still listed, so the handler outlives it.
    m_tester.reset();
    // A strict probe is not in the list, so nothing is removed and it leaves the handler alone.
    if (g_lenientProbes.removeAll(this) > 0 && g_lenientProbes.isEmpty())
        qInstallMessageHandler(g_previousHandler);
}

// Qt's checker in warning mode: its complaint about a display role that is no text is the one
// these models may raise; every other complaint is a failure of each lenient probe alive.
void KivoModelProbe::lenientHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // The category may be null. The checker's messages end here; all others go on to the previous
    // handler.
    if (context.category && std::strcmp(context.category, "qt.modeltest") == 0) {
        if (type != QtDebugMsg && type != QtInfoMsg && !message.contains(QLatin1String("canConvert<QString>()"))) {
            for (KivoModelProbe *probe : qAsConst(g_lenientProbes))
                probe->fail(QStringLiteral("Qt's model checker: ") + message);
        }
        return;
    }
    if (g_previousHandler)
        g_previousHandler(type, context, message);
}

bool KivoModelProbe::check()
{
    // While a change is running the counts may be old or new, so they are compared only between
    // changes.
    if (m_model && !m_changing) {
        if (m_model->rowCount() != m_rows || m_model->columnCount() != m_columns)
            fail(QStringLiteral("the counts moved from %1x%2 to %3x%4 without a signal")
                     .arg(m_rows)
                     .arg(m_columns)
                     .arg(m_model->rowCount())
                     .arg(m_model->columnCount()));
        checkDisplayRole();
    }
    return m_failures.isEmpty();
}

QStringList KivoModelProbe::failures() const
{
    // Asking once leaves the faults to the caller: the destructor then stays silent, also about
    // later ones.
    m_reported = true;
    return m_failures;
}

void KivoModelProbe::aboutToChange(const char *signal, const QModelIndex &parent)
{
    // Only top-level counts are stored, so a change below a valid parent has nothing to be
    // compared with.
    if (parent.isValid())
        return;
    if (m_model->rowCount() != m_rows || m_model->columnCount() != m_columns)
        fail(QStringLiteral("%1: the counts had already moved from %2x%3 to %4x%5")
                 .arg(QLatin1String(signal))
                 .arg(m_rows)
                 .arg(m_columns)
                 .arg(m_model->rowCount())
                 .arg(m_model->columnCount()));
    m_changing = true;
}

void KivoModelProbe::changed(const QModelIndex &parent)
{
    if (parent.isValid())
        return;
    m_changing = false;
    // The new counts become the baseline even after a fault, so one wrong step is not reported
    // again at the next.
    m_rows = m_model->rowCount();
    m_columns = m_model->columnCount();
    checkDisplayRole();
}

void KivoModelProbe::checkDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight)
{
    // The checks below need two valid cells, so this fault ends the function.
    if (!topLeft.isValid() || !bottomRight.isValid()) {
        fail(QStringLiteral("dataChanged with an invalid cell"));
        return;
    }
    if (topLeft.model() != m_model || bottomRight.model() != m_model)
        fail(QStringLiteral("dataChanged with a cell of another model"));
    if (topLeft.parent() != bottomRight.parent())
        fail(QStringLiteral("dataChanged over two parents"));
    if (topLeft.row() > bottomRight.row() || topLeft.column() > bottomRight.column())
        fail(QStringLiteral("dataChanged from (%1,%2) to (%3,%4)")
                 .arg(topLeft.row())
                 .arg(topLeft.column())
                 .arg(bottomRight.row())
                 .arg(bottomRight.column()));
    // The stored counts hold only between changes and only for the top level. With 5 rows
    // announced, row 4 is the last one allowed and row 5 is a fault.
    if (!topLeft.parent().isValid() && !m_changing
        && (bottomRight.row() >= m_rows || bottomRight.column() >= m_columns))
        fail(QStringLiteral("dataChanged names (%1,%2) outside the announced %3x%4")
                 .arg(bottomRight.row())
                 .arg(bottomRight.column())
                 .arg(m_rows)
                 .arg(m_columns));
}

void KivoModelProbe::checkDisplayRole()
{
    if (m_option & AcceptStringListDisplay)
        checkTextRoles();
    const int rows = m_model->rowCount();
    const int columns = m_model->columnCount();
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            // An invalid value means that the cell has no text, which is allowed.
            const QVariant value = m_model->index(row, column).data(Qt::DisplayRole);
            if (!value.isValid() || isText(value))
                continue;
            if ((m_option & AcceptStringListDisplay) && value.userType() == QMetaType::QStringList)
                continue;
            // Type ids from QMetaType::User upwards belong to types registered at run time, not to
            // Qt's built-in ones.
            if ((m_option & AcceptRecordDisplay) && value.userType() >= QMetaType::User)
                continue;
            fail(QStringLiteral("display role of (%1,%2) is a %3")
                     .arg(row)
                     .arg(column)
                     .arg(QLatin1String(value.typeName())));
            // Stops at the first bad cell, so a wrong column does not give one fault per row.
            return;
        }
    }
}

void KivoModelProbe::checkTextRoles()
{
    // Only the first cell is sampled, and an empty model has none.
    if (m_model->rowCount() == 0 || m_model->columnCount() == 0)
        return;
    const QModelIndex first = m_model->index(0, 0);
    for (int role : {int(Qt::ToolTipRole), int(Qt::StatusTipRole), int(Qt::WhatsThisRole)}) {
        const QVariant value = first.data(role);
        if (value.isValid() && !value.canConvert<QString>())
            fail(QStringLiteral("role %1 of (0,0) is a %2").arg(role).arg(QLatin1String(value.typeName())));
    }
}

void KivoModelProbe::fail(const QString &what)
{
    const QString line = QStringLiteral("%1: %2").arg(m_model ? QLatin1String(m_model->metaObject()->className())
                                                              : QLatin1String("gone"),
                                                      what);
    // The checks run again after every change, so the same text is kept only once.
    if (!m_failures.contains(line))
        m_failures.append(line);
}
