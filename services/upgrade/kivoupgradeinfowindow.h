#pragma once
// The window that announces a new client version: banner, title, version, release notes and
// the later / upgrade-now buttons (only upgrade-now for a forced update).

#include "platform/kivoutils/kivowindow.h"

#include <QPixmap>
#include <QString>

class QAction;
class QLabel;
class QTextEdit;
class KivoToolButton;

class KivoUpgradeInfoWindow : public KivoWindow
{
    Q_OBJECT
    Q_PROPERTY(QString releaseNotesColor READ releaseNotesColor WRITE setReleaseNotesColor)
    Q_PROPERTY(QString releaseNotesFont READ releaseNotesFont WRITE setReleaseNotesFont)

public:
    KivoUpgradeInfoWindow(int windowFlags, QWidget *parent = nullptr);
    ~KivoUpgradeInfoWindow() override;

    void setVersion(const QString &version);
    void setReleaseNotes(const QString &notes);
    void setForceUpgrade(bool force);
    // Both upgrade-now buttons trigger the action and follow its text and enabled state.
    void attachUpgradeAction(QAction *action);
    // Asks the user to close the other running client; 0 tries again, anything else quits.
    void askCloseOtherInstance(const QString &text);

    QString releaseNotesColor() const;
    void setReleaseNotesColor(const QString &color);
    QString releaseNotesFont() const;
    void setReleaseNotesFont(const QString &font);

signals:
    void closeRequest();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int blurRadius = 0;
    QString m_releaseNotesColor;
    QString m_releaseNotesFont;
    QString releaseNotesText;
    QPixmap banner;
    KivoToolButton *laterButton = nullptr;
    KivoToolButton *upgradeNowButton = nullptr;
    KivoToolButton *forceUpgradeNowButton = nullptr;
    QLabel *versionLabel = nullptr;
    QTextEdit *releaseNotesEdit = nullptr;
};
