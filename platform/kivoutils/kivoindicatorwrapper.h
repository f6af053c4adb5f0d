#pragma once
// Notices and dialogs on a given widget or object: top tips, text, state and progress HUDs,
// blocking message boxes, non-blocking dialogs and indicators.

#include "platform/kivoutils/kivoutilsnamespace.h"
#include "platform/kivoutils/kivomessageboxreturn.h"

#include <QPoint>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>

class QObject;
class QWidget;

KIVO_UTILS_BEGIN_NAMESPACE

class KivoIndicator;
class KivoToolButton;

class KivoIndicatorWrapper
{
public:
    using DialogHandler = std::function<void(KivoToolButton *clicked, bool optionChecked)>;

    // Options of a dialog shown by showDialog.
    struct DialogParam
    {
        DialogParam();
        QString objectName = QStringLiteral("dialog_room"); // object name of the dialog frame
        QString dialogName;                                 // name hasDialog/hideDialog look for
        QString titleText;                                  // title line (none when empty)
        QString styleName = QStringLiteral("dialog_common"); // style sheet of the dialog
        bool embedded = true;      // a child frame over the parent; false: its own window
        QVariantList list;         // button groups (kept for the caller)
        int number = 0;            // free number (kept for the caller)
        QString text1;             // a second line under the text (none when empty)
        QString text2;             // free text (kept for the caller)
        QString checkBoxText;      // the option check box (none when empty)
        bool optionChecked = false; // the option check box's initial state
        std::function<void(QWidget *dialog)> initFunc; // runs on the dialog before it is shown
    };

    // Top tip at the top of a widget: type 0 normal, 1 info, 2 success, 3 error.
    static void showTopTip(QWidget *widget, int type, const QString &text, int durationMs = 3000, int topOffset = 0);
    static void showTextHUD(QObject *target, const QString &text, const QPoint &offset = QPoint(0, 0), bool errorStyle = false);
    static void showTopTextHUD(QObject *target, const QString &text, bool errorStyle = false, const QPoint &offset = QPoint(0, 0));
    static void showStateChangedHUD(QWidget *widget, const QString &text, const QPoint &offset = QPoint(0, 0));
    // A HUD with a spinner that stays until hidden; id names it for hideHUD(id).
    static void showProgressHUD(QObject *target, const QString &text = QString(), const QString &id = QString());
    static void hideHUD(QObject *target);
    static void hideHUD(const QString &id);
    // Any notice or indicator on the target; level -1 means any level.
    static bool hasIndicator(QObject *target, int level = -1);

    // Blocking message boxes (0 = confirmed). Empty captions use the library's defaults.
    static KivoMessageBoxReturn showMessageBox(QWidget *parent, const QString &text, const QString &confirm = QString(),
                                               const QString &cancel = QString(), bool modalToApplication = true);
    static KivoMessageBoxReturn showConfirmMessageBox(QWidget *parent, const QString &text,
                                                      const QString &confirm = QString(), bool modalToApplication = true);
    static void hideMessageBox(QWidget *parent);
    static void hideAllMessageBox();

    // Non-blocking dialog; the handler gets the clicked button and the option check box state.
    static QWidget *showDialog(QWidget *parent, const QString &text, const QStringList &buttons,
                               const DialogHandler &handler = DialogHandler(), const DialogParam &param = DialogParam());
    // True while a dialog of that name (dialog name or object name; empty: any) is open on parent.
    static bool hasDialog(QWidget *parent, const QString &name = QString());
    static void hideDialog(QWidget *parent, const QString &id = QString());

    static KivoIndicator *showIndicator(QObject *target, int level, const QString &title, const QString &text,
                                        const QStringList &buttons, bool closable = true);
    static void hideIndicator(QObject *target, int level = -1);
};

KIVO_UTILS_END_NAMESPACE
