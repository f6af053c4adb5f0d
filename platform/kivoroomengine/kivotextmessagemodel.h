/*
 * Adds a plain text to the shared message model; changing it through the setter sends no signal.
 */
#pragma once
// A text chat message.

#include "platform/kivoroomengine/kivomessagemodelqt.h"

class KivoTextMessageModel : public KivoMessageModelQt
{
    Q_OBJECT

public:
    explicit KivoTextMessageModel(QObject *parent = nullptr);
    ~KivoTextMessageModel() override;

    QString text() const;
    void setText(const QString &text);

private:
    QString m_text;
};
