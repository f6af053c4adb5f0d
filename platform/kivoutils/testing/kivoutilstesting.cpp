/*
 * Lets a test script the library's answers and look at what the library showed. One KivoUtilsFace
 * holds the scripted state and is installed as the interceptor when state() is first called, so
 * notices shown before that are not recorded. The functions here fill its fields and the library
 * reads them back through the virtual overrides. The fields last for the whole process, so tests
 * that share it need reset() between them. Finding and clicking dialogs works on the live dialog
 * and indicator objects instead.
 */
#include "platform/kivoutils/testing/kivoutilstesting.h"

#include "platform/kivoutils/kivodialog.h"
#include "platform/kivoutils/kivoindicator.h"
#include "platform/kivoutils/kivopowerwatcher.h"
#include "platform/kivoutils/kivothemer.h"
#include "platform/kivoutils/kivotoolbutton.h"

#include <QActionGroup>
#include <QAction>
#include <QCheckBox>
#include <QHash>
#include <QQueue>
#include <QSet>

KIVO_UTILS_BEGIN_NAMESPACE

namespace {

// The test face's side of the library's seam.
class KivoUtilsFace : public KivoUtilsInterceptor
{
public:
    // Records notices whether or not message boxes are scripted.
    void noticeShown(const KivoNoticeRecord &notice) override { notices.append(notice); }

    // Declines while scripting is off, leaving *answer untouched. Once it is on, every box gets an
    // answer: the queued ones in order, then 0 when the queue is empty.
    bool answerMessageBox(const KivoNoticeRecord &, int *answer) override
    {
        if (!scripted)
            return false;
        *answer = answers.isEmpty() ? 0 : answers.dequeue();
        return true;
    }

    bool resourceAvailable(KivoUtilsResource kind, const QString &name) override
    {
        switch (kind) {
        case KivoUtilsResource::IconTable:
            return !missingTables.contains(name);
        case KivoUtilsResource::StyleSheet:
            return !allStyleSheetsMissing && !missingStyleSheets.contains(name);
        case KivoUtilsResource::ToolConfiguration:
            return true;
        }
        // Reached only for a kind that the switch does not list.
        return true;
    }

    // An empty result means that no replacement is set. With the folder "styles", the sheet
    // "dialog" gives "styles/dialog.qss"; whether that file exists is not checked here.
    QString resourceFile(KivoUtilsResource kind, const QString &name) override
    {
        if (kind == KivoUtilsResource::ToolConfiguration)
            return toolFiles.value(name);
        if (kind == KivoUtilsResource::StyleSheet && !styleSheetFolder.isEmpty())
            return styleSheetFolder + QLatin1Char('/') + name + QStringLiteral(".qss");
        return QString();
    }

    int blurRadius(int radius) override { return forcedBlur >= 0 ? forcedBlur : radius; }

    bool compositionEnabled(bool detected) override { return forcedComposition >= 0 ? forcedComposition > 0 : detected; }

    QLocale systemLocale() override { return localeSet ? locale : KivoUtilsInterceptor::systemLocale(); }

    // Unlike the message boxes there is no on/off switch: an empty queue declines, and each queued
    // folder answers one dialog.
    bool answerFolderDialog(QWidget *, const QString &, const QString &, QString *folder) override
    {
        if (folderAnswers.isEmpty())
            return false;
        *folder = folderAnswers.dequeue();
        return true;
    }

    bool answerFilesDialog(QWidget *, const QString &caption, const QString &dir, const QString &filter, bool folders,
                           QStringList *chosen) override
    {
        // Logged before the queue is checked, so requests that get no scripted answer are listed
        // too.
        filesDialogs.append({caption, dir, filter, folders ? QStringLiteral("folders") : QStringLiteral("files")});
        if (filesAnswers.isEmpty())
            return false;
        *chosen = filesAnswers.dequeue();
        return true;
    }

    bool scripted = false;
    QQueue<int> answers;
    QList<KivoNoticeRecord> notices;
    // A negative value means not forced, which leaves 0 free as a radius to force.
    int forcedBlur = -1;
    // Three states: negative keeps the detected answer, 0 forces composition off and a positive
    // value forces it on.
    int forcedComposition = -1;
    QHash<QString, QString> toolFiles;
    QSet<QString> missingTables;
    QSet<QString> missingStyleSheets;
    bool allStyleSheetsMissing = false;
    QString styleSheetFolder;
    QLocale locale;
    // A default QLocale is a usable locale, so a separate flag has to tell whether one was set.
    bool localeSet = false;
    QQueue<QString> folderAnswers;
    QQueue<QStringList> filesAnswers;
    // One entry per request, in the order caption, folder, filter, then "folders" or "files".
    QList<QStringList> filesDialogs;
};

// Installed on first use, for the rest of the process.
KivoUtilsFace &state()
{
    // The initialiser runs once, even if several threads arrive together. Nothing here deletes the
    // object, so the library can keep calling it until the process ends.
    static KivoUtilsFace *instance = [] {
        auto *created = new KivoUtilsFace;
        KivoUtilsInterceptor::install(created);
        return created;
    }();
    return *instance;
}
} // namespace

