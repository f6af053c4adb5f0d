/*
 * Receives the library's answers and the user's upgrade trigger on behalf of the checker.
 * checkCallback() only turns an answer into a signal; a queued connection then runs
 * onAppDCCheckUpdateFinish(), which logs a masked reply, keeps the full one for the installer,
 * parses it and shows the window, defers it or stops. The upgrade action leads through the
 * interceptor to upgradeTriggerImpl(), which ends in finished(true) when no second client runs.
 */
#include "services/upgrade/kivoupgradecheckerprivate.h"

#include "app/kivocachekeys.h"
#include "app/kivocachemanager.h"
#include "app/kivouitexts.h"
#include "services/upgrade/kivoupgradechecker.h"
#include "services/upgrade/kivoupgradeinfowindow.h"
#include "platform/oscompat/kivojsonreader.h"
#include "platform/oscompat/kivolog.h"
#include "platform/oscompat/kivomask.h"
#include "platform/oscompat/kivoprocess.h"
#include "services/ikivoupgradeinterceptor.h"
#include "services/kivoappmiscservice.h"
#include "services/kivocoreservice.h"

#include <QAction>
#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

namespace {
const char *const kModule = "Upgrade";

// The reply as it may be logged: a download address can be signed (its query is a credential),
// so only its scheme, host and path are kept; secret members are masked as everywhere.
QByteArray loggableReply(const QByteArray &reply)
{
    QJsonParseError error{};
    QJsonDocument document = KivoJsonReader::read(reply, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return kivoMaskJson(QString::fromUtf8(reply)).toUtf8();
    QJsonObject object = document.object();
    for (const QString &key : {QStringLiteral("dl_file"), QStringLiteral("target_file_url")}) {
        const QString address = object.value(key).toString();
        QUrl url(address);
        if (address.isEmpty() || (!url.hasQuery() && !url.hasFragment() && url.password().isEmpty()))
            continue;
        // Read before the two setters below, which remove both parts; an address ending in
        // "/a.deb?sig=x" is then logged with "/a.deb?***".
        const bool hadQuery = url.hasQuery() || url.hasFragment();
        url.setQuery(QString());
        url.setFragment(QString());
        if (!url.password().isEmpty())
            url.setPassword(QStringLiteral("***"));
        object.insert(key, url.toString() + (hadQuery ? QStringLiteral("?***") : QString()));
    }
    return kivoMaskJson(QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact))).toUtf8();
}
} // namespace

KivoUpgradeCheckerPrivate::KivoUpgradeCheckerPrivate(KivoUpgradeChecker *owner)
    : QObject(nullptr)
    , upgradeAction(new QAction(owner))
    , redDotAction(new QAction(nullptr))
    , q(owner)
{
    upgradeAction->setProperty("check_finished", false);
    redDotAction->setCheckable(true);
    redDotAction->setChecked(false);
    connect(upgradeAction, &QAction::triggered, this, &KivoUpgradeCheckerPrivate::onUpgradeTriggered,
            Qt::QueuedConnection);
    // Connected to itself and queued, so the slot, which touches actions and the window, runs from
    // this object's event loop and not inside the library's callback.
    connect(this, &KivoUpgradeCheckerPrivate::appdcCheckUpdateFinished, this,
            &KivoUpgradeCheckerPrivate::onAppDCCheckUpdateFinish, Qt::QueuedConnection);
}

KivoUpgradeCheckerPrivate::~KivoUpgradeCheckerPrivate() = default;

void KivoUpgradeCheckerPrivate::checkCallback(KivoSeq seq, int errorCode, const char *json, void *userData)
{
    Q_UNUSED(seq);
    if (!userData)
        return;
    auto *self = static_cast<KivoUpgradeCheckerPrivate *>(userData);
    // The text is copied into the signal's argument, so the library's buffer is not needed after
    // the return; a null reply becomes an empty text.
    emit self->appdcCheckUpdateFinished(errorCode, QString::fromUtf8(json ? json : ""));
}

void KivoUpgradeCheckerPrivate::onAppDCCheckUpdateFinish(int error_code, QString json)
{
    const QByteArray bytes = json.toUtf8();
    const QByteArray logged = loggableReply(bytes);
    KIVO_LOG(kModule, "[%s][%s] code:%d, json:%s", error_code, logged.constData());
    const QString errorText = error_code != 0 ? QStringLiteral("appdc error code:%1").arg(error_code) : QString();
    // Kept for a failed check too, and encoded to plain ASCII, so that runProcess() can hand it
    // over as an argument value.
    responseJson = QString::fromLatin1(bytes.toPercentEncoding());

    bool needUpgrade = false;
    if (!errorText.isEmpty()) {
        KIVO_LOG_ERROR(kModule, "[ERROR][%s][%s] upgrade error: %s, data size: %u", errorText.toUtf8().constData(),
                       static_cast<unsigned>(json.size()));
    } else {
        KIVO_LOG(kModule, "[%s][%s] reply json: %s", logged.constData());
        if (reader.parse(bytes)) {
            needUpgrade = reader.localVersion() < reader.targetVersion();
        } else {
            KIVO_LOG_ERROR(kModule, "[ERROR][%s][%s] check upgrade error, ret code: %d, ret msg: %s", reader.retCode(),
                           reader.retMessage().toUtf8().constData());
        }
    }

    // Sent for each answer; an error code or a reply that does not parse leaves needUpgrade false
    // and ends here.
    emit q->checkFinished(needUpgrade, reader.forceUpdate(), error_code);
    if (!needUpgrade)
        return;

    redDotAction->setChecked(reader.showRedDot());
    KivoAppMiscService *misc = KivoCoreService::instance()->appMiscService();
    // Only an automatic check is held back by an open room window; a manual one goes on, and
    // checkShowMainView() then answers true.
    if (!fromManualDetect && misc && misc->primaryRoomWindow()) {
        pendingMainView = true;
        return;
    }
    QPointer<KivoUpgradeChecker> guard(q);
    q->checkShowMainView([guard](bool show) {
        if (show && guard)
            guard->showMainView();
    });
}

void KivoUpgradeCheckerPrivate::onUpgradeTriggered(bool checked)
{
    Q_UNUSED(checked);
    KIVO_LOG(kModule, "[%s][%s] entry");
    // Without an interceptor nothing starts here; a trigger that was taken over can be continued
    // with confirmUpgrade(true).
    if (!triggerInterceptor || triggerInterceptor->interceptUpgradeTrigger(fromManualDetect))
        return;
    upgradeTriggerImpl();
}

void KivoUpgradeCheckerPrivate::upgradeTriggerImpl()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    // Another running client holds the files the installer replaces.
    const QList<qint64> running = processesOf(QCoreApplication::applicationFilePath(), false);
    // The list includes this process, so one entry lets the upgrade go on and two refuse it. The
    // action stays disabled until the window's question is confirmed, which enables it and clicks
    // the button again.
    if (running.size() > 1) {
        upgradeAction->setEnabled(false);
        if (mainView)
            mainView->askCloseOtherInstance(kText_close_other_app_first);
        return;
    }
    // Set before the signal, because a receiver may close the window at once and
    // onMainViewDestroyed() reads it.
    upgradeAction->setProperty("check_finished", true);
    KIVO_LOG(kModule, "[%s][%s] emit finished true");
    emit q->finished(true);
}
