#pragma once

#include <QObject>

// Launch-URL parser; holds only what its callers need so far.
class KivoProtocolParser : public QObject
{
    Q_OBJECT

public:
    explicit KivoProtocolParser(QObject *parent);
    ~KivoProtocolParser() override;
};