// Puts the face back to passing questions through, but leaves it installed and still recording
// notices. Open dialogs and theme items changed through changeThemeItems are not touched.
void KivoUtilsTesting::reset()
{
    KivoUtilsFace &face = state();
    face.scripted = false;
    face.answers.clear();
    face.notices.clear();
    face.forcedBlur = -1;
    face.forcedComposition = -1;
    face.toolFiles.clear();
    face.missingTables.clear();
    face.missingStyleSheets.clear();
    face.allStyleSheetsMissing = false;
    face.styleSheetFolder.clear();
    // Clearing the flag is enough; the stored locale is not read without it.
    face.localeSet = false;
    face.folderAnswers.clear();
    face.filesAnswers.clear();
    face.filesDialogs.clear();
}

void KivoUtilsTesting::enqueueFolderDialogAnswer(const QString &folder)
{
    state().folderAnswers.enqueue(folder);
}

void KivoUtilsTesting::enqueueFilesDialogAnswer(const QStringList &chosen)
{
    state().filesAnswers.enqueue(chosen);
}

QList<QStringList> KivoUtilsTesting::filesDialogs()
{
    return state().filesDialogs;
}

void KivoUtilsTesting::setSystemLocale(const QLocale &locale)
{
    state().locale = locale;
    state().localeSet = true;
}

void KivoUtilsTesting::setScriptedMessageBoxes(bool scripted)
{
    state().scripted = scripted;
}

bool KivoUtilsTesting::scriptedMessageBoxes()
{
    return state().scripted;
}

// Also turns scripting on, since answerMessageBox ignores the queue while it is off.
void KivoUtilsTesting::enqueueMessageBoxAnswer(int answer)
{
    state().scripted = true;
    state().answers.enqueue(answer);
}

// A count above zero after the tested step means that some queued answers were not used.
int KivoUtilsTesting::pendingMessageBoxAnswers()
{
    return state().answers.size();
}

// Returns the first match, with dialogs searched before indicators. An empty name or a null parent
// matches anything, so leaving out both gives the first dialog there is. The parent is compared
// with a dialog's owner widget but with an indicator's target.
QWidget *KivoUtilsTesting::findDialog(const QString &name, QWidget *parent)
{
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
    // qobject_cast turns null into null, so a search that found nothing falls through to false.
    if (auto *d = qobject_cast<KivoDialog *>(w))
        return d->clickButton(caption);
    if (auto *i = qobject_cast<KivoIndicator *>(w)) {
        const QList<QAction *> actions = i->buttonsGroup()->actions();
        for (QAction *a : actions) {
            // The whole text must match, including any ampersand that marks a shortcut key.
            if (a->text() == caption) {
                // The connected slots run inside trigger and may destroy the indicator, so neither
                // it nor its actions are used afterwards.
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
        // Set before the click, because the slots that the click runs may already read the option.
        // For a dialog without a check box, optionChecked is ignored.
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

// An empty kind matches only records whose kind is empty, while noticeTexts takes it to mean all
// records.
QList<KivoNoticeRecord> KivoUtilsTesting::notices(const QString &kind)
{
    QList<KivoNoticeRecord> out;
    // qAsConst keeps the loop from detaching, and so copying, the shared list.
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
        if (kind.isEmpty() || r.kind == kind)
            out.append(r.text);
    }
    return out;
}

void KivoUtilsTesting::clearNotices()
{
    state().notices.clear();
}

void KivoUtilsTesting::setIconTableMissing(const QString &table, bool missing)
{
    if (missing)
        state().missingTables.insert(table);
    else
        state().missingTables.remove(table);
}

void KivoUtilsTesting::setStyleSheetMissing(const QString &name, bool missing)
{
    if (missing)
        state().missingStyleSheets.insert(name);
    else
        state().missingStyleSheets.remove(name);
}

// Separate from the set of single names: switching this off again leaves sheets named in
// setStyleSheetMissing missing.
void KivoUtilsTesting::setAllStyleSheetsMissing(bool missing)
{
    state().allStyleSheetsMissing = missing;
}

void KivoUtilsTesting::setStyleSheetFolder(const QString &folder)
{
    state().styleSheetFolder = folder;
}

void KivoUtilsTesting::changeThemeItems(const QVariantMap &items, bool iconColorChanged)
{
    KivoThemer::instance()->setThemeItems(items, iconColorChanged);
}

void KivoUtilsTesting::forceBlurRadius(int radius)
{
    state().forcedBlur = radius;
}

// Takes the same three states as forcedComposition, so -1 returns to detection.
void KivoUtilsTesting::forceComposition(int composing)
{
    state().forcedComposition = composing;
}

// An empty file name removes the entry, after which resourceFile has no replacement for that
// configuration.
void KivoUtilsTesting::setToolConfigurationFile(const QString &configName, const QString &file)
{
    if (file.isEmpty())
        state().toolFiles.remove(configName);
    else
        state().toolFiles.insert(configName, file);
}

// Calls the watcher's notification directly, so the machine itself does not suspend.
void KivoUtilsTesting::simulateSystemSuspend()
{
    KivoPowerWatcher::instance()->notifySuspend();
}

KIVO_UTILS_END_NAMESPACE
