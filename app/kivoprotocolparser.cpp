#include "app/kivoprotocolparser.h"

KivoProtocolParser::KivoProtocolParser(QObject *parent)
    : QObject(parent)
{
}

KivoProtocolParser::~KivoProtocolParser() = default;
