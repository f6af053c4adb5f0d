#include "tools/fuzz/kivofuzzjanuslink.h"

#include "tools/fuzz/kivofuzzjanus.h"

#include <QPointer>

KivoFuzzJanusLink::KivoFuzzJanusLink(KivoFuzzJanus *janus, QObject *parent)
    : RiloJanusLink(parent)
    , m_janus(janus)
{
}

KivoFuzzJanusLink::~KivoFuzzJanusLink()
{
    if (m_state == State::Open)
        m_janus->closeLine(m_line);
}

void KivoFuzzJanusLink::open(const QNetworkRequest &)
{
    if (m_state != State::Closed)
        return;
    m_state = State::Opening;
    m_error.clear();
    const quint64 opening = ++m_opening;
    // A closed callback already queued by dropConnections() can outlive this link, so the
    // callbacks check this pointer first.
    QPointer<KivoFuzzJanusLink> self(this);
    QMetaObject::invokeMethod(
        this,
        [this, self, opening] {
            // After open(), abort(), open(), the first queued call finds number 1 against 2 and
            // stops, so just one line is opened.
            if (m_state != State::Opening || opening != m_opening)
                return;
            m_line = m_janus->openLine(
                [self](const QString &text) {
                    if (self)
                        emit self->textReceived(text);
                },
                [self, opening] {
                    if (!self || self->m_state != State::Open || self->m_opening != opening)
                        return;
                    self->m_janus->closeLine(self->m_line);
                    // Set before the signal, so a slot may call open() again at once.
                    self->m_state = State::Closed;
                    self->m_error = QStringLiteral("The remote host closed the connection");
                    emit self->disconnected();
                });
            m_state = State::Open;
            emit connected();
        },
        Qt::QueuedConnection);
}

bool KivoFuzzJanusLink::isClosed() const
{
    return m_state == State::Closed;
}

void KivoFuzzJanusLink::sendText(const QString &text)
{
    if (m_state == State::Open)
        m_janus->sendOnLine(m_line, text);
}

void KivoFuzzJanusLink::abort()
{
    const State was = std::exchange(m_state, State::Closed);
    // An attempt still opening ends silently: its queued call finds the state Closed and opens no
    // line.
    if (was != State::Open)
        return;
    m_janus->closeLine(m_line);
    // As a socket's abort: an open connection tells at once that it closed.
    emit disconnected();
}

QString KivoFuzzJanusLink::errorString() const
{
    return m_error;
}
