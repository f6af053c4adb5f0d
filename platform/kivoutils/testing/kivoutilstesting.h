#pragma once
// Test face of the widget library: scripted message-box answers, a hook that clicks a button
// of an open dialog by caption, a record of every notice shown, and switches for the skin
// (missing icon tables and style sheets, changed theme items), the shadow radius, tool
// configurations and system suspend. Nothing here is used by the program itself: the face works
// through the library's seam (KivoUtilsInterceptor), installed on first use.

#include "platform/kivoutils/kivoutilsinterceptor.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

class QLocale;
class QWidget;

KIVO_UTILS_BEGIN_NAMESPACE

class KivoUtilsTesting
{
public:
    // Back to the program's behaviour: real modal message boxes, no records, no skin switches.
    static void reset();

    // Message boxes: while scripted, showMessageBox and showConfirmMessageBox run no modal
    // loop; they take the next queued answer (0 = confirmed when the queue is empty).
    static void setScriptedMessageBoxes(bool scripted);
    static bool scriptedMessageBoxes();
    static void enqueueMessageBoxAnswer(int answer);
    static int pendingMessageBoxAnswers();
    // Folder dialogs (KivoFileDialog): while answers are queued, the next dialog runs no modal
    // loop and answers the next folder (empty: cancelled).
    static void enqueueFolderDialogAnswer(const QString &folder);
    // Dialogs choosing several files or folders (KivoFileDialog): the same with a list of paths
    // (empty: cancelled). Every such dialog asked for since the last reset, answered or not, as
    // {caption, folder, name filter, "files" or "folders"}.
    static void enqueueFilesDialogAnswer(const QStringList &chosen);
    static QList<QStringList> filesDialogs();

    // Dialogs shown by KivoIndicatorWrapper::showDialog / showIndicator: find one by object
    // name or dialog name (optionally below a parent) and click its button with the caption.
    static QWidget *findDialog(const QString &name, QWidget *parent = nullptr);
    static bool clickDialogButton(const QString &name, const QString &caption, QWidget *parent = nullptr);
    // The same with the dialog's option check box set first.
    static bool clickDialogButton(const QString &name, const QString &caption, bool optionChecked, QWidget *parent);

    // Every notice shown since the last reset or clear.
    static QList<KivoNoticeRecord> notices();
    static QList<KivoNoticeRecord> notices(const QString &kind);
    static QStringList noticeTexts(const QString &kind = QString());
    static void clearNotices();

    // Skin switches.
    static void setIconTableMissing(const QString &table, bool missing);
    static void setStyleSheetMissing(const QString &name, bool missing);
    static void setAllStyleSheetsMissing(bool missing);
    static void setStyleSheetFolder(const QString &folder);
    static void changeThemeItems(const QVariantMap &items, bool iconColorChanged = false);

    // KivoWindowShadowEffect::toLimitedBlurRadius answers this radius (-1: the real answer).
    static void forceBlurRadius(int radius);
    // KivoWindowShadowEffect::isCompositionEnabled answers whether the desktop shows translucent
    // windows: 1 yes, 0 no (-1: the real answer).
    static void forceComposition(int composing);

    // Tool element configurations read from a file instead of the library's resources.
    static void setToolConfigurationFile(const QString &configName, const QString &file);

    // Every KivoWindow emits apmSuspend as on a real system suspend.
    static void simulateSystemSuspend();

    // KivoSystemInfo::getSystemLanguage answers for this locale (until reset()).
    static void setSystemLocale(const QLocale &locale);
};

KIVO_UTILS_END_NAMESPACE
