#pragma once

#include <QMap>
#include <QObject>
#include <QString>

// Client report of timed operations; holds only what its callers need so far.
class KivoClientReport : public QObject
{
    Q_OBJECT

public:
    explicit KivoClientReport(QObject *parent = nullptr);
    ~KivoClientReport() override;

    // Sets the operation's name (replacing an earlier one).
    void registerOperation(int operation, const QString &name);
    void uninitialize();

private:
    QMap<int, QString> m_operationNames;
};
