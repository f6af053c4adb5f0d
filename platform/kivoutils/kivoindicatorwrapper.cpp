/*
 * Static entry points for the notices of the application: tips, HUDs, message boxes, dialogs and
 * indicators. Each show call first passes a KivoNoticeRecord to the current interceptor, then
 * removes the notice it replaces, if its kind has such a rule, and creates the new one. No state
 * is kept here: the hide and has calls search the lists held by the notice classes and match by
 * target, id, name or level. Message boxes block until answered, while the others return at once.
 */
#include "platform/kivoutils/kivoindicatorwrapper.h"

#include "platform/kivoutils/kivodialog.h"
#include "platform/kivoutils/kivoindicator.h"
#include "platform/kivoutils/kivomessagebox.h"
#include "platform/kivoutils/kivonoticeoverlay.h"
#include "platform/kivoutils/kivothemer.h"
#include "platform/kivoutils/kivotitlebar.h"
#include "platform/kivoutils/kivotoolbutton.h"
#include "platform/kivoutils/kivoutilsinterceptor.h"

#include <QApplication>
#include <QBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QPointer>

KIVO_UTILS_BEGIN_NAMESPACE

namespace {

QWidget *hostWidget(QObject *target)
{
    for (QObject *o = target; o; o = o->parent()) {
        if (auto *w = qobject_cast<QWidget *>(o))
            return w;
    }
    return QApplication::activeWindow();
}

// Runs before the host is looked up or a window is made, so the interceptor hears of a notice even
// when nothing can be shown. The record is returned because the message boxes also hand it to
// answerMessageBox.
KivoNoticeRecord record(QObject *target, const QString &kind, const QString &text, int type, int duration,
            const QPoint &offset, const QString &id = QString(), const QStringList &buttons = QStringList())
{
    KivoNoticeRecord r;
    r.target = target;
    r.targetName = target ? target->objectName() : QString();
    r.kind = kind;
    r.text = text;
    r.type = type;
    r.duration = duration;
    r.offset = offset;
    r.id = id;
    r.buttons = buttons;
    KivoUtilsInterceptor::current()->noticeShown(r);
    return r;
}

// fade false: the notice goes at once (one replaced by a new notice in its place would otherwise
// fade out under the new one, their texts drawn over each other).
void dismissWhere(const std::function<bool(KivoNoticeOverlay *)> &pred, bool fade = true)
{
    // A copy of the list, so the loop stays valid if dismissing an overlay changes the original.
    const QList<KivoNoticeOverlay *> list = KivoNoticeOverlay::overlays();
    for (KivoNoticeOverlay *o : list) {
        if (pred(o)) {
            o->dismiss();
            if (!fade)
                o->hide();
        }
    }
}

void showHud(QObject *target, KivoNoticeOverlay::Kind kind, const QString &kindName, const QString &text,
             int type, int duration, const QPoint &offset, const QString &id = QString(), const QPoint &shift = QPoint())
{
    record(target, kindName, text, type, duration, offset, id);
    QWidget *host = hostWidget(target);
    if (!host)
        return;
    // one timed HUD of a kind per target: a new one replaces the old one
    if (kind != KivoNoticeOverlay::ProgressHUD) {
        dismissWhere([&](KivoNoticeOverlay *o) { return o->target() == target && o->kind() == kind; }, false);
    } else {
        dismissWhere(
            [&](KivoNoticeOverlay *o) {
                // A progress HUD with an id is matched by that id alone, so showing the same id on
                // another target moves it there. Without an id the target decides, as for the
                // other kinds.
                return o->kind() == kind && (id.isEmpty() ? o->target() == target : o->id() == id);
            },
            false);
    }
    // The shift is added only here, so the record holds the caller's own offset: for a top text
    // HUD with offset 0,10 the record says 0,10 and the overlay gets 0,26.
    new KivoNoticeOverlay(host, target, kind, text, type, duration, offset + shift, id);
}

// Duration in milliseconds for the text and state HUDs; progress HUDs pass 0 instead.
constexpr int kHudMs = 2000;

} // namespace

KivoIndicatorWrapper::DialogParam::DialogParam() = default;

void KivoIndicatorWrapper::showTopTip(QWidget *widget, int type, const QString &text, int durationMs, int topOffset)
{
    const QPoint offset(0, topOffset);
    record(widget, QStringLiteral("top_tip"), text, type, durationMs, offset);
    QWidget *host = widget;
    // Unlike the HUDs, a top tip doesn't search the parents or the active window for a host: with
    // a null widget it is recorded but not shown.
    if (!host)
        return;
    // Only one top tip is kept per widget. The old one leaves with the default fade, while a
    // replaced HUD is hidden at once.
    dismissWhere([&](KivoNoticeOverlay *o) { return o->target() == widget && o->kind() == KivoNoticeOverlay::TopTip; });
    new KivoNoticeOverlay(host, widget, KivoNoticeOverlay::TopTip, text, type, durationMs, offset);
}

