#pragma once
// The translucent layer over a meeting window while the room is being entered: a blank page, a
// loading page, a failure notice with a "retry" link or an upgrade notice with a link to the
// new version. A successful entry fades the layer out. GUI thread only.

#include "platform/kivoutils/kivowidget.h"

#include <QPointer>
#include <QPropertyAnimation>

class KivoLoginMaskPage;
class QFrame;
class QGraphicsOpacityEffect;
class QStackedLayout;

class KivoLoginMaskView : public KivoWidget
{
    Q_OBJECT

public:
    explicit KivoLoginMaskView(QWidget *parent);
    ~KivoLoginMaskView() override;

    void startLoading();
    // Stops a running fade-out; the container is opaque again at once.
    void cancelFadeOut();

    QWidget *currentPage() const;
    QWidget *blankPage() const { return m_blankPage; }
    KivoLoginMaskPage *progressPage() const { return m_progressPage; }
    KivoLoginMaskPage *failurePage() const { return m_failurePage; }
    KivoLoginMaskPage *upgradePage() const { return m_upgradePage; }
    QGraphicsOpacityEffect *opacityEffect() const { return m_effect; }
    QPropertyAnimation *fadeAnimation() const { return m_fade; }

signals:
    void loadingStarted();
    void loadingFinished();
    void retryRequested();

public slots:
    void onLoginProgress(bool begin);
    void onLoginSucceed();
    void onLoginFailed(int errorCode);
    void onDisconnect(int errorCode);
    void onKickOut(int errorCode);
    void onNeededUpgrade(const QString &version, const QString &url);
    void onLinkClicked(const QString &link);
    void toBlank();
    void fadeOut();

private:
    // False when the notice's page is already showing (the text then stays as it is).
    bool prepareNotice(KivoLoginMaskPage *page);

    QFrame *m_container = nullptr;
    QGraphicsOpacityEffect *m_effect = nullptr;
    QStackedLayout *m_stack = nullptr;
    QWidget *m_blankPage = nullptr;
    KivoLoginMaskPage *m_progressPage = nullptr;
    KivoLoginMaskPage *m_failurePage = nullptr;
    KivoLoginMaskPage *m_upgradePage = nullptr;
    QPointer<QPropertyAnimation> m_fade;
};
