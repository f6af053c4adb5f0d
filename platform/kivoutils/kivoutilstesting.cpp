/*
 * Holds what a test scripts and what it later inspects: queued message-box answers, recorded
 * notices and per-configuration file overrides sit in one shared state object, while style, table
 * and locale overrides are written straight into the themer and the system info. Answers leave the
 * queue as they are taken, whereas notices pile up until cleared. Tests also find open dialogs and
 * indicators here and press their buttons. Nothing is locked, so calls belong on one thread.
 */
#include "platform/kivoutils/kivoutilstesting.h"

#include "platform/kivoutils/kivodialog.h"
#include "platform/kivoutils/kivoindicator.h"
#include "platform/kivoutils/kivopowerwatcher.h"
#include "platform/kivoutils/kivosysteminfo.h"
#include "platform/kivoutils/kivothemer.h"
#include "platform/kivoutils/kivotoolbutton.h"

#include <QActionGroup>
#include <QAction>
#include <QCheckBox>
#include <QHash>
#include <QQueue>

namespace {
struct TestState
{
    // Also switched on by queueing an answer, and it stays on once the queue is empty.
    bool scripted = false;
    QQueue<int> answers;
    QList<KivoNoticeRecord> notices;
    int forcedBlur = -1;
    QHash<QString, QString> toolFiles;
};

TestState &state()
{
    // Built on first use, so it does not depend on the initialisation order of other files'
    // globals.
    static TestState s;
    return s;
}
} // namespace

void KivoUtilsTesting::reset()
{
    // Assigning a fresh object returns each field to its initialiser, so a field added to
    // TestState is covered automatically. The themer's overrides live outside it and need a line
    // each below.
    state() = TestState();
    KivoThemer *t = KivoThemer::instance();
    t->m_missingTables.clear();
    t->m_missingStyleSheets.clear();
    t->m_allStyleSheetsMissing = false;
    t->m_styleSheetFolder.clear();
    KivoSystemInfo::setLocaleSource({});
}

void KivoUtilsTesting::setSystemLocale(const QLocale &locale)
{
    // The locale is captured by value because the source outlives this call and the caller's
    // reference.
    KivoSystemInfo::setLocaleSource([locale]() { return locale; });
}

void KivoUtilsTesting::setScriptedMessageBoxes(bool scripted)
{
    state().scripted = scripted;
}

bool KivoUtilsTesting::scriptedMessageBoxes()
{
    return state().scripted;
}

void KivoUtilsTesting::enqueueMessageBoxAnswer(int answer)
{
    state().scripted = true;
    state().answers.enqueue(answer);
}

int KivoUtilsTesting::pendingMessageBoxAnswers()
{
    return state().answers.size();
}

int KivoUtilsTesting::takeMessageBoxAnswer()
{
    // Answers come out in queueing order: after queueing 2 and 1, three calls return 2, 1 and 0. A
    // queued 0 looks the same as an empty queue, so check pendingMessageBoxAnswers() first where
    // that matters.
    return state().answers.isEmpty() ? 0 : state().answers.dequeue();
}

QWidget *KivoUtilsTesting::findDialog(const QString &name, QWidget *parent)
{
    // Dialogs are searched before indicators, so a dialog wins when both match. An empty name
    // matches anything, and a null parent lifts the owner filter.
    const QList<KivoDialog *> dialogs = KivoDialog::instances();
    for (KivoDialog *d : dialogs) {
        if (parent && d->ownerWidget() != parent)
            continue;
        if (name.isEmpty() || d->dialogName() == name || d->objectName() == name)
            return d;
    }
    const QList<KivoIndicator *> indicators = KivoIndicator::instances();
    for (KivoIndicator *i : indicators) {
        if (parent && i->target() != parent)
            continue;
        if (name.isEmpty() || i->objectName() == name)
            return i;
    }
    return nullptr;
}