void KivoIndicatorWrapper::showTextHUD(QObject *target, const QString &text, const QPoint &offset, bool errorStyle)
{
    showHud(target, KivoNoticeOverlay::TextHUD, QStringLiteral("text_hud"), text, errorStyle ? 1 : 0, kHudMs, offset);
}

void KivoIndicatorWrapper::showTopTextHUD(QObject *target, const QString &text, bool errorStyle, const QPoint &offset)
{
    showHud(target, KivoNoticeOverlay::TopTextHUD, QStringLiteral("top_text_hud"), text, errorStyle ? 1 : 0, kHudMs,
            offset, QString(), QPoint(0, 16));
}

void KivoIndicatorWrapper::showStateChangedHUD(QWidget *widget, const QString &text, const QPoint &offset)
{
    showHud(widget, KivoNoticeOverlay::StateHUD, QStringLiteral("state_hud"), text, 0, kHudMs, offset);
}

// Either hideHUD overload can end it: the target is stored in the overlay along with the id.
void KivoIndicatorWrapper::showProgressHUD(QObject *target, const QString &text, const QString &id)
{
    showHud(target, KivoNoticeOverlay::ProgressHUD, QStringLiteral("progress_hud"), text, 0, 0, QPoint(), id);
}

void KivoIndicatorWrapper::hideHUD(QObject *target)
{
    // Top tips are left alone here, as they are in hasIndicator.
    dismissWhere([&](KivoNoticeOverlay *o) { return o->target() == target && o->kind() != KivoNoticeOverlay::TopTip; });
}

void KivoIndicatorWrapper::hideHUD(const QString &id)
{
    // HUDs shown without an id carry an empty one, so an empty id would match all of them.
    if (id.isEmpty())
        return;
    dismissWhere([&](KivoNoticeOverlay *o) { return o->id() == id; });
}

bool KivoIndicatorWrapper::hasIndicator(QObject *target, int level)
{
    // HUD overlays count as level 0. Level -1 accepts an overlay or an indicator of any level,
    // while level 2, for example, looks only at indicators created with level 2.
    if (level == -1 || level == 0) {
        const QList<KivoNoticeOverlay *> list = KivoNoticeOverlay::overlays();
        for (KivoNoticeOverlay *o : list) {
            if (o->target() == target && o->kind() != KivoNoticeOverlay::TopTip)
                return true;
        }
    }
    const QList<KivoIndicator *> indicators = KivoIndicator::instances();
    for (KivoIndicator *i : indicators) {
        if (i->target() == target && (level == -1 || i->level() == level))
            return true;
    }
    return false;
}

KivoMessageBoxReturn KivoIndicatorWrapper::showMessageBox(QWidget *parent, const QString &text, const QString &confirm,
                                                          const QString &cancel, bool modalToApplication)
{
    // The default captions are filled in before the record is made, so the interceptor sees the
    // texts that the box would show.
    const QString ok = confirm.isEmpty() ? KivoMessageBox::defaultConfirmText() : confirm;
    const QString no = cancel.isEmpty() ? KivoMessageBox::defaultCancelText() : cancel;
    const KivoNoticeRecord notice =
        record(parent, QStringLiteral("message_box"), text, 0, 0, QPoint(), QString(), {ok, no});
    int answer = 0;
    // An interceptor that answers takes the place of the box: no window is made and its number
    // becomes the result.
    if (KivoUtilsInterceptor::current()->answerMessageBox(notice, &answer))
        return KivoMessageBoxReturn(answer);
    // exec() runs a nested event loop in which the parent, and the box with it, may be destroyed.
    // The QPointer then turns null and the delete below does nothing, where a plain pointer would
    // be deleted twice.
    QPointer<KivoMessageBox> box = new KivoMessageBox(parent, text, ok, no, true);
    // Window modality blocks the windows above the box in its parent chain, so without a parent
    // application modality is used instead.
    box->setWindowModality(modalToApplication || !parent ? Qt::ApplicationModal : Qt::WindowModal);
    const int result = box->exec();
    delete box.data();
    return KivoMessageBoxReturn(result);
}

KivoMessageBoxReturn KivoIndicatorWrapper::showConfirmMessageBox(QWidget *parent, const QString &text,
                                                                 const QString &confirm, bool modalToApplication)
{
    const QString ok = confirm.isEmpty() ? KivoMessageBox::defaultConfirmText() : confirm;
    const KivoNoticeRecord notice =
        record(parent, QStringLiteral("confirm_message_box"), text, 0, 0, QPoint(), QString(), {ok});
    int answer = 0;
    if (KivoUtilsInterceptor::current()->answerMessageBox(notice, &answer))
        return KivoMessageBoxReturn(answer);
    // Same course as showMessageBox, but with an empty cancel caption and a single button in the
    // record.
    QPointer<KivoMessageBox> box = new KivoMessageBox(parent, text, ok, QString(), false);
    box->setWindowModality(modalToApplication || !parent ? Qt::ApplicationModal : Qt::WindowModal);
    const int result = box->exec();
    delete box.data();
    return KivoMessageBoxReturn(result);
}

