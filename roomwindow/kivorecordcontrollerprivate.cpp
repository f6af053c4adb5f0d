/*
 * Defines the constructor, which only passes on the parent, and the destructor.
 */
#include "roomwindow/kivorecordcontrollerprivate.h"

KivoRecordControllerPrivate::KivoRecordControllerPrivate(QObject *parent)
    : QObject(parent)
{
}

KivoRecordControllerPrivate::~KivoRecordControllerPrivate() = default;
