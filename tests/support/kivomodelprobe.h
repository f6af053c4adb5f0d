#pragma once
// Watches an item model while a test drives it: Qt's own QAbstractItemModelTester (reporting
// through Qt Test) plus the checks it leaves out. A model announces a change before it makes
// it: at every "about to" signal (reset, rows or columns inserted, removed or moved, layout)
// the row and column counts of the top level are still those of the last finished change, and
// between changes they never move without a signal (check() compares them). Every dataChanged
// names two valid cells of this model under one parent, top-left before bottom-right. The
// display role of every top-level cell is empty or a text (a number or a date is one too); a
// model whose display role is a list of texts by design says so with AcceptStringListDisplay:
// Qt's checker then reports through a message handler that lets its text-role complaint pass
// and keeps every other one as a failure (the tool-tip, status-tip and what's-this roles are
// checked here instead). Each fault found is kept in failures() with the signal that showed it;
// a probe whose faults nobody asked for fails the running test when it goes.

#include <QObject>
#include <QtGlobal>
#include <QPointer>
#include <QStringList>

#include <memory>

class QAbstractItemModel;
class QAbstractItemModelTester;
class QModelIndex;

class KivoModelProbe : public QObject
{
    Q_OBJECT

public:
    // AcceptRecordDisplay: a model whose display role carries a record of its own registered
    // type for its delegate (the cloud-disk list's title cell) passes that value too.
    enum Option { NoOption = 0, AcceptStringListDisplay = 1, AcceptRecordDisplay = 2 };

    explicit KivoModelProbe(QAbstractItemModel *model, Option option = NoOption);
    ~KivoModelProbe() override;

    // Compares the counts with those of the last announced change and checks the display role
    // of every cell; returns whether no fault has been found so far.
    bool check();
    QStringList failures() const;

private:
    void aboutToChange(const char *signal, const QModelIndex &parent);
    void changed(const QModelIndex &parent);
    void checkDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight);
    void checkDisplayRole();
    void checkTextRoles();
    void fail(const QString &what);
    static void lenientHandler(QtMsgType type, const QMessageLogContext &context, const QString &message);

    QPointer<QAbstractItemModel> m_model;
    std::unique_ptr<QAbstractItemModelTester> m_tester;
    Option m_option;
    int m_rows = 0;
    int m_columns = 0;
    bool m_changing = false;
    QStringList m_failures;
    mutable bool m_reported = false;
};