void KivoIndicatorWrapper::hideMessageBox(QWidget *parent)
{
    KivoMessageBox::closeInstance(parent);
}

void KivoIndicatorWrapper::hideAllMessageBox()
{
    KivoMessageBox::closeAllInstance();
}

QWidget *KivoIndicatorWrapper::showDialog(QWidget *parent, const QString &text, const QStringList &buttons,
                                          const DialogHandler &handler, const DialogParam &param)
{
    // The dialog name travels in the record's id field.
    record(parent, QStringLiteral("dialog"), text, 0, 0, QPoint(), param.dialogName, buttons);
    auto *dialog = new KivoDialog(parent, param.embedded, param.objectName, param.dialogName, param.titleText, text,
                                  buttons, handler, param.checkBoxText, param.optionChecked);
    QString sheet;
    // The style sheet is set before the size is worked out, because its fonts decide how the text
    // wraps.
    if (KivoThemer::instance()->queryStyleSheet(param.styleName, sheet))
        dialog->setStyleSheet(sheet);
    if (!param.text1.isEmpty()) {
        QBoxLayout *box = dialog->contentLayout();
        auto *extra = new QLabel(param.text1, box->parentWidget());
        extra->setObjectName(QStringLiteral("dialog_text1"));
        extra->setTextFormat(Qt::PlainText);
        extra->setWordWrap(true);
        // Inserted before the last item of the content layout, not appended after it.
        box->insertWidget(box->count() - 1, extra);
    }
    // Sized again with the style sheet's fonts (the text may wrap onto more lines in them) and
    // the further line.
    dialog->adjustSize();
    dialog->placeInParent();
    // Runs once the dialog is complete and placed but not yet visible, so the caller's changes are
    // there from the first paint. A callback that changes the size has to place the dialog again
    // itself.
    if (param.initFunc)
        param.initFunc(dialog);
    dialog->show();
    dialog->raise();
    return dialog;
}

bool KivoIndicatorWrapper::hasDialog(QWidget *parent, const QString &name)
{
    const QList<KivoDialog *> list = KivoDialog::instances();
    for (KivoDialog *d : list) {
        // The owner must match exactly: a dialog of a child or of the window above isn't found,
        // and a null parent finds only dialogs without an owner.
        if (d->ownerWidget() != parent)
            continue;
        // An empty name accepts any dialog of the owner; otherwise either the dialog name or the
        // object name may match.
        if (name.isEmpty() || d->dialogName() == name || d->objectName() == name)
            return true;
    }
    return false;
}

void KivoIndicatorWrapper::hideDialog(QWidget *parent, const QString &id)
{
    const QList<KivoDialog *> list = KivoDialog::instances();
    for (KivoDialog *d : list) {
        if (d->ownerWidget() != parent)
            continue;
        // Matches as hasDialog does, but goes on after a hit, so every matching dialog of the
        // owner is closed.
        if (id.isEmpty() || d->dialogName() == id || d->objectName() == id)
            d->close();
    }
}

KivoIndicator *KivoIndicatorWrapper::showIndicator(QObject *target, int level, const QString &title, const QString &text,
                                                   const QStringList &buttons, bool closable)
{
    record(target, QStringLiteral("indicator"), text, level, 0, QPoint(), title, buttons);
    // Keeps one indicator per target and level. Indicators of other levels stay open, but a level
    // of -1 closes all those of the target. The record made above carries the level as its type
    // and the title as its id.
    hideIndicator(target, level);
    KivoIndicator *indicator = KivoIndicator::createInstance(level, 0, target);
    indicator->setTitle(title);
    indicator->setText(text);
    indicator->setButtons(buttons);
    if (KivoToolButton *close = indicator->titleBar()->getButton(2))
        close->setVisible(closable);
    // The title and the close button have changed since the last fit, so the size and the centre
    // are worked out again before the first show.
    indicator->adjustSize();
    indicator->placeInHost();
    indicator->show();
    indicator->raise();
    return indicator;
}

void KivoIndicatorWrapper::hideIndicator(QObject *target, int level)
{
    // close() removes the indicator from the shared list in its closeEvent, so the loop has to run
    // over a copy. The closed object is deleted later, from the event loop, and its pointer stays
    // usable during this pass.
    const QList<KivoIndicator *> list = KivoIndicator::instances();
    for (KivoIndicator *i : list) {
        if (i->target() == target && (level == -1 || i->level() == level))
            i->close();
    }
}

KIVO_UTILS_END_NAMESPACE