bool KivoUtilsTesting::clickDialogButton(const QString &name, const QString &caption, QWidget *parent)
{
    QWidget *w = findDialog(name, parent);
    // A null result from findDialog fails both casts and ends in false.
    if (auto *d = qobject_cast<KivoDialog *>(w))
        return d->clickButton(caption);
    if (auto *i = qobject_cast<KivoIndicator *>(w)) {
        const QList<QAction *> actions = i->buttonsGroup()->actions();
        for (QAction *a : actions) {
            if (a->text() == caption) {
                a->trigger();
                return true;
            }
        }
    }
    return false;
}

bool KivoUtilsTesting::clickDialogButton(const QString &name, const QString &caption, bool optionChecked, QWidget *parent)
{
    if (auto *d = qobject_cast<KivoDialog *>(findDialog(name, parent))) {
        // The option is set before the click so that handlers run by the click already see it.
        if (d->optionCheckBox())
            d->optionCheckBox()->setChecked(optionChecked);
        return d->clickButton(caption);
    }
    return false;
}

QList<KivoNoticeRecord> KivoUtilsTesting::notices()
{
    return state().notices;
}

QList<KivoNoticeRecord> KivoUtilsTesting::notices(const QString &kind)
{
    QList<KivoNoticeRecord> out;
    // qAsConst keeps the loop from detaching the list when a copy returned by notices() still
    // shares its data.
    for (const KivoNoticeRecord &r : qAsConst(state().notices)) {
        if (r.kind == kind)
            out.append(r);
    }
    return out;
}

QStringList KivoUtilsTesting::noticeTexts(const QString &kind)
{
    QStringList out;
    for (const KivoNoticeRecord &r : qAsConst(state().notices)) {
        // An empty kind selects every notice here, whereas notices(kind) would match only records
        // whose kind is empty.
        if (kind.isEmpty() || r.kind == kind)
            out.append(r.text);
    }
    return out;
}

void KivoUtilsTesting::clearNotices()
{
    state().notices.clear();
}

void KivoUtilsTesting::recordNotice(const KivoNoticeRecord &record)
{
    state().notices.append(record);
}

void KivoUtilsTesting::setIconTableMissing(const QString &table, bool missing)
{
    if (missing)
        KivoThemer::instance()->m_missingTables.insert(table);
    else
        KivoThemer::instance()->m_missingTables.remove(table);
}

void KivoUtilsTesting::setStyleSheetMissing(const QString &name, bool missing)
{
    if (missing)
        KivoThemer::instance()->m_missingStyleSheets.insert(name);
    else
        KivoThemer::instance()->m_missingStyleSheets.remove(name);
}

void KivoUtilsTesting::setAllStyleSheetsMissing(bool missing)
{
    // Leaves the names gathered by setStyleSheetMissing() alone, so clearing this flag does not
    // clear them.
    KivoThemer::instance()->m_allStyleSheetsMissing = missing;
}

void KivoUtilsTesting::setStyleSheetFolder(const QString &folder)
{
    KivoThemer::instance()->m_styleSheetFolder = folder;
}

void KivoUtilsTesting::changeThemeItems(const QVariantMap &items, bool iconColorChanged)
{
    KivoThemer::instance()->setThemeItems(items, iconColorChanged);
}

void KivoUtilsTesting::forceBlurRadius(int radius)
{
    state().forcedBlur = radius;
}

int KivoUtilsTesting::forcedBlurRadius()
{
    return state().forcedBlur;
}

void KivoUtilsTesting::setToolConfigurationFile(const QString &configName, const QString &file)
{
    // An empty path withdraws the override, and toolConfigurationFile() then returns an empty
    // string.
    if (file.isEmpty())
        state().toolFiles.remove(configName);
    else
        state().toolFiles.insert(configName, file);
}

QString KivoUtilsTesting::toolConfigurationFile(const QString &configName)
{
    return state().toolFiles.value(configName);
}

void KivoUtilsTesting::simulateSystemSuspend()
{
    KivoPowerWatcher::instance()->notifySuspend();
}
