#pragma once
// A notice laid over a widget: a text HUD, a top tip, a state HUD or a progress HUD (with a
// spinner). Timed notices fade out after their duration (scaled for tests) and delete
// themselves.

#include "platform/kivoutils/kivoutilsnamespace.h"

#include <QFrame>
#include <QPoint>
#include <QPointer>

class QLabel;
class QTimer;

KIVO_UTILS_BEGIN_NAMESPACE

class KivoSpinner;

class KivoNoticeOverlay : public QFrame
{
    Q_OBJECT
public:
    enum Kind { TextHUD, TopTextHUD, StateHUD, ProgressHUD, TopTip };

    KivoNoticeOverlay(QWidget *host, QObject *target, Kind kind, const QString &text, int type, int durationMs,
                      const QPoint &offset, const QString &id = QString());
    ~KivoNoticeOverlay() override;

    Kind kind() const;
    QObject *target() const;
    QString id() const;
    QString text() const;
    int level() const;
    // Starts fading now; the overlay deletes itself when the fade ends.
    void dismiss();
    bool isDismissing() const;

    static QList<KivoNoticeOverlay *> overlays();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void place();

    Kind m_kind;
    QPointer<QObject> m_target;
    QPointer<QWidget> m_host;
    QString m_id;
    int m_type = 0;
    QPoint m_offset;
    QLabel *m_label = nullptr;
    KivoSpinner *m_spinner = nullptr;
    QTimer *m_timer = nullptr;
    bool m_dismissing = false;
};

KIVO_UTILS_END_NAMESPACE
