#pragma once
// The seam of the widget library: every notice it shows passes it, it may answer a message box
// in place of its modal loop, and it is asked where the skin's resources and the tool
// configurations are, how wide a window shadow is drawn and which locale the system has. The
// program runs on this base class, the embedded default (real modal loops, the library's own
// resources, the shadow and translucency the desktop allows, the system's locale); the test face (a library of its own that only tests link) installs its own
// when a test first uses it. GUI thread.

#include "platform/kivoutils/kivoutilsnamespace.h"

#include <QLocale>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QStringList>

class QObject;
class QWidget;

KIVO_UTILS_BEGIN_NAMESPACE

// One notice as shown.
struct KivoNoticeRecord
{
    QPointer<QObject> target;
    QString targetName;   // object name of the target when shown
    QString kind;         // "top_tip", "text_hud", "top_text_hud", "state_hud", "progress_hud",
                          // "message_box", "confirm_message_box", "dialog", "indicator"
    QString text;
    int type = 0;         // top-tip type; 1 for error-style text HUDs; indicator level
    int duration = 0;     // milliseconds the notice stays (0: until hidden)
    QPoint offset;
    QString id;           // progress-HUD id, dialog name
    QStringList buttons;  // message-box and dialog captions
};

// Resources the library looks up by name.
enum class KivoUtilsResource {
    IconTable,         // a table of the skin
    StyleSheet,        // "<name>.qss"
    ToolConfiguration  // a tool element list's "<name>.json"
};

class KivoUtilsInterceptor
{
public:
    virtual ~KivoUtilsInterceptor();

    // The interceptor in use: the embedded default until another is installed; installing null
    // goes back to it. The installed object must outlive its use.
    static KivoUtilsInterceptor *current();
    static void install(KivoUtilsInterceptor *interceptor);

    // A notice was shown (message boxes before their loop runs).
    virtual void noticeShown(const KivoNoticeRecord &notice);
    // A message box about to run its modal loop: true with *answer to answer it without one.
    virtual bool answerMessageBox(const KivoNoticeRecord &box, int *answer);
    // Whether a resource may be used at all (false: it counts as missing).
    virtual bool resourceAvailable(KivoUtilsResource kind, const QString &name);
    // A file to read a resource from before the library's own places (empty: none).
    virtual QString resourceFile(KivoUtilsResource kind, const QString &name);
    // The blur radius of a window shadow, after the library's own limits.
    virtual int blurRadius(int radius);
    // Whether the desktop shows translucent windows (a compositor runs), given what the library
    // detected.
    virtual bool compositionEnabled(bool detected);
    // The locale the system language is read from.
    virtual QLocale systemLocale();
    // A folder dialog about to run its modal loop: true with *folder (empty: cancelled) to answer
    // it without one.
    virtual bool answerFolderDialog(QWidget *parent, const QString &caption, const QString &dir, QString *folder);
    // A dialog choosing several files (folders false, under the name filter) or several folders
    // about to run its modal loop: true with *chosen (empty: cancelled) to answer it without one.
    virtual bool answerFilesDialog(QWidget *parent, const QString &caption, const QString &dir, const QString &filter,
                                   bool folders, QStringList *chosen);
};

KIVO_UTILS_END_NAMESPACE
