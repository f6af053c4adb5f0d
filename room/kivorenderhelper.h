#pragma once

#include <QObject>

class QTimer;

// Repaint timer of the video views; holds only what its callers need so far.
class KivoRenderHelper : public QObject
{
    Q_OBJECT

public:
    // The parent is not used: the helper has no Qt parent and its owner deletes it.
    explicit KivoRenderHelper(QObject *parent);
    ~KivoRenderHelper() override;

private:
    QTimer *m_timer = nullptr;
};
