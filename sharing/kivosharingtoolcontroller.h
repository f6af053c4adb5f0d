#pragma once
// Top-tool-bar controller of the sharing layout.
//
// Least form for now: it keeps the multi-screen mode; the sharing subsystem adds the tool bar.

#include <QObject>
#include <QSharedPointer>

class KivoUserModelQt;

class KivoSharingToolController : public QObject
{
    Q_OBJECT

public:
    explicit KivoSharingToolController(QObject *parent);
    ~KivoSharingToolController() override;

    bool isMultiScreenMode() const;

public slots:
    // Stores the mode and emits multiScreenModeChanged.
    void onMultiScreenModeChanged(bool multiScreenMode);

signals:
    void selfPermissionChanged(QSharedPointer<KivoUserModelQt> user, uint permissions);
    void postLoad(int reason, int errorCode);
    void multiScreenModeChanged(bool multiScreenMode);

private:
    bool m_multiScreenMode = false;
};
