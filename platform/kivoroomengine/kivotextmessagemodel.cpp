/*
 * Keeps one message's text in memory; the constructor fixes the type passed to the base as
 * KivoMessageTypeText.
 */
#include "platform/kivoroomengine/kivotextmessagemodel.h"

KivoTextMessageModel::KivoTextMessageModel(QObject *parent)
    : KivoMessageModelQt(KivoMessageTypeText, parent)
{
}

KivoTextMessageModel::~KivoTextMessageModel() = default;

QString KivoTextMessageModel::text() const { return m_text; }
void KivoTextMessageModel::setText(const QString &text) { m_text = text; }
